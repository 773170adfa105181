// Platform endpoints: health, the signed-in user's profile, the release
// train and the enterprise's warehouses.
#include <fstream>
#include <sstream>

#include "app/context.hpp"

namespace korvex::platform {

namespace json = boost::json;
using http::HttpError;

void registerUserRoutes(http::Router& router, App& app);

namespace {

// The release train the operator publishes: a JSON file with "train" and
// "components" [{component, componentType, version, minVersion?, enforcement}].
http::Response releaseTrain(http::Request& req, App& app) {
    requireUser(req, app);
    std::string channel = req.queryParam("channel").value_or("stable");
    if (app.settings.releaseFile.empty()) throw HttpError(404, "未发布版本信息");
    std::ifstream in(app.settings.releaseFile);
    if (!in) throw HttpError(404, "未发布版本信息");
    std::stringstream ss;
    ss << in.rdbuf();
    boost::system::error_code ec;
    auto v = json::parse(ss.str(), ec);
    if (ec || !v.is_object())
        throw std::runtime_error("release file " + app.settings.releaseFile + " is not valid JSON");
    // A file may hold several channels: {"channels": {"stable": {...}}}.
    if (auto channels = v.as_object().if_contains("channels"); channels && channels->is_object()) {
        auto c = channels->as_object().if_contains(channel);
        if (!c || !c->is_object()) throw HttpError(404, "未发布版本信息");
        v = *c;
    }
    auto& o = v.as_object();
    if (!o.if_contains("train") || !o.if_contains("components") || !o.at("components").is_array())
        throw std::runtime_error("release file " + app.settings.releaseFile +
                                 " lacks train or components");
    return http::Response::json(v);
}

http::Response warehouses(http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    std::string type = req.queryParam("warehouseType").value_or("");
    if (type.empty()) type = "self";
    auto r = app.db.query(
        "SELECT id, name, code FROM warehouses WHERE enterprise_id = ? AND warehouse_type = ? "
        "ORDER BY code",
        {ctx.enterpriseId, type});
    json::array out;
    for (const auto& row : r.rows)
        out.push_back(json::object{
            {"id", row.getString(0)}, {"name", row.getString(1)}, {"code", row.getString(2)}});
    return http::Response::json(out);
}

}  // namespace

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
    registerUserRoutes(router, app);
    router.get("/api/v1/platform/release-train/current",
               [&app](http::Request& r) { return releaseTrain(r, app); });
    router.get("/api/v1/supply/warehouse/getlist",
               [&app](http::Request& r) { return warehouses(r, app); });
}

}  // namespace korvex::platform
