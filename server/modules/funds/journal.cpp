// The journal: day list with running balances, day detail, manual booking
// and reversal, the export, and the statistics of the accounts page.
//
// Amounts of different currencies are never added: over all accounts, the
// day rows, month totals and export balances are kept per currency (the
// currency of the accounts they come from), and the statistics answer in one
// currency.
//
// Without a fee item or search filter the day list reads the day totals only
// (one row per account and day), never the entries; with a fee item alone it
// reads the day totals per fee item. The balance of a day is
// always the real balance after that day (of the account, or of all
// accounts of the row's currency), whatever the fee item or search filter: a
// filter narrows the days and their income and expense, not the money in the
// account.
#include <ctime>
#include <map>
#include <set>

#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "modules/funds/common.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

namespace {

constexpr const char* kNoAccount = "资金账户不存在";
constexpr const char* kNoItem = "收支项目不存在";

struct JournalFilter {
    std::optional<int64_t> account;
    std::string accountCurrency;  // set with account
    // The currency asked for over all accounts: only its accounts count.
    std::optional<std::string> currency;
    std::optional<int64_t> feeItem;
    std::optional<std::string> search;
    std::optional<BusinessDate> from, to;
    // Fee items whose name matches the search.
    std::vector<int64_t> searchItems;
    bool postgres = false;  // ILIKE there; SQLite's LIKE ignores ASCII case already
    bool byEntries() const { return feeItem || search; }
    // The one currency of the answer, if the filter fixes it.
    std::optional<std::string> single() const {
        if (account) return accountCurrency;
        return currency;
    }
};

std::optional<std::string> currencyParam(std::optional<std::string> code) {
    if (code && !isCurrency(*code)) throw HttpError(400, "不支持的币种 " + *code);
    return code;
}

JournalFilter readFilter(db::Database& db, int64_t enterpriseId, const json::object& body) {
    JournalFilter f;
    f.postgres = db.dialect() == db::Dialect::Postgres;
    f.account = kit::optId(body, "acc", kNoAccount);
    f.currency = currencyParam(trimmedField(body, "currency"));
    f.feeItem = kit::optId(body, "project", kNoItem);
    f.search = trimmedField(body, "search");
    f.from = kit::dateField(body, "fromDate", "开始日期");
    f.to = kit::dateField(body, "toDate", "结束日期");
    if (f.from && f.to && *f.from > *f.to) throw HttpError(400, "开始日期不能晚于结束日期");
    if (f.account) {
        auto r = db.query(
            "SELECT name, currency FROM fund_accounts WHERE id = ? AND "
            "enterprise_id = ?",
            {*f.account, enterpriseId});
        if (r.empty()) throw HttpError(404, kNoAccount);
        f.accountCurrency = r.rows[0].getString(1);
        if (f.currency && *f.currency != f.accountCurrency)
            throw HttpError(400, "账户「" + r.rows[0].getString(0) + "」的币种为 " +
                                     f.accountCurrency + "，与所选币种 " + *f.currency + " 不一致");
        f.currency.reset();  // the account says it all
    }
    if (f.feeItem && db.query("SELECT id FROM fund_fee_items WHERE id = ? AND (enterprise_id = 0 "
                              "OR enterprise_id = ?)",
                              {*f.feeItem, enterpriseId})
                         .empty())
        throw HttpError(404, kNoItem);
    if (f.search) {
        if (utf8Length(*f.search) > 100) throw HttpError(400, "搜索内容不能超过 100 个字符");
        std::string pattern = likeContains(*f.search);
        for (auto& ch : pattern) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        for (const auto& row :
             db.query("SELECT id FROM fund_fee_items WHERE (enterprise_id = 0 OR enterprise_id = "
                      "?) AND LOWER(name) LIKE ? ESCAPE '\\'",
                      {enterpriseId, pattern})
                 .rows)
            f.searchItems.push_back(row.getInt(0));
    }
    return f;
}

// The join that gives a row of a per-account table `t` its currency (as a.currency).
const char* kAccountJoin = " JOIN fund_accounts a ON a.id = t.account_id";

// Narrows rows of `t` (joined to its account `a`) to the filter's account or
// currency.
std::string scope(const JournalFilter& f, std::vector<db::Value>& params,
                  const char* accountColumn = "t.account_id") {
    std::string w;
    if (f.account) {
        w += std::string(" AND ") + accountColumn + " = ?";
        params.push_back(*f.account);
    }
    if (f.currency) {
        w += " AND a.currency = ?";
        params.push_back(*f.currency);
    }
    return w;
}

std::string dayRange(const JournalFilter& f, std::vector<db::Value>& params,
                     const char* dayColumn) {
    std::string w;
    if (f.from) {
        w += std::string(" AND ") + dayColumn + " >= ?";
        params.push_back(f.from->toString());
    }
    if (f.to) {
        w += std::string(" AND ") + dayColumn + " <= ?";
        params.push_back(f.to->toString());
    }
    return w;
}

// An ORDER BY term putting currencies in list order.
std::string currencyOrder(const std::string& column, std::vector<db::Value>& params) {
    std::string sql = "CASE " + column;
    const auto& list = currencies();
    for (size_t i = 0; i < list.size(); ++i) {
        sql += " WHEN ? THEN " + std::to_string(i);
        params.push_back(list[i]);
    }
    return sql + " ELSE " + std::to_string(list.size()) + " END";
}

// WHERE conditions over fund_journal_entries e joined to its account a (live
// entries of the enterprise).
std::string entryWhere(const JournalFilter& f, int64_t enterpriseId,
                       std::vector<db::Value>& params) {
    std::string w = " WHERE e.enterprise_id = ? AND e.cancelled_at IS NULL";
    params.push_back(enterpriseId);
    w += scope(f, params, "e.account_id");
    if (f.feeItem) {
        w += " AND e.fee_item_id = ?";
        params.push_back(*f.feeItem);
    }
    w += dayRange(f, params, "e.day");
    if (f.search) {
        std::string pattern = likeContains(*f.search);
        std::string like = f.postgres ? " ILIKE " : " LIKE ";
        w += " AND (e.sku" + like + "? ESCAPE '\\' OR e.number" + like + "? ESCAPE '\\'";
        params.push_back(pattern);
        params.push_back(pattern);
        for (int64_t id : f.searchItems) {
            w += " OR e.fee_item_id = ?";
            params.push_back(id);
        }
        w += ")";
    }
    return w;
}

// The days of the account (or of all accounts, per currency) with their
// running balance: r(cur, day, income, expense, balance).
std::string runningDays(const JournalFilter& f, int64_t enterpriseId,
                        std::vector<db::Value>& params) {
    std::string sql =
        "r AS (SELECT cur, day, income, expense, SUM(income - expense) OVER (PARTITION BY cur "
        "ORDER BY day ROWS UNBOUNDED PRECEDING) AS balance FROM (SELECT a.currency AS cur, t.day "
        "AS day, SUM(t.income) AS income, SUM(t.expense) AS expense FROM fund_day_totals t" +
        std::string(kAccountJoin) + " WHERE t.enterprise_id = ?";
    params.push_back(enterpriseId);
    sql += scope(f, params);
    sql += " GROUP BY a.currency, t.day) d)";
    return sql;
}

// Columns: day, income, expense, balance, currency.
json::object dayRow(const db::Row& row) {
    return json::object{{"createtime", row.getString(0)},
                        {"currency", row.getString(4)},
                        {"insum", kit::money(cents(row.getInt(1)))},
                        {"outsum", kit::money(cents(row.getInt(2)))},
                        {"balance", kit::money(cents(row.getInt(3)))}};
}

// The (day, currency) pairs that have live entries, as a query with the
// columns "day" and "cur": from the day totals, or from the day totals per
// fee item when a fee item is chosen.
std::string candidateDays(const JournalFilter& f, int64_t enterpriseId,
                          std::vector<db::Value>& params) {
    std::string sql = std::string("SELECT DISTINCT t.day AS day, a.currency AS cur FROM ") +
                      (f.feeItem ? "fund_day_item_totals t" : "fund_day_totals t") + kAccountJoin +
                      " WHERE t.enterprise_id = ?";
    params.push_back(enterpriseId);
    if (f.feeItem) {
        sql += " AND t.fee_item_id = ?";
        params.push_back(*f.feeItem);
    }
    sql += scope(f, params);
    sql += dayRange(f, params, "t.day");
    return sql;
}

json::value dayList(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                    const kit::Page& paging) {
    std::vector<db::Value> params;
    std::string sql = "WITH " + runningDays(f, enterpriseId, params);
    json::array records;
    if (!f.byEntries()) {
        sql += " SELECT day, income, expense, balance, cur FROM r WHERE 1 = 1" +
               dayRange(f, params, "day");
        sql += " ORDER BY day DESC, " + currencyOrder("cur", params) + " LIMIT ? OFFSET ?";
        params.push_back(paging.size);
        params.push_back(paging.offset());
        std::vector<db::Value> countParams;
        std::string countSql =
            "SELECT COUNT(*) FROM (" + candidateDays(f, enterpriseId, countParams) + ") d";
        int64_t total = db.query(countSql, countParams).rows[0].getInt(0);
        if (paging.offset() < total)
            for (const auto& row : db.query(sql, params).rows) records.push_back(dayRow(row));
        return listAnswer(std::move(records), total);
    }
    if (!f.search) {
        // A fee item alone: its day totals, one row per account and day.
        std::string days =
            "SELECT a.currency AS cur, t.day AS day, SUM(t.income) AS income, SUM(t.expense) AS "
            "expense FROM fund_day_item_totals t" +
            std::string(kAccountJoin) + " WHERE t.enterprise_id = ? AND t.fee_item_id = ?";
        params.push_back(enterpriseId);
        params.push_back(*f.feeItem);
        days += scope(f, params);
        days += dayRange(f, params, "t.day");
        days += " GROUP BY a.currency, t.day";
        sql += ", f AS (" + days +
               ") SELECT f.day, f.income, f.expense, r.balance, f.cur, COUNT(*) OVER () FROM f "
               "JOIN r ON r.day = f.day AND r.cur = f.cur ORDER BY f.day DESC, " +
               currencyOrder("f.cur", params) + " LIMIT ? OFFSET ?";
        params.push_back(paging.size);
        params.push_back(paging.offset());
        auto r = db.query(sql, params);
        for (const auto& row : r.rows) records.push_back(dayRow(row));
        int64_t total = 0;
        if (!r.empty()) {
            total = r.rows[0].getInt(5);
        } else {
            std::vector<db::Value> countParams;
            std::string count =
                "SELECT COUNT(*) FROM (" + candidateDays(f, enterpriseId, countParams) + ") d";
            total = db.query(count, countParams).rows[0].getInt(0);
        }
        return listAnswer(std::move(records), total);
    }
    // A search: walk the days newest first and keep those with a matching
    // entry (a frequent term is found at the start of each day, a rare one
    // costs one pass); then add up the matching entries of the page's days
    // only.
    std::vector<db::Value> matchParams;
    std::string matchDays = "SELECT d.day AS day, d.cur AS cur FROM (" +
                            candidateDays(f, enterpriseId, matchParams) +
                            ") d WHERE EXISTS (SELECT 1 FROM fund_journal_entries e JOIN "
                            "fund_accounts a ON a.id = e.account_id";
    {
        std::vector<db::Value> entryParams;
        matchDays +=
            entryWhere(f, enterpriseId, entryParams) + " AND e.day = d.day AND a.currency = d.cur)";
        matchParams.insert(matchParams.end(), entryParams.begin(), entryParams.end());
    }
    // One walk gives the page's days and the number of matching days.
    std::vector<db::Value> pageParams = matchParams;
    std::string pageSql = "SELECT day, cur, COUNT(*) OVER () FROM (" + matchDays +
                          ") m ORDER BY day DESC, " + currencyOrder("cur", pageParams) +
                          " LIMIT ? OFFSET ?";
    pageParams.push_back(paging.size);
    pageParams.push_back(paging.offset());
    auto pageDays = db.query(pageSql, pageParams);
    if (pageDays.empty()) {
        int64_t total =
            db.query("SELECT COUNT(*) FROM (" + matchDays + ") m", matchParams).rows[0].getInt(0);
        return listAnswer(std::move(records), total);
    }
    int64_t total = pageDays.rows[0].getInt(2);
    // Days between the page's first and last that match nothing give no
    // group; a day whose other currency falls on the next page is left out.
    JournalFilter page = f;
    page.from = BusinessDate::parse(pageDays.rows.back().getString(0));
    page.to = BusinessDate::parse(pageDays.rows.front().getString(0));
    std::vector<db::Value> entryParams;
    std::string where = entryWhere(page, enterpriseId, entryParams);
    sql +=
        ", f AS (SELECT e.day AS day, a.currency AS cur, SUM(CASE WHEN e.ftype = 'in' THEN "
        "e.amount ELSE 0 END) AS income, SUM(CASE WHEN e.ftype = 'out' THEN e.amount ELSE 0 END) "
        "AS expense FROM fund_journal_entries e JOIN fund_accounts a ON a.id = e.account_id" +
        where +
        " GROUP BY e.day, a.currency) SELECT f.day, f.income, f.expense, r.balance, f.cur FROM f "
        "JOIN r ON r.day = f.day AND r.cur = f.cur";
    params.insert(params.end(), entryParams.begin(), entryParams.end());
    std::map<std::pair<std::string, std::string>, json::object> byKey;
    for (const auto& row : db.query(sql, params).rows)
        byKey[{row.getString(0), row.getString(4)}] = dayRow(row);
    for (const auto& row : pageDays.rows) {
        auto it = byKey.find({row.getString(0), row.getString(1)});
        if (it != byKey.end()) records.push_back(std::move(it->second));
    }
    return listAnswer(std::move(records), total);
}

const char* kEntryColumns =
    "SELECT e.id, e.booked_at, i.name, e.number, e.sku, e.ftype, e.amount, e.postdate, "
    "e.remark, a.name, a.currency, e.day, e.account_id FROM fund_journal_entries e JOIN "
    "fund_fee_items i ON i.id = e.fee_item_id JOIN fund_accounts a ON a.id = e.account_id";

json::object entryJson(const db::Row& row) {
    auto optText = [&](size_t i) {
        return row.isNull(i) ? json::value() : json::value(row.getString(i));
    };
    return json::object{{"id", row.getString(0)},
                        {"createtime", row.getString(1)},
                        {"name", row.getString(2)},
                        {"number", optText(3)},
                        {"sku", optText(4)},
                        {"ftype", row.getString(5)},
                        {"amount", kit::money(cents(row.getInt(6)))},
                        {"postdate", optText(7)},
                        {"remark", optText(8)},
                        {"accountId", row.getString(12)},
                        {"accountName", row.getString(9)},
                        {"currency", row.getString(10)}};
}

// The account an entry of the expense page (which names none) goes to: the
// default CNY account of the first payment method that has one, else the
// first active CNY account. The expense page is in yuan: its amount is never
// booked into a foreign-currency account.
int64_t fallbackAccount(db::Connection& c, int64_t enterpriseId) {
    auto r = c.query(
        "SELECT a.id FROM fund_accounts a JOIN fund_payment_methods m ON m.id = a.method_id LEFT "
        "JOIN fund_payment_method_order o ON o.method_id = m.id AND o.enterprise_id = "
        "a.enterprise_id WHERE a.enterprise_id = ? AND a.archived_at IS NULL AND a.currency = ? "
        "ORDER BY a.is_default DESC, COALESCE(o.findex, 1000 + m.findex), a.id LIMIT 1",
        {enterpriseId, std::string("CNY")});
    if (r.empty()) throw HttpError(409, "没有可记账的人民币资金账户，请先添加账户");
    return r.rows[0].getInt(0);
}

std::string timeOfDay(const std::string& bookedAt) {
    return bookedAt.size() >= 19 ? bookedAt.substr(11, 8) : std::string();
}

http::Response exportJournal(db::Database& db, int64_t enterpriseId, const JournalFilter& f) {
    bool withBalance = !f.byEntries();
    xlsx::Workbook wb({{"日期", xlsx::ColumnType::Date},
                       {"时间", xlsx::ColumnType::Text},
                       {"账户", xlsx::ColumnType::Text, 18},
                       {"币种", xlsx::ColumnType::Text},
                       {"收支项目", xlsx::ColumnType::Text, 14},
                       {"收入", xlsx::ColumnType::Money},
                       {"支出", xlsx::ColumnType::Money},
                       {"余额", xlsx::ColumnType::Money},
                       {"关联单号", xlsx::ColumnType::Text, 20},
                       {"关联SKU", xlsx::ColumnType::Text, 16},
                       {"结算日", xlsx::ColumnType::Date},
                       {"备注", xlsx::ColumnType::Text, 24}},
                      "资金流水");
    // Running balances per currency, from the balance before the first day.
    std::map<std::string, Money> balance;
    if (withBalance) {
        std::vector<db::Value> p{enterpriseId};
        std::string sql =
            "SELECT a.currency, COALESCE(SUM(t.income - t.expense), 0) FROM fund_day_totals t" +
            std::string(kAccountJoin) + " WHERE t.enterprise_id = ?" + scope(f, p);
        if (f.from) {
            sql += " AND t.day < ?";
            p.push_back(f.from->toString());
        }
        for (const auto& row : db.query(sql + " GROUP BY a.currency", p).rows)
            balance[row.getString(0)] = cents(row.getInt(1));
    }
    // Account and fee item names from memory rather than a join per row.
    std::map<int64_t, std::pair<std::string, std::string>> accounts;
    for (const auto& row :
         db.query("SELECT id, name, currency FROM fund_accounts WHERE enterprise_id = ?",
                  {enterpriseId})
             .rows)
        accounts[row.getInt(0)] = {row.getString(1), row.getString(2)};
    std::map<int64_t, std::string> items;
    for (const auto& row : db.query("SELECT id, name FROM fund_fee_items WHERE enterprise_id = 0 "
                                    "OR enterprise_id = ?",
                                    {enterpriseId})
                               .rows)
        items[row.getInt(0)] = row.getString(1);
    // Day by day from the totals, and within a day keyset pages by id: each
    // query is an index range, and memory stays flat however long the
    // journal is.
    std::vector<db::Value> dayParams;
    std::string daySql = candidateDays(f, enterpriseId, dayParams) + " ORDER BY day";
    std::vector<std::string> days;
    for (const auto& row : db.query(daySql, dayParams).rows)
        if (days.empty() || days.back() != row.getString(0)) days.push_back(row.getString(0));
    JournalFilter perDay = f;
    perDay.from.reset();
    perDay.to.reset();
    std::vector<db::Value> baseParams;
    std::string where = entryWhere(perDay, enterpriseId, baseParams) +
                        " AND e.day = ? AND e.id > ? ORDER BY e.id LIMIT ?";
    const std::string sql =
        "SELECT e.id, e.booked_at, e.fee_item_id, e.number, e.sku, e.ftype, e.amount, "
        "e.postdate, e.remark, e.account_id FROM fund_journal_entries e JOIN fund_accounts a ON "
        "a.id = e.account_id" +
        where;
    constexpr int64_t kBatch = 5000, kMaxRows = 1'000'000;
    int64_t rows = 0;
    std::map<std::string, std::pair<Money, Money>> totals;  // per currency: in, out
    for (const auto& day : days) {
        auto date = *BusinessDate::parse(day);
        int64_t lastId = 0;
        for (;;) {
            std::vector<db::Value> params = baseParams;
            params.push_back(day);
            params.push_back(lastId);
            params.push_back(kBatch);
            auto r = db.query(sql, params);
            for (const auto& row : r.rows) {
                if (++rows > kMaxRows)
                    throw HttpError(400, "导出超过 1,000,000 行，请缩小日期范围后再导出");
                Money amount = cents(row.getInt(6));
                bool in = row.getString(5) == "in";
                const auto& acc = accounts[row.getInt(9)];
                auto& total = totals[acc.second];
                (in ? total.first : total.second) += amount;
                Money& running = balance[acc.second];
                if (withBalance) running += in ? amount : -amount;
                auto postdate =
                    row.isNull(7) ? std::nullopt : BusinessDate::parse(row.getString(7));
                wb.addRow({date, timeOfDay(row.getString(1)), acc.first, acc.second,
                           items[row.getInt(2)], in ? xlsx::Cell(amount) : xlsx::Cell(),
                           in ? xlsx::Cell() : xlsx::Cell(amount),
                           withBalance ? xlsx::Cell(running) : xlsx::Cell(),
                           row.isNull(3) ? xlsx::Cell() : xlsx::Cell(row.getString(3)),
                           row.isNull(4) ? xlsx::Cell() : xlsx::Cell(row.getString(4)),
                           postdate ? xlsx::Cell(*postdate) : xlsx::Cell(),
                           row.isNull(8) ? xlsx::Cell() : xlsx::Cell(row.getString(8))});
                lastId = row.getInt(0);
            }
            if (static_cast<int64_t>(r.rows.size()) < kBatch) break;
        }
    }
    // One total per currency; nothing adds two of them.
    if (auto one = f.single(); one && totals.empty()) totals[*one];
    std::vector<std::string> codes;
    codes.reserve(totals.size());
    for (const auto& [code, total] : totals) codes.push_back(code);
    for (const auto& code : orderedCurrencies(codes))
        wb.addRow({"合计 " + code, {}, {}, code, {}, totals[code].first, totals[code].second},
                  true);
    if (codes.empty()) wb.addRow({std::string("合计"), {}, {}, {}, {}, Money(), Money()}, true);
    return xlsx::fileResponse(wb.finish(), "资金流水.xlsx");
}

// The currencies an answer over all accounts involves: those the enterprise
// keeps live accounts in, and those of accounts with month totals between
// `fromMonth` and `toMonth` ("YYYY-MM").
std::vector<std::string> involvedCurrencies(db::Database& db, int64_t enterpriseId,
                                            const std::string& fromMonth,
                                            const std::string& toMonth) {
    std::vector<std::string> codes;
    for (const auto& row :
         db.query("SELECT DISTINCT currency FROM fund_accounts WHERE enterprise_id = ? AND "
                  "archived_at IS NULL UNION SELECT DISTINCT a.currency FROM "
                  "fund_month_item_totals t JOIN fund_accounts a ON a.id = t.account_id WHERE "
                  "t.enterprise_id = ? AND t.month >= ? AND t.month <= ? AND (t.income <> 0 OR "
                  "t.expense <> 0)",
                  {enterpriseId, enterpriseId, fromMonth, toMonth})
             .rows)
        codes.push_back(row.getString(0));
    return orderedCurrencies(codes);
}

std::string monthText(const BusinessDate& d) {
    return d.toString().substr(0, 7);
}

}  // namespace

void registerJournalRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/journal/";

    router.post(base + "list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        auto filter = readFilter(app.db, ctx.enterpriseId, body);
        return http::Response::json(
            dayList(app.db, ctx.enterpriseId, filter, kit::readPaging(body, kPaging)));
    });

    router.post(base + "findDetailByCondition", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        auto day = kit::dateField(body, "createdate", "日期");
        if (!day) throw HttpError(400, "createdate 不能为空");
        auto filter = readFilter(app.db, ctx.enterpriseId, body);
        filter.from = filter.to = day;
        std::vector<db::Value> params;
        std::string where = entryWhere(filter, ctx.enterpriseId, params);
        auto r = app.db.query(std::string(kEntryColumns) + where + " ORDER BY e.booked_at, e.id",
                              params);
        json::array out;
        for (const auto& row : r.rows) out.push_back(entryJson(row));
        return http::Response::json(out);
    });

    router.post(base + "save", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        std::string ftype = trimmedField(body, "ftype").value_or("in");
        if (ftype != "in" && ftype != "out") throw HttpError(400, "收支类型只能是收入或支出");
        auto item = kit::optId(body, "projectid", kNoItem);
        if (!item) throw HttpError(400, "请选择一个具体的费用类型！");
        Money amount = amountField(body, "amount", "金额");
        auto account = kit::optId(body, "acct", kNoAccount);
        if (!account) account = kit::optId(body, "acc", kNoAccount);
        auto remark = trimmedField(body, "remark");
        if (remark && utf8Length(*remark) > 200) throw HttpError(400, "备注不能超过 200 个字符");
        int64_t id = 0;
        app.db.transaction([&](db::Connection& c) {
            Booking b;
            b.enterpriseId = ctx.enterpriseId;
            b.accountId = account ? *account : fallbackAccount(c, ctx.enterpriseId);
            b.feeItemId = *item;
            b.income = ftype == "in";
            b.amount = amount;
            b.day = todayLocal();
            b.bookedAt = localDateTime(nowMillis());
            b.remark = remark;
            b.userId = ctx.userId;
            id = bookEntry(c, b);
        });
        return http::Response::json(json::object{{"id", std::to_string(id)}});
    });

    router.get(base + "cancel", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idQuery(req, "id", "流水不存在或已撤销");
        app.db.transaction([&](db::Connection& c) {
            cancelEntry(c, ctx.enterpriseId, id, ctx.userId, /*manualOnly=*/true);
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.post(base + "downExcelDate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        return exportJournal(app.db, ctx.enterpriseId, readFilter(app.db, ctx.enterpriseId, body));
    });

    router.post(base + "outinsum", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        auto filter = readFilter(app.db, ctx.enterpriseId, body);
        auto today = todayLocal();
        Period month{today.year(), today.month()};
        std::vector<db::Value> p{ctx.enterpriseId, month.first().toString(),
                                 month.last().toString()};
        std::string sql =
            "SELECT a.currency, SUM(t.income), SUM(t.expense) FROM fund_day_totals t" +
            std::string(kAccountJoin) + " WHERE t.enterprise_id = ? AND t.day >= ? AND t.day <= ?";
        sql += scope(filter, p) + " GROUP BY a.currency";
        std::map<std::string, std::pair<Money, Money>> sums;
        for (const auto& row : app.db.query(sql, p).rows)
            sums[row.getString(0)] = {cents(row.getInt(1)), cents(row.getInt(2))};
        std::vector<std::string> codes;
        if (auto one = filter.single())
            codes = {*one};
        else
            codes = involvedCurrencies(app.db, ctx.enterpriseId, monthText(month.first()),
                                       monthText(month.first()));
        if (codes.empty()) codes = {"CNY"};
        json::array byCurrency;
        for (const auto& code : codes)
            byCurrency.push_back(json::object{{"currency", code},
                                              {"insum", kit::money(sums[code].first)},
                                              {"outsum", kit::money(sums[code].second)}});
        json::object out;
        // A figure without its currency only when there is one currency.
        if (codes.size() == 1) {
            out["currency"] = codes[0];
            out["insum"] = kit::money(sums[codes[0]].first);
            out["outsum"] = kit::money(sums[codes[0]].second);
        }
        out["byCurrency"] = std::move(byCurrency);
        return http::Response::json(out);
    });

    // The statistics answer for one account, or over all accounts in one
    // currency: the one asked for, else the only one involved.
    auto statsFilter = [&app](const http::Request& req, int64_t enterpriseId) {
        json::object q;
        for (const char* k : {"acc", "currency"})
            if (auto v = req.queryParam(k)) q[k] = *v;
        auto filter = readFilter(app.db, enterpriseId, q);
        auto period =
            readPeriod(req.queryParam("year").value_or(""), req.queryParam("month").value_or(""));
        if (!period) throw HttpError(400, "统计期间不正确（year 为四位年份，month 为 1–12）");
        if (!filter.account) {
            auto choice =
                statisticsCurrency(filter.currency, involvedCurrencies(app.db, enterpriseId,
                                                                       monthText(period->first()),
                                                                       monthText(period->last())));
            if (!choice.currency) throw HttpError(400, choice.error);
            filter.currency = choice.currency;
        }
        return std::make_pair(filter, *period);
    };

    router.get(base + "getLineData", [&app, statsFilter](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto [filter, period] = statsFilter(req, ctx.enterpriseId);
        std::vector<Money> rec(period.buckets() + 1), pay(period.buckets() + 1);
        std::vector<db::Value> p{ctx.enterpriseId};
        std::string sql;
        if (period.month == 0) {
            sql = "SELECT t.month, SUM(t.income), SUM(t.expense) FROM fund_month_item_totals t" +
                  std::string(kAccountJoin) +
                  " WHERE t.enterprise_id = ? AND t.month >= ? AND t.month <= ?";
            p.push_back(monthText(period.first()));
            p.push_back(monthText(period.last()));
        } else {
            sql = "SELECT t.day, SUM(t.income), SUM(t.expense) FROM fund_day_totals t" +
                  std::string(kAccountJoin) +
                  " WHERE t.enterprise_id = ? AND t.day >= ? AND t.day <= ?";
            p.push_back(period.first().toString());
            p.push_back(period.last().toString());
        }
        sql += scope(filter, p);
        sql += period.month == 0 ? " GROUP BY t.month" : " GROUP BY t.day";
        for (const auto& row : app.db.query(sql, p).rows) {
            std::string key = row.getString(0);
            auto d = BusinessDate::parse(key.size() == 7 ? key + "-01" : key);
            if (!d) continue;
            int b = period.bucketOf(*d);
            if (b <= 0) continue;
            rec[b] += cents(row.getInt(1));
            pay[b] += cents(row.getInt(2));
        }
        json::object out;
        for (int b = 1; b <= period.buckets(); ++b)
            out[std::to_string(b)] =
                json::object{{"rec", kit::money(rec[b])}, {"pay", kit::money(pay[b])}};
        return http::Response::json(out);
    });

    router.get(base + "getPieData", [&app, statsFilter](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto [filter, period] = statsFilter(req, ctx.enterpriseId);
        std::string sql =
            "SELECT i.name, SUM(t.expense) AS pay FROM fund_month_item_totals t JOIN "
            "fund_fee_items i ON i.id = t.fee_item_id" +
            std::string(kAccountJoin) +
            " WHERE t.enterprise_id = ? AND t.month >= ? AND t.month <= ?";
        std::vector<db::Value> p{ctx.enterpriseId, monthText(period.first()),
                                 monthText(period.last())};
        sql += scope(filter, p);
        sql += " GROUP BY i.id, i.name HAVING SUM(t.expense) > 0 ORDER BY pay DESC, i.name";
        json::array out;
        for (const auto& row : app.db.query(sql, p).rows)
            out.push_back(json::object{{"name", row.getString(0)},
                                       {"pay", kit::money(cents(row.getInt(1)))}});
        return http::Response::json(out);
    });
}

}  // namespace korvex::funds
