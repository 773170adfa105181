/*
 * Detects relevant session changes and polls for them on a background thread. compareSessions
 * decides which record fields count, and emitSessionChange turns its result into sink calls.
 * SessionWatcher's thread reads a baseline record, then on each interval reads again, compares
 * with the previous read, emits events and counts the read. All shared state (stopping_, reads_)
 * sits under mutex_: wake_ interrupts the interval wait for stop(), and readDone_ lets start() and
 * waitForReads block until reads are counted.
 */
#include "session_watch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace korvex::host {

namespace {

void nameThisThread() {
#ifdef _WIN32
    SetThreadDescription(GetCurrentThread(), L"korvex-session-watch");
#elif defined(__linux__)
    // Linux keeps at most 15 bytes of a thread name.
    pthread_setname_np(pthread_self(), std::string("korvex-session-watch").substr(0, 15).c_str());
#endif
}

}  // namespace

SessionChange compareSessions(const std::optional<Session>& last,
                              const std::optional<Session>& current) {
    SessionChange change;
    if (current) change.identity = identityKey(*current);
    const std::optional<std::string> lastIdentity =
        last ? std::optional<std::string>(identityKey(*last)) : std::nullopt;
    // Comparing optionals makes none against any key a difference, so a sign-in or a sign-out
    // always changes the identity.
    change.identityChanged = lastIdentity != change.identity;
    if (!last && !current) return change;
    if (!last || !current) {
        change.changed = true;
        return change;
    }
    // version, updatedAt and updatedBy are left out so a rewrite with the same content emits
    // nothing. userKey counts only through the identity key.
    change.changed = change.identityChanged || last->accessToken != current->accessToken ||
                     last->refreshToken != current->refreshToken ||
                     last->idToken != current->idToken || last->expiresAt != current->expiresAt ||
                     last->orgId != current->orgId || last->scopes != current->scopes;
    return change;
}

void emitSessionChange(const SessionChange& change, const SessionEventSink& sink) {
    if (!change.changed) return;
    sink("korvex-session-changed", nullptr);
    if (change.identityChanged) {
        sink("korvex-identity-changed", change.identity ? Json(*change.identity) : Json(nullptr));
    }
}

SessionWatcher::SessionWatcher(const SessionStore& store, std::chrono::milliseconds interval,
                               SessionEventSink sink)
    : store_(store), interval_(interval), sink_(std::move(sink)) {}

SessionWatcher::~SessionWatcher() {
    stop();
}

void SessionWatcher::start() {
    // While a thread is running, a second start does nothing. After stop() has joined the thread,
    // start can run it again.
    if (thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    stopping_ = false;
    const std::uint64_t before = reads_;
    thread_ = std::thread([this] { run(); });
    // The first record is the baseline: a change made after start() returns
    // is compared against it, never taken as the baseline itself.
    readDone_.wait(lock, [&] { return reads_ > before; });
}

bool SessionWatcher::waitForReads(std::uint64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return readDone_.wait_for(lock, timeout, [&] { return reads_ >= count; });
}

std::uint64_t SessionWatcher::reads() {
    std::lock_guard lock(mutex_);
    return reads_;
}

void SessionWatcher::countRead() {
    {
        std::lock_guard lock(mutex_);
        ++reads_;
    }
    readDone_.notify_all();
}

// stopping_ is set under the mutex so run's wait predicate cannot miss it between its check and
// its sleep.
void SessionWatcher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SessionWatcher::run() {
    nameThisThread();
    // The baseline read emits nothing and only counts as a read.
    std::optional<Session> last = store_.readRecord();
    countRead();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // wait_for returns true only when stopping_ is set. A plain timeout returns false and
            // leads to the next read.
            if (wake_.wait_for(lock, interval_, [this] { return stopping_; })) return;
        }
        std::optional<Session> current = store_.readRecord();
        // A throwing sink does not end the thread. last still advances, so the same change is not
        // reported again.
        try {
            emitSessionChange(compareSessions(last, current), sink_);
        } catch (...) {
            // Emission failures are ignored.
        }
        last = std::move(current);
        // Counting after emission means a waiter for this read sees its events already delivered.
        countRead();
    }
}

}  // namespace korvex::host
