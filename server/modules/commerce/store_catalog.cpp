// com_platforms, com_shop_groups, com_shops, com_marketplaces, com_owners,
// com_brands, com_categories, com_skus, com_listings (and warehouses, read).
#include "common/time.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

namespace {

// An empty optional becomes SQL NULL instead of a value.
db::Value opt(const std::optional<int64_t>& v) {
    return v ? db::Value(*v) : db::null();
}
// Money is stored as its integer units (cents), or NULL when absent.
db::Value opt(const std::optional<Money>& v) {
    return v ? db::Value(v->units()) : db::null();
}
// Empty text is written as NULL.
db::Value textOrNull(const std::string& s) {
    return s.empty() ? db::null() : db::Value(s);
}

// The id of the row of `table` with the enterprise's `name`, made when missing.
int64_t ensureNamed(db::Connection& c, int64_t ent, const char* table, const std::string& column,
                    const std::string& value) {
    // The table and column names are spliced into the SQL text; only the enterprise id and the
    // value are bound as parameters.
    std::string where =
        std::string(" FROM ") + table + " WHERE enterprise_id = ? AND " + column + " = ?";
    auto r = c.query("SELECT id" + where, {ent, value});
    // An existing row's id is returned as found; otherwise the id of the newly inserted row is
    // returned.
    if (!r.empty()) return r.rows[0].getInt(0);
    return c.insert(
        std::string("INSERT INTO ") + table + " (enterprise_id, " + column + ") VALUES (?, ?)",
        {ent, value});
}

}  // namespace

std::vector<Marketplace> marketplaces(db::Connection& c, int64_t ent) {
    std::vector<Marketplace> out;
    // Inner joins leave out a marketplace whose shop or platform is missing or belongs to another
    // enterprise; rows come back ordered by marketplace id.
    for (const auto& r :
         c.query(
              "SELECT m.id, m.shop_id, s.platform_id, p.code, s.name, m.name, m.country_code, "
              "m.currency, m.time_zone FROM com_marketplaces m "
              "JOIN com_shops s ON s.id = m.shop_id AND s.enterprise_id = m.enterprise_id "
              "JOIN com_platforms p ON p.id = s.platform_id AND p.enterprise_id = m.enterprise_id "
              "WHERE m.enterprise_id = ? ORDER BY m.id",
              {ent})
             .rows)
        out.push_back({r.getInt(0), r.getInt(1), r.getInt(2), r.getString(3), r.getString(4),
                       r.getString(5), r.getString(6), r.getString(7), r.getString(8)});
    return out;
}

int64_t ensurePlatform(db::Connection& c, int64_t ent, const std::string& code,
                       const std::string& name) {
    // Platforms are found by code; the name is written only on creation and is not updated for an
    // existing code.
    auto r =
        c.query("SELECT id FROM com_platforms WHERE enterprise_id = ? AND code = ?", {ent, code});
    if (!r.empty()) return r.rows[0].getInt(0);
    return c.insert("INSERT INTO com_platforms (enterprise_id, code, name) VALUES (?, ?, ?)",
                    {ent, code, name});
}

int64_t ensureShopGroup(db::Connection& c, int64_t ent, const std::string& name) {
    return ensureNamed(c, ent, "com_shop_groups", "name", name);
}

int64_t ensureShop(db::Connection& c, int64_t ent, int64_t platformId,
                   std::optional<int64_t> groupId, const std::string& name,
                   const std::string& region) {
    // A shop is matched by name alone within the enterprise. Platform, group and region are used
    // only when it is created, so an existing shop keeps its own.
    auto r = c.query("SELECT id FROM com_shops WHERE enterprise_id = ? AND name = ?", {ent, name});
    if (!r.empty()) return r.rows[0].getInt(0);
    return c.insert(
        "INSERT INTO com_shops (enterprise_id, platform_id, group_id, name, region, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {ent, platformId, opt(groupId), name, textOrNull(region), nowMillis()});
}

int64_t ensureMarketplace(db::Connection& c, int64_t ent, int64_t shopId, const std::string& name,
                          const std::string& countryCode, const std::string& currency,
                          const std::string& timeZone) {
    // A marketplace is keyed by shop and country code; its name, currency and time zone apply only
    // when it is created.
    auto r = c.query(
        "SELECT id FROM com_marketplaces WHERE enterprise_id = ? AND shop_id = ? AND country_code "
        "= ?",
        {ent, shopId, countryCode});
    if (!r.empty()) return r.rows[0].getInt(0);
    return c.insert(
        "INSERT INTO com_marketplaces (enterprise_id, shop_id, name, country_code, currency, "
        "time_zone) VALUES (?, ?, ?, ?, ?, ?)",
        {ent, shopId, name, countryCode, currency, timeZone});
}

int64_t ensureOwner(db::Connection& c, int64_t ent, const std::string& name) {
    return ensureNamed(c, ent, "com_owners", "name", name);
}
int64_t ensureBrand(db::Connection& c, int64_t ent, const std::string& name) {
    return ensureNamed(c, ent, "com_brands", "name", name);
}
int64_t ensureCategory(db::Connection& c, int64_t ent, const std::string& name) {
    return ensureNamed(c, ent, "com_categories", "name", name);
}

int64_t insertSku(db::Connection& c, int64_t ent, const SkuInput& in) {
    // One timestamp serves as both created_at and updated_at.
    int64_t now = nowMillis();
    // Unlike the ensure helpers, no lookup comes before this insert, so each call tries to add a
    // new row.
    return c.insert(
        "INSERT INTO com_skus (enterprise_id, sku, name, image, brand_id, category_id, group_id, "
        "owner_id, purchase_cost, freight_cost, other_cost, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.sku, in.name, textOrNull(in.image), opt(in.brandId), opt(in.categoryId),
         opt(in.groupId), opt(in.ownerId), opt(in.purchaseCost), opt(in.freightCost),
         opt(in.otherCost), now, now});
}

std::map<std::string, int64_t> skuIds(db::Connection& c, int64_t ent) {
    std::map<std::string, int64_t> out;
    // emplace keeps the first id when two rows share a sku text.
    for (const auto& r :
         c.query("SELECT sku, id FROM com_skus WHERE enterprise_id = ?", {ent}).rows)
        out.emplace(r.getString(0), r.getInt(1));
    return out;
}

int64_t insertListing(db::Connection& c, int64_t ent, const ListingInput& in) {
    // marketplaceId is bound as given, which is 0 when the caller left it unset.
    return c.insert(
        "INSERT INTO com_listings (enterprise_id, marketplace_id, sku_id, msku, asin, parent_asin, "
        "owner_id, title) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.marketplaceId, opt(in.skuId), in.msku, textOrNull(in.asin),
         textOrNull(in.parentAsin), opt(in.ownerId), textOrNull(in.title)});
}

std::optional<int64_t> warehouseByCode(db::Connection& c, int64_t ent, const std::string& code) {
    // Takes the first matching row's id; with no match the result is nullopt.
    auto r = c.query("SELECT id FROM warehouses WHERE enterprise_id = ? AND code = ?", {ent, code});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

}  // namespace korvex::commerce
