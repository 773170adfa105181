// Platform endpoints that need no sign-in.
#include "app/app.hpp"

namespace korvex::platform {

namespace json = boost::json;

void registerRoutes(http::Router& router, App& app) {
    // Liveness and schema check: answers from the database, so a load
    // balancer sees a server whose storage is gone as down.
    router.get("/api/v1/health", [&app](http::Request&) {
        json::object o;
        o["status"] = "ok";
        o["schemaVersion"] = db::schemaVersion(app.db);
        o["database"] = app.db.dialect() == db::Dialect::Sqlite ? "sqlite" : "postgresql";
        return http::Response::json(o);
    });
}

}  // namespace korvex::platform
