/*
 * Takes incoming records of five kinds: channel orders, shipments, stock snapshots, inbound
 * batches and ad spend. Each function first checks its input without touching the database, using
 * the refusal helpers inside attempt. It then hands the write to `once`, which returns the stored
 * id with the second flag set when the external id is already known, so a repeated send writes
 * nothing. Lookups needing the database, such as shops, warehouses and marketplaces, run inside
 * that same transaction, right before the insert.
 */
#include "modules/commerce/intake.hpp"

#include <algorithm>
#include <set>

#include "modules/commerce/store.hpp"

namespace korvex::commerce {

namespace {

// Lengths are counted in bytes, so a 64-byte limit allows fewer multibyte characters.
void checkExternalId(const std::string& id) {
    if (id.empty()) refuseInvalid("externalId 不能为空");
    if (id.size() > 64) refuseInvalid("externalId 不能超过 64 个字符");
}

// Exactly three ASCII capitals are accepted; callers pass the label with a trailing space so that
// it joins the message.
void checkCurrency(const std::string& c, const char* label) {
    bool ok = c.size() == 3 &&
              std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    if (!ok) refuseInvalid(std::string(label) + "必须是三位大写币种代码");
}

// Zero is allowed; only amounts below zero are refused.
void checkNotNegative(Money m, const char* label) {
    if (m < Money()) refuseInvalid(std::string(label) + "不能小于 0");
}

// SKUs must be 1 to 100 bytes long.
void checkSku(const std::string& sku) {
    if (sku.empty()) refuseInvalid("SKU 不能为空");
    if (sku.size() > 100) refuseInvalid("SKU 过长");
}

// Runs `write` in a transaction unless the external id is known; a second
// sender racing on the same id finds it after the unique index refused it.
template <class Write>
Outcome<IntakeResult> once(db::Database& db, int64_t ent, IntakeTable table,
                           const std::string& externalId, Write write) {
    // The lookup and the write share one transaction. If a concurrent sender commits the same
    // external id first, the unique violation is caught and the id is read on a separate
    // connection. Other database errors, and violations for which no id is found, propagate.
    return attempt([&] {
        IntakeResult out;
        try {
            db.transaction([&](db::Connection& c) {
                if (auto id = idByExternal(c, ent, table, externalId)) {
                    out = {*id, true, false};
                    return;
                }
                out = write(c);
            });
        } catch (const db::DbError& e) {
            if (!e.isUniqueViolation()) throw;
            std::optional<int64_t> id;
            db.withConnection(
                [&](db::Connection& c) { id = idByExternal(c, ent, table, externalId); });
            if (!id) throw;
            out = {*id, true, false};
        }
        return out;
    });
}

// An empty code gives nullopt unless a warehouse is required, and an unknown code is refused as
// not found.
std::optional<int64_t> warehouseOf(db::Connection& c, int64_t ent, const std::string& code,
                                   bool required) {
    if (code.empty()) {
        if (required) refuseInvalid("warehouseCode 不能为空");
        return std::nullopt;
    }
    auto id = warehouseByCode(c, ent, code);
    if (!id) refuseNotFound("没有编码为“" + code + "”的仓库");
    return id;
}

}  // namespace

Outcome<IntakeResult> takeChannelOrder(db::Database& db, int64_t ent, const ChannelOrderIn& in) {
    return attempt([&] {
        checkExternalId(in.externalId);
        static const std::set<std::string> channels = {"shopify", "ebay", "self", "offline",
                                                       "other"};
        if (!channels.count(in.channel))
            refuseInvalid("channel 只能是 shopify、ebay、self、offline 或 other");
        if (in.orderNo.empty()) refuseInvalid("orderNo 不能为空");
        if (in.orderNo.size() > 64) refuseInvalid("orderNo 不能超过 64 个字符");
        checkCurrency(in.currency, "currency ");
        checkNotNegative(in.amount, "订单金额");
        checkNotNegative(in.feeAmount, "费用");
        static const std::set<std::string> settle = {"unsettled", "settled", "partial"};
        if (!settle.count(in.settleStatus))
            refuseInvalid("settleStatus 只能是 unsettled、settled 或 partial");
        for (const auto& l : in.lines) {
            checkSku(l.sku);
            if (l.quantity <= 0) refuseInvalid("订单行数量必须大于 0");
        }
        // A given net amount is used as is; otherwise it is derived, e.g. amount 100.00 minus fee
        // 12.50 gives 87.50.
        Money net = in.netAmount ? *in.netAmount : in.amount - in.feeAmount;
        return once(db, ent, IntakeTable::ChannelOrders, in.externalId, [&](db::Connection& c) {
            std::optional<int64_t> shop;
            // The shop is optional, but a named one must exist.
            if (!in.shop.empty()) {
                shop = shopByName(c, ent, in.shop);
                if (!shop) refuseNotFound("没有名为“" + in.shop + "”的店铺");
            }
            return IntakeResult{insertChannelOrder(c, ent, in, shop, net), false, false};
        });
    });
}

Outcome<IntakeResult> takeShipment(db::Database& db, int64_t ent, const ShipmentIn& in) {
    return attempt([&] {
        checkExternalId(in.externalId);
        if (in.shipNo.empty()) refuseInvalid("shipNo 不能为空");
        if (in.shipNo.size() > 64) refuseInvalid("shipNo 不能超过 64 个字符");
        checkCurrency(in.freightCurrency, "freightCurrency ");
        checkNotNegative(in.freightAmount, "运费");
        checkNotNegative(in.customsAmount, "报关费");
        // The total is the sum of the item quantities, e.g. items of 3 and 5 give 8; with no
        // items, totalQuantity is used, or 0.
        int64_t total = 0;
        for (const auto& i : in.items) {
            checkSku(i.sku);
            if (i.quantity <= 0) refuseInvalid("发货数量必须大于 0");
            total += i.quantity;
        }
        if (in.items.empty()) total = in.totalQuantity.value_or(0);
        if (total < 0) refuseInvalid("发货数量不能小于 0");
        if (in.shippedAt && in.arrivedAt && *in.arrivedAt < *in.shippedAt)
            refuseInvalid("到达时间不能早于发货时间");
        return once(db, ent, IntakeTable::Shipments, in.externalId, [&](db::Connection& c) {
            auto wh = warehouseOf(c, ent, in.warehouseCode, false);
            // The ship number must be unused; a record sent again with the same external id never
            // gets here, because `once` returns it first.
            if (c.query("SELECT id FROM com_shipments WHERE enterprise_id = ? AND ship_no = ?",
                        {ent, in.shipNo})
                    .rows.size())
                refuseConflict("发货单号 " + in.shipNo + " 已由另一条记录使用");
            return IntakeResult{insertShipment(c, ent, in, wh, total), false, false};
        });
    });
}

Outcome<IntakeResult> takeStockSnapshot(db::Database& db, int64_t ent, const StockSnapshotIn& in) {
    return attempt([&] {
        checkExternalId(in.externalId);
        // SKUs must be unique within one snapshot, and every quantity given must be zero or more.
        if (in.items.size() > 100000) refuseInvalid("一次最多 100000 个 SKU");
        std::set<std::string> seen;
        for (const auto& i : in.items) {
            checkSku(i.sku);
            if (!seen.insert(i.sku).second) refuseInvalid("SKU " + i.sku + " 重复");
            for (auto v : {std::optional(i.quantity), i.fulfillable, i.reserved, i.inbound})
                if (v && *v < 0) refuseInvalid("库存数量不能小于 0");
        }
        return once(db, ent, IntakeTable::StockSnapshots, in.externalId, [&](db::Connection& c) {
            int64_t wh = *warehouseOf(c, ent, in.warehouseCode, true);
            // An existing snapshot for the same warehouse and day is removed first, and the third
            // flag reports whether one was.
            bool replaced = removeStockSnapshot(c, ent, wh, in.day);
            return IntakeResult{insertStockSnapshot(c, ent, in, wh), false, replaced};
        });
    });
}

Outcome<IntakeResult> takeInboundBatch(db::Database& db, int64_t ent, const InboundBatchIn& in) {
    return attempt([&] {
        checkExternalId(in.externalId);
        if (in.batchNo.empty()) refuseInvalid("batchNo 不能为空");
        checkSku(in.sku);
        if (in.quantity <= 0) refuseInvalid("入库数量必须大于 0");
        if (in.unitCost) checkNotNegative(*in.unitCost, "单位成本");
        return once(db, ent, IntakeTable::InboundBatches, in.externalId, [&](db::Connection& c) {
            auto wh = warehouseOf(c, ent, in.warehouseCode, false);
            // The pair of batch number and SKU may belong to only one record.
            if (!c.query("SELECT id FROM com_inbound_batches WHERE enterprise_id = ? AND "
                         "batch_no = ? AND sku = ?",
                         {ent, in.batchNo, in.sku})
                     .empty())
                refuseConflict("批次 " + in.batchNo + " 的 SKU " + in.sku + " 已由另一条记录登记");
            return IntakeResult{insertInboundBatch(c, ent, in, wh), false, false};
        });
    });
}

Outcome<IntakeResult> takeAdSpend(db::Database& db, int64_t ent, const AdSpendIn& in) {
    return attempt([&] {
        checkExternalId(in.externalId);
        if (in.marketplace.empty()) refuseInvalid("marketplace 不能为空");
        checkNotNegative(in.spend, "广告花费");
        if (in.adSales) checkNotNegative(*in.adSales, "广告销售额");
        if (!in.currency.empty()) checkCurrency(in.currency, "currency ");
        return once(db, ent, IntakeTable::AdSpend, in.externalId, [&](db::Connection& c) {
            // The marketplace by its name ("Amazon.com") or country code ("US"), of
            // Amazon shops; several shops on one marketplace need its id.
            std::vector<Marketplace> hits;
            // The value may match a name, a country code or a decimal id, and exactly one
            // marketplace must match; the currency defaults to that marketplace's.
            for (auto& m : marketplaces(c, ent))
                if (m.platformCode == "amazon" &&
                    (m.name == in.marketplace || m.countryCode == in.marketplace ||
                     std::to_string(m.id) == in.marketplace))
                    hits.push_back(std::move(m));
            if (hits.empty()) refuseNotFound("没有站点“" + in.marketplace + "”");
            if (hits.size() > 1)
                refuseInvalid("有多个店铺的站点叫“" + in.marketplace + "”，请用站点 id");
            std::string currency = in.currency.empty() ? hits[0].currency : in.currency;
            return IntakeResult{insertAdSpend(c, ent, in, hits[0].id, currency), false, false};
        });
    });
}

}  // namespace korvex::commerce
