// The funds endpoints through HTTP over the demo enterprise, on SQLite and on
// PostgreSQL: the cash book's invariant, the document state machines, a race
// for one payment, tenant isolation and the export read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/time.hpp"
#include "demo/demo_rates.hpp"
#include "modules/auth/password.hpp"
#include "modules/funds/rules.hpp"
#include "testing/test_server.hpp"
#include "testing/xlsx_read.hpp"

using namespace korvex;
using korvex::testing::Reply;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// An amount as the server writes it (an exact JSON number, parsed here as
// an integer or a double) or as a numeric text, in cents.
int64_t cents(const json::value& v) {
    // Each shape is turned into text first and then parsed by Money::parse, so all three meet one
    // parser: "12.30" as text, 12.3 as a double and 130 as an integer give 1230, 1230 and 13000
    // units, two decimal places per unit of currency.
    std::string s;
    if (v.is_string()) {
        s = std::string(v.as_string());
    } else if (v.is_double()) {
        char buf[64];
        // A double is printed with two decimals before parsing, so 120.5 becomes "120.50"; a
        // double with more decimals is rounded here by printf rather than seen by the parser.
        std::snprintf(buf, sizeof buf, "%.2f", v.as_double());
        s = buf;
    } else {
        // Integers and any other non-string value go through their JSON text, so 130 becomes
        // "130".
        s = json::serialize(v);
    }
    auto m = Money::parse(s);
    // A value that is not an amount throws, which fails the calling test at that point instead of
    // counting as zero.
    if (!m) throw std::runtime_error("not an amount: " + s);
    return m->units();
}

// Ids and days may come as JSON numbers or strings. Either way the result is their plain text,
// e.g. 7 gives "7", so they can be compared with each other and put into query strings alike.
std::string str(const json::value& v) {
    return v.is_string() ? std::string(v.as_string()) : json::serialize(v);
}

std::string lowerAscii(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for the bytes of multibyte UTF-8 text
    // such as Chinese fee item names. Needle and haystack both go through this function, so the
    // search predicate compares them byte by byte.
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A live journal entry as stored, with its account's currency.
struct Raw {
    // day is the entry's booking day as text; currency is the code of its account, joined in by
    // rawEntries.
    std::string day, currency;
    // Ids of the entry's account and fee item, as stored.
    int64_t account = 0, item = 0;
    // The fee item's current name, and the entry's SKU and document number; the last two are empty
    // strings when stored as null.
    std::string itemName, sku, number;
    // True for ftype "in", false for anything else.
    bool income = true;
    // Same units as cents() returns, since the balance check compares the stored sums with
    // reported balances directly.
    int64_t amount = 0;
};
using Pred = std::function<bool(const Raw&)>;

// One row of the day list: a day and currency, that day's income and expense, and the balance
// after the day.
struct DayRow {
    std::string day, currency;
    int64_t in = 0, out = 0, balance = 0;
    // The defaulted equality lets whole vectors of rows be compared in one EXPECT_EQ.
    bool operator==(const DayRow&) const = default;
};
// Lets gtest print a differing row as "<day> CNY +10000 -2500 =75000" instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const DayRow& r) {
    return o << r.day << " " << r.currency << " +" << r.in << " -" << r.out << " =" << r.balance;
}

// The day rows a list must give: the entries of `scope` (the accounts whose
// money counts) narrowed by `match`, per day and currency, newest day first
// and currencies in list order, each with its currency's balance after the
// day over the whole scope.
std::vector<DayRow> expectedDays(const std::vector<Raw>& raw, const Pred& scope,
                                 const Pred& match) {
    // Both maps are keyed currency first, then day, so iterating them walks each currency's days
    // in ascending order. all sums every entry in scope; hit sums only those that also match.
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> all, hit;
    for (const auto& e : raw) {
        // The scope test comes first, so an entry outside it counts neither for a row nor for any
        // balance.
        if (!scope(e)) continue;
        auto key = std::make_pair(e.currency, e.day);
        (e.income ? all[key].first : all[key].second) += e.amount;
        // A matching entry is summed into both maps. A day with entries in scope but none matching
        // is in all only, so it moves balances but yields no row.
        if (match(e)) {
            auto& h = hit[key];
            (e.income ? h.first : h.second) += e.amount;
        }
    }
    // Balance after each (currency, day) key, over the whole scope.
    std::map<std::pair<std::string, std::string>, int64_t> balance;
    std::map<std::string, int64_t> running;
    // Walking all in key order adds each day's net to its currency's running total. For example,
    // CNY days of +100.00/-30.00 and then +0/-50.00 give balances 7000 and 2000 units. Because
    // balances come from all, a fee item or search filter narrows a row's sums but never its
    // balance.
    for (const auto& [key, flow] : all)  // ordered by currency, then day
        balance[key] = running[key.first] += flow.first - flow.second;
    std::vector<DayRow> out;
    out.reserve(hit.size());
    // Each hit key is also in all, so balance[key] reads a value already set, not a fresh zero.
    for (const auto& [key, flow] : hit)
        out.push_back({key.second, key.first, flow.first, flow.second, balance[key]});
    // Newest day first, compared as text. This is date order only while days keep a fixed-width
    // year-month-day form, which the month slicing elsewhere also needs. Within one day,
    // currencies are ordered by funds::currencyRank.
    std::sort(out.begin(), out.end(), [](const DayRow& a, const DayRow& b) {
        if (a.day != b.day) return a.day > b.day;
        return funds::currencyRank(a.currency) < funds::currencyRank(b.currency);
    });
    return out;
}

// Reads one list record into a DayRow: createtime carries the day, insum and outsum the day's
// flows, and balance the running figure.
DayRow dayRow(const json::value& v) {
    return {str(v.at("createtime")), str(v.at("currency")), cents(v.at("insum")),
            cents(v.at("outsum")), cents(v.at("balance"))};
}

}  // namespace

// Each test runs once per database dialect, as instantiated at the end of the file. SetUp gives
// every test its own TestServer and a bearer login for the demo enterprise, and the helpers below
// send requests under whatever headers currently holds.
class FundsTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        // Skipping in SetUp skips the whole test body, so a run without a PostgreSQL connection
        // string still runs its SQLite half.
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        // headers is a plain member, so a test can swap it to act as another user and restore it
        // later, as the tenant test does.
        headers = TestServer::bearer(server->login());
    }

    Reply post(const std::string& path, const json::value& body) {
        // Every endpoint here lives under one prefix. path may carry a query string; the fee item
        // test percent-encodes its non-ASCII names in the path itself.
        return server->call("POST", "/api/v1/finance/erp/" + path, json::serialize(body), headers);
    }
    Reply get(const std::string& path) {
        // GET sends an empty body with the same headers.
        return server->call("GET", "/api/v1/finance/erp/" + path, "", headers);
    }
    json::value ok(const Reply& r) {
        // EXPECT rather than ASSERT: a bad status is reported with the body and the test goes on.
        // An empty body gives a null value, which fails only when a caller reads into it.
        EXPECT_LT(r.status, 300u) << r.body;
        return r.body.empty() ? json::value() : r.json();
    }
    // The message of a refusal with the expected status.
    std::string refused(const Reply& r, unsigned status) {
        // Checks the status, then returns the "message" field for comparison. An empty body
        // returns an empty string, so the caller's message comparison fails visibly; a body
        // without "message" throws through .at.
        EXPECT_EQ(r.status, status) << r.body;
        if (r.body.empty()) return {};
        return std::string(r.json().at("message").as_string());
    }

    // Shorthand for a successful reply that must be a JSON array; as_array throws on any other
    // shape.
    json::array arr(const Reply& r) { return ok(r).as_array(); }
    json::array accounts() { return ok(get("account/getAccountAll")).as_array(); }
    // Fetches the whole account list again on every call, so a later call sees balances changed
    // since an earlier one. The first account with exactly that name is returned, and a missing
    // name throws.
    json::object account(const std::string& name) {
        for (auto& a : accounts())
            if (a.at("name").as_string() == name) return a.as_object();
        throw std::runtime_error("no account " + name);
    }
    // Returns the fee item id as text, whatever JSON type the server used, ready for a journal
    // body or a URL.
    std::string feeItem(const std::string& name) {
        for (auto& i : arr(get("account/getProject")))
            if (i.at("name").as_string() == name) return str(i.at("id"));
        throw std::runtime_error("no fee item " + name);
    }
    std::vector<Raw> rawEntries() {
        // Reads the database directly rather than through the API, giving the tests an independent
        // view of the live entries. Reversed entries (cancelled_at set) are left out, null SKU and
        // number become empty strings, and ftype "in" marks income.
        std::vector<Raw> out;
        for (const auto& r : server->db()
                                 .query("SELECT e.day, a.currency, e.account_id, e.fee_item_id, "
                                        "i.name, e.sku, e.number, e.ftype, e.amount FROM "
                                        "fund_journal_entries e JOIN fund_accounts a ON a.id = "
                                        "e.account_id JOIN fund_fee_items i ON i.id = "
                                        "e.fee_item_id WHERE e.cancelled_at IS NULL")
                                 .rows)
            out.push_back({r.getString(0), r.getString(1), r.getInt(2), r.getInt(3), r.getString(4),
                           r.optString(5).value_or(""), r.optString(6).value_or(""),
                           r.getString(7) == "in", r.getInt(8)});
        return out;
    }
    int64_t sqlInt(const std::string& sql, const std::vector<db::Value>& p = {}) {
        // First column of the first row; .at(0) throws when the query returns no row.
        return server->db().query(sql, p).rows.at(0).getInt(0);
    }
    // Books one manual entry with a fixed remark through journal/save. It returns the new entry's
    // id as text, for later reversal or lookup.
    std::string book(const std::string& acc, const std::string& item, const std::string& ftype,
                     const std::string& amount) {
        auto r = post("journal/save", json::object{{"ftype", ftype},
                                                   {"projectid", item},
                                                   {"amount", amount},
                                                   {"acct", acc},
                                                   {"remark", "测试"}});
        return str(ok(r).at("id"));
    }
    // A new payment form from purchasing, approved when asked.
    json::object intake(const std::string& amount, bool approve,
                        const std::string& supplier = "S-9") {
        // Posts a one-line payment form as purchasing would. It is paid by the payment method of
        // the named bank account and carries the given supplier id, which the pool test groups by.
        auto r = post("payment/intake",
                      json::object{{"purnumber", "CG-T-1"},
                                   {"supplierId", supplier},
                                   {"supplierName", "测试供应商"},
                                   {"paymethod", str(account("招商银行基本户").at("paymeth"))},
                                   {"lines", json::array{json::object{{"project", "采购货款"},
                                                                      {"sku", "SKU-T1"},
                                                                      {"mname", "测试商品"},
                                                                      {"amount", amount}}}}});
        // Intake answers 201 for a new form; the retry case in the state machine test checks that
        // a known externalId answers 200 instead.
        EXPECT_EQ(r.status, 201u) << r.body;
        auto form = r.json().as_object();
        // Approval takes an array of form ids, the same batch shape used for payment and return.
        if (approve) ok(post("payment-form/approve", json::array{form.at("id")}));
        return form;
    }
    int formStatus(const json::value& id) {
        // Reads auditstatus from the form detail. The tests read 0 as pending, 1 as approved and
        // unpaid, 2 as paid and complete, and 3 as the state after a return.
        return int(ok(get("payment-form/getdetail?id=" + str(id)))
                       .at("form")
                       .at("auditstatus")
                       .as_int64());
    }

    // Owned by the fixture and created anew in each SetUp.
    std::unique_ptr<TestServer> server;
    // Header map for the current user, built from a login reply by TestServer::bearer.
    std::map<std::string, std::string> headers;
};

TEST_P(FundsTest, balancesEqualTheirEntriesAndTheLastDayUnderRandomBookingsAndReversals) {
    auto accs = accounts();
    ASSERT_GE(accs.size(), 6u);
    std::vector<std::string> items = {feeItem("物流运费"), feeItem("其他收入"),
                                      feeItem("办公费用")};
    // std::mt19937_64's sequence is fixed by the standard, so seed 42 gives both dialects the same
    // random draws on every run.
    std::mt19937_64 gen(42);
    std::vector<std::string> manual;
    // Sixty steps. About one in four, once any manual entry exists, reverses a random remaining
    // entry instead of booking a new one.
    for (int i = 0; i < 60; ++i) {
        // On the first pass manual is empty, so it books; this is what guarantees manual.front()
        // below exists.
        if (!manual.empty() && gen() % 4 == 0) {
            size_t k = gen() % manual.size();
            ok(get("journal/cancel?id=" + manual[k]));
            // A reversed id leaves the list, so the loop never picks it for reversal a second
            // time.
            manual.erase(manual.begin() + long(k));
            continue;
        }
        const auto& acc = accs[gen() % accs.size()];
        char amount[32];
        // An amount from 0.00 to 4999.99 with exactly two decimals; draws of 1234 and 5 give
        // "1234.05".
        std::snprintf(amount, sizeof amount, "%llu.%02llu",
                      static_cast<unsigned long long>(gen() % 5000),
                      static_cast<unsigned long long>(gen() % 100));
        manual.push_back(
            book(str(acc.at("id")), items[gen() % items.size()], gen() % 2 ? "in" : "out", amount));
    }
    // A reversal of an entry already reversed is refused and changes nothing.
    auto first = manual.front();
    // Reverses the oldest id still held in manual, then expects a second reversal of the same
    // entry to answer 404.
    ok(get("journal/cancel?id=" + first));
    refused(get("journal/cancel?id=" + first), 404);

    for (const auto& a : accounts()) {
        // For every account, the reported balance must equal the signed sum of its live entries,
        // and the newest row of its day list must carry that same balance.
        std::string id = str(a.at("id"));
        int64_t balance = cents(a.at("balance"));
        // Income counts plus and expense minus. COALESCE makes an account without live entries sum
        // to 0 rather than null.
        int64_t sum = sqlInt(
            "SELECT COALESCE(SUM(CASE WHEN ftype = 'in' THEN amount ELSE -amount END), 0) FROM "
            "fund_journal_entries WHERE account_id = ? AND cancelled_at IS NULL",
            {std::stoll(id)});
        EXPECT_EQ(balance, sum) << a.at("name").as_string();
        auto days = ok(post("journal/list", json::object{{"acc", id}, {"page", 1}, {"limit", 20}}));
        // Row 0 of the list is the newest day, whose balance is the one after all entries.
        EXPECT_EQ(cents(days.at("records").as_array().at(0).at("balance")), balance);
    }
    // The day totals are the sums of the live entries, row for row.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM (SELECT account_id, day, SUM(CASE WHEN ftype = 'in' "
                     "THEN amount ELSE 0 END) AS i, SUM(CASE WHEN ftype = 'out' THEN amount ELSE "
                     "0 END) AS o, COUNT(*) AS n FROM fund_journal_entries WHERE cancelled_at IS "
                     "NULL GROUP BY account_id, day) e FULL OUTER JOIN fund_day_totals t ON "
                     "t.account_id = e.account_id AND t.day = e.day WHERE t.day IS NULL OR e.day "
                     "IS NULL OR t.income <> e.i OR t.expense <> e.o OR t.entries <> e.n"),
              0);
    // So are the day totals per fee item.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM (SELECT account_id, day, fee_item_id, SUM(CASE WHEN "
                     "ftype = 'in' THEN amount ELSE 0 END) AS i, SUM(CASE WHEN ftype = 'out' THEN "
                     "amount ELSE 0 END) AS o, COUNT(*) AS n FROM fund_journal_entries WHERE "
                     "cancelled_at IS NULL GROUP BY account_id, day, fee_item_id) e FULL OUTER "
                     "JOIN fund_day_item_totals t ON t.account_id = e.account_id AND t.day = e.day "
                     "AND t.fee_item_id = e.fee_item_id WHERE t.day IS NULL OR e.day IS NULL OR "
                     "t.income <> e.i OR t.expense <> e.o OR t.entries <> e.n"),
              0);
    // The day lists (all accounts, one currency or one account; with a fee
    // item, a search or both) are the sums of the matching live entries per
    // day and currency, across pages; the expectation is worked out here
    // from the stored rows, by plain C++ predicates.
    auto raw = rawEntries();
    // Ids as integers for comparison with Raw fields: items[0] is the freight fee item, and the
    // two accounts are picked by name for the account cases.
    int64_t freight = std::stoll(items[0]),
            bank = std::stoll(str(account("招商银行基本户").at("id"))),
            paypal = std::stoll(str(account("PayPal 收款账户").at("id")));
    // Builds a predicate for a search text: a case-insensitive substring of the SKU, the document
    // number or the fee item name.
    auto contains = [](const std::string& text) {
        std::string needle = lowerAscii(text);
        return [needle](const Raw& e) {
            return lowerAscii(e.sku).find(needle) != std::string::npos ||
                   lowerAscii(e.number).find(needle) != std::string::npos ||
                   lowerAscii(e.itemName).find(needle) != std::string::npos;
        };
    };
    // any keeps every entry; onAccount and inCurrency narrow a scope; isFreight, contains and both
    // narrow a match.
    Pred any = [](const Raw&) { return true; };
    auto onAccount = [](int64_t id) { return [id](const Raw& e) { return e.account == id; }; };
    auto inCurrency = [](const std::string& c) {
        return [c](const Raw& e) { return e.currency == c; };
    };
    Pred isFreight = [freight](const Raw& e) { return e.item == freight; };
    auto both = [](const Pred& a, const Pred& b) {
        return [a, b](const Raw& e) { return a(e) && b(e); };
    };
    // scope decides which entries make balances, match which entries make rows. currencies lists
    // the codes the fetched rows must show, no more and no fewer.
    struct Case {
        json::object body;
        Pred scope, match;
        std::set<std::string> currencies;  // those the rows come in
    };
    // An account or currency filter narrows the scope, so balances run over that account or
    // currency only; fee item and search filters narrow only the match. The "AMZ" body and the
    // "amz" predicate agree because contains lowercases both sides.
    std::vector<Case> cases = {
        {{}, any, any, {"CNY", "USD"}},
        {{{"currency", "USD"}}, inCurrency("USD"), any, {"USD"}},
        {{{"acc", std::to_string(paypal)}}, onAccount(paypal), any, {"USD"}},
        {{{"project", items[0]}}, any, isFreight, {"CNY", "USD"}},
        {{{"project", items[0]}, {"acc", std::to_string(bank)}},
         onAccount(bank),
         isFreight,
         {"CNY"}},
        {{{"search", "kv-led"}}, any, contains("kv-led"), {"CNY", "USD"}},
        {{{"search", "运费"}}, any, contains("运费"), {"CNY", "USD"}},
        {{{"search", "运费"}, {"acc", std::to_string(bank)}},
         onAccount(bank),
         contains("运费"),
         {"CNY"}},
        {{{"search", "运费"}, {"project", items[0]}},
         any,
         both(contains("运费"), isFreight),
         {"CNY", "USD"}},
        {{{"search", "AMZ"}, {"currency", "USD"}}, inCurrency("USD"), contains("amz"), {"USD"}},
    };
    // Each case reads three pages of 13 rows and compares them with the first 39 expected rows.
    for (auto& c : cases) {
        std::string label = json::serialize(c.body);
        auto want = expectedDays(raw, c.scope, c.match);
        // Ensures the filter leaves more than 30 rows, so a filter matching almost nothing cannot
        // pass trivially; the size check below then needs at least 39.
        ASSERT_GT(want.size(), 30u) << label;
        std::vector<DayRow> got;
        std::set<std::string> seen;
        for (int page = 1; page <= 3; ++page) {
            auto body = c.body;
            body["page"] = page;
            // Rows are day-and-currency pairs, so with two currencies a page of 13 can end between
            // a day's CNY row and its USD row. The comparison therefore checks that paging works
            // per row, not per day.
            body["limit"] = 13;
            auto list = ok(post("journal/list", body));
            // The total counts day-currency rows and must equal the expected count on every page,
            // not just the first.
            EXPECT_EQ(list.at("total").as_int64(), int64_t(want.size())) << label;
            for (auto& r : list.at("records").as_array()) {
                got.push_back(dayRow(r));
                seen.insert(got.back().currency);
            }
        }
        // 39 rows means all three pages came back full.
        ASSERT_EQ(got.size(), 39u) << label;
        // Checks day, currency, sums, balance and order of every fetched row at once.
        EXPECT_EQ(got, std::vector<DayRow>(want.begin(), want.begin() + 39)) << label;
        // seen covers only the 39 rows fetched.
        EXPECT_EQ(seen, c.currencies) << label;
    }
    // Each currency's newest balance over all accounts is the sum of its
    // accounts' balances, never of two currencies.
    std::map<std::string, int64_t> byCurrency;
    // Sums account balances per currency. The size check then confirms the demo accounts hold
    // exactly two currencies.
    for (const auto& a : accounts()) byCurrency[str(a.at("currency"))] += cents(a.at("balance"));
    ASSERT_EQ(byCurrency.size(), 2u);
    for (const auto& [code, sum] : byCurrency) {
        // With no page given, the first row is the newest day of that currency. Its balance must
        // equal the currency's whole total.
        auto list = ok(post("journal/list", json::object{{"currency", code}, {"limit", 1}}));
        EXPECT_EQ(cents(list.at("records").as_array().at(0).at("balance")), sum) << code;
    }
}

TEST_P(FundsTest, dayListFiltersPagesAndDetail) {
    auto acc = account("招商银行基本户");
    std::string id = str(acc.at("id"));
    // Both paging dialects give the same page.
    auto a = ok(post("journal/list", json::object{{"acc", id}, {"page", 2}, {"limit", 20}}));
    auto b =
        ok(post("journal/list", json::object{{"acc", id}, {"currentpage", 2}, {"pagesize", 20}}));
    EXPECT_EQ(a, b);
    // A full second page of 20 and a total over 200 confirm this account spans many days.
    EXPECT_EQ(a.at("records").as_array().size(), 20u);
    EXPECT_GT(a.at("total").as_int64(), 200);
    // Days run newest first, and each balance is the previous one plus the day.
    auto recs = ok(post("journal/list", json::object{{"acc", id}, {"page", 1}, {"limit", 50}}))
                    .at("records")
                    .as_array();
    // Checks each pair of adjacent rows. Days must strictly descend, and a row's balance must be
    // the older row's balance plus its own income minus its expense, e.g. 50000 + 10000 − 3000 =
    // 57000 units.
    for (size_t i = 0; i + 1 < recs.size(); ++i) {
        EXPECT_GT(str(recs[i].at("createtime")), str(recs[i + 1].at("createtime")));
        EXPECT_EQ(cents(recs[i].at("balance")), cents(recs[i + 1].at("balance")) +
                                                    cents(recs[i].at("insum")) -
                                                    cents(recs[i].at("outsum")));
    }
    // A fee item filter narrows days and sums, not the balance.
    std::string rent = feeItem("房租水电");
    // Same account narrowed to one fee item, with default paging.
    auto filtered =
        ok(post("journal/list", json::object{{"acc", id}, {"project", rent}, {"page", 1}}));
    auto frecs = filtered.at("records").as_array();
    ASSERT_FALSE(frecs.empty());
    EXPECT_GE(filtered.at("total").as_int64(), 11);
    EXPECT_LE(filtered.at("total").as_int64(), 13);
    // The newest day on which the rent fee item moved.
    std::string day = str(frecs[0].at("createtime"));
    EXPECT_EQ(cents(frecs[0].at("outsum")), 1860000);
    // On that day, the filtered row's balance must match the unfiltered row's balance.
    for (auto& r : recs) {
        if (str(r.at("createtime")) == day) {
            EXPECT_EQ(cents(r.at("balance")), cents(frecs[0].at("balance")));
        }
    }
    // createdate may carry a time of day. The detail for that day, account and fee item must hold
    // one outgoing rent entry.
    auto detail =
        ok(post("journal/findDetailByCondition",
                json::object{{"createdate", day + " 00:00:00"}, {"acc", id}, {"project", rent}}))
            .as_array();
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_EQ(detail[0].at("name").as_string(), "房租水电");
    EXPECT_EQ(detail[0].at("ftype").as_string(), "out");
    // Search over SKU, fee item name and document number; date range.
    auto sku = ok(post("journal/list", json::object{{"search", "kv-led"}, {"page", 1}}));
    EXPECT_GT(sku.at("total").as_int64(), 0);
    auto byName = ok(post("journal/list", json::object{{"search", "房租"}, {"page", 1}}));
    // A name search over all accounts must give as many rows as the fee item filter gave on this
    // account.
    EXPECT_EQ(byName.at("total").as_int64(), filtered.at("total").as_int64());
    // A search for "%" finds nothing, so the text is matched literally, not as a wildcard that
    // would match every entry.
    auto none = ok(post("journal/list", json::object{{"search", "%"}, {"page", 1}}));
    EXPECT_EQ(none.at("total").as_int64(), 0);
    // fromDate and toDate set to one day include both ends, leaving exactly one row.
    auto range =
        ok(post("journal/list", json::object{{"acc", id}, {"fromDate", day}, {"toDate", day}}));
    EXPECT_EQ(range.at("total").as_int64(), 1);
    // A well-formed but impossible date is refused with 400 and a message naming the expected
    // format.
    EXPECT_EQ(refused(post("journal/list", json::object{{"fromDate", "2025-02-30"}}), 400),
              "开始日期格式应为 YYYY-MM-DD");
}

TEST_P(FundsTest, bookingRefusalsSayWhy) {
    auto acc = account("备用金");
    std::string id = str(acc.at("id"));
    std::string item = feeItem("办公费用");
    // Each refused booking with its status and exact message. The same payment type, fee item and
    // account are reused, so each case differs in one field only.
    struct Case {
        json::object body;
        unsigned status;
        std::string message;
    } cases[] = {
        {{{"ftype", "out"}, {"projectid", item}, {"amount", "-1"}, {"acct", id}},
         400,
         "金额不能为负数"},
        {{{"ftype", "out"}, {"projectid", item}, {"amount", ""}, {"acct", id}}, 400, "请输入金额"},
        {{{"ftype", "out"}, {"projectid", item}, {"amount", "1.234"}, {"acct", id}},
         400,
         "金额最多保留两位小数"},
        {{{"ftype", "out"}, {"amount", "1"}, {"acct", id}}, 400, "请选择一个具体的费用类型！"},
        {{{"ftype", "x"}, {"projectid", item}, {"amount", "1"}, {"acct", id}},
         400,
         "收支类型只能是收入或支出"},
        {{{"ftype", "out"}, {"projectid", "999999"}, {"amount", "1"}, {"acct", id}},
         404,
         "收支项目不存在"},
        {{{"ftype", "out"}, {"projectid", item}, {"amount", "1"}, {"acct", "999999"}},
         404,
         "资金账户不存在"},
    };
    // Taken before the refusals, so the comparison after the zero booking also shows that none of
    // them moved the balance.
    int64_t before = cents(account("备用金").at("balance"));
    for (const auto& c : cases)
        EXPECT_EQ(refused(post("journal/save", c.body), c.status), c.message);
    // Zero is an amount.
    book(id, item, "out", "0");
    EXPECT_EQ(cents(account("备用金").at("balance")), before);
    // An expense-page entry (no account) goes to a default account.
    // An expense-page entry (no account) goes to a default account in yuan,
    // even when a payment method's default card is a dollar account.
    ok(post("account/updateAccountDefault", account("中国银行美元户")));
    // No acct in the body. The chosen account's currency is then read back from the database
    // through the entry's id.
    auto expense = ok(post("journal/save",
                           json::object{{"ftype", "in"}, {"projectid", item}, {"amount", "1.00"}}));
    EXPECT_EQ(server->db()
                  .query("SELECT a.currency FROM fund_journal_entries e JOIN fund_accounts a ON "
                         "a.id = e.account_id WHERE e.id = ?",
                         {std::stoll(str(expense.at("id")))})
                  .rows.at(0)
                  .getString(0),
              "CNY");

    // Entries linked to a document are reversed through it only.
    auto linked = server->db().query(
        "SELECT id, number FROM fund_journal_entries WHERE number IS NOT NULL AND cancelled_at IS "
        "NULL LIMIT 1");
    // Reversing it is refused with 409, and the message names its document number.
    EXPECT_EQ(refused(get("journal/cancel?id=" + linked.rows[0].getString(0)), 409),
              "该流水关联单据 " + linked.rows[0].getString(1) + "，不能撤销，请在原单据上处理");

    // An archived account takes no entries and its entries stay put.
    auto created =
        ok(post("account/saveAccount",
                json::object{{"name", "临时账户"}, {"paymeth", str(acc.at("paymeth"))}}));
    std::string tmp = str(created.at("id"));
    std::string entry = book(tmp, item, "in", "5");
    EXPECT_EQ(refused(post("account/updateAccountDelete", json::object{{"id", tmp}}), 409),
              "账户「临时账户」余额不为零，不能删除，请先转出余额");
    book(tmp, item, "out", "5");
    // Archiving succeeds at zero balance. After it, new bookings and reversal of the earlier
    // deposit are both refused with 409.
    ok(post("account/updateAccountDelete", json::object{{"id", tmp}}));
    EXPECT_EQ(
        refused(post("journal/save",
                     json::object{
                         {"ftype", "in"}, {"projectid", item}, {"amount", "1"}, {"acct", tmp}}),
                409),
        "账户「临时账户」已删除，不能记账");
    EXPECT_EQ(refused(get("journal/cancel?id=" + entry), 409),
              "账户「临时账户」已删除，不能撤销其流水");
}

TEST_P(FundsTest, accountsDefaultsArchiveRestoreAndMethodOrder) {
    auto methods = ok(get("account/getPaymentMethod")).as_array();
    // At least five methods. methods[0] is taken as the bank method, which the archive check later
    // expects to read as "银行卡".
    ASSERT_GE(methods.size(), 5u);
    std::string bank = str(methods[0].at("id"));
    auto id =
        str(ok(post("account/saveAccount", json::object{{"name", "新账户"}, {"paymeth", bank}}))
                .at("id"));
    // The name is trimmed before the uniqueness check, so " 新账户 " collides with "新账户" and answers
    // 409.
    EXPECT_EQ(
        refused(post("account/saveAccount", json::object{{"name", " 新账户 "}, {"paymeth", bank}}),
                409),
        "账户名称「新账户」已存在");
    // A name of only spaces is refused with 400.
    EXPECT_EQ(
        refused(post("account/saveAccount", json::object{{"name", "  "}, {"paymeth", bank}}), 400),
        "名称不能为空！");
    ok(post("account/updateAccountName",
            json::object{{"id", id}, {"name", "改名账户"}, {"paymeth", bank}}));
    // One default card per payment method.
    auto rec = account("改名账户");
    // The record fetched from the list is posted back whole to mark it default.
    ok(post("account/updateAccountDefault", rec));
    // Counts defaults among this method's accounts: there must be exactly one, the account just
    // set.
    int defaults = 0;
    for (auto& a : accounts())
        if (str(a.at("paymeth")) == bank && a.at("isdefault").as_bool()) {
            ++defaults;
            EXPECT_EQ(a.at("name").as_string(), "改名账户");
        }
    EXPECT_EQ(defaults, 1);
    // The method's account list must put its default first.
    auto payAccounts = ok(get("account/getPaymentAccount?paymethod=" + bank)).as_array();
    EXPECT_EQ(payAccounts.at(0).at("name").as_string(), "改名账户");
    // Cancelling takes the same whole record and clears the flag.
    ok(post("account/cancelAccountDefault", rec));
    EXPECT_FALSE(account("改名账户").at("isdefault").as_bool());
    // Archive and restore.
    ok(post("account/updateAccountDelete", account("改名账户")));
    for (auto& a : accounts()) EXPECT_NE(a.at("name").as_string(), "改名账户");
    auto archived = ok(get("account/findAccountArchiveAll")).as_array();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].at("paymethName").as_string(), "银行卡");
    // Restoring brings it back with a zero balance and empties the archive list.
    ok(post("account/recoverAccountDelete", json::object{{"id", id}}));
    EXPECT_EQ(cents(account("改名账户").at("balance")), 0);
    EXPECT_TRUE(ok(get("account/findAccountArchiveAll")).as_array().empty());
    // The order of payment methods is the enterprise's own.
    json::array reversed;
    // Walks i from size-1 down to 0, so the old last method gets findex 1 and the old first gets
    // the count. With five methods, index 4 gets 1 and index 0 gets 5.
    for (size_t i = methods.size(); i-- > 0;) {
        auto m = methods[i].as_object();
        m["findex"] = int64_t(methods.size() - i);
        reversed.push_back(m);
    }
    // After saving, the list follows findex: the old last method comes first and the bank method
    // last.
    ok(post("account/savePaymethodIndex", reversed));
    auto after = ok(get("account/getPaymentMethod")).as_array();
    EXPECT_EQ(str(after.front().at("id")), str(methods.back().at("id")));
    EXPECT_EQ(str(after.back().at("id")), bank);
}

TEST_P(FundsTest, feeItemsSystemOnesAreFixedOwnOnesEditable) {
    auto list = ok(get("project/getProject")).as_array();
    // Both routes must list the same fee items.
    EXPECT_EQ(list, ok(get("account/getProject")).as_array());
    std::string sys;
    // Keeps the last system item found; any one serves for the refusals.
    for (auto& i : list)
        if (i.at("issys").as_bool()) sys = str(i.at("id"));
    ASSERT_FALSE(sys.empty());
    EXPECT_EQ(refused(get("project/updateProject?id=" + sys + "&name=x"), 409),
              "系统费用项不能修改或删除");
    EXPECT_EQ(refused(get("project/delProject?id=" + sys), 409), "系统费用项不能修改或删除");
    // Creates an item from a percent-encoded UTF-8 name; creating the same name again is refused
    // with 409.
    auto id =
        str(ok(get("project/saveProject?name=%E6%A0%B7%E5%93%81%E8%B4%B9")).at("id"));  // 样品费
    EXPECT_EQ(refused(get("project/saveProject?name=%E6%A0%B7%E5%93%81%E8%B4%B9"), 409),
              "费用项「样品费」已存在");
    // "%20" is a single space and is refused as no name with 400.
    EXPECT_EQ(refused(get("project/saveProject?name=%20"), 400), "请输入费用项");
    // Renames the item, then books on it before deleting it.
    ok(get("project/updateProject?id=" + id + "&name=%E6%A0%B7%E5%93%81"));  // 样品
    std::string acc = str(account("备用金").at("id"));
    std::string entry = book(acc, id, "out", "12.30");
    // Deleting an item that already has an entry is allowed and removes it from the list.
    ok(get("project/delProject?id=" + id));
    for (auto& i : arr(get("project/getProject"))) EXPECT_NE(str(i.at("id")), id);
    // Its entries keep their name.
    auto day = server->db()
                   .query("SELECT day FROM fund_journal_entries WHERE id = ?", {std::stoll(entry)})
                   .rows[0]
                   .getString(0);
    bool seen = false;
    // Looks for the entry among the day's details for the account; it must show the item's last
    // name.
    for (auto& e : arr(post("journal/findDetailByCondition",
                            json::object{{"createdate", day}, {"acc", acc}})))
        if (str(e.at("id")) == entry) seen = e.at("name").as_string() == "样品";
    EXPECT_TRUE(seen);
}

TEST_P(FundsTest, paymentFormStateMachineMovesTheMoneyAndRefusesWhatItMust) {
    auto bank = account("招商银行基本户");
    int64_t start = cents(bank.at("balance"));
    // Four forms: one left pending and three approved — one to pay, one to void unpaid, and one to
    // pay and then refund.
    auto pending = intake("1000.10", false);
    auto approved = intake("250.00", true);
    auto toVoid = intake("70.00", true);
    auto toRefund = intake("33.30", true);

    // Refused transitions, each with its reason; nothing changes.
    EXPECT_EQ(
        refused(post("payment-form/paymentForm", json::array{pending.at("id")}), 409),
        "请款单 " + str(pending.at("number")) + " 当前状态为「待审核」，不能付款（请先审核通过）");
    EXPECT_EQ(refused(post("payment-form/approve", json::array{approved.at("id")}), 409),
              "请款单 " + str(approved.at("number")) + " 当前状态为「已审核待付款」，不能审核");
    // A batch with one wrong form is refused as a whole.
    refused(post("payment-form/approve", json::array{pending.at("id"), approved.at("id")}), 409);
    EXPECT_EQ(formStatus(pending.at("id")), 0);

    // Paying two forms moves 250.00 and 33.30 out of the bank account, 25000 + 3330 units.
    ok(post("payment-form/paymentForm", json::array{approved.at("id"), toRefund.at("id")}));
    EXPECT_EQ(formStatus(approved.at("id")), 2);
    EXPECT_EQ(cents(account("招商银行基本户").at("balance")), start - 25000 - 3330);
    EXPECT_EQ(refused(post("payment-form/paymentForm", json::array{approved.at("id")}), 409),
              "请款单 " + str(approved.at("number")) + " 当前状态为「已完成」，不能付款");
    // Exactly one live outgoing entry carries the paid form's number.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM fund_journal_entries WHERE number = ? AND ftype = 'out' "
                     "AND cancelled_at IS NULL",
                     {str(approved.at("number"))}),
              1);

    // Reject a pending form; void an approved one (no money) and a paid one (refund).
    ok(post("payment-form/approveReturn", json::array{pending.at("id"), toVoid.at("id")}));
    EXPECT_EQ(formStatus(pending.at("id")), 3);
    EXPECT_EQ(formStatus(toVoid.at("id")), 3);
    // On a paid form, a return refunds: the 33.30 comes back, leaving only the 250.00 out.
    ok(post("payment-form/approveReturn", json::array{toRefund.at("id")}));
    EXPECT_EQ(cents(account("招商银行基本户").at("balance")), start - 25000);
    // A second return, or approving a rejected form, answers 409.
    refused(post("payment-form/approveReturn", json::array{toRefund.at("id")}), 409);
    refused(post("payment-form/approve", json::array{pending.at("id")}), 409);

    // Payment method change only before payment; the remark is limited.
    auto alipay = account("支付宝企业账户");
    // Switches a batch of forms to the Alipay account and its payment method.
    auto change = [&](const json::value& id) {
        return post("payment-form/updatePay", json::object{{"paymethod", str(alipay.at("paymeth"))},
                                                           {"payacc", str(alipay.at("id"))},
                                                           {"entryList", json::array{id}}});
    };
    // A CNY form is never paid from an account of another currency: not
    // chosen for it, not taken as its method's default card.
    auto paypal = account("PayPal 收款账户");
    auto viaPaypal = intake("20.00", true);
    // Choosing the USD account for a CNY form is refused, with both currencies named.
    EXPECT_EQ(refused(post("payment-form/updatePay",
                           json::object{{"paymethod", str(paypal.at("paymeth"))},
                                        {"payacc", str(paypal.at("id"))},
                                        {"entryList", json::array{viaPaypal.at("id")}}}),
                      409),
              "付款账户「PayPal 收款账户」的币种为 USD，与请款单 " + str(viaPaypal.at("number")) +
                  " 的币种 CNY 不一致");
    // Setting only the method is accepted. Paying is then refused, and the form stays approved at
    // 1.
    ok(post("payment-form/updatePay",
            json::object{{"paymethod", str(paypal.at("paymeth"))},
                         {"entryList", json::array{viaPaypal.at("id")}}}));
    EXPECT_EQ(refused(post("payment-form/paymentForm", json::array{viaPaypal.at("id")}), 409),
              "付款账户「PayPal 收款账户」的币种为 USD，与请款单 " + str(viaPaypal.at("number")) +
                  " 的币种 CNY 不一致");
    EXPECT_EQ(formStatus(viaPaypal.at("id")), 1);
    // An intake naming the USD account as payer is refused with 409 as well.
    EXPECT_EQ(refused(post("payment/intake",
                           json::object{{"purnumber", "CG-USD"},
                                        {"payacc", str(paypal.at("id"))},
                                        {"lines", json::array{json::object{{"amount", "5"}}}}}),
                      409),
              "付款账户「PayPal 收款账户」的币种为 USD，与请款单币种 CNY 不一致");

    auto another = intake("10.00", true);
    // The method can change while a form is approved and unpaid; on the already paid form the
    // change answers 409.
    ok(change(another.at("id")));
    refused(change(approved.at("id")), 409);
    ok(post("payment-form/paymentForm", json::array{another.at("id")}));
    // Paying takes 10.00 from the Alipay account, i.e. its earlier balance minus 1000 units.
    EXPECT_EQ(cents(account("支付宝企业账户").at("balance")), cents(alipay.at("balance")) - 1000);
    // 51 characters are refused; the stated limit is 50.
    EXPECT_EQ(refused(get("payment-form/updateRemark?id=" + str(another.at("id")) +
                          "&remark=" + std::string(51, 'x')),
                      400),
              "备注不能超过 50 个字符");
    ok(get("payment-form/updateRemark?id=" + str(another.at("id")) + "&remark=ok"));

    auto detail = ok(get("payment-form/getdetail?id=" + str(another.at("id"))));
    EXPECT_EQ(detail.at("form").at("remark").as_string(), "ok");
    EXPECT_EQ(detail.at("form").at("paymethod").as_string(), "支付宝");
    EXPECT_EQ(cents(detail.at("paylist").as_array().at(0).at("payprice")), 1000);
    // getData returns lines in the order the ids were given, so lines[1] belongs to the 250.00
    // form.
    auto lines = ok(post("payment-form/getData", json::array{another.at("id"), approved.at("id")}))
                     .as_array();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("sku").as_string(), "SKU-T1");
    EXPECT_EQ(cents(lines[1].at("payprice")), 25000);

    // Intake refusals and idempotent retries.
    EXPECT_EQ(
        refused(post("payment/intake", json::object{{"purnumber", "X"}, {"lines", json::array{}}}),
                400),
        "请款明细 lines 不能为空");
    EXPECT_EQ(refused(post("payment/intake",
                           json::object{
                               {"purnumber", "X"},
                               {"lines", json::array{json::object{
                                             {"amount", "5"}, {"image", "javascript:alert(1)"}}}}}),
                      400),
              "图片地址必须以 http:// 或 https:// 开头");
    // The same externalId is sent twice: the first answers 201, the second 200 with the same form
    // id.
    json::object retry{{"externalId", "po-77"},
                       {"purnumber", "CG-77"},
                       {"lines", json::array{json::object{{"amount", "5"}}}}};
    auto r1 = post("payment/intake", retry);
    auto r2 = post("payment/intake", retry);
    EXPECT_EQ(r1.status, 201u);
    EXPECT_EQ(r2.status, 200u);
    EXPECT_EQ(r1.json().at("id"), r2.json().at("id"));
}

// Six threads pay the same approved form at once through the shared server and headers; atomic
// counters collect the outcomes.
TEST_P(FundsTest, concurrentPaymentsOfOneFormPayItOnce) {
    auto form = intake("888.88", true);
    int64_t before = cents(account("招商银行基本户").at("balance"));
    std::atomic<int> paid{0}, refusedCount{0};
    std::vector<std::thread> threads;
    threads.reserve(6);
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            auto r = server->call("POST", "/api/v1/finance/erp/payment-form/paymentForm",
                                  json::serialize(json::array{form.at("id")}), headers);
            // A status other than 200 or 409 counts in neither counter, so the two totals below
            // would not add up to six.
            if (r.status == 200) ++paid;
            if (r.status == 409) ++refusedCount;
        });
    for (auto& t : threads) t.join();
    // Exactly one payment may succeed and the other five must be refused. The balance drops once
    // by 888.88, and only one journal entry carries the form's number.
    EXPECT_EQ(paid.load(), 1);
    EXPECT_EQ(refusedCount.load(), 5);
    EXPECT_EQ(cents(account("招商银行基本户").at("balance")), before - 88888);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM fund_journal_entries WHERE number = ?",
                     {str(form.at("number"))}),
              1);
}

TEST_P(FundsTest, receiptsNumberConfirmIntoTheJournalAndPoolGroupsApprovedForms) {
    auto usd = account("PayPal 收款账户");
    // A negative amount is refused with 400.
    EXPECT_EQ(refused(post("receipt/save", json::object{{"amount", "-1"}}), 400),
              "请输入有效的收款金额！");
    // With no currency given the receipt is CNY, so a USD account is refused.
    EXPECT_EQ(refused(post("receipt/save",
                           json::object{{"amount", "5"}, {"accountId", str(usd.at("id"))}}),
                      409),
              "收款账户「PayPal 收款账户」的币种为 USD，与收款币种 CNY 不一致");
    // The amount is sent as the JSON double 120.5, and the returned number must begin with "SK".
    auto saved = ok(post("receipt/save", json::object{{"amount", 120.5},
                                                      {"currency", "USD"},
                                                      {"accountId", str(usd.at("id"))},
                                                      {"source", "amazon-settlement"},
                                                      {"remark", "六月回款"}}));
    std::string number = str(saved.at("number"));
    EXPECT_EQ(number.substr(0, 2), "SK");
    std::string id = str(saved.at("id"));
    // Saving again with the id edits the still-unconfirmed receipt to 130.
    ok(post(
        "receipt/save",
        json::object{
            {"id", id}, {"amount", 130}, {"currency", "USD"}, {"accountId", str(usd.at("id"))}}));
    // Confirming books 130 into the USD account, i.e. 13000 units.
    ok(post("receipt/confirm", json::object{{"id", id}}));
    EXPECT_EQ(cents(account("PayPal 收款账户").at("balance")), cents(usd.at("balance")) + 13000);
    // Once confirmed, voiding, confirming again and editing are all refused with 409.
    EXPECT_EQ(refused(post("receipt/void", json::object{{"id", id}}), 409),
              "收款单 " + number + " 当前状态为「已确认」，不能作废");
    refused(post("receipt/confirm", json::object{{"id", id}}), 409);
    refused(post("receipt/save", json::object{{"id", id}, {"amount", 1}}), 409);
    auto detail = ok(get("receipt/getdetail?id=" + id));
    EXPECT_EQ(detail.at("status").as_string(), "confirmed");
    // The detail gives the amount as a JSON double.
    EXPECT_EQ(detail.at("amount").as_double(), 130.0);
    auto listed =
        ok(post("receipt/list", json::object{{"search", number}, {"status", "confirmed"}}));
    EXPECT_EQ(listed.at("total").as_int64(), 1);
    // The confirmed receipt's number is searchable in the journal and yields one day row.
    auto linked = ok(post("journal/list", json::object{{"search", number}}));
    EXPECT_EQ(linked.at("total").as_int64(), 1);

    // The pool: approved unpaid forms by supplier, with their totals.
    auto a = intake("100.00", true, "S-POOL");
    intake("50.50", true, "S-POOL");
    auto pool = ok(post("payment-pool/list", json::object{}));
    int64_t count = 0;
    // Groups without a supplierId still count toward the total but are not checked one by one.
    for (auto& g : pool.at("groups").as_array()) {
        count += g.at("count").as_int64();
        if (g.as_object().if_contains("supplierId") && g.at("supplierId").as_string() == "S-POOL") {
            EXPECT_EQ(g.at("count").as_int64(), 2);
            EXPECT_DOUBLE_EQ(g.at("amount").as_double(), 150.5);
        }
    }
    // The group counts must add up to the summary count and to the approved unpaid forms in the
    // database.
    EXPECT_EQ(count, pool.at("summary").at("count").as_int64());
    EXPECT_EQ(count, sqlInt("SELECT COUNT(*) FROM fund_payment_forms WHERE status = 1"));
    // A search by one form's number leaves a summary count of 1.
    auto one = ok(post("payment-pool/list", json::object{{"search", str(a.at("number"))}}));
    EXPECT_EQ(one.at("summary").at("count").as_int64(), 1);
}

TEST_P(FundsTest, anotherEnterpriseSeesNothingAndTouchesNothing) {
    auto& db = server->db();
    // A second enterprise is written straight into the database, with one user holding finance
    // scopes.
    db.exec("INSERT INTO enterprises (name, created_at) VALUES ('Other Co', 0)");
    int64_t other =
        db.query("SELECT id FROM enterprises WHERE name = 'Other Co'").rows[0].getInt(0);
    int64_t uid = 0;
    // User and membership go in one transaction. The password is hashed with auth::hashPassword
    // from the test password, so the headless login below can succeed.
    db.transaction([&](db::Connection& c) {
        uid = c.insert(
            "INSERT INTO users (enterprise_id, username, display_name, password_hash, created_at) "
            "VALUES (?, 'other', 'Other', ?, 0)",
            {other, auth::hashPassword(korvex::testing::kPassword)});
        c.exec("INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, ?)",
               {other, uid,
                std::string("launcher:finance:read finance:read finance:write finance:review")});
    });
    // Ids of the demo enterprise.
    auto demoAccount = str(account("招商银行基本户").at("id"));
    // Demo ids are all gathered before switching users: a bank account, an approved form, a live
    // entry without a document, a pending receipt and a fee item.
    auto demoForm = str(intake("9.00", true).at("id"));
    auto entry = db.query(
                       "SELECT id FROM fund_journal_entries WHERE number IS NULL AND cancelled_at "
                       "IS NULL LIMIT 1")
                     .rows[0]
                     .getString(0);
    auto receipt = db.query("SELECT id FROM fund_receipts WHERE status = 'pending' LIMIT 1")
                       .rows[0]
                       .getString(0);
    // A fee item with a nonzero enterprise_id, not one of the system items, which are the only
    // items the other enterprise should see.
    auto ownItem = db.query("SELECT id FROM fund_fee_items WHERE enterprise_id <> 0 LIMIT 1")
                       .rows[0]
                       .getString(0);

    // Logs in as the new user. demoHeaders keeps the demo login for the checks at the end.
    auto login = server->call("POST", "/api/v1/auth/headless-login",
                              json::serialize(json::object{{"companyName", "Other Co"},
                                                           {"username", "other"},
                                                           {"password", korvex::testing::kPassword},
                                                           {"productId", "finance"}}));
    ASSERT_EQ(login.status, 200u) << login.body;
    auto demoHeaders = headers;
    headers = TestServer::bearer(login.json().as_object());

    // The other enterprise starts empty: no accounts or archives, only system fee items, and zero
    // totals in every list.
    EXPECT_TRUE(accounts().empty());
    EXPECT_TRUE(ok(get("account/findAccountArchiveAll")).as_array().empty());
    for (auto& i : arr(get("account/getProject"))) EXPECT_TRUE(i.at("issys").as_bool());
    EXPECT_EQ(ok(post("journal/list", json::object{})).at("total").as_int64(), 0);
    EXPECT_EQ(ok(post("payment-form/list", json::object{})).at("total").as_int64(), 0);
    EXPECT_EQ(ok(post("receipt/list", json::object{})).at("total").as_int64(), 0);
    EXPECT_EQ(ok(post("payment-pool/list", json::object{})).at("summary").at("count").as_int64(),
              0);
    EXPECT_EQ(cents(ok(post("journal/outinsum", json::object{})).at("insum")), 0);
    json::object acc{{"id", demoAccount}};
    struct Call {
        std::string method, path;
        json::value body;
    } calls[] = {
        {"POST", "journal/list", json::object{{"acc", demoAccount}}},
        {"POST", "journal/findDetailByCondition",
         json::object{{"createdate", "2025-01-01"}, {"acc", demoAccount}}},
        {"POST", "journal/downExcelDate", json::object{{"acc", demoAccount}}},
        {"POST", "journal/outinsum", json::object{{"acc", demoAccount}}},
        {"GET", "journal/getLineData?year=2025&acc=" + demoAccount, nullptr},
        {"GET", "journal/getPieData?year=2025&acc=" + demoAccount, nullptr},
        {"GET", "journal/cancel?id=" + entry, nullptr},
        {"POST", "journal/save",
         json::object{
             {"ftype", "in"}, {"projectid", ownItem}, {"amount", "1"}, {"acct", demoAccount}}},
        {"POST", "account/updateAccountName", json::object{{"id", demoAccount}, {"name", "x"}}},
        {"POST", "account/updateAccountDefault", acc},
        {"POST", "account/cancelAccountDefault", acc},
        {"POST", "account/updateAccountDelete", acc},
        {"POST", "account/recoverAccountDelete", acc},
        {"GET", "project/updateProject?id=" + ownItem + "&name=x", nullptr},
        {"GET", "project/delProject?id=" + ownItem, nullptr},
        {"POST", "payment-form/approve", json::array{demoForm}},
        {"POST", "payment-form/approveReturn", json::array{demoForm}},
        {"POST", "payment-form/paymentForm", json::array{demoForm}},
        {"POST", "payment-form/getData", json::array{demoForm}},
        {"POST", "payment-form/updatePay",
         json::object{{"paymethod", "1"}, {"entryList", json::array{demoForm}}}},
        {"GET", "payment-form/updateRemark?id=" + demoForm + "&remark=x", nullptr},
        {"GET", "payment-form/getdetail?id=" + demoForm, nullptr},
        {"POST", "receipt/save", json::object{{"id", receipt}, {"amount", 1}}},
        {"POST", "receipt/confirm", json::object{{"id", receipt}}},
        {"POST", "receipt/void", json::object{{"id", receipt}}},
        {"GET", "receipt/getdetail?id=" + receipt, nullptr},
    };
    // Every call naming a demo id must answer 404, for reads and writes alike.
    for (const auto& c : calls) {
        auto r = c.method == "GET" ? get(c.path) : post(c.path, c.body);
        EXPECT_EQ(r.status, 404u) << c.path << ": " << r.body;
    }
    // Nothing of the demo enterprise changed.
    headers = demoHeaders;
    // Back as the demo user: the form is still approved, the bank account still default, and no
    // entry is reversed, so none of the calls above took effect.
    EXPECT_EQ(formStatus(json::value(demoForm)), 1);
    EXPECT_EQ(account("招商银行基本户").at("isdefault").as_bool(), true);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM fund_journal_entries WHERE cancelled_at IS NOT NULL"),
              0);
}

TEST_P(FundsTest, accountsKeepTheCurrencyTheyWereOpenedIn) {
    std::string bank = str(account("招商银行基本户").at("paymeth"));
    // Opens an account in the bank's payment method with a chosen currency code.
    auto save = [&](const char* name, const char* currency) {
        return post("account/saveAccount",
                    json::object{{"name", name}, {"paymeth", bank}, {"currency", currency}});
    };
    std::string eur = str(ok(save("欧元户", "EUR")).at("id"));
    std::string yen = str(ok(save("日元户", "JPY")).at("id"));
    // An unknown code is refused; without a code the account is opened in CNY.
    EXPECT_EQ(refused(save("某户", "ABC"), 400), "不支持的币种 ABC");
    EXPECT_EQ(
        str(ok(post("account/saveAccount", json::object{{"name", "默认户"}, {"paymeth", bank}}))
                .at("id")) != "",
        true);
    EXPECT_EQ(str(account("默认户").at("currency")), "CNY");
    // A rename keeps the currency, whatever else is sent.
    ok(post("account/updateAccountName",
            json::object{{"id", eur}, {"name", "欧元收款户"}, {"currency", "USD"}}));
    // A rename that also sends a currency leaves EUR in place.
    EXPECT_EQ(str(account("欧元收款户").at("currency")), "EUR");
    // Yen come whole.
    std::string item = feeItem("其他收入");
    // Yen take no decimals. 15000 whole yen are 1500000 units, the same hundredths used for other
    // currencies.
    EXPECT_EQ(refused(post("journal/save", json::object{{"ftype", "in"},
                                                        {"projectid", item},
                                                        {"amount", "100.50"},
                                                        {"acct", yen}}),
                      400),
              "日元金额不能有小数");
    book(yen, item, "in", "15000");
    EXPECT_EQ(cents(account("日元户").at("balance")), 1500000);
    // Amounts go out as exact JSON numbers, all decimals written.
    EXPECT_NE(get("account/getAccountAll").body.find("\"balance\":15000.00,\"currency\":\"JPY\""),
              std::string::npos);
    // The month totals list every currency kept, zeros included.
    std::vector<std::string> codes;
    // The month totals list the two new currencies after CNY and USD, with zero sums.
    auto totals = ok(post("journal/outinsum", json::object{}));
    for (auto& c : totals.at("byCurrency").as_array()) codes.push_back(str(c.at("currency")));
    EXPECT_EQ(codes, (std::vector<std::string>{"CNY", "USD", "EUR", "JPY"}));
}

TEST_P(FundsTest, monthTotalsStatisticsDetailAndExportNeverAddTwoCurrencies) {
    auto raw = rawEntries();
    // The month and year are slices of today's date text, e.g. its first seven characters for the
    // month.
    BusinessDate today = todayLocal();
    std::string month = today.toString().substr(0, 7), year = month.substr(0, 4);
    int64_t bank = std::stoll(str(account("招商银行基本户").at("id")));
    int64_t usd = std::stoll(str(account("中国银行美元户").at("id")));
    // Sums income and expense of the stored live entries kept by a predicate, as a pair.
    auto sums = [&](const std::function<bool(const Raw&)>& keep) {
        std::pair<int64_t, int64_t> s;
        for (const auto& e : raw)
            if (keep(e)) (e.income ? s.first : s.second) += e.amount;
        return s;
    };
    auto thisMonth = [&](const Raw& e) { return e.day.substr(0, 7) == month; };

    // Month totals: one line per currency; a bare figure only for one currency.
    struct Case {
        json::object body;
        std::vector<std::string> codes;
        std::function<bool(const Raw&)> scope;
    } cases[] = {
        {{}, {"CNY", "USD"}, [](const Raw&) { return true; }},
        {{{"currency", "USD"}}, {"USD"}, [](const Raw& e) { return e.currency == "USD"; }},
        {{{"acc", std::to_string(bank)}}, {"CNY"}, [&](const Raw& e) { return e.account == bank; }},
        {{{"acc", std::to_string(usd)}}, {"USD"}, [&](const Raw& e) { return e.account == usd; }},
    };
    // For each filter, expects one line per currency in the given order, with the month's sums
    // computed from the stored entries.
    for (const auto& c : cases) {
        auto r = ok(post("journal/outinsum", c.body)).as_object();
        std::string label = json::serialize(c.body);
        const auto& lines = r.at("byCurrency").as_array();
        ASSERT_EQ(lines.size(), c.codes.size()) << label;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string code = c.codes[i];
            auto want = sums(
                [&](const Raw& e) { return thisMonth(e) && c.scope(e) && e.currency == code; });
            EXPECT_EQ(str(lines[i].at("currency")), code) << label;
            EXPECT_EQ(cents(lines[i].at("insum")), want.first) << label << code;
            EXPECT_EQ(cents(lines[i].at("outsum")), want.second) << label << code;
            // Each line must have some movement, so a case cannot pass on zeros alone.
            EXPECT_GT(want.first + want.second, 0) << label << code;
        }
        // Top-level insum, outsum and currency appear only when the filter leaves one currency;
        // with two currencies, only byCurrency holds figures.
        EXPECT_EQ(r.contains("insum"), c.codes.size() == 1) << label;
        EXPECT_EQ(r.contains("outsum"), c.codes.size() == 1) << label;
        if (c.codes.size() == 1) {
            EXPECT_EQ(str(r.at("currency")), c.codes[0]);
            EXPECT_EQ(r.at("insum"), lines[0].at("insum"));
        }
    }
    // An account and a currency that disagree are refused with both named.
    EXPECT_EQ(refused(post("journal/outinsum",
                           json::object{{"acc", std::to_string(bank)}, {"currency", "USD"}}),
                      400),
              "账户「招商银行基本户」的币种为 CNY，与所选币种 USD 不一致");
    // Currency codes are case-sensitive: "usd" is refused.
    EXPECT_EQ(refused(post("journal/list", json::object{{"currency", "usd"}}), 400),
              "不支持的币种 usd");

    // Statistics over all accounts answer in the currency asked for, and ask
    // for one when the accounts hold several.
    EXPECT_EQ(refused(get("journal/getLineData?year=" + year), 400),
              "账户涉及多个币种（CNY、USD），请选择币种后再查看统计");
    EXPECT_EQ(refused(get("journal/getPieData?year=" + year), 400),
              "账户涉及多个币种（CNY、USD），请选择币种后再查看统计");
    for (const std::string code : {"CNY", "USD"}) {
        std::string lineQuery = "journal/getLineData?year=" + year;
        lineQuery += "&currency=";
        lineQuery += code;
        // The line data holds twelve keys, "1" to "12", each with rec as income and pay as
        // expense.
        auto line = ok(get(lineQuery)).as_object();
        ASSERT_EQ(line.size(), 12u);
        for (int m = 1; m <= 12; ++m) {
            char mm[8];
            // Builds the month suffix, e.g. m = 3 gives "-03", which is appended to the year and
            // compared with a day's first seven characters.
            std::snprintf(mm, sizeof mm, "-%02d", m);
            auto want = sums([&](const Raw& e) {
                return e.currency == code && e.day.substr(0, 7) == year + mm;
            });
            EXPECT_EQ(cents(line.at(std::to_string(m)).at("rec")), want.first) << code << m;
            EXPECT_EQ(cents(line.at(std::to_string(m)).at("pay")), want.second) << code << m;
        }
        // The pie slices' pay values must add up to the year's expense in that currency.
        int64_t pie = 0;
        std::string pieQuery = "journal/getPieData?year=" + year;
        pieQuery += "&currency=";
        pieQuery += code;
        auto slices = ok(get(pieQuery));
        for (auto& slice : slices.as_array()) pie += cents(slice.at("pay"));
        EXPECT_EQ(pie, sums([&](const Raw& e) {
                           return e.currency == code && e.day.substr(0, 4) == year;
                       }).second)
            << code;
    }
    // A single USD account needs no currency parameter.
    auto one = ok(get("journal/getLineData?year=" + year + "&acc=" + std::to_string(usd)));
    EXPECT_EQ(one.as_object().size(), 12u);

    // A day's entries over all accounts carry their currency; a currency
    // narrows them.
    std::string day = today.plusDays(-3).toString();
    // The USD detail for a day three days back must hold exactly the stored USD entries of that
    // day, each marked USD.
    auto entries = ok(post("journal/findDetailByCondition",
                           json::object{{"createdate", day}, {"currency", "USD"}}))
                       .as_array();
    size_t want = 0;
    for (const auto& e : raw) want += e.day == day && e.currency == "USD";
    ASSERT_EQ(entries.size(), want);
    for (auto& e : entries) EXPECT_EQ(str(e.at("currency")), "USD");

    // The export over all accounts totals each currency on its own row.
    auto r = post("journal/downExcelDate", json::object{{"fromDate", day}, {"toDate", day}});
    ASSERT_EQ(r.status, 200u) << r.body;
    auto sheet = korvex::testing::readWorkbook(r.body);
    // At least a header, one entry row and two total rows.
    ASSERT_GE(sheet.size(), 4u);
    // Formats units as the sheet shows them, with thousands commas. 123456789 gives "1234567.89",
    // then commas at positions 4 and 1 give "1,234,567.89".
    auto money = [](int64_t c) {
        std::string s = Money::fromUnits(c).toString();
        for (int pos = int(s.find('.')) - 3; pos > 0; pos -= 3) s.insert(size_t(pos), ",");
        return s;
    };
    // The last two rows are the totals, CNY then USD, with the currency in column 3 and income and
    // expense in columns 5 and 6.
    for (size_t k = 0; k < 2; ++k) {
        const auto& row = sheet[sheet.size() - 2 + k];
        std::string code = k == 0 ? "CNY" : "USD";
        auto want = sums([&](const Raw& e) { return e.day == day && e.currency == code; });
        EXPECT_EQ(row[0], "合计 " + code);
        EXPECT_EQ(row[3], code);
        EXPECT_EQ(row[5], money(want.first)) << code;
        EXPECT_EQ(row[6], money(want.second)) << code;
    }
    // Each row's balance runs in its own currency: the last USD row of the
    // day holds the USD balance of the day.
    auto usdDay = ok(post("journal/list",
                          json::object{{"currency", "USD"}, {"fromDate", day}, {"toDate", day}}));
    std::string lastUsd;
    // Scans only the entry rows, after the header and before the two totals, keeping column 7 of
    // the last USD row.
    for (size_t i = 1; i + 2 < sheet.size(); ++i)
        if (sheet[i][3] == "USD") lastUsd = sheet[i][7];
    // That balance must equal the USD balance after the day in the day list.
    EXPECT_EQ(lastUsd, money(cents(usdDay.at("records").as_array().at(0).at("balance"))));
}

TEST_P(FundsTest, demoBooksHoldEachAccountAtTheRatesOfItsMovements) {
    // Each money subject (named after its fund account) ends, over every
    // voucher not voided and the first period's opening, at its account's
    // movements converted to CNY at the demo rate of their days; the books
    // take a movement per month, fee item and direction.
    auto& db = server->db();
    // The first period by code for enterprise 1; its opening balances start the books.
    int64_t firstPeriod =
        sqlInt("SELECT id FROM acc_periods WHERE enterprise_id = 1 ORDER BY code LIMIT 1");
    // Groups entries one movement per account, month, fee item and direction, keeping the latest
    // day, whose demo rate converts the movement.
    std::map<std::tuple<int64_t, std::string, int64_t, bool>, std::pair<int64_t, std::string>>
        movements;  // (account, month, item, income) -> (amount, last day)
    std::map<int64_t, std::string> currencyOf;
    for (const auto& e : rawEntries()) {
        auto& m = movements[{e.account, e.day.substr(0, 7), e.item, e.income}];
        m.first += e.amount;
        m.second = std::max(m.second, e.day);
        currencyOf[e.account] = e.currency;
    }
    int foreign = 0;
    for (const auto& a : accounts()) {
        int64_t id = std::stoll(str(a.at("id")));
        std::string code = str(a.at("currency"));
        int64_t want = 0;
        for (const auto& [key, m] : movements) {
            // Movements of other accounts, and those summing to zero, are skipped.
            if (std::get<0>(key) != id || m.first == 0) continue;
            // Looks up the demo rate for the movement's latest day; a missing rate stops the test.
            auto rate = demo::demoRatePer100(code, *BusinessDate::parse(m.second));
            ASSERT_TRUE(rate) << code << " " << m.second;
            int64_t cny = demo::toCny(Money::fromUnits(m.first), *rate).units();
            // Income adds and expense subtracts, in converted CNY units.
            want += std::get<3>(key) ? cny : -cny;
        }
        // The subject is found by the account's name under codes 1001, 1002 or 1012 followed by
        // exactly two more characters, since _ matches one character in LIKE.
        auto subject = db.query(
            "SELECT id FROM acc_subjects WHERE enterprise_id = 1 AND name = ? AND (code LIKE "
            "'1001__' OR code LIKE '1002__' OR code LIKE '1012__')",
            {std::string(a.at("name").as_string())});
        ASSERT_EQ(subject.rows.size(), 1u) << a.at("name").as_string();
        int64_t sid = subject.rows[0].getInt(0);
        auto opening = db.query(
            "SELECT opening FROM acc_subject_period_balances WHERE enterprise_id = 1 AND "
            "period_id = ? AND subject_id = ?",
            {firstPeriod, sid});
        // Opening of the first period (0 if absent) plus debit minus credit of every line whose
        // voucher status is not 4.
        int64_t books =
            (opening.empty() ? 0 : opening.rows[0].getInt(0)) +
            sqlInt(
                "SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM acc_voucher_lines l JOIN "
                "acc_vouchers v ON v.id = l.voucher_id WHERE v.enterprise_id = 1 AND v.status "
                "<> 4 AND l.subject_id = ?",
                {sid});
        EXPECT_EQ(books, want) << a.at("name").as_string();
        // For a CNY account, the books must equal its balance unconverted.
        if (code == "CNY") {
            EXPECT_EQ(books, cents(a.at("balance"))) << a.at("name").as_string();
        } else {
            ++foreign;
            // Dollars are not yuan: the books hold far more than the balance.
            EXPECT_GT(books, cents(a.at("balance")) * 6) << a.at("name").as_string();
            // Each of its lines quotes the original amount and the rate.
            EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM acc_voucher_lines WHERE enterprise_id = 1 AND "
                             "subject_id = ? AND summary NOT LIKE ?",
                             {sid, "%原币 " + code + " %@ %"}),
                      0);
        }
    }
    // The demo data hold three foreign-currency accounts.
    EXPECT_EQ(foreign, 3);
    // One voucher line read back: its CNY amount is its quoted amount at its quoted rate.
    auto line = db.query(
        "SELECT l.summary, l.debit + l.credit FROM acc_voucher_lines l JOIN acc_subjects s ON "
        "s.id = l.subject_id WHERE l.enterprise_id = 1 AND s.name = '中国银行美元户' ORDER BY "
        "l.id LIMIT 1");
    ASSERT_FALSE(line.empty());
    std::string summary = line.rows[0].getString(0);
    // The summary quotes "原币 USD <amount> @ <rate>". The text between the markers, stripped of
    // thousands commas, times the rate after " @ " must give the line's CNY amount.
    auto at = summary.find(" @ "), usdAt = summary.find("原币 USD ");
    ASSERT_NE(at, std::string::npos);
    std::string amount = summary.substr(usdAt + std::string("原币 USD ").size(),
                                        at - usdAt - std::string("原币 USD ").size());
    amount.erase(std::remove(amount.begin(), amount.end(), ','), amount.end());
    Rate perUnit = Rate::of(summary.substr(at + 3));
    EXPECT_EQ(Money::of(amount).times(perUnit).units(), line.rows[0].getInt(1)) << summary;
}

TEST_P(FundsTest, exportHoldsTheFilteredEntriesAsTypedCells) {
    auto acc = account("备用金");
    std::string id = str(acc.at("id"));
    // The fourth day row of the petty cash account is used as the export day.
    auto day = ok(post("journal/list", json::object{{"acc", id}, {"page", 1}}))
                   .at("records")
                   .as_array()
                   .at(3)
                   .at("createtime");
    auto r = post("journal/downExcelDate",
                  json::object{{"acc", id}, {"fromDate", day}, {"toDate", day}});
    ASSERT_EQ(r.status, 200u) << r.body;
    // Checks by the content type that the reply is a spreadsheet.
    EXPECT_NE(r.header("content-type").find("spreadsheetml"), std::string::npos);
    auto sheet = korvex::testing::readWorkbook(r.body);
    auto detail =
        ok(post("journal/findDetailByCondition", json::object{{"createdate", day}, {"acc", id}}))
            .as_array();
    // One row per detail entry, between the header and the single totals row.
    ASSERT_EQ(sheet.size(), detail.size() + 2);  // header, entries, totals
    EXPECT_EQ(sheet[0],
              (std::vector<std::string>{"日期", "时间", "账户", "币种", "收支项目", "收入", "支出",
                                        "余额", "关联单号", "关联SKU", "结算日", "备注"}));
    int64_t in = 0, out = 0;
    // The day's income and expense totals, taken from the detail.
    for (auto& e : detail) (e.at("ftype").as_string() == "in" ? in : out) += cents(e.at("amount"));
    for (size_t i = 1; i <= detail.size(); ++i) {
        EXPECT_EQ(sheet[i][0], str(day));
        EXPECT_EQ(sheet[i][2], "备用金");
    }
    // Like the other formatter, but the sign is taken off before commas are inserted and put back
    // after. -123456 gives "1234.56", then "1,234.56", then "-1,234.56".
    auto money = [](int64_t c) {
        std::string s = Money::fromUnits(c < 0 ? -c : c).toString();
        auto dot = s.find('.');
        for (int pos = int(dot) - 3; pos > 0; pos -= 3) s.insert(size_t(pos), ",");
        return c < 0 ? "-" + s : s;
    };
    // With one CNY account, the export ends with a single CNY totals row.
    EXPECT_EQ(sheet.back()[0], "合计 CNY");
    EXPECT_EQ(sheet.back()[5], money(in));
    EXPECT_EQ(sheet.back()[6], money(out));
    // The last balance is the day's balance of the list.
    auto list =
        ok(post("journal/list", json::object{{"acc", id}, {"fromDate", day}, {"toDate", day}}));
    // The last entry row's balance column must hold the day's balance from the list.
    EXPECT_EQ(sheet[detail.size()][7],
              money(cents(list.at("records").as_array()[0].at("balance"))));
}

// Runs every test under both dialects; the name generator labels each instance with its dialect.
INSTANTIATE_TEST_SUITE_P(Dialects, FundsTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) { return korvex::testing::dialectName(info.param); });
