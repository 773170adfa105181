// Raising a notification: any module (and the operator's command line) writes
// it here; the notification module's streams pick it up from the table.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <string>

#include "db/database.hpp"

namespace korvex {

struct NotificationInput {
    int64_t enterpriseId = 0;
    int64_t userId = 0;
    std::string title;
    std::string body;
    std::string severity = "info";  // "critical" and "warning" are alerts
    std::string category = "finance";
    std::string type = "finance";
    boost::json::object data;  // e.g. {"link": "/funds/journal"}
};

// Returns the new notification's id.
int64_t raiseNotification(db::Connection& c, const NotificationInput& n);

// The notification as the API sends it.
boost::json::object notificationJson(const db::Row& row);
// Columns notificationJson reads, in order, for SELECTs.
inline constexpr const char* kNotificationColumns =
    "id, title, body, severity, category, type, data, is_read, created_at";

std::string isoTimeUtc(int64_t millis);

}  // namespace korvex
