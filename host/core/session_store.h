// The shared session credential store.
//
// The signed-in session lives in a runtime directory that every process of
// the user can reach (this host, a second copy, the other desktop
// applications of the product family):
//   korvex-session.json         the Session record, pretty JSON
//   korvex-session.lock         only locked, never written
//   korvex-session.logout       sign-out time in ms, written by clearSession
//   korvex-session.tmp.<pid>    the next record, renamed over the session file
//   korvex-session.audit.jsonl  one line per explicit sign-out
// Writers serialise on an exclusive lock of the lock file (all threads, all
// processes); readers take no lock and see either the old or the new record
// because writes replace the file by a rename.
//
// Failure texts are fixed: "session lock busy", "session changed",
// "session io: " + the operating system's description, and the bare
// description for a logout marker that cannot be written.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_json.h"
#include "platform.h"

namespace korvex::host {

inline constexpr char kSessionFileName[] = "korvex-session.json";
inline constexpr char kLockFileName[] = "korvex-session.lock";
inline constexpr char kLogoutMarkerName[] = "korvex-session.logout";
inline constexpr char kAuditLogName[] = "korvex-session.audit.jsonl";
inline constexpr char kTempFilePrefix[] = "korvex-session.tmp.";

inline constexpr char kLockBusy[] = "session lock busy";
inline constexpr char kSessionChanged[] = "session changed";
inline constexpr char kSessionIoPrefix[] = "session io: ";

struct Session {
    uint32_t version = 1;
    std::string accessToken;
    std::string refreshToken;
    std::optional<std::string> idToken;
    int64_t expiresAt = 0;
    std::optional<std::string> orgId;
    std::optional<std::string> userKey;
    std::vector<std::string> scopes;
    int64_t updatedAt = 0;
    std::string updatedBy;

    bool operator==(const Session&) const = default;
};

// Who the session belongs to: userKey when non-empty, else ":" + orgId when
// non-empty, else "__legacy__".
std::string identityKey(const Session& s);

// The session file's text to a record; none for anything invalid (not JSON,
// a required key missing, a wrong type, an integer out of range, "scopes"
// null). Unknown keys are ignored.
std::optional<Session> parseSession(std::string_view text);

// The record as pretty JSON: two-space indent, one member per line, no
// trailing newline, optional keys left out when none. Throws
// std::runtime_error for text that is not valid UTF-8.
std::string serializeSession(const Session& s);

// What readSession returns.
struct SessionView {
    bool loggedOut = false;
    std::string accessToken;
    std::string refreshToken;
    std::optional<std::string> idToken;
    int64_t expiresAt = 0;
    std::optional<std::string> orgId;
    std::string userKey;
    std::vector<std::string> scopes;
    std::string updatedBy;
    int64_t updatedAt = 0;
};

// The JSON form of a session view; null for none.
Json sessionViewJson(const std::optional<SessionView>& view);

struct SessionWriteGuard {
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    std::optional<std::string> userKey;
    std::optional<int64_t> updatedAt;
};

struct SessionWriteRequest {
    std::string accessToken;
    std::string refreshToken;
    std::optional<std::string> idToken;
    int64_t expiresAt = 0;
    std::optional<std::string> orgId;
    std::optional<std::string> userKey;
    std::vector<std::string> scopes;
    std::string updatedBy;
    std::optional<SessionWriteGuard> guard;
};

// Success, or a failure text.
struct StoreResult {
    bool ok = true;
    std::string error;

    static StoreResult success() { return {}; }
    static StoreResult failure(std::string e) { return {false, std::move(e)}; }
};

// Wall-clock milliseconds since 1970-01-01T00:00:00Z; 0 before 1970.
int64_t nowMillis();

// KORVEX_SESSION_RUNTIME_DIR as given, else <profile>/.korvex/runtime, with
// "." for an unknown profile folder.
std::filesystem::path resolveRuntimeDir();

struct SessionStoreOptions {
    std::function<std::filesystem::path()> runtimeDir = resolveRuntimeDir;
    std::chrono::milliseconds lockLimit{5000};
    std::chrono::milliseconds lockRetry{50};
};

class SessionStore {
  public:
    explicit SessionStore(SessionStoreOptions options = {});

    std::filesystem::path runtimeDir() const { return options_.runtimeDir(); }

    // Takes the session lock, retrying until limit has passed; none when it
    // stays busy (or its directory or file cannot be made).
    std::optional<platform::FileLock> acquireSessionLock(std::chrono::milliseconds limit) const;

    // The session file's record; none when missing or invalid.
    std::optional<Session> readRecord() const;

    std::optional<SessionView> readSession() const;
    StoreResult writeSession(const SessionWriteRequest& request) const;
    StoreResult clearSession() const;

  private:
    SessionStoreOptions options_;
};

}  // namespace korvex::host
