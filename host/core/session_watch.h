// The session watcher: polls the session file and reports relevant changes,
// whoever made them (this host, another copy, another application).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "session_store.h"

namespace korvex::host {

struct SessionChange {
    bool changed = false;
    bool identityChanged = false;
    std::optional<std::string> identity;  // the new identity key; none without a record
};

// Compares the last record seen with the current one. The identity changes
// when the identity keys differ (no record has no key). Two records differ
// when the identity changed or any of accessToken, refreshToken, idToken,
// expiresAt, orgId or scopes differ; version, updatedAt and updatedBy do not
// count.
SessionChange compareSessions(const std::optional<Session>& last,
                              const std::optional<Session>& current);

// Host events of the watcher, in emission order: "korvex-session-changed"
// (payload null), then "korvex-identity-changed" (identity key or null) when
// the identity changed.
using SessionEventSink = std::function<void(const std::string& name, const Json& payload)>;

void emitSessionChange(const SessionChange& change, const SessionEventSink& sink);

// Runs the watcher on its own thread ("korvex-session-watch"). The first
// record is read when the thread starts, and start() returns once it is
// read; every interval the file is read again, compared, and changes are sent
// to the sink from the watcher thread.
class SessionWatcher {
  public:
    SessionWatcher(const SessionStore& store, std::chrono::milliseconds interval,
                   SessionEventSink sink);
    ~SessionWatcher();  // stops the thread

    SessionWatcher(const SessionWatcher&) = delete;
    SessionWatcher& operator=(const SessionWatcher&) = delete;

    void start();
    void stop();

    // Reads of the file so far (the first read counts), and a wait until at
    // least `count` reads are done; a read's events are sent before it counts.
    // True when the count was reached within the timeout.
    std::uint64_t reads();
    bool waitForReads(std::uint64_t count, std::chrono::milliseconds timeout);

  private:
    void run();
    void countRead();

    const SessionStore& store_;
    std::chrono::milliseconds interval_;
    SessionEventSink sink_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable readDone_;
    bool stopping_ = false;
    std::uint64_t reads_ = 0;
    std::thread thread_;
};

}  // namespace korvex::host
