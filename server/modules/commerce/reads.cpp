// The declared reads of reads.hpp that are not plain store functions.
#include "modules/commerce/reads.hpp"

#include "modules/commerce/store.hpp"

namespace korvex::commerce {

// Delegates to the store's marketplaces() so other modules reach it only through the declared
// reads.
std::vector<Marketplace> marketplaceList(db::Connection& c, int64_t ent) {
    return marketplaces(c, ent);
}

std::map<int64_t, std::vector<OwnerRef>> shopOwners(db::Connection& c, int64_t ent) {
    std::map<int64_t, std::vector<OwnerRef>> out;
    // Only listings with an owner reach the result, because of the inner joins, so a shop with no
    // owned listing gets no key. DISTINCT lists an owner once per shop however many listings it
    // owns, and the ORDER BY leaves each shop's vector in owner-id order.
    for (const auto& r : c.query("SELECT DISTINCT m.shop_id, o.id, o.name FROM com_listings l "
                                 "JOIN com_marketplaces m ON m.id = l.marketplace_id "
                                 "AND m.enterprise_id = l.enterprise_id "
                                 "JOIN com_owners o ON o.id = l.owner_id "
                                 "AND o.enterprise_id = l.enterprise_id "
                                 "WHERE l.enterprise_id = ? ORDER BY m.shop_id, o.id",
                                 {ent})
                             .rows)
        out[r.getInt(0)].push_back({r.getInt(1), r.getString(2)});
    return out;
}

std::vector<ListingRef> listingRefs(db::Connection& c, int64_t ent) {
    std::vector<ListingRef> out;
    // A NULL cost column stays nullopt rather than zero, so "no catalog cost" remains distinct
    // from a zero cost; stored values are integer units.
    auto optMoney = [](const db::Row& r, size_t i) {
        return r.isNull(i) ? std::nullopt : std::optional(Money::fromUnits(r.getInt(i)));
    };
    // The left joins keep listings with no local SKU, whose SKU, brand, category, group and cost
    // fields come back as nullopt or "". The owner is the listing's own owner when set, else the
    // SKU's, and the owner name is joined on that same choice.
    for (const auto& r :
         c.query(
              "SELECT l.marketplace_id, l.msku, l.asin, l.parent_asin, s.id, s.sku, s.name, "
              "s.image, s.brand_id, s.category_id, s.group_id, COALESCE(l.owner_id, s.owner_id), "
              "b.name, k.name, g.name, o.name, s.purchase_cost, s.freight_cost, s.other_cost "
              "FROM com_listings l "
              "LEFT JOIN com_skus s ON s.id = l.sku_id AND s.enterprise_id = l.enterprise_id "
              "LEFT JOIN com_brands b ON b.id = s.brand_id AND b.enterprise_id = l.enterprise_id "
              "LEFT JOIN com_categories k ON k.id = s.category_id "
              "AND k.enterprise_id = l.enterprise_id "
              "LEFT JOIN com_shop_groups g ON g.id = s.group_id "
              "AND g.enterprise_id = l.enterprise_id "
              "LEFT JOIN com_owners o ON o.id = COALESCE(l.owner_id, s.owner_id) "
              "AND o.enterprise_id = l.enterprise_id "
              "WHERE l.enterprise_id = ? ORDER BY l.marketplace_id, l.msku",
              {ent})
             .rows) {
        ListingRef x;
        x.marketplaceId = r.getInt(0);
        x.msku = r.getString(1);
        x.asin = r.optString(2).value_or("");
        x.parentAsin = r.optString(3).value_or("");
        x.skuId = r.optInt(4);
        x.sku = r.optString(5).value_or("");
        x.skuName = r.optString(6).value_or("");
        x.image = r.optString(7).value_or("");
        x.brandId = r.optInt(8);
        x.categoryId = r.optInt(9);
        x.groupId = r.optInt(10);
        // Column 11 is the coalesced owner, listing before SKU.
        x.ownerId = r.optInt(11);
        x.brandName = r.optString(12).value_or("");
        x.categoryName = r.optString(13).value_or("");
        x.groupName = r.optString(14).value_or("");
        x.ownerName = r.optString(15).value_or("");
        x.purchaseCost = optMoney(r, 16);
        x.freightCost = optMoney(r, 17);
        x.otherCost = optMoney(r, 18);
        out.push_back(std::move(x));
    }
    return out;
}

std::vector<InboundBatch> inboundBatches(db::Connection& c, int64_t ent) {
    std::vector<InboundBatch> out;
    // Sorting by sku, then inbound_at, then id gives first-in-first-out per SKU, with id breaking
    // ties between batches of the same instant.
    for (const auto& r : c.query("SELECT id, batch_no, sku, sku_id, warehouse_id, quantity, "
                                 "unit_cost, inbound_at, inbound_date, expiry_date "
                                 "FROM com_inbound_batches WHERE enterprise_id = ? "
                                 "ORDER BY sku, inbound_at, id",
                                 {ent})
                             .rows) {
        InboundBatch b;
        b.id = r.getInt(0);
        b.batchNo = r.getString(1);
        b.sku = r.getString(2);
        b.skuId = r.optInt(3);
        b.warehouseId = r.optInt(4);
        b.quantity = r.getInt(5);
        if (!r.isNull(6)) b.unitCost = Money::fromUnits(r.getInt(6));
        b.inboundAt = r.getInt(7);
        // An unparsable stored day becomes a default BusinessDate rather than failing the whole
        // read.
        b.inboundDate = BusinessDate::parse(r.getString(8)).value_or(BusinessDate());
        // Assigns parse's optional directly, so an unparsable expiry date reads as no expiry.
        if (auto e = r.optString(9)) b.expiryDate = BusinessDate::parse(*e);
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<StockLine> stockOn(db::Connection& c, int64_t ent, const BusinessDate& day) {
    std::vector<StockLine> out;
    // The correlated subquery picks, per warehouse, the latest snapshot day not after `day`,
    // compared as the stored day text. With snapshots on 03-01 and 03-10 and day 03-05, the 03-01
    // items are returned; a warehouse with no snapshot by then is absent.
    for (const auto& r :
         c.query(
              "SELECT s.warehouse_id, w.code, w.warehouse_type, s.day, i.sku, i.sku_id, "
              "i.quantity, i.fulfillable, i.reserved, i.inbound "
              "FROM com_stock_snapshots s "
              "JOIN warehouses w ON w.id = s.warehouse_id AND w.enterprise_id = s.enterprise_id "
              "JOIN com_stock_items i ON i.snapshot_id = s.id AND i.enterprise_id = "
              "s.enterprise_id "
              "WHERE s.enterprise_id = ? AND s.day = (SELECT MAX(day) FROM com_stock_snapshots x "
              "WHERE x.enterprise_id = s.enterprise_id AND x.warehouse_id = s.warehouse_id "
              "AND x.day <= ?) ORDER BY s.warehouse_id, i.sku",
              {ent, day.toString()})
             .rows) {
        StockLine l;
        l.warehouseId = r.getInt(0);
        l.warehouseCode = r.getString(1);
        l.warehouseType = r.getString(2);
        // As for inbound batches, an unparsable day falls back to the default date.
        l.day = BusinessDate::parse(r.getString(3)).value_or(BusinessDate());
        l.sku = r.getString(4);
        l.skuId = r.optInt(5);
        l.quantity = r.getInt(6);
        l.fulfillable = r.optInt(7);
        l.reserved = r.optInt(8);
        l.inbound = r.optInt(9);
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace korvex::commerce
