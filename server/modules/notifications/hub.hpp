// Open notification streams and the one background thread that feeds them.
// New notifications are found by reading the table (every second), so rows
// raised by any process sharing the database reach every stream.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "db/database.hpp"
#include "http/request.hpp"

namespace korvex::notifications {

class Hub {
  public:
    explicit Hub(db::Database& db,
                 std::chrono::milliseconds interval = std::chrono::milliseconds(1000));
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    void subscribe(int64_t enterpriseId, int64_t userId,
                   const std::shared_ptr<http::StreamSink>& sink);
    // Sends the current unread count to the user's open streams.
    void publishUnread(int64_t enterpriseId, int64_t userId);
    size_t openStreams();

    static int64_t unreadCount(db::Database& db, int64_t enterpriseId, int64_t userId);

  private:
    using Key = std::pair<int64_t, int64_t>;
    void run();
    void pollOnce();
    void sendTo(const Key& key, const std::string& event);

    db::Database& db_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<Key, std::vector<std::weak_ptr<http::StreamSink>>> streams_;
    int64_t lastId_ = 0;
    std::thread thread_;
};

std::string sseEvent(const boost::json::object& message);

}  // namespace korvex::notifications
