// The signed-in user's notifications in the current enterprise, and their
// live stream.
#include "app/context.hpp"
#include "app/notify.hpp"
#include "http/body.hpp"
#include "modules/notifications/hub.hpp"

namespace korvex::notifications {

namespace json = boost::json;

namespace {

// An absent or empty limit gives 20. Otherwise the whole value must be a number of at least 1, and
// it is capped at 200, so "500" gives 200. "0", "-3", "5x" or an out-of-range value is a 400.
int64_t parseLimit(const http::Request& req) {
    auto l = req.queryParam("limit");
    if (!l || l->empty()) return 20;
    try {
        size_t used = 0;
        long v = std::stol(*l, &used);
        if (used == l->size() && v >= 1) return std::min<long>(v, 200);
    } catch (...) {
    }
    throw http::HttpError(400, "limit 必须是正整数");
}

// Anything that is not wholly a positive integer is answered like a missing notification (404), so
// a path such as "1 OR 1=1" is refused before any query runs.
int64_t parseId(const std::string& s) {
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used);
        if (used == s.size() && v > 0) return v;
    } catch (...) {
    }
    throw http::HttpError(404, "通知不存在");
}

}  // namespace

void registerRoutes(http::Router& router, App& app) {
    // app.services owns the hub, which keeps it alive after this function returns; the raw pointer
    // h captured by the handlers relies on that.
    auto hub = std::make_shared<Hub>(app.db);
    app.services.push_back(hub);
    Hub* h = hub.get();

    router.get("/api/v1/notifications", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        // Every query is confined to the caller's enterprise and user; filters only add
        // placeholders, so request values never enter the SQL text.
        std::string where = " WHERE enterprise_id = ? AND user_id = ?";
        std::vector<db::Value> params{ctx.enterpriseId, ctx.userId};
        if (auto cat = req.queryParam("category"); cat && !cat->empty()) {
            where += " AND category = ?";
            params.push_back(*cat);
        }
        // Only the exact value "true" filters; any other value lists read and unread alike.
        if (req.queryParam("unread") == std::optional<std::string>("true"))
            where += " AND is_read = 0";
        // total counts every match regardless of limit, while "unread" below ignores the category
        // and unread filters.
        int64_t total =
            app.db.query("SELECT COUNT(*) FROM notifications" + where, params).rows[0].getInt(0);
        auto listParams = params;
        listParams.push_back(parseLimit(req));
        // Newest first; the limit is bound as the last placeholder after the filter values.
        auto rows = app.db.query(std::string("SELECT ") + kNotificationColumns +
                                     " FROM notifications" + where + " ORDER BY id DESC LIMIT ?",
                                 listParams);
        json::array data;
        for (const auto& r : rows.rows) data.push_back(notificationJson(r));
        return http::Response::json(
            json::object{{"data", std::move(data)},
                         {"total", total},
                         {"unread", Hub::unreadCount(app.db, ctx.enterpriseId, ctx.userId)}});
    });

    router.get("/api/v1/notifications/unread-count", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        return http::Response::json(
            json::object{{"count", Hub::unreadCount(app.db, ctx.enterpriseId, ctx.userId)}});
    });

    router.add(http::Method::Patch, "/api/v1/notifications/{id}/read",
               [&app, h](http::Request& req) {
                   auto ctx = requireUser(req, app);
                   int64_t id = parseId(req.params.at("id"));
                   // Zero affected rows means the id is absent or belongs to another user or
                   // enterprise; both give the same 404.
                   if (app.db.exec("UPDATE notifications SET is_read = 1 WHERE id = ? AND "
                                   "enterprise_id = ? AND user_id = ?",
                                   {id, ctx.enterpriseId, ctx.userId}) == 0)
                       throw http::HttpError(404, "通知不存在");
                   // Pushes the changed count to the user's open streams so other open clients
                   // update without asking.
                   h->publishUnread(ctx.enterpriseId, ctx.userId);
                   return http::Response::noContent();
               });

    router.post("/api/v1/notifications/read-all", [&app, h](http::Request& req) {
        auto ctx = requireUser(req, app);
        // Answers 204 even when nothing was unread.
        app.db.exec(
            "UPDATE notifications SET is_read = 1 WHERE enterprise_id = ? AND user_id = ? AND "
            "is_read = 0",
            {ctx.enterpriseId, ctx.userId});
        h->publishUnread(ctx.enterpriseId, ctx.userId);
        return http::Response::noContent();
    });

    // Registered before "{id}" so that the literal wins.
    router.del("/api/v1/notifications/clear", [&app, h](http::Request& req) {
        auto ctx = requireUser(req, app);
        bool onlyRead = req.queryParam("onlyRead") == std::optional<std::string>("true");
        // With onlyRead=true only read notifications go; otherwise all of the user's notifications
        // in this enterprise are deleted.
        app.db.exec(
            std::string("DELETE FROM notifications WHERE enterprise_id = ? AND user_id = ?") +
                (onlyRead ? " AND is_read = 1" : ""),
            {ctx.enterpriseId, ctx.userId});
        h->publishUnread(ctx.enterpriseId, ctx.userId);
        return http::Response::noContent();
    });

    router.del("/api/v1/notifications/{id}", [&app, h](http::Request& req) {
        auto ctx = requireUser(req, app);
        int64_t id = parseId(req.params.at("id"));
        // As with marking read, another user's id and a missing id are indistinguishable.
        if (app.db.exec(
                "DELETE FROM notifications WHERE id = ? AND enterprise_id = ? AND user_id = ?",
                {id, ctx.enterpriseId, ctx.userId}) == 0)
            throw http::HttpError(404, "通知不存在");
        h->publishUnread(ctx.enterpriseId, ctx.userId);
        return http::Response::noContent();
    });

    // An event stream cannot set headers: the token comes in the query.
    router.get("/api/v1/notifications/stream", [&app, h](http::Request& req) {
        // The user is resolved once when the stream opens; the callback captures the ids by value
        // and hands the sink to the hub.
        auto ctx = requireUser(req, app, /*allowQueryToken=*/true);
        return http::Response::eventStream([h, ctx](const std::shared_ptr<http::StreamSink>& sink) {
            h->subscribe(ctx.enterpriseId, ctx.userId, sink);
        });
    });
}

}  // namespace korvex::notifications
