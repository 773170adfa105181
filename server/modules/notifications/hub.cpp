/*
 * Tracks open server-sent-event streams by enterprise and user, and feeds them from one background
 * thread. The constructor records the highest existing notification id and starts run(). run()
 * wakes every interval and calls pollOnce(), which reads newer rows, sends each to its owner's
 * streams and then sends each touched user a fresh unread count. run() then prunes released sinks
 * and, every 25 s, sinks that fail a ping. mutex_ guards streams_ and stopping_; sendTo copies
 * live sinks under the lock and sends after releasing it. The destructor sets stopping_, wakes the
 * thread and joins it.
 */
#include "modules/notifications/hub.hpp"

#include "app/notify.hpp"
#include "common/log.hpp"

namespace korvex::notifications {

namespace json = boost::json;

// One SSE frame: a "data:" line holding compact JSON, ended by the blank line that completes the
// event.
std::string sseEvent(const json::object& message) {
    return "data: " + json::serialize(message) + "\n\n";
}

Hub::Hub(db::Database& db, std::chrono::milliseconds interval) : db_(db), interval_(interval) {
    // Starting from the current maximum means rows present at startup are never streamed; an empty
    // table gives 0, so the first poll asks for id > 0.
    lastId_ = db_.query("SELECT COALESCE(MAX(id), 0) FROM notifications").rows[0].getInt(0);
    // thread_ is the last member, so every field, including lastId_, is set before run() reads it.
    thread_ = std::thread([this] { run(); });
}

Hub::~Hub() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joining waits for any poll in progress, so the thread never touches streams_ or db_ after
    // destruction.
    thread_.join();
}

int64_t Hub::unreadCount(db::Database& db, int64_t enterpriseId, int64_t userId) {
    return db
        .query(
            "SELECT COUNT(*) FROM notifications WHERE enterprise_id = ? AND user_id = ? AND "
            "is_read = 0",
            {enterpriseId, userId})
        .rows[0]
        .getInt(0);
}

void Hub::subscribe(int64_t enterpriseId, int64_t userId,
                    const std::shared_ptr<http::StreamSink>& sink) {
    int64_t count = unreadCount(db_, enterpriseId, userId);
    // ": connected" is an SSE comment line that clients ignore; sending the count before
    // registering makes it the first event on every stream.
    sink->send(": connected\n\n" + sseEvent({{"kind", "unread"}, {"payload", {{"count", count}}}}));
    std::lock_guard lock(mutex_);
    // Only a weak pointer is kept, so the hub never keeps a closed stream alive.
    streams_[{enterpriseId, userId}].push_back(sink);
}

size_t Hub::openStreams() {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Counts entries that may already have expired but have not yet been pruned by run().
    for (auto& [k, v] : streams_) n += v.size();
    return n;
}

void Hub::sendTo(const Key& key, const std::string& event) {
    // Copying the sinks under the lock and sending after it is released keeps a slow send from
    // blocking subscribe and publishUnread, and keeps each sink alive during its send.
    std::vector<std::shared_ptr<http::StreamSink>> sinks;
    {
        std::lock_guard lock(mutex_);
        auto it = streams_.find(key);
        if (it == streams_.end()) return;
        for (auto& w : it->second)
            if (auto s = w.lock()) sinks.push_back(std::move(s));
    }
    for (auto& s : sinks) s->send(event);
}

void Hub::publishUnread(int64_t enterpriseId, int64_t userId) {
    {
        std::lock_guard lock(mutex_);
        // Skips the count query entirely when the user has no stream registered.
        if (!streams_.count({enterpriseId, userId})) return;
    }
    int64_t count = unreadCount(db_, enterpriseId, userId);
    sendTo({enterpriseId, userId}, sseEvent({{"kind", "unread"}, {"payload", {{"count", count}}}}));
}

void Hub::pollOnce() {
    // At most 500 rows per tick, in id order; a larger burst is spread over later polls because
    // lastId_ advances only to the last row read.
    auto rows = db_.query(
        std::string("SELECT ") + kNotificationColumns +
            ", enterprise_id, user_id FROM notifications WHERE id > ? ORDER BY id LIMIT 500",
        {lastId_});
    // The map merges repeats, so three new rows for one user give three notification events
    // followed by a single unread event.
    std::map<Key, bool> touched;
    for (const auto& row : rows.rows) {
        lastId_ = row.getInt(0);
        // Enterprise and user are appended after kNotificationColumns, at indexes 9 and 10, and
        // column 0 is the id.
        Key key{row.getInt(9), row.getInt(10)};
        sendTo(key, sseEvent({{"kind", "notification"}, {"payload", notificationJson(row)}}));
        touched[key] = true;
    }
    // Counts are sent only after all notifications, so a client sees the notification before the
    // count that includes it.
    for (auto& [key, _] : touched) publishUnread(key.first, key.second);
}

void Hub::run() {
    auto lastPing = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
        if (stopping_) break;
        // The lock is released during the query so subscribers and request handlers are not held
        // up.
        lock.unlock();
        try {
            pollOnce();
        } catch (const std::exception& e) {
            // A failed poll is logged and the next tick reads again from the current lastId_.
            log::warn("notification poll failed: ", e.what());
        }
        // A comment line every 25 s keeps idle connections open through
        // proxies and finds closed ones.
        bool ping = std::chrono::steady_clock::now() - lastPing > std::chrono::seconds(25);
        if (ping) lastPing = std::chrono::steady_clock::now();
        lock.lock();
        for (auto it = streams_.begin(); it != streams_.end();) {
            auto& v = it->second;
            std::erase_if(v, [&](std::weak_ptr<http::StreamSink>& w) {
                auto s = w.lock();
                // A sink is dropped when its owner released it, or on ping rounds when send()
                // returns false.
                return !s || (ping && !s->send(": ping\n\n"));
            });
            // Empty lists are removed so that publishUnread skips users whose streams have all
            // gone.
            it = v.empty() ? streams_.erase(it) : std::next(it);
        }
    }
}

}  // namespace korvex::notifications
