// fund_payment_forms, fund_payment_form_lines; and the platform's
// users.display_name for the names on a form.
#include <cctype>

#include "common/local_time.hpp"
#include "common/text.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// The column order is positional: formOf reads these by index, so adding or reordering a column
// means changing formOf as well. Both joins are LEFT, so a form with no method or pay account is
// still returned, with null names at indexes 3 and 17. Callers append their own WHERE clause,
// written against the f alias.
const char* kFormColumns =
    "SELECT f.id, f.number, f.purnumber, m.name, f.status, f.price, f.creator_name, "
    "f.created_at, f.auditor_name, f.audited_at, f.paid_at, f.remark, f.currency, "
    "f.supplier_id, f.supplier_name, f.method_id, f.pay_account_id, pa.name, "
    "f.estimated_pay_date, f.image, f.mname, f.sku, f.paid_account_id, f.voided_at "
    "FROM fund_payment_forms f LEFT JOIN fund_payment_methods m ON m.id = f.method_id "
    "LEFT JOIN fund_accounts pa ON pa.id = f.pay_account_id";

// Both formByExternalId overloads use this query. Matching on enterprise_id as well means an
// external id only finds forms of the same enterprise.
const char* kByExternalId =
    "SELECT id, number FROM fund_payment_forms WHERE enterprise_id = ? AND external_id = ?";

// Maps a kFormColumns row to a FormView by fixed index. getString and getInt are used for columns
// that insertForm always fills; the opt readers are used for nullable columns and joined names.
FormView formOf(const db::Row& row) {
    FormView f;
    f.id = row.getInt(0);
    f.number = row.getString(1);
    f.purnumber = row.optString(2);
    f.methodName = row.optString(3);
    f.status = static_cast<int>(row.getInt(4));
    f.price = moneyAt(row, 5);
    f.creatorName = row.getString(6);
    f.createdAt = row.getInt(7);
    f.auditorName = row.optString(8);
    f.auditedAt = row.optInt(9);
    f.paidAt = row.optInt(10);
    f.remark = row.optString(11);
    f.currency = row.getString(12);
    f.supplierId = row.optString(13);
    f.supplierName = row.optString(14);
    f.methodId = row.optInt(15);
    f.payAccountId = row.optInt(16);
    f.payAccountName = row.optString(17);
    f.estimatedPayDate = row.optString(18);
    f.image = row.optString(19);
    f.mname = row.optString(20);
    f.sku = row.optString(21);
    // voided comes from whether voided_at is set, not from status; moveFormVoided writes both
    // together.
    f.voided = !row.isNull(23);
    return f;
}

// An absent optional becomes SQL NULL rather than an empty string.
db::Value dbText(const std::optional<std::string>& s) {
    return s ? db::Value(*s) : db::null();
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127. Searches lowercase
// both the column and the pattern, which makes them case-insensitive.
std::string lowered(std::string s) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

// Reads the fields a caller needs before choosing a transition, over a Connection as the move
// functions do. It returns nullopt both for an unknown id and for a form of another enterprise, so
// the two cases look the same.
std::optional<FormFacts> formFacts(db::Connection& c, int64_t ent, int64_t id) {
    auto r = c.query(
        "SELECT id, number, status, price, currency, method_id, pay_account_id, paid_account_id, "
        "sku, supplier_name, purnumber FROM fund_payment_forms WHERE id = ? AND enterprise_id = ?",
        {id, ent});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    FormFacts f;
    f.id = row.getInt(0);
    f.number = row.getString(1);
    f.status = static_cast<int>(row.getInt(2));
    f.price = moneyAt(row, 3);
    f.currency = row.getString(4);
    f.methodId = row.optInt(5);
    f.payAccountId = row.optInt(6);
    f.paidAccountId = row.optInt(7);
    f.sku = row.optString(8);
    f.supplierName = row.optString(9);
    f.purnumber = row.optString(10);
    return f;
}

// Acts as a compare-and-set: the UPDATE only matches while the row still has status from. If
// another request has already moved the form, no row changes and false is returned. For example,
// from=0 and to=1 on a form already at 1 gives false.
bool moveFormReviewed(db::Connection& c, int64_t ent, int64_t id, int from, int to,
                      int64_t auditorId, const std::string& auditorName, int64_t at) {
    return c.exec(
               "UPDATE fund_payment_forms SET status = ?, auditor_id = ?, auditor_name = ?, "
               "audited_at = ? WHERE id = ? AND enterprise_id = ? AND status = ?",
               {int64_t(to), auditorId, auditorName, at, id, ent, int64_t(from)}) > 0;
}

// The target status 3 is fixed here. The same from guard applies, and voided_at is what formOf
// reads to set voided.
bool moveFormVoided(db::Connection& c, int64_t ent, int64_t id, int from, int64_t at) {
    return c.exec(
               "UPDATE fund_payment_forms SET status = 3, voided_at = ? WHERE id = ? AND "
               "enterprise_id = ? AND status = ?",
               {at, id, ent, int64_t(from)}) > 0;
}

// Status 2 is fixed here, together with paid_at and the account that paid. False means the form is
// missing, belongs to another enterprise, or is no longer in status from.
bool moveFormPaid(db::Connection& c, int64_t ent, int64_t id, int from, int64_t at,
                  int64_t accountId) {
    return c.exec(
               "UPDATE fund_payment_forms SET status = 2, paid_at = ?, paid_account_id = ? WHERE "
               "id = ? AND enterprise_id = ? AND status = ?",
               {at, accountId, id, ent, int64_t(from)}) > 0;
}

// Only forms in status 0 or 1 can change method; for status 2 or 3 nothing matches and false is
// returned. An empty payAccountId writes NULL, so it clears the column instead of keeping the old
// account.
bool setFormPayMethod(db::Connection& c, int64_t ent, int64_t id, int64_t methodId,
                      std::optional<int64_t> payAccountId) {
    return c.exec(
               "UPDATE fund_payment_forms SET method_id = ?, pay_account_id = ? WHERE id = ? AND "
               "enterprise_id = ? AND status IN (0, 1)",
               {methodId, payAccountId ? db::Value(*payAccountId) : db::null(), id, ent}) > 0;
}

// There is no status guard, so the remark can be edited in any state; passing nullopt clears it.
bool setFormRemarkRow(db::Database& db, int64_t ent, int64_t id,
                      const std::optional<std::string>& remark) {
    return db.exec("UPDATE fund_payment_forms SET remark = ? WHERE id = ? AND enterprise_id = ?",
                   {dbText(remark), id, ent}) > 0;
}

// Uses the same columns and mapping as listForms, so a single form and a list entry always have
// the same shape.
std::optional<FormView> formView(db::Database& db, int64_t ent, int64_t id) {
    auto r =
        db.query(std::string(kFormColumns) + " WHERE f.id = ? AND f.enterprise_id = ?", {id, ent});
    if (r.empty()) return std::nullopt;
    return formOf(r.rows[0]);
}

// Lines come back in id order and are filtered by enterprise as well as form. The last FormLine
// member is always left empty here.
std::vector<FormLine> formLines(db::Database& db, int64_t ent, int64_t formId) {
    std::vector<FormLine> out;
    for (const auto& l : db.query("SELECT id, project, amount, created_at, sku, mname FROM "
                                  "fund_payment_form_lines WHERE form_id = ? AND "
                                  "enterprise_id = ? ORDER BY id",
                                  {formId, ent})
                             .rows)
        out.push_back({l.getInt(0), l.getString(1), moneyAt(l, 2), l.getInt(3), l.optString(4),
                       l.optString(5), std::nullopt});
    return out;
}

// Each row holds one line plus a copy of its form's header fields. Because the lines are joined
// with an inner JOIN, a form with no lines gives an empty vector, just as an unknown id does.
std::vector<FormPrintLine> printLines(db::Connection& c, int64_t ent, int64_t formId) {
    auto r = c.query(
        "SELECT l.image, l.mname, l.sku, f.number, f.purnumber, f.creator_name, "
        "f.created_at, l.project, l.amount, m.name FROM fund_payment_forms f JOIN "
        "fund_payment_form_lines l ON l.form_id = f.id AND l.enterprise_id = "
        "f.enterprise_id LEFT JOIN fund_payment_methods m ON m.id = f.method_id WHERE "
        "f.id = ? AND f.enterprise_id = ? ORDER BY l.id",
        {formId, ent});
    std::vector<FormPrintLine> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        FormPrintLine p;
        p.line.image = row.optString(0);
        p.line.mname = row.optString(1);
        p.line.sku = row.optString(2);
        p.form.number = row.getString(3);
        p.form.purnumber = row.optString(4);
        p.form.creatorName = row.getString(5);
        p.form.createdAt = row.getInt(6);
        p.line.project = row.getString(7);
        p.line.amount = moneyAt(row, 8);
        p.form.methodName = row.optString(9);
        out.push_back(std::move(p));
    }
    return out;
}

// One WHERE string and one parameter list serve both the count and the page query, so total always
// reflects the same filters. The page size and offset are pushed only after the count query has
// run.
FormPage listForms(db::Database& db, int64_t ent, const FormQuery& q, const kit::Page& page) {
    std::string where = " WHERE f.enterprise_id = ?";
    std::vector<db::Value> p{ent};
    if (q.status) {
        where += " AND f.status = ?";
        p.push_back(*q.status);
    }
    if (q.methodId) {
        where += " AND f.method_id = ?";
        p.push_back(*q.methodId);
    }
    // dateType 1 compares the estimated_pay_date text column against inclusive date strings. Any
    // other value compares a timestamp column against local midnights.
    if (q.dateType == 1) {
        if (q.from) where += " AND f.estimated_pay_date >= ?", p.push_back(q.from->toString());
        if (q.to) where += " AND f.estimated_pay_date <= ?", p.push_back(q.to->toString());
    } else {
        // dateType 0 selects created_at; every other value besides 1 selects paid_at, which is
        // NULL on unpaid forms, so those forms never match a range.
        const char* col = q.dateType == 0 ? "f.created_at" : "f.paid_at";
        if (q.from) {
            where += std::string(" AND ") + col + " >= ?";
            p.push_back(localMidnight(*q.from));
        }
        // The upper bound is the exclusive midnight of the following day, so the whole to day is
        // included. For example, to = the 10th gives col < local midnight at the start of the
        // 11th.
        if (q.to) {
            where += std::string(" AND ") + col + " < ?";
            p.push_back(localMidnight(q.to->plusDays(1)));
        }
    }
    // searchPurchase switches the matched column from number to purnumber. The ESCAPE clause makes
    // the backslash the escape character for the pattern that likeContains builds.
    if (q.search) {
        where += q.searchPurchase ? " AND LOWER(f.purnumber) LIKE ? ESCAPE '\\'"
                                  : " AND LOWER(f.number) LIKE ? ESCAPE '\\'";
        p.push_back(lowered(likeContains(*q.search)));
    }
    // The remark pattern is not lowercased, so case sensitivity here follows the database's
    // comparison rules.
    if (q.remark) {
        where += " AND f.remark LIKE ? ESCAPE '\\'";
        p.push_back(likeContains(*q.remark));
    }
    FormPage out;
    // COUNT(*) always returns exactly one row, so rows[0] is present even when no form matches.
    out.total = db.query("SELECT COUNT(*) FROM fund_payment_forms f" + where, p).rows[0].getInt(0);
    p.push_back(page.size);
    p.push_back(page.offset());
    // Sorting by id after created_at gives a fixed order when timestamps tie, so rows do not
    // repeat or vanish between pages.
    for (const auto& row : db.query(std::string(kFormColumns) + where +
                                        " ORDER BY f.created_at DESC, f.id DESC "
                                        "LIMIT ? OFFSET ?",
                                    p)
                               .rows)
        out.forms.push_back(formOf(row));
    return out;
}

// Returns every form in status 1, unpaged, with the earliest audited first and id breaking ties.
// The optional search matches number only, ignoring case.
std::vector<FormView> approvedForms(db::Database& db, int64_t ent,
                                    const std::optional<std::string>& search) {
    std::string sql = std::string(kFormColumns) + " WHERE f.enterprise_id = ? AND f.status = 1";
    std::vector<db::Value> p{ent};
    if (search) {
        sql += " AND LOWER(f.number) LIKE ? ESCAPE '\\'";
        p.push_back(lowered(likeContains(*search)));
    }
    sql += " ORDER BY f.audited_at, f.id";
    std::vector<FormView> out;
    for (const auto& row : db.query(sql, p).rows) out.push_back(formOf(row));
    return out;
}

// Returns nullopt when no form in the enterprise has this external id; otherwise returns its id
// and number with the third field set to true. The two overloads differ only in the handle type
// they query through.
std::optional<IntakeResult> formByExternalId(db::Connection& c, int64_t ent,
                                             const std::string& externalId) {
    auto r = c.query(kByExternalId, {ent, externalId});
    if (r.empty()) return std::nullopt;
    return IntakeResult{r.rows[0].getInt(0), r.rows[0].getString(1), true};
}

std::optional<IntakeResult> formByExternalId(db::Database& db, int64_t ent,
                                             const std::string& externalId) {
    auto r = db.query(kByExternalId, {ent, externalId});
    if (r.empty()) return std::nullopt;
    return IntakeResult{r.rows[0].getInt(0), r.rows[0].getString(1), true};
}

// in.lines.at(0) throws std::out_of_range when there are no lines, so at least one line is
// required. The first line's image, mname and sku are copied onto the header. Status starts at 0,
// and price takes the caller's total rather than a sum computed here.
int64_t insertForm(db::Connection& c, int64_t ent, int64_t userId, const std::string& creatorName,
                   const std::string& number, const IntakeInput& in, Money total, int64_t at) {
    const auto& first = in.lines.at(0);
    return c.insert(
        "INSERT INTO fund_payment_forms (enterprise_id, number, external_id, purnumber, "
        "supplier_id, supplier_name, method_id, pay_account_id, status, price, currency, "
        "creator_id, creator_name, created_at, estimated_pay_date, remark, image, mname, sku) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, number, dbText(in.externalId), in.purnumber, dbText(in.supplierId),
         dbText(in.supplierName), in.methodId ? db::Value(*in.methodId) : db::null(),
         in.payAccountId ? db::Value(*in.payAccountId) : db::null(), total.units(), in.currency,
         userId, creatorName, at,
         in.estimatedPayDate ? db::Value(in.estimatedPayDate->toString()) : db::null(),
         dbText(in.remark), dbText(first.image), dbText(first.mname), dbText(first.sku)});
}

// Each line stores its own enterprise_id, which formLines and printLines match on. The result of
// exec is ignored.
void insertFormLine(db::Connection& c, int64_t ent, int64_t formId, const IntakeLine& l,
                    int64_t at) {
    c.exec(
        "INSERT INTO fund_payment_form_lines (enterprise_id, form_id, project, sku, mname, "
        "image, amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, formId, l.project, dbText(l.sku), dbText(l.mname), dbText(l.image), l.amount.units(),
         at});
}

// Returns an empty string when no user has this id.
std::string displayName(db::Connection& c, int64_t userId) {
    auto r = c.query("SELECT display_name FROM users WHERE id = ?", {userId});
    return r.empty() ? std::string() : r.rows[0].getString(0);
}

}  // namespace korvex::funds
