// The marketplace tree of the business scope picker.
#include "kit/rights.hpp"
#include "modules/commerce/reports.hpp"
#include "modules/commerce/reports_routes.hpp"

namespace korvex::commerce {

namespace json = boost::json;

// Serves the picker's tree on a fixed path outside `kErpBase`. It needs only the read right and
// reads nothing from the request beyond that check.
void registerScopeRoutes(http::Router& router, App& app) {
    router.get("/api/v1/marketplaces/tree", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array platforms;
        // `scopeTree` already nests platforms, their shops, and each shop's marketplaces and
        // owners. The loops copy that nesting into JSON, moving each finished inner array into its
        // parent object.
        for (const auto& p : scopeTree(app.db, ctx.enterpriseId)) {
            json::array shops;
            for (const auto& s : p.shops) {
                json::array markets, owners;
                // The marketplace's `currency` goes out under the key `currencyCode`.
                for (const auto& m : s.marketplaces)
                    markets.push_back(json::object{{"id", m.id},
                                                   {"name", m.name},
                                                   {"countryCode", m.countryCode},
                                                   {"currencyCode", m.currency}});
                for (const auto& o : s.owners)
                    owners.push_back(json::object{{"id", o.id}, {"name", o.name}});
                shops.push_back(json::object{{"id", s.id},
                                             {"name", s.name},
                                             {"marketplaces", std::move(markets)},
                                             {"owners", std::move(owners)}});
            }
            // The platform's `code` is sent as `platformType`, next to its display label.
            platforms.push_back(json::object{
                {"platformType", p.code}, {"label", p.label}, {"shops", std::move(shops)}});
        }
        return http::Response::json(platforms);
    });
}

}  // namespace korvex::commerce
