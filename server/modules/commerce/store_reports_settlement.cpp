// Reads of the settlement reports: kept totals, settlements, lines a page at
// a time, deferred transactions, shipments and the marketplace tree.
#include "common/text.hpp"
#include "modules/commerce/store_reports.hpp"

namespace korvex::commerce {

namespace {

// Expects five columns: label, day, currency, a summed amount in minor units and a count. A NULL
// label becomes the empty string.
std::vector<DatedSum> datedSums(db::Database& db, const std::string& sql,
                                const std::vector<db::Value>& params) {
    std::vector<DatedSum> out;
    for (const auto& r : db.query(sql, params).rows)
        out.push_back({r.isNull(0) ? std::string() : r.getString(0), r.getString(1), r.getString(2),
                       Money::fromUnits(r.getInt(3)), r.getInt(4)});
    return out;
}

// Turns a NULL column into the empty string; used for every nullable text column below.
std::string text(const db::Row& r, size_t i) {
    return r.isNull(i) ? std::string() : r.getString(i);
}

}  // namespace

// ---- Kept totals -------------------------------------------------------------

std::optional<Month> latestTotalsMonth(db::Database& db, int64_t ent) {
    // MAX over no rows still returns one row holding NULL. The isNull check is what turns "no kept
    // totals" into nullopt.
    auto r = db.query("SELECT MAX(month) FROM com_month_totals WHERE enterprise_id = ?", {ent});
    if (r.rows.empty() || r.rows[0].isNull(0)) return std::nullopt;
    return parseMonth(r.rows[0].getString(0));
}

// Both day bounds are inclusive. The query sums over all marketplaces, because marketplace_id is
// not in the GROUP BY.
std::vector<DatedSum> dayCategorySums(db::Database& db, int64_t ent, const BusinessDate& from,
                                      const BusinessDate& to) {
    return datedSums(db,
                     "SELECT category, day, currency, SUM(amount), SUM(lines) FROM com_day_totals"
                     " WHERE enterprise_id = ? AND day >= ? AND day <= ?"
                     " GROUP BY category, day, currency",
                     {ent, from.toString(), to.toString()});
}

// The label is always empty, and the count is the number of settlements deposited that day in that
// currency. Settlements with a NULL deposit_date fail both comparisons and are left out.
std::vector<DatedSum> depositSums(db::Database& db, int64_t ent, const BusinessDate& from,
                                  const BusinessDate& to) {
    return datedSums(db,
                     "SELECT '', deposit_date, currency, SUM(total_amount), COUNT(*)"
                     " FROM com_settlements WHERE enterprise_id = ? AND deposit_date >= ?"
                     " AND deposit_date <= ? GROUP BY deposit_date, currency",
                     {ent, from.toString(), to.toString()});
}

namespace {

// The joins that name a month total's listing, local SKU, shop and the
// dimension's own table; every join repeats the enterprise.
constexpr const char* kTotalsFrom =
    " FROM com_month_totals t"
    " JOIN com_marketplaces m ON m.enterprise_id = t.enterprise_id AND m.id = t.marketplace_id"
    " LEFT JOIN com_shops sh ON sh.enterprise_id = t.enterprise_id AND sh.id = m.shop_id"
    " LEFT JOIN com_listings l ON l.enterprise_id = t.enterprise_id"
    "  AND l.marketplace_id = t.marketplace_id AND l.msku = t.sku"
    " LEFT JOIN com_skus k ON k.enterprise_id = t.enterprise_id AND k.id = l.sku_id";

// SQL fragments spliced into the summary queries; join is appended after kTotalsFrom and may use
// its aliases t, m, sh, l and k.
struct DimensionSql {
    const char* group;  // the group's value
    const char* name;   // a readable name for it (aggregated with MAX)
    const char* join;   // an extra join
};

// Every group expression falls back to '' through COALESCE, so totals with no matching listing,
// SKU or dimension row fall into one empty group. For Owner the listing's owner wins over the
// SKU's, and for Group the shop's group wins over the SKU's. Month breaks out of the switch and
// takes the t.month fallback.
DimensionSql dimensionSql(Dimension d) {
    switch (d) {
        case Dimension::Sku:
            return {"COALESCE(k.sku, '')", "k.name", ""};
        case Dimension::Msku:
            return {"t.sku", "COALESCE(l.title, k.name)", ""};
        case Dimension::Asin:
            return {"COALESCE(l.asin, '')", "COALESCE(l.title, k.name)", ""};
        case Dimension::ParentAsin:
            return {"COALESCE(l.parent_asin, '')", "COALESCE(l.title, k.name)", ""};
        case Dimension::Category:
            return {"COALESCE(cat.name, '')", "cat.name",
                    " LEFT JOIN com_categories cat ON cat.enterprise_id = t.enterprise_id"
                    " AND cat.id = k.category_id"};
        case Dimension::Owner:
            return {"COALESCE(o.name, '')", "o.name",
                    " LEFT JOIN com_owners o ON o.enterprise_id = t.enterprise_id"
                    " AND o.id = COALESCE(l.owner_id, k.owner_id)"};
        case Dimension::Group:
            return {"COALESCE(g.name, '')", "g.name",
                    " LEFT JOIN com_shop_groups g ON g.enterprise_id = t.enterprise_id"
                    " AND g.id = COALESCE(sh.group_id, k.group_id)"};
        case Dimension::Month:
            break;
    }
    return {"t.month", "t.month", ""};
}

}  // namespace

std::vector<SummaryCell> summaryCells(db::Database& db, int64_t ent, Dimension dim,
                                      const std::string& fromMonth, const std::string& toMonth) {
    // The Month dimension reads com_month_totals alone. Totals whose marketplace_id has no
    // com_marketplaces row are therefore counted here, but are dropped by the inner JOIN in every
    // other dimension.
    auto d = dimensionSql(dim);
    // The month needs no join; every other dimension reads the listing.
    std::string from = dim == Dimension::Month ? std::string(" FROM com_month_totals t")
                                               : std::string(kTotalsFrom) + d.join;
    // The name column goes through MAX because one group value can carry several names. For
    // example, several listing titles can share one ASIN, and the grouping needs a single value.
    std::string sql = std::string("SELECT ") + d.group + ", MAX(" + d.name +
                      "), t.month, t.currency, t.category, SUM(t.amount), SUM(t.quantity),"
                      " SUM(t.lines)" +
                      from +
                      " WHERE t.enterprise_id = ? AND t.month >= ? AND t.month <= ?"
                      " GROUP BY " +
                      d.group + ", t.month, t.currency, t.category";
    std::vector<SummaryCell> out;
    // The third member is left nullopt here; only summaryUnits fills a SKU id.
    for (const auto& r : db.query(sql, {ent, fromMonth, toMonth}).rows)
        out.push_back({text(r, 0), text(r, 1), std::nullopt, r.getString(2), r.getString(3),
                       r.getString(4), Money::fromUnits(r.getInt(5)), r.getInt(6), r.getInt(7)});
    return out;
}

// Sums quantity and lines of the 'principal' category only, per group value and local SKU. It
// leaves out month, currency, category and amount. kTotalsFrom is always used, even for Month,
// because l.sku_id comes from the listing join.
std::vector<SummaryCell> summaryUnits(db::Database& db, int64_t ent, Dimension dim,
                                      const std::string& fromMonth, const std::string& toMonth) {
    auto d = dimensionSql(dim);
    std::string sql = std::string("SELECT ") + d.group +
                      ", l.sku_id, SUM(t.quantity), SUM(t.lines)" + kTotalsFrom + d.join +
                      " WHERE t.enterprise_id = ? AND t.month >= ? AND t.month <= ?"
                      " AND t.category = 'principal' GROUP BY " +
                      d.group + ", l.sku_id";
    std::vector<SummaryCell> out;
    for (const auto& r : db.query(sql, {ent, fromMonth, toMonth}).rows) {
        SummaryCell c;
        c.group = text(r, 0);
        // sku_id is NULL when no listing matches the marketplace SKU, giving an empty optional.
        c.skuId = r.optInt(1);
        c.quantity = r.getInt(2);
        c.lines = r.getInt(3);
        out.push_back(std::move(c));
    }
    return out;
}

// Unit cost is purchase plus freight plus other cost, for example 500 + 120 + 30 = 650 units. If
// any one of the three is NULL, the whole cost is nullopt, so a partial cost is never summed.
std::map<int64_t, std::optional<Money>> skuUnitCosts(db::Database& db, int64_t ent) {
    std::map<int64_t, std::optional<Money>> out;
    for (const auto& r : db.query("SELECT id, purchase_cost, freight_cost, other_cost FROM "
                                  "com_skus WHERE enterprise_id = ?",
                                  {ent})
                             .rows) {
        int64_t id = r.getInt(0);
        if (r.isNull(1) || r.isNull(2) || r.isNull(3))
            out[id] = std::nullopt;
        else
            out[id] = Money::fromUnits(r.getInt(1)) + Money::fromUnits(r.getInt(2)) +
                      Money::fromUnits(r.getInt(3));
    }
    return out;
}

// ---- Settlement lines --------------------------------------------------------

namespace {

// The search of the line lists: the whole order id, marketplace SKU, local
// SKU or ASIN, each through an index.
void addLineSearch(std::string& where, std::vector<db::Value>& params, int64_t ent,
                   const std::string& search) {
    where +=
        " AND (s.order_id = ? OR s.sku = ?"
        " OR s.sku IN (SELECT la.msku FROM com_listings la WHERE la.enterprise_id = ?"
        "  AND la.asin = ?)"
        " OR s.sku IN (SELECT lk.msku FROM com_listings lk JOIN com_skus kk"
        "  ON kk.enterprise_id = lk.enterprise_id AND kk.id = lk.sku_id"
        "  WHERE lk.enterprise_id = ? AND kk.sku = ?))";
    params.insert(params.end(), {search, search, ent, search, ent, search});
}

}  // namespace

LinePage settlementLines(db::Database& db, int64_t ent, const LineFilter& f,
                         const kit::Page& page) {
    // The enterprise is always the first placeholder, so each later filter appends its value right
    // after adding its clause, which keeps the two in step.
    std::string where = " WHERE s.enterprise_id = ?";
    std::vector<db::Value> params{ent};
    if (f.from) {
        where += " AND s.local_date >= ?";
        params.emplace_back(f.from->toString());
    }
    if (f.to) {
        where += " AND s.local_date <= ?";
        params.emplace_back(f.to->toString());
    }
    if (f.category) {
        where += " AND s.category = ?";
        params.emplace_back(*f.category);
    }
    if (f.transactionType) {
        where += " AND s.transaction_type = ?";
        params.emplace_back(*f.transactionType);
    }
    if (f.search) addLineSearch(where, params, ent, *f.search);

    LinePage out;
    // The kept day totals hold only day, category and line counts, so they can answer the count
    // only when no transaction-type or search filter applies. com_day_totals.lines grows by one
    // per line in TotalsDelta::add.
    if (!f.transactionType && !f.search) {
        // The count of a day range is kept: no scan of the lines.
        std::string tw = " WHERE enterprise_id = ?";
        std::vector<db::Value> tp{ent};
        if (f.from) {
            tw += " AND day >= ?";
            tp.emplace_back(f.from->toString());
        }
        if (f.to) {
            tw += " AND day <= ?";
            tp.emplace_back(f.to->toString());
        }
        if (f.category) {
            tw += " AND category = ?";
            tp.emplace_back(*f.category);
        }
        // COALESCE makes a range with no kept days return 0 instead of NULL, so rows[0] always
        // holds a number.
        auto r = db.query("SELECT COALESCE(SUM(lines), 0) FROM com_day_totals" + tw, tp);
        out.total = r.rows[0].getInt(0);
    } else {
        out.total = db.query("SELECT COUNT(*) FROM com_settlement_lines s" + where, params)
                        .rows[0]
                        .getInt(0);
    }
    // Skips the line query when the page starts past the end. Example: total 40, page size 20,
    // offset 40 returns no rows, with total still 40. A page with all set always runs the query.
    if (page.offset() >= out.total && !page.all) return out;
    // The date order is followed by id, so lines on the same day keep a fixed order and pages
    // neither repeat nor skip rows.
    std::string sql =
        "SELECT s.id, s.local_date, s.transaction_type, s.amount_type, s.amount_description,"
        " s.order_id, s.merchant_order_id, s.sku, l.asin, s.quantity, s.amount, s.currency,"
        " COALESCE(s.marketplace_name, m.name), s.category, st.settlement_ref"
        " FROM com_settlement_lines s"
        " LEFT JOIN com_listings l ON l.enterprise_id = s.enterprise_id"
        "  AND l.marketplace_id = s.marketplace_id AND l.msku = s.sku"
        " LEFT JOIN com_marketplaces m ON m.enterprise_id = s.enterprise_id"
        "  AND m.id = s.marketplace_id"
        " LEFT JOIN com_settlements st ON st.enterprise_id = s.enterprise_id"
        "  AND st.id = s.settlement_id" +
        where + " ORDER BY s.local_date DESC, s.id DESC";
    // LIMIT and OFFSET values go last, because their placeholders come after every filter
    // placeholder in where.
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    for (const auto& r : db.query(sql, params).rows) {
        LineRow l;
        l.id = r.getInt(0);
        l.postedDate = r.getString(1);
        l.transactionType = r.getString(2);
        l.amountType = r.getString(3);
        l.amountDescription = r.getString(4);
        l.orderId = text(r, 5);
        l.merchantOrderId = text(r, 6);
        l.sku = text(r, 7);
        l.asin = text(r, 8);
        l.quantity = r.optInt(9);
        l.amount = Money::fromUnits(r.getInt(10));
        l.currency = r.getString(11);
        // The marketplace name stored on the line wins, and the marketplace table's name is used
        // only when the line has none.
        l.marketplaceName = text(r, 12);
        l.category = r.getString(13);
        l.settlementRef = text(r, 14);
        out.rows.push_back(std::move(l));
    }
    return out;
}

// Groups the tax lines of every date by description, day and currency. The description becomes the
// DatedSum label.
std::vector<DatedSum> taxSums(db::Database& db, int64_t ent) {
    return datedSums(db,
                     "SELECT amount_description, local_date, currency, SUM(amount), COUNT(*)"
                     " FROM com_settlement_lines WHERE enterprise_id = ? AND category = 'tax'"
                     " GROUP BY amount_description, local_date, currency",
                     {ent});
}

// ---- Deferred transactions ---------------------------------------------------

namespace {

// Transactions still held back: not released yet.
std::string deferredWhere(const DeferredFilter& f, std::vector<db::Value>& params, int64_t ent) {
    std::string where = " WHERE d.enterprise_id = ? AND d.released_date IS NULL";
    params.emplace_back(ent);
    if (f.transactionType) {
        where += " AND d.transaction_type = ?";
        params.emplace_back(*f.transactionType);
    }
    if (f.search) {
        where +=
            " AND (d.order_id LIKE ? ESCAPE '\\' OR d.merchant_order_id LIKE ? ESCAPE '\\'"
            " OR d.sku LIKE ? ESCAPE '\\' OR d.asin LIKE ? ESCAPE '\\')";
        auto like = likeContains(*f.search);
        params.insert(params.end(), {like, like, like, like});
    }
    return where;
}

}  // namespace

// The count always scans with COUNT(*), and unlike settlementLines there is no early return when
// the offset passes the total.
DeferredPage deferredTransactions(db::Database& db, int64_t ent, const DeferredFilter& f,
                                  const kit::Page& page) {
    std::vector<db::Value> params;
    std::string where = deferredWhere(f, params, ent);
    DeferredPage out;
    out.total = db.query("SELECT COUNT(*) FROM com_deferred_transactions d" + where, params)
                    .rows[0]
                    .getInt(0);
    std::string sql =
        "SELECT d.id, d.local_date, d.transaction_type, d.amount_description, d.order_id,"
        " d.merchant_order_id, d.sku, d.asin, m.name, d.currency, d.amount"
        " FROM com_deferred_transactions d"
        " LEFT JOIN com_marketplaces m ON m.enterprise_id = d.enterprise_id"
        "  AND m.id = d.marketplace_id" +
        where + " ORDER BY d.local_date DESC, d.id DESC";
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    for (const auto& r : db.query(sql, params).rows)
        out.rows.push_back({r.getInt(0), r.getString(1), r.getString(2), text(r, 3), text(r, 4),
                            text(r, 5), text(r, 6), text(r, 7), text(r, 8), r.getString(9),
                            Money::fromUnits(r.getInt(10))});
    return out;
}

// Uses the same unreleased-only filter as the page, unpaged, and sums per transaction type, day
// and currency. The type becomes the label.
std::vector<DatedSum> deferredSums(db::Database& db, int64_t ent, const DeferredFilter& f) {
    std::vector<db::Value> params;
    std::string where = deferredWhere(f, params, ent);
    return datedSums(db,
                     "SELECT d.transaction_type, d.local_date, d.currency, SUM(d.amount), COUNT(*)"
                     " FROM com_deferred_transactions d" +
                         where + " GROUP BY d.transaction_type, d.local_date, d.currency",
                     params);
}

// ---- Shipments ---------------------------------------------------------------

namespace {

// Same layout as deferredWhere: the enterprise value first, then one copy of the pattern per
// searched column, so params must start empty.
std::string shipmentWhere(const std::optional<std::string>& search, std::vector<db::Value>& params,
                          int64_t ent) {
    std::string where = " WHERE enterprise_id = ?";
    params.emplace_back(ent);
    if (search) {
        where +=
            " AND (ship_no LIKE ? ESCAPE '\\' OR channel_name LIKE ? ESCAPE '\\'"
            " OR carrier_name LIKE ? ESCAPE '\\')";
        auto like = likeContains(*search);
        params.insert(params.end(), {like, like, like});
    }
    return where;
}

constexpr const char* kShipmentColumns =
    "SELECT id, ship_no, channel_name, carrier_name, freight_currency, status, total_quantity,"
    " freight_amount, customs_amount, shipped_at, arrived_at, created_at FROM com_shipments";

// Field order follows kShipmentColumns. Shipped, arrived and created times are read as optional
// integers.
ShipmentRow shipmentOf(const db::Row& r) {
    return {r.getInt(0),
            r.getString(1),
            text(r, 2),
            text(r, 3),
            r.getString(4),
            r.getString(5),
            r.getInt(6),
            Money::fromUnits(r.getInt(7)),
            Money::fromUnits(r.getInt(8)),
            r.optInt(9),
            r.optInt(10),
            r.optInt(11)};
}

}  // namespace

ShipmentPage shipments(db::Database& db, int64_t ent, const std::optional<std::string>& search,
                       const kit::Page& page) {
    std::vector<db::Value> params;
    std::string where = shipmentWhere(search, params, ent);
    ShipmentPage out;
    out.total = db.query("SELECT COUNT(*) FROM com_shipments" + where, params).rows[0].getInt(0);
    // Shipments not yet shipped sort by their creation time, and id breaks ties so paging is
    // stable.
    std::string sql = std::string(kShipmentColumns) + where +
                      " ORDER BY COALESCE(shipped_at, created_at) DESC, id DESC";
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    for (const auto& r : db.query(sql, params).rows) out.rows.push_back(shipmentOf(r));
    return out;
}

// Unpaged, and the query has no ORDER BY, so rows come in whatever order the database returns.
std::vector<ShipmentRow> allShipments(db::Database& db, int64_t ent,
                                      const std::optional<std::string>& search) {
    std::vector<db::Value> params;
    std::string where = shipmentWhere(search, params, ent);
    std::vector<ShipmentRow> out;
    for (const auto& r : db.query(std::string(kShipmentColumns) + where, params).rows)
        out.push_back(shipmentOf(r));
    return out;
}

// ---- Settlement summaries ----------------------------------------------------

namespace {

constexpr const char* kSettlementColumns =
    "SELECT st.id, st.settlement_ref, st.start_date, st.end_date, st.deposit_date, m.name,"
    " st.currency, st.total_amount, st.line_count FROM com_settlements st"
    " LEFT JOIN com_marketplaces m ON m.enterprise_id = st.enterprise_id"
    "  AND m.id = st.marketplace_id";

SettlementRow settlementOf(const db::Row& r) {
    return {r.getInt(0), r.getString(1), text(r, 2),     text(r, 3),
            text(r, 4),  text(r, 5),     r.getString(6), Money::fromUnits(r.getInt(7)),
            r.getInt(8)};
}

}  // namespace

SettlementPage settlementPage(db::Database& db, int64_t ent,
                              const std::optional<std::string>& search, const kit::Page& page) {
    std::string where = " WHERE st.enterprise_id = ?";
    std::vector<db::Value> params{ent};
    // The search covers the marketplace name through the m alias. That is why the count query
    // below repeats the marketplace join.
    if (search) {
        where += " AND (st.settlement_ref LIKE ? ESCAPE '\\' OR m.name LIKE ? ESCAPE '\\')";
        auto like = likeContains(*search);
        params.insert(params.end(), {like, like});
    }
    SettlementPage out;
    out.total = db.query(
                      "SELECT COUNT(*) FROM com_settlements st"
                      " LEFT JOIN com_marketplaces m ON m.enterprise_id = st.enterprise_id"
                      "  AND m.id = st.marketplace_id" +
                          where,
                      params)
                    .rows[0]
                    .getInt(0);
    std::string sql =
        std::string(kSettlementColumns) + where + " ORDER BY st.end_date DESC, st.id DESC";
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    for (const auto& r : db.query(sql, params).rows) out.rows.push_back(settlementOf(r));
    return out;
}

// Every settlement of the enterprise, with no search and no ORDER BY.
std::vector<SettlementRow> allSettlements(db::Database& db, int64_t ent) {
    std::vector<SettlementRow> out;
    for (const auto& r :
         db.query(std::string(kSettlementColumns) + " WHERE st.enterprise_id = ?", {ent}).rows)
        out.push_back(settlementOf(r));
    return out;
}

// ---- Marketplace tree --------------------------------------------------------

std::vector<TreeRow> marketplaceTree(db::Database& db, int64_t ent) {
    // Shops are inner-joined to their platform, so a shop whose platform row is missing is
    // dropped. A shop without marketplaces still gives one row, with an empty marketplace id and
    // empty strings. The ordering keeps rows of one platform, then one shop, together.
    std::vector<TreeRow> out;
    for (const auto& r :
         db.query("SELECT p.code, p.name, sh.id, sh.name, m.id, m.name, m.country_code,"
                  " m.currency FROM com_shops sh"
                  " JOIN com_platforms p ON p.enterprise_id = sh.enterprise_id"
                  "  AND p.id = sh.platform_id"
                  " LEFT JOIN com_marketplaces m ON m.enterprise_id = sh.enterprise_id"
                  "  AND m.shop_id = sh.id"
                  " WHERE sh.enterprise_id = ? ORDER BY p.id, sh.id, m.id",
                  {ent})
             .rows)
        out.push_back({r.getString(0), r.getString(1), r.getInt(2), r.getString(3), r.optInt(4),
                       text(r, 5), text(r, 6), text(r, 7)});
    return out;
}

}  // namespace korvex::commerce
