// com_channel_orders(+_lines), com_shipments(+_items), com_stock_snapshots,
// com_stock_items, com_inbound_batches, com_ad_spend.
#include "common/time.hpp"
#include "kit/sql.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

namespace {

// Turns an empty string into SQL NULL, so optional text columns hold NULL rather than '' and an
// empty value cannot be stored as ''.
db::Value textOrNull(const std::string& s) {
    return s.empty() ? db::null() : db::Value(s);
}
// Stores NULL for a missing count or timestamp, and the integer itself otherwise.
db::Value opt(const std::optional<int64_t>& v) {
    return v ? db::Value(*v) : db::null();
}
// Stores a Money by its integer units(), the same form as the required amounts, or NULL when
// absent.
db::Value opt(const std::optional<Money>& v) {
    return v ? db::Value(v->units()) : db::null();
}

// The enterprise's local SKU ids by SKU text, for the SKUs named.
std::map<std::string, int64_t> skuIdsOf(db::Connection& c, int64_t ent,
                                        const std::vector<std::string>& skus) {
    // Runs one lookup per distinct SKU. A SKU that the enterprise has no com_skus row for is left
    // out of the map, and skuIdOr then turns that gap into a NULL sku_id.
    std::map<std::string, int64_t> out;
    for (const auto& s : skus) {
        // Input lines often repeat a SKU; skipping ones already resolved keeps it to one query per
        // SKU.
        if (out.count(s)) continue;
        auto r = c.query("SELECT id FROM com_skus WHERE enterprise_id = ? AND sku = ?", {ent, s});
        // When several com_skus rows match, the first returned row's id is kept.
        if (!r.empty()) out.emplace(s, r.rows[0].getInt(0));
    }
    return out;
}

// Returns NULL for a SKU that skuIdsOf did not resolve, so the line still keeps its SKU text but
// has no local SKU link.
db::Value skuIdOr(const std::map<std::string, int64_t>& ids, const std::string& sku) {
    auto it = ids.find(sku);
    return it == ids.end() ? db::null() : db::Value(it->second);
}

}  // namespace

// Checks whether an intake record with this external id already exists for the enterprise, and
// returns the id of the first match.
std::optional<int64_t> idByExternal(db::Connection& c, int64_t ent, IntakeTable table,
                                    const std::string& externalId) {
    // The table name is chosen from fixed literals, so only the two values are bound. Any enum
    // value other than the first four falls through to com_ad_spend.
    const char* name = table == IntakeTable::ChannelOrders    ? "com_channel_orders"
                       : table == IntakeTable::Shipments      ? "com_shipments"
                       : table == IntakeTable::StockSnapshots ? "com_stock_snapshots"
                       : table == IntakeTable::InboundBatches ? "com_inbound_batches"
                                                              : "com_ad_spend";
    auto r = c.query(
        std::string("SELECT id FROM ") + name + " WHERE enterprise_id = ? AND external_id = ?",
        {ent, externalId});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

// Returns the first shop whose name matches exactly within the enterprise, or nullopt.
std::optional<int64_t> shopByName(db::Connection& c, int64_t ent, const std::string& name) {
    auto r = c.query("SELECT id FROM com_shops WHERE enterprise_id = ? AND name = ?", {ent, name});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

// Writes the order header, then its lines. netAmount comes from the caller and is not derived here
// from amount and fee. created_at and updated_at share one timestamp.
int64_t insertChannelOrder(db::Connection& c, int64_t ent, const ChannelOrderIn& in,
                           std::optional<int64_t> shopId, Money netAmount) {
    int64_t now = nowMillis();
    int64_t id = c.insert(
        "INSERT INTO com_channel_orders (enterprise_id, external_id, channel, shop_id, order_no, "
        "marketplace_name, order_date, amount, currency, fee_amount, net_amount, status, "
        "settle_status, remark, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.externalId, in.channel, opt(shopId), in.orderNo, textOrNull(in.marketplaceName),
         in.orderDate ? db::Value(in.orderDate->toString()) : db::null(), in.amount.units(),
         in.currency, in.feeAmount.units(), netAmount.units(), in.status, in.settleStatus,
         textOrNull(in.remark), now, now});
    // The lines need the header's new id as order_id, so they can only be built after the insert
    // above.
    std::vector<std::string> skus;
    for (const auto& l : in.lines) skus.push_back(l.sku);
    auto ids = skuIdsOf(c, ent, skus);
    std::vector<std::vector<db::Value>> rows;
    // Each line keeps the SKU text as given alongside the resolved sku_id (NULL when unknown). The
    // amount is stored as units.
    for (const auto& l : in.lines)
        rows.push_back({ent, id, l.sku, skuIdOr(ids, l.sku), l.quantity, l.amount.units()});
    kit::insertRows(c,
                    "INSERT INTO com_channel_order_lines (enterprise_id, order_id, sku, sku_id, "
                    "quantity, amount)",
                    rows);
    return id;
}

// Writes the shipment header, then one item row per input item. totalQuantity is supplied by the
// caller and is not summed from the items here.
int64_t insertShipment(db::Connection& c, int64_t ent, const ShipmentIn& in,
                       std::optional<int64_t> warehouseId, int64_t totalQuantity) {
    int64_t id = c.insert(
        "INSERT INTO com_shipments (enterprise_id, external_id, ship_no, channel_name, "
        "carrier_name, warehouse_id, total_quantity, freight_amount, customs_amount, "
        "freight_currency, status, shipped_at, arrived_at, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.externalId, in.shipNo, textOrNull(in.channelName), textOrNull(in.carrierName),
         opt(warehouseId), totalQuantity, in.freightAmount.units(), in.customsAmount.units(),
         in.freightCurrency, in.status, opt(in.shippedAt), opt(in.arrivedAt), nowMillis()});
    // Items are resolved against com_skus only after the header exists, because each item row
    // carries the new shipment id.
    std::vector<std::string> skus;
    for (const auto& i : in.items) skus.push_back(i.sku);
    auto ids = skuIdsOf(c, ent, skus);
    std::vector<std::vector<db::Value>> rows;
    for (const auto& i : in.items)
        rows.push_back({ent, id, i.sku, skuIdOr(ids, i.sku), i.quantity});
    kit::insertRows(c,
                    "INSERT INTO com_shipment_items (enterprise_id, shipment_id, sku, sku_id, "
                    "quantity)",
                    rows);
    return id;
}

// Deletes the snapshot of one warehouse and day together with its items, and returns false when
// there is none. Only the first matching snapshot is removed.
bool removeStockSnapshot(db::Connection& c, int64_t ent, int64_t warehouseId,
                         const BusinessDate& day) {
    auto r = c.query(
        "SELECT id FROM com_stock_snapshots WHERE enterprise_id = ? AND warehouse_id = ? AND day = "
        "?",
        {ent, warehouseId, day.toString()});
    if (r.empty()) return false;
    int64_t id = r.rows[0].getInt(0);
    // Items go first, so no com_stock_items row is left pointing at a snapshot id that no longer
    // exists.
    c.exec("DELETE FROM com_stock_items WHERE enterprise_id = ? AND snapshot_id = ?", {ent, id});
    c.exec("DELETE FROM com_stock_snapshots WHERE enterprise_id = ? AND id = ?", {ent, id});
    return true;
}

// Writes one snapshot header and an item row per SKU. The fulfillable, reserved and inbound counts
// are optional and stored as NULL when missing, while quantity is always set.
int64_t insertStockSnapshot(db::Connection& c, int64_t ent, const StockSnapshotIn& in,
                            int64_t warehouseId) {
    int64_t id = c.insert(
        "INSERT INTO com_stock_snapshots (enterprise_id, external_id, warehouse_id, day, "
        "created_at) VALUES (?, ?, ?, ?, ?)",
        {ent, in.externalId, warehouseId, in.day.toString(), nowMillis()});
    std::vector<std::string> skus;
    for (const auto& i : in.items) skus.push_back(i.sku);
    auto ids = skuIdsOf(c, ent, skus);
    std::vector<std::vector<db::Value>> rows;
    for (const auto& i : in.items)
        rows.push_back({ent, id, i.sku, skuIdOr(ids, i.sku), i.quantity, opt(i.fulfillable),
                        opt(i.reserved), opt(i.inbound)});
    kit::insertRows(c,
                    "INSERT INTO com_stock_items (enterprise_id, snapshot_id, sku, sku_id, "
                    "quantity, fulfillable, reserved, inbound)",
                    rows);
    return id;
}

// Writes a single batch row for one SKU, resolving its local sku_id first. inbound_at is stored as
// given, inbound_date as day text, and a missing unit cost or expiry date as NULL.
int64_t insertInboundBatch(db::Connection& c, int64_t ent, const InboundBatchIn& in,
                           std::optional<int64_t> warehouseId) {
    auto ids = skuIdsOf(c, ent, {in.sku});
    std::string day = in.inboundDate.toString();
    return c.insert(
        "INSERT INTO com_inbound_batches (enterprise_id, external_id, batch_no, warehouse_id, sku, "
        "sku_id, quantity, unit_cost, inbound_at, inbound_date, expiry_date, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.externalId, in.batchNo, opt(warehouseId), in.sku, skuIdOr(ids, in.sku),
         in.quantity, opt(in.unitCost), in.inboundAt, day,
         in.expiryDate ? db::Value(in.expiryDate->toString()) : db::null(), nowMillis()});
}

// The marketplace id and currency come from the caller rather than from the input. Optional text
// fields store NULL when empty and optional metrics store NULL when missing.
int64_t insertAdSpend(db::Connection& c, int64_t ent, const AdSpendIn& in, int64_t marketplaceId,
                      const std::string& currency) {
    return c.insert(
        "INSERT INTO com_ad_spend (enterprise_id, external_id, marketplace_id, day, campaign_id, "
        "campaign_name, sku, asin, spend, currency, impressions, clicks, ad_sales, ad_units, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.externalId, marketplaceId, in.day.toString(), textOrNull(in.campaignId),
         textOrNull(in.campaignName), textOrNull(in.sku), textOrNull(in.asin), in.spend.units(),
         currency, opt(in.impressions), opt(in.clicks), opt(in.adSales), opt(in.adUnits),
         nowMillis()});
}

}  // namespace korvex::commerce
