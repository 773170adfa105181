// com_ad_invoices and com_channel_orders: the two small ledgers the user keeps
// by hand beside the settlement data.
#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/commerce/store_reports.hpp"

namespace korvex::commerce {

namespace {

// Reads a nullable text column as "" when NULL.
std::string text(const db::Row& r, size_t i) {
    return r.isNull(i) ? std::string() : r.getString(i);
}
// Gives nullopt for a NULL column, and otherwise whatever BusinessDate::parse returns for the
// stored text.
std::optional<BusinessDate> day(const db::Row& r, size_t i) {
    return r.isNull(i) ? std::nullopt : BusinessDate::parse(r.getString(i));
}
// Writes a missing date as NULL and a present one as its text form.
db::Value dayValue(const std::optional<BusinessDate>& d) {
    return d ? db::Value(d->toString()) : db::null();
}
// Stores an empty optional text field as NULL rather than ''.
db::Value textValue(const std::string& s) {
    return s.empty() ? db::null() : db::Value(s);
}

// ---- Ad invoices -------------------------------------------------------------

constexpr const char* kInvoiceColumns =
    "SELECT id, invoice_number, marketplace_name, billing_period_start, billing_period_end,"
    " issue_date, due_date, amount, currency, status, notes FROM com_ad_invoices";

// Reads the columns by position, so the indexes must follow kInvoiceColumns exactly; reordering
// that SELECT means changing this too. The row id is copied into the input record as well.
AdInvoice invoiceOf(const db::Row& r) {
    AdInvoice a;
    a.id = r.getInt(0);
    a.in.id = a.id;
    a.in.invoiceNumber = r.getString(1);
    a.in.marketplaceName = text(r, 2);
    a.in.billingPeriodStart = day(r, 3);
    a.in.billingPeriodEnd = day(r, 4);
    a.in.issueDate = day(r, 5);
    a.in.dueDate = day(r, 6);
    a.in.amount = Money::fromUnits(r.getInt(7));
    a.in.currency = r.getString(8);
    a.in.status = r.getString(9);
    a.in.notes = text(r, 10);
    return a;
}

// The marketplace of that name, when the enterprise has one.
db::Value marketplaceIdByName(db::Connection& c, int64_t ent, const std::string& name) {
    // An empty name leaves marketplace_id NULL without a query.
    if (name.empty()) return db::null();
    auto r = c.query("SELECT MIN(id) FROM com_marketplaces WHERE enterprise_id = ? AND name = ?",
                     {ent, name});
    // MIN without GROUP BY always yields exactly one row, which is NULL when nothing matched, so
    // rows[0] exists.
    return r.rows[0].isNull(0) ? db::null() : db::Value(r.rows[0].getInt(0));
}

}  // namespace

// Builds one WHERE clause and parameter list for both the count and the page query, so total
// covers the whole filter rather than the page.
AdInvoicePage adInvoices(db::Database& db, int64_t ent, const std::optional<std::string>& search,
                         const std::optional<std::string>& status, const kit::Page& page) {
    std::string where = " WHERE enterprise_id = ?";
    std::vector<db::Value> params{ent};
    if (search) {
        where += " AND (invoice_number LIKE ? ESCAPE '\\' OR marketplace_name LIKE ? ESCAPE '\\')";
        // The same contains-pattern is bound twice, once for each LIKE, and matches either the
        // invoice number or the marketplace name.
        auto like = likeContains(*search);
        params.insert(params.end(), {like, like});
    }
    if (status) {
        where += " AND status = ?";
        params.emplace_back(*status);
    }
    AdInvoicePage out;
    // The count runs before LIMIT and OFFSET are appended to params, so it sees only the filter
    // values.
    out.total = db.query("SELECT COUNT(*) FROM com_ad_invoices" + where, params).rows[0].getInt(0);
    std::string sql =
        std::string(kInvoiceColumns) + where + " ORDER BY COALESCE(issue_date, '') DESC, id DESC";
    // With page.all set, every matching row is returned in one list.
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    for (const auto& r : db.query(sql, params).rows) out.rows.push_back(invoiceOf(r));
    return out;
}

// Returns the enterprise's first invoice with that exact number, or nullopt.
std::optional<int64_t> adInvoiceByNumber(db::Connection& c, int64_t ent,
                                         const std::string& number) {
    auto r =
        c.query("SELECT id FROM com_ad_invoices WHERE enterprise_id = ? AND invoice_number = ?",
                {ent, number});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

// True only when the id exists and belongs to this enterprise.
bool adInvoiceExists(db::Connection& c, int64_t ent, int64_t id) {
    return !c.query("SELECT id FROM com_ad_invoices WHERE enterprise_id = ? AND id = ?", {ent, id})
                .empty();
}

// Both timestamps are set to the same moment. An empty marketplace name stores NULL for both
// marketplace_id and marketplace_name.
int64_t insertAdInvoice(db::Connection& c, int64_t ent, const AdInvoiceInput& in) {
    int64_t now = nowMillis();
    return c.insert(
        "INSERT INTO com_ad_invoices (enterprise_id, invoice_number, marketplace_id,"
        " marketplace_name, billing_period_start, billing_period_end, issue_date, due_date,"
        " amount, currency, status, notes, created_at, updated_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.invoiceNumber, marketplaceIdByName(c, ent, in.marketplaceName),
         textValue(in.marketplaceName), dayValue(in.billingPeriodStart),
         dayValue(in.billingPeriodEnd), dayValue(in.issueDate), dayValue(in.dueDate),
         in.amount.units(), in.currency, in.status, textValue(in.notes), now, now});
}

// Overwrites every editable field and re-resolves marketplace_id from the current name. The
// affected row count is not returned, so an id outside the enterprise changes nothing silently.
void updateAdInvoice(db::Connection& c, int64_t ent, int64_t id, const AdInvoiceInput& in) {
    c.exec(
        "UPDATE com_ad_invoices SET invoice_number = ?, marketplace_id = ?, marketplace_name = ?,"
        " billing_period_start = ?, billing_period_end = ?, issue_date = ?, due_date = ?,"
        " amount = ?, currency = ?, status = ?, notes = ?, updated_at = ?"
        " WHERE enterprise_id = ? AND id = ?",
        {in.invoiceNumber, marketplaceIdByName(c, ent, in.marketplaceName),
         textValue(in.marketplaceName), dayValue(in.billingPeriodStart),
         dayValue(in.billingPeriodEnd), dayValue(in.issueDate), dayValue(in.dueDate),
         in.amount.units(), in.currency, in.status, textValue(in.notes), nowMillis(), ent, id});
}

// True when a row was deleted; the enterprise filter makes another enterprise's id return false.
bool removeAdInvoice(db::Connection& c, int64_t ent, int64_t id) {
    return c.exec("DELETE FROM com_ad_invoices WHERE enterprise_id = ? AND id = ?", {ent, id}) > 0;
}

// ---- Channel orders ----------------------------------------------------------

namespace {

// Column order here is the order orderOf reads by index.
constexpr const char* kOrderColumns =
    "SELECT id, channel, order_no, marketplace_name, order_date, amount, currency, fee_amount,"
    " net_amount, status, settle_status, remark FROM com_channel_orders";

// Maps one row of kOrderColumns into a ChannelOrder.
ChannelOrder orderOf(const db::Row& r) {
    ChannelOrder o;
    o.id = r.getInt(0);
    o.in.id = o.id;
    o.in.channel = r.getString(1);
    o.in.orderNo = r.getString(2);
    o.in.marketplaceName = text(r, 3);
    // A NULL or unparsable order_date leaves orderDate at its default value.
    if (auto d = day(r, 4)) o.in.orderDate = *d;
    o.in.amount = Money::fromUnits(r.getInt(5));
    o.in.currency = r.getString(6);
    o.in.feeAmount = Money::fromUnits(r.getInt(7));
    o.in.netAmount = Money::fromUnits(r.getInt(8));
    o.in.status = r.getString(9);
    o.in.settleStatus = r.getString(10);
    o.in.remark = text(r, 11);
    return o;
}

}  // namespace

// Searches by order number or channel with a contains match. The total is counted over the filter
// before the page's LIMIT and OFFSET are added.
ChannelOrderPage channelOrders(db::Database& db, int64_t ent,
                               const std::optional<std::string>& search, const kit::Page& page) {
    std::string where = " WHERE enterprise_id = ?";
    std::vector<db::Value> params{ent};
    if (search) {
        where += " AND (order_no LIKE ? ESCAPE '\\' OR channel LIKE ? ESCAPE '\\')";
        auto like = likeContains(*search);
        params.insert(params.end(), {like, like});
    }
    ChannelOrderPage out;
    out.total =
        db.query("SELECT COUNT(*) FROM com_channel_orders" + where, params).rows[0].getInt(0);
    std::string sql =
        std::string(kOrderColumns) + where + " ORDER BY COALESCE(order_date, '') DESC, id DESC";
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    for (const auto& r : db.query(sql, params).rows) out.rows.push_back(orderOf(r));
    return out;
}

// Returns every order of the enterprise in whatever order the database gives, with no paging or
// sort.
std::vector<ChannelOrder> allChannelOrders(db::Database& db, int64_t ent) {
    std::vector<ChannelOrder> out;
    for (const auto& r :
         db.query(std::string(kOrderColumns) + " WHERE enterprise_id = ?", {ent}).rows)
        out.push_back(orderOf(r));
    return out;
}

// Looks up an order by the channel and order number pair, taking the first match.
std::optional<int64_t> channelOrderByNumber(db::Connection& c, int64_t ent,
                                            const std::string& channel,
                                            const std::string& orderNo) {
    auto r = c.query(
        "SELECT id FROM com_channel_orders WHERE enterprise_id = ? AND channel = ?"
        " AND order_no = ?",
        {ent, channel, orderNo});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

bool channelOrderRowExists(db::Connection& c, int64_t ent, int64_t id) {
    return !c.query("SELECT id FROM com_channel_orders WHERE enterprise_id = ? AND id = ?",
                    {ent, id})
                .empty();
}

// Writes only the hand-kept fields: no external_id, no shop_id and no lines. orderDate is always
// written as text here, so it cannot be NULL.
int64_t insertChannelOrderRow(db::Connection& c, int64_t ent, const ChannelOrderInput& in) {
    int64_t now = nowMillis();
    return c.insert(
        "INSERT INTO com_channel_orders (enterprise_id, channel, order_no, marketplace_name,"
        " order_date, amount, currency, fee_amount, net_amount, status, settle_status, remark,"
        " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, in.channel, in.orderNo, textValue(in.marketplaceName), in.orderDate.toString(),
         in.amount.units(), in.currency, in.feeAmount.units(), in.netAmount.units(), in.status,
         in.settleStatus, textValue(in.remark), now, now});
}

// Rewrites all editable fields and updated_at. Nothing is reported when the id is not the
// enterprise's.
void updateChannelOrderRow(db::Connection& c, int64_t ent, int64_t id,
                           const ChannelOrderInput& in) {
    c.exec(
        "UPDATE com_channel_orders SET channel = ?, order_no = ?, marketplace_name = ?,"
        " order_date = ?, amount = ?, currency = ?, fee_amount = ?, net_amount = ?, status = ?,"
        " settle_status = ?, remark = ?, updated_at = ? WHERE enterprise_id = ? AND id = ?",
        {in.channel, in.orderNo, textValue(in.marketplaceName), in.orderDate.toString(),
         in.amount.units(), in.currency, in.feeAmount.units(), in.netAmount.units(), in.status,
         in.settleStatus, textValue(in.remark), nowMillis(), ent, id});
}

// Deletes the lines before the header so none are left referencing it. Both deletes are scoped by
// enterprise, so a foreign id touches nothing, and the result reflects only the header delete.
bool removeChannelOrderRow(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("DELETE FROM com_channel_order_lines WHERE enterprise_id = ? AND order_id = ?",
           {ent, id});
    return c.exec("DELETE FROM com_channel_orders WHERE enterprise_id = ? AND id = ?", {ent, id}) >
           0;
}

}  // namespace korvex::commerce
