// Helpers shared by the accounting routes: rights, ids and request fields,
// paging, output of amounts and times, periods, the voucher audit trail and
// the per-period subject balances that posting keeps.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "db/database.hpp"
#include "http/body.hpp"
#include "modules/accounting/rules.hpp"

namespace korvex::accounting {

namespace json = boost::json;
using http::bodyObject;
using http::HttpError;
using http::trimmedField;
using http::trimmedQuery;

RequestContext reader(const http::Request& req, App& app);
RequestContext writer(const http::Request& req, App& app);
RequestContext reviewerCtx(const http::Request& req, App& app);

// A positive id from a path piece or JSON value; 404 with `notFound` otherwise.
int64_t idOf(const std::string& text, const char* notFound);
int64_t idOf(const json::value& v, const char* notFound);
std::optional<int64_t> optId(const json::object& body, const char* field, const char* notFound);
// A JSON array of ids (batch calls); 400 when empty or not an array of ids.
std::vector<int64_t> idArray(const json::value& v);

std::optional<int64_t> queryInt(const http::Request& req, const char* field);

// An amount in a JSON body (number or numeric text; empty = 0) as cents.
int64_t centsField(const json::object& body, const char* field, const char* label);

// A column that may be NULL, as JSON null or its value.
json::value optInt(const db::Row& r, size_t i);
json::value optText(const db::Row& r, size_t i);

inline double amount(int64_t cents) {
    return Money::fromUnits(cents).toDouble();
}
std::string money(int64_t cents);

// pageNum/pageSize of the accounting lists. Without pageNum and pageSize the
// whole list is wanted (the pickers); the size is capped at 1000.
struct Paging {
    bool all = false;
    int64_t num = 1;
    int64_t size = 10;
    int64_t offset() const { return (num - 1) * size; }
};
Paging readPaging(const http::Request& req, int64_t defaultSize = 10);

// A list's answer {rows, total}: the total counted over `from` + `where`, the
// rows of `select` + `from` + `where` + `order` (one page of them unless all
// were asked for), each turned into JSON by `row`.
json::object listPage(db::Database& db, const std::string& select, const std::string& from,
                      const std::string& where, const std::string& order,
                      const std::vector<db::Value>& params, const Paging& paging,
                      const std::function<json::value(const db::Row&)>& row);

// "(?, ?, ?)" for n values.
std::string placeholders(size_t n);

// One INSERT per `chunk` rows: `head` names the table and columns up to
// VALUES, each row binds its values in order, `tail` follows the rows (an
// ON CONFLICT clause, or nothing).
void insertRows(db::Connection& c, const std::string& head,
                const std::vector<std::vector<db::Value>>& rows, const std::string& tail = "",
                size_t chunk = 200);

// ---- Periods ---------------------------------------------------------------

struct PeriodRow {
    int64_t id = 0;
    std::string code;
    std::string status;  // open | closed
    BusinessDate start, end;
};
// The period whose dates hold the day, if any.
std::optional<PeriodRow> periodOfDate(db::Connection& c, int64_t enterpriseId, BusinessDate d);
std::optional<PeriodRow> periodById(db::Connection& c, int64_t enterpriseId, int64_t id);
// Marks the earliest open period as the current one (none when all are closed).
void refreshCurrentPeriod(db::Connection& c, int64_t enterpriseId);

// ---- Vouchers --------------------------------------------------------------

struct VoucherHead {
    int64_t id = 0;
    int64_t periodId = 0;
    std::string type;
    int64_t no = 0;
    std::string date;
    int status = 0;
    int64_t preparerId = 0;
    std::optional<int64_t> reversalOfId;
    std::string label() const;  // 记-12
};
// Vouchers by id, locked for the transaction's change (FOR UPDATE on
// PostgreSQL); 404 when one is missing.
std::vector<VoucherHead> loadVouchers(db::Connection& c, int64_t enterpriseId,
                                      const std::vector<int64_t>& ids);

void audit(db::Connection& c, int64_t enterpriseId, int64_t voucherId, const std::string& action,
           std::optional<int> from, std::optional<int> to, int64_t userId,
           const std::string& note = "");
// One audit row per voucher, inserted in batches.
void auditMany(db::Connection& c, int64_t enterpriseId, const std::vector<VoucherHead>& vouchers,
               const std::string& action, int to, int64_t userId);

// Recomputes a voucher's debit and credit totals from its lines.
void refreshTotals(db::Connection& c, int64_t enterpriseId, int64_t voucherId);

// Every write to vouchers or their lines goes between these two, in the same
// transaction: `beforeVoucherChange` takes the vouchers out of the kept
// counts (by period, status and type); `afterVoucherChange` copies each
// voucher's period, date, type, number and status onto its lines and counts
// the vouchers again. A new voucher needs only the second, a deleted one only
// the first.
void beforeVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids);
void afterVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids);
// Counts every voucher of the enterprise afresh (after a bulk load).
void recountVouchers(db::Connection& c, int64_t enterpriseId);

// Adds (sign +1) or removes (sign -1) the lines of the vouchers to/from the
// per-period subject balances (amounts and line counts), in batched upserts.
void applyToBalances(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                     int sign);

// The enterprise's subjects for the balance check.
std::map<int64_t, SubjectFacts> subjectFacts(db::Connection& c, int64_t enterpriseId);

}  // namespace korvex::accounting
