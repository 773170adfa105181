/*
 * Keeps one login session as a JSON record in a runtime directory, and serializes changes across
 * threads and processes with a lock file in that directory. Writes and clears first take the lock
 * through acquireSessionLock, then work on the files; the lock is released when the returned
 * FileLock goes out of scope at the end of the method. A write goes to a per-process temporary
 * file that is flushed and then renamed over the record. A clear leaves a logout marker and an
 * audit line. Reads take no lock, and readSession prefers a valid record, falling back to the
 * marker.
 */
#include "session_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace korvex::host {

namespace {

// An empty file reads as true with empty text, which parseSession then rejects.
bool readWholeFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

// Integers only: 1.5 or "5" give none, and an unsigned value above INT64_MAX gives none rather
// than wrapping.
std::optional<int64_t> asInt64(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

// Range-checked on both paths: -1 and 4294967296 give none, while 4294967295 passes.
std::optional<uint32_t> asUint32(const Json& v) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(u);
    }
    const auto i = v.get<int64_t>();
    if (i < 0 || i > static_cast<int64_t>(UINT32_MAX)) return std::nullopt;
    return static_cast<uint32_t>(i);
}

// Optional string member: missing or null is none; another type is invalid.
bool optionalString(const Json& obj, const char* key, std::optional<std::string>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

std::string errorText(const std::error_code& ec) {
    return ec.message();
}

std::string sessionIo(const std::error_code& ec) {
    return kSessionIoPrefix + errorText(ec);
}

// symlink_status counts a dangling symlink as present; any error yields a not-found status and so
// false.
bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::string processFileName() {
    auto exe = platform::executablePath();
    if (!exe || exe->filename().empty()) return "unknown";
    return exe->filename().string();
}

}  // namespace

// Empty strings count as missing. A userKey of "sub-1:org-1" is returned as is; otherwise an orgId
// of "org-1" gives ":org-1"; otherwise the fixed legacy key is returned.
std::string identityKey(const Session& s) {
    if (s.userKey && !s.userKey->empty()) return *s.userKey;
    if (s.orgId && !s.orgId->empty()) return ":" + *s.orgId;
    return "__legacy__";
}

std::optional<Session> parseSession(std::string_view text) {
    // No exceptions: malformed text yields a discarded value, rejected just below.
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Session s;

    auto version = j.find("version");
    if (version == j.end()) return std::nullopt;
    auto v = asUint32(*version);
    if (!v) return std::nullopt;
    s.version = *v;

    // Required strings: a missing field, or one of another type, rejects the whole record.
    for (auto [key, field] :
         {std::pair{"accessToken", &s.accessToken}, std::pair{"refreshToken", &s.refreshToken},
          std::pair{"updatedBy", &s.updatedBy}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    // Required integers, so a float or an out-of-range number rejects the record.
    for (auto [key, field] :
         {std::pair{"expiresAt", &s.expiresAt}, std::pair{"updatedAt", &s.updatedAt}}) {
        auto it = j.find(key);
        if (it == j.end()) return std::nullopt;
        auto n = asInt64(*it);
        if (!n) return std::nullopt;
        *field = *n;
    }
    if (!optionalString(j, "idToken", s.idToken) || !optionalString(j, "orgId", s.orgId) ||
        !optionalString(j, "userKey", s.userKey)) {
        return std::nullopt;
    }
    // scopes may be absent, giving an empty list; when present, every element must be a string.
    // Keys not named here are ignored.
    if (auto it = j.find("scopes"); it != j.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const auto& e : *it) {
            if (!e.is_string()) return std::nullopt;
            s.scopes.push_back(e.get<std::string>());
        }
    }
    return s;
}

std::string serializeSession(const Session& s) {
    Json j = Json::object();
    j["version"] = s.version;
    j["accessToken"] = s.accessToken;
    j["refreshToken"] = s.refreshToken;
    // Absent optional fields are left out; scopes is always written, possibly as an empty array.
    if (s.idToken) j["idToken"] = *s.idToken;
    j["expiresAt"] = s.expiresAt;
    if (s.orgId) j["orgId"] = *s.orgId;
    if (s.userKey) j["userKey"] = *s.userKey;
    j["scopes"] = s.scopes;
    j["updatedAt"] = s.updatedAt;
    j["updatedBy"] = s.updatedBy;
    // dump throws on invalid UTF-8 in a field; this turns that into a runtime_error, which
    // writeSession reports as a failure.
    try {
        return j.dump(2);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(e.what());
    }
}

Json sessionViewJson(const std::optional<SessionView>& view) {
    // No view gives JSON null; idToken and orgId are always present, as null when missing.
    if (!view) return nullptr;
    Json j = Json::object();
    j["loggedOut"] = view->loggedOut;
    j["accessToken"] = view->accessToken;
    j["refreshToken"] = view->refreshToken;
    j["idToken"] = view->idToken ? Json(*view->idToken) : Json(nullptr);
    j["expiresAt"] = view->expiresAt;
    j["orgId"] = view->orgId ? Json(*view->orgId) : Json(nullptr);
    j["userKey"] = view->userKey;
    j["scopes"] = view->scopes;
    j["updatedBy"] = view->updatedBy;
    j["updatedAt"] = view->updatedAt;
    return j;
}

int64_t nowMillis() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A clock before the epoch clamps to 0.
    return ms < 0 ? 0 : static_cast<int64_t>(ms);
}

fs::path resolveRuntimeDir() {
    if (const char* dir = std::getenv("KORVEX_SESSION_RUNTIME_DIR")) return fs::path(dir);
    // Without an override or a profile folder, the path is relative: ./.korvex/runtime.
    const fs::path profile = platform::profileDir().value_or(fs::path("."));
    return profile / ".korvex" / "runtime";
}

SessionStore::SessionStore(SessionStoreOptions options) : options_(std::move(options)) {}

std::optional<platform::FileLock> SessionStore::acquireSessionLock(
    std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Each try asks the options for the directory again and creates it; if that fails, tryLock is
    // skipped but the loop keeps trying. At least one attempt runs even with a zero limit, and the
    // last sleep may end up to lockRetry past the deadline.
    for (;;) {
        const fs::path dir = options_.runtimeDir();
        if (!platform::createDirectories(dir)) {
            if (auto lock = platform::FileLock::tryLock(dir / kLockFileName)) return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(options_.lockRetry);
    }
}

std::optional<Session> SessionStore::readRecord() const {
    std::string text;
    // A missing, unreadable or unparsable file all mean no record.
    if (!readWholeFile(options_.runtimeDir() / kSessionFileName, text)) return std::nullopt;
    return parseSession(text);
}

std::optional<SessionView> SessionStore::readSession() const {
    if (auto s = readRecord()) {
        SessionView v;
        v.loggedOut = false;
        v.accessToken = s->accessToken;
        v.refreshToken = s->refreshToken;
        v.idToken = s->idToken;
        v.expiresAt = s->expiresAt;
        v.orgId = s->orgId;
        v.userKey = identityKey(*s);
        v.scopes = s->scopes;
        v.updatedBy = s->updatedBy;
        v.updatedAt = s->updatedAt;
        return v;
    }
    // The marker matters only when no valid record exists: a record left beside a marker still
    // wins.
    if (entryExists(options_.runtimeDir() / kLogoutMarkerName)) {
        SessionView v;
        v.loggedOut = true;
        v.updatedBy = "logout";
        return v;
    }
    return std::nullopt;
}

StoreResult SessionStore::writeSession(const SessionWriteRequest& request) const {
    Session next;
    next.version = 1;
    next.accessToken = request.accessToken;
    next.refreshToken = request.refreshToken;
    next.idToken = request.idToken;
    next.expiresAt = request.expiresAt;
    next.orgId = request.orgId;
    next.userKey = request.userKey;
    next.scopes = request.scopes;
    // The time is taken before waiting for the lock, so it can be earlier than the moment of the
    // write.
    next.updatedAt = nowMillis();
    next.updatedBy = request.updatedBy;

    auto lock = acquireSessionLock(options_.lockLimit);
    if (!lock) return StoreResult::failure(kLockBusy);

    const fs::path dir = options_.runtimeDir();
    const fs::path sessionFile = dir / kSessionFileName;

    // The guard is checked while holding the lock, so no other writer can change the record
    // between this check and the rename.
    if (const auto& guard = request.guard) {
        const std::optional<Session> current = readRecord();
        bool passes;
        if (!current) {
            // With no record, the guard passes only if it expects nothing and no logout marker
            // exists; a guard with any field set fails.
            passes = !guard->accessToken && !guard->refreshToken && !guard->userKey &&
                     !guard->updatedAt && !entryExists(dir / kLogoutMarkerName);
        } else {
            // A field the guard leaves empty compares unequal to the record's value, so every
            // field must be given and must match.
            passes = guard->accessToken == current->accessToken &&
                     guard->refreshToken == current->refreshToken &&
                     guard->userKey == identityKey(*current) &&
                     guard->updatedAt == current->updatedAt;
        }
        if (!passes) return StoreResult::failure(kSessionChanged);
    }

    if (std::error_code ec = platform::createDirectories(sessionFile.parent_path())) {
        return StoreResult::failure(sessionIo(ec));
    }

    // Expiry rule: for the same identity, never go back to an older expiry,
    // and take other tokens only together with a later expiry.
    bool keep = false;
    // Worked cases for the same identity, with a stored expiry of 200. With unchanged tokens, a
    // new expiry of 100 keeps the file and 200 rewrites it. With other tokens, 200 keeps the file
    // and 201 rewrites it. A different identity always rewrites.
    if (const std::optional<Session> current = readRecord();
        current && identityKey(*current) == identityKey(next)) {
        const bool sameTokens =
            current->accessToken == next.accessToken && current->refreshToken == next.refreshToken;
        keep =
            sameTokens ? next.expiresAt < current->expiresAt : next.expiresAt <= current->expiresAt;
    }

    // A kept record still returns success and still clears the marker.
    if (!keep) {
        std::string text;
        try {
            text = serializeSession(next);
        } catch (const std::exception& e) {
            return StoreResult::failure(std::string(kSessionIoPrefix) + e.what());
        }
        // One name per process; the held lock keeps two writes from using it at once.
        const fs::path temp = dir / (kTempFilePrefix + std::to_string(platform::processId()));
        if (std::error_code ec = platform::writeWholeFile(temp, text)) {
            return StoreResult::failure(sessionIo(ec));
        }
        std::error_code ec;
        // The record is replaced only after the new text has been fully written and flushed to the
        // temporary file.
        fs::rename(temp, sessionFile, ec);
        if (ec) return StoreResult::failure(sessionIo(ec));
    }

    std::error_code ignored;
    // A failed removal, including a missing marker, is ignored.
    fs::remove(dir / kLogoutMarkerName, ignored);
    return StoreResult::success();
}

StoreResult SessionStore::clearSession() const {
    auto lock = acquireSessionLock(options_.lockLimit);
    if (!lock) return StoreResult::failure(kLockBusy);

    const fs::path dir = options_.runtimeDir();
    // The marker is written first; if removing the record then fails, the old record remains and
    // readSession still returns it. This error is reported without kSessionIoPrefix.
    if (std::error_code ec =
            platform::writeWholeFile(dir / kLogoutMarkerName, std::to_string(nowMillis()))) {
        return StoreResult::failure(errorText(ec));
    }

    std::error_code ec;
    fs::remove(dir / kSessionFileName, ec);
    // A record that is already gone is not an error.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return StoreResult::failure(sessionIo(ec));
    }

    Json audit = Json::object();
    audit["at"] = nowMillis();
    audit["event"] = "explicit_logout";
    audit["pid"] = platform::processId();
    audit["process"] = processFileName();
    // The audit line is best effort: its result is ignored, and replace substitutes invalid UTF-8
    // rather than throwing.
    platform::appendToFile(dir / kAuditLogName,
                           audit.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
    return StoreResult::success();
}

}  // namespace korvex::host
