/*
 * Writes notifications to the notifications table and shapes stored rows for the API.
 * raiseNotification stores each one unread, with the current time in milliseconds.
 * notificationJson expects a row selected with kNotificationColumns and formats its time with
 * isoTimeUtc.
 */
#include "app/notify.hpp"

#include <ctime>

#include "common/time.hpp"

namespace korvex {

namespace json = boost::json;

int64_t raiseNotification(db::Connection& c, const NotificationInput& n) {
    return c.insert(
        "INSERT INTO notifications (enterprise_id, user_id, title, body, severity, category, type, "
        "data, is_read, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
        {n.enterpriseId, n.userId, n.title, n.body, n.severity, n.category, n.type,
         json::serialize(n.data), nowMillis()});
}

std::string isoTimeUtc(int64_t millis) {
    // Milliseconds are split into whole seconds and a remainder: 1234 gives second 1 and the
    // suffix ".234".
    std::time_t t = millis / 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(millis % 1000));
    return out;
}

json::object notificationJson(const db::Row& row) {
    json::object o;
    o["id"] = row.getString(0);
    o["title"] = row.getString(1);
    o["body"] = row.getString(2);
    o["severity"] = row.getString(3);
    o["category"] = row.getString(4);
    o["type"] = row.getString(5);
    boost::system::error_code ec;
    auto data = json::parse(row.getString(6), ec);
    // Data that does not parse, or is not an object, becomes {}, so clients always get an object.
    o["data"] = (!ec && data.is_object()) ? data : json::object();
    o["isRead"] = row.getInt(7) != 0;
    o["createdAt"] = isoTimeUtc(row.getInt(8));
    return o;
}

}  // namespace korvex
