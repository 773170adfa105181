// The books and reports through HTTP over a small journal written straight
// into the accounting tables, on SQLite and PostgreSQL. The expected ledgers,
// trial balance and statements are golden files in testdata/: the test only
// compares. To rewrite them after a deliberate change, run
// server/modules/books/update_golden.sh and review the difference.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/time.hpp"
#include "testing/test_server.hpp"
#include "testing/xlsx_read.hpp"

using namespace korvex;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// ---- The fixture journal ----------------------------------------------------

struct FxSubject {
    // Chart-of-accounts row for the fixture; parent is an empty string for a top-level subject,
    // otherwise the code of a subject that must come earlier in the list, because writeFixture
    // looks the parent's id up by code as it inserts.
    const char* code;
    const char* name;
    const char* parent;
    const char* type;
    const char* direction;
};

// Top-level subjects and the two children of 1002, parents listed before children. 1231 is an
// asset read on the credit side, so its balance lowers the asset side. Every list of "tops" below
// is built from the entries with an empty parent.
const FxSubject kSubjects[] = {
    {"1001", "库存现金", "", "asset", "debit"},
    {"1002", "银行存款", "", "asset", "debit"},
    {"100201", "工商银行", "1002", "asset", "debit"},
    {"100202", "招商银行", "1002", "asset", "debit"},
    {"1122", "应收账款", "", "asset", "debit"},
    {"1231", "坏账准备", "", "asset", "credit"},
    {"2202", "应付账款", "", "liability", "credit"},
    {"4001", "实收资本", "", "equity", "credit"},
    {"4103", "本年利润", "", "equity", "credit"},
    {"6001", "主营业务收入", "", "profit_loss", "credit"},
    {"6401", "主营业务成本", "", "profit_loss", "debit"},
    {"6602", "管理费用", "", "profit_loss", "debit"},
};

// Amounts are signed whole fen; a negative amount is red ink and is summed as it stands, so a
// reversal cancels an earlier line instead of adding to the other side.
struct FxLine {
    const char* subject;
    int64_t debit;  // cents
    int64_t credit;
};

// Only vouchers with status 3 are counted by writeBalances; any other status still gets voucher
// and line rows but never reaches the stored balances.
struct FxVoucher {
    const char* period;
    std::string date;
    int no;
    int status;
    const char* summary;
    std::vector<FxLine> lines;
};

// January is closed (with its profit carried to 本年利润); February is open,
// so March's stored openings are stale and must be carried through February.
const std::vector<FxVoucher> kJournal = {
    {"202501", "2025-01-05", 1, 3, "销售商品", {{"1122", 1000000, 0}, {"6001", 0, 1000000}}},
    {"202501", "2025-01-10", 2, 3, "结转成本", {{"6401", 600000, 0}, {"2202", 0, 600000}}},
    {"202501", "2025-01-20", 3, 3, "收回货款", {{"100201", 800000, 0}, {"1122", 0, 800000}}},
    {"202501", "2025-01-25", 4, 3, "办公用品", {{"6602", 50000, 0}, {"1001", 0, 50000}}},
    {"202501", "2025-01-26", 6, 1, "待审核：不入账", {{"6602", 99900, 0}, {"1001", 0, 99900}}},
    {"202501",
     "2025-01-31",
     5,
     3,
     "结转损益",
     {{"6001", 1000000, 0},
      {"4103", 0, 1000000},
      {"4103", 650000, 0},
      {"6401", 0, 600000},
      {"6602", 0, 50000}}},
    {"202502", "2025-02-03", 1, 3, "银行互转", {{"100202", 300000, 0}, {"100201", 0, 300000}}},
    {"202502", "2025-02-10", 2, 3, "销售商品", {{"1122", 200000, 0}, {"6001", 0, 200000}}},
    {"202502", "2025-02-12", 3, 3, "冲销记-2", {{"1122", -200000, 0}, {"6001", 0, -200000}}},
    {"202502", "2025-02-15", 4, 3, "支付货款", {{"2202", 400000, 0}, {"100201", 0, 400000}}},
    {"202502", "2025-02-20", 5, 3, "计提坏账", {{"6602", 30000, 0}, {"1231", 0, 30000}}},
    {"202503", "2025-03-02", 1, 3, "提取现金", {{"1001", 100000, 0}, {"100202", 0, 100000}}},
    {"202503", "2025-03-05", 2, 3, "销售商品", {{"1122", 500000, 0}, {"6001", 0, 500000}}},
};

// Openings of the first period in debit sense: positive is a debit balance, negative a credit
// balance. They sum to zero (500000 + 10000000 − 10500000), so the opening trial balance already
// balances.
const std::map<std::string, int64_t> kInitial = {
    {"1001", 500000}, {"100201", 10000000}, {"4001", -10500000}};

// Database ids handed back by the inserts, so tests can send subject and period ids instead of
// codes.
struct Fixture {
    int64_t enterpriseId = 0;
    std::map<std::string, int64_t> subjects;  // code -> id
    std::map<std::string, int64_t> periods;   // code -> id
};

// Writes the periods, subjects and vouchers, and the per-period leaf balances
// the way posting keeps them: openings of a period after a closed one are the
// closing balances; after an open one they are left at zero (not yet carried).
void writeBalances(db::Connection& c, const Fixture& f, const std::vector<std::string>& periodOrder,
                   const std::set<std::string>& closed,
                   const std::map<std::string, int64_t>& initial,
                   const std::vector<FxVoucher>& journal) {
    // Opening of each leaf for the period being written, in debit sense; it starts as the initial
    // balances and is replaced after each period.
    std::map<std::string, int64_t> carried = initial;  // leaf code -> opening
    // Periods are walked in the order given, because each period's openings depend on the closing
    // of the one before it.
    for (size_t i = 0; i < periodOrder.size(); ++i) {
        const auto& p = periodOrder[i];
        std::map<std::string, std::pair<int64_t, int64_t>> mv;
        std::map<std::string, int64_t> lineCount;
        // Only posted vouchers (status 3) add to movements. lineCount keeps the number of lines
        // separately, because red-ink lines can bring both totals back to zero.
        for (const auto& v : journal)
            if (v.period == p && v.status == 3)
                for (const auto& l : v.lines) {
                    ++lineCount[l.subject];
                    mv[l.subject].first += l.debit;
                    mv[l.subject].second += l.credit;
                }
        // A leaf gets a row when it has an opening carried in or any posted line this period;
        // subjects with neither are never visited.
        std::set<std::string> leaves;
        for (const auto& [k, _] : carried) leaves.insert(k);
        for (const auto& [k, _] : mv) leaves.insert(k);
        std::map<std::string, int64_t> closing;
        for (const auto& s : leaves) {
            int64_t o = carried.count(s) ? carried[s] : 0;
            auto m = mv[s];
            // Closing in debit sense. Example: 1001 opens January at 500000 and is credited 50000,
            // so it closes at 450000; the unposted 99900 is not counted.
            closing[s] = o + m.first - m.second;
            // The line count keeps a row for a subject whose lines net to zero. In 202502, 6001
            // opens at 0 and its credits 200000 and −200000 sum to 0, yet its two lines still give
            // it a row.
            if (o == 0 && m.first == 0 && m.second == 0 && !lineCount[s]) continue;
            c.exec(
                "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, "
                "opening, debit, credit, line_count) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {f.enterpriseId, f.periods.at(p), f.subjects.at(s), o, m.first, m.second,
                 lineCount[s]});
        }
        // After an open period nothing is carried, so the next period's stored openings are zero
        // and the server must carry them through itself. 1001 is stored in 202503 with opening 0
        // and debit 100000, but must read 450000 + 100000 = 550000.
        carried.clear();
        if (closed.count(p))
            for (const auto& [s, v] : closing)
                if (v != 0) carried[s] = v;
    }
}

// Builds a whole enterprise in one transaction: membership for the demo user, subjects, three
// periods, vouchers with their lines, then the stored balances. extra adds subjects after
// kSubjects; their parents must already be in the list.
Fixture writeFixture(TestServer& server, const std::string& company,
                     const std::vector<FxVoucher>& journal,
                     const std::map<std::string, int64_t>& initial,
                     const std::vector<const FxSubject*>& extra = {}) {
    Fixture f;
    server.db().transaction([&](db::Connection& c) {
        int64_t now = nowMillis();
        // Each call makes a new enterprise, so the random test can build its own books beside the
        // fixture's without mixing figures.
        f.enterpriseId =
            c.insert("INSERT INTO enterprises (name, created_at) VALUES (?, ?)", {company, now});
        // Reads the first row of the result, so the demo user must already exist in the test
        // server's database.
        int64_t demo = c.query("SELECT id FROM users WHERE username = 'demo'").rows[0].getInt(0);
        c.exec("INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, ?)",
               {f.enterpriseId, demo, std::string("finance:read finance:write")});
        std::vector<const FxSubject*> all;
        for (const auto& s : kSubjects) all.push_back(&s);
        all.insert(all.end(), extra.begin(), extra.end());
        // is_leaf is derived by scanning every subject for one naming this one as parent, so 1002
        // is stored as a non-leaf and its balances come only from 100201 and 100202.
        for (const auto* s : all) {
            bool hasChild = false;
            for (const auto* o : all)
                if (std::string(o->parent) == s->code) hasChild = true;
            // A top-level subject gets a null parent and level 1; a child takes the id of its
            // already inserted parent and level 2.
            db::Value parent = *s->parent ? db::Value(f.subjects.at(s->parent)) : db::null();
            f.subjects[s->code] = c.insert(
                "INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, "
                "subject_type, direction, is_leaf, enabled, sort_order, created_at) VALUES (?, ?, "
                "?, ?, ?, ?, ?, ?, 1, 0, ?)",
                {f.enterpriseId, std::string(s->code), std::string(s->name), parent,
                 int64_t(*s->parent ? 2 : 1), std::string(s->type), std::string(s->direction),
                 int64_t(!hasChild), now});
        }
        // Only 202501 is closed and only 202503 is current. The month is read from the last two
        // characters of the code, so "202502" gives 2.
        const char* periods[][4] = {{"202501", "2025-01-01", "2025-01-31", "closed"},
                                    {"202502", "2025-02-01", "2025-02-28", "open"},
                                    {"202503", "2025-03-01", "2025-03-31", "open"}};
        for (const auto& p : periods) {
            bool closed = std::string(p[3]) == "closed";
            f.periods[p[0]] = c.insert(
                "INSERT INTO acc_periods (enterprise_id, code, name, year, month, start_date, "
                "end_date, status, is_current, closed_at) VALUES (?, ?, ?, 2025, ?, ?, ?, ?, ?, ?)",
                {f.enterpriseId, std::string(p[0]), std::string(p[0]),
                 int64_t(std::stoi(std::string(p[0]).substr(4))), std::string(p[1]),
                 std::string(p[2]), std::string(p[3]), int64_t(std::string(p[0]) == "202503"),
                 closed ? db::Value(int64_t(1738339200000)) : db::null()});
        }
        // Each voucher stores its own debit and credit totals. For the red-ink reversal these
        // totals are negative, −200000 on both sides.
        for (const auto& v : journal) {
            int64_t dt = 0, ct = 0;
            // The comma operator adds both sides of a line in one statement.
            for (const auto& l : v.lines) dt += l.debit, ct += l.credit;
            int64_t vid = c.insert(
                "INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, voucher_type, "
                "voucher_no, status, summary, debit_total, credit_total, preparer_id, created_at) "
                "VALUES (?, ?, ?, '记', ?, ?, ?, ?, ?, ?, ?)",
                {f.enterpriseId, f.periods.at(v.period), v.date, int64_t(v.no), int64_t(v.status),
                 std::string(v.summary), dt, ct, demo, now});
            // Line numbers restart at 1 in each voucher; the voucher's period, date, type, number
            // and status are copied onto every line as well.
            int64_t n = 0;
            for (const auto& l : v.lines)
                c.exec(
                    "INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, "
                    "subject_id, summary, debit, credit, period_id, voucher_date, voucher_type, "
                    "voucher_no, voucher_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '记', ?, ?)",
                    {f.enterpriseId, vid, ++n, f.subjects.at(l.subject), std::string(v.summary),
                     l.debit, l.credit, f.periods.at(v.period), v.date, int64_t(v.no),
                     int64_t(v.status)});
        }
        // The period order and the set of closed periods must agree with the period rows inserted
        // above, or the carried openings would not match the period statuses.
        writeBalances(c, f, {"202501", "202502", "202503"}, {"202501"}, initial, journal);
    });
    return f;
}

// Renders an answer amount for golden text: null as "-", a string unchanged, a number with two
// decimals, so 5000 shows as "5000.00".
std::string amountText(const json::value& v) {
    if (v.is_null()) return "-";
    if (v.is_string()) return std::string(v.as_string());
    double d = v.is_double() ? v.as_double() : double(v.to_number<int64_t>());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", d);
    return buf;
}

// An amount of an answer in fen.
int64_t cents(const json::value& v) {
    // Rounds to the nearest fen instead of truncating, so a value such as 300.00 held as a binary
    // fraction still gives exactly 30000.
    return std::llround(v.to_number<double>() * 100);
}

std::filesystem::path goldenDir() {
    // Golden files live in testdata beside this source file, located through the path the compiler
    // records for it.
    return std::filesystem::path(__FILE__).parent_path() / "testdata";
}

// Compares with the golden file. With KORVEX_GOLDEN_OUT set (by
// update_golden.sh) the actual text is also written there; the comparison
// still decides the test.
void expectGolden(const std::string& name, const std::string& actual) {
    auto path = goldenDir() / (name + ".txt");
    // Writing the actual text does not replace the golden file read below, so an update run still
    // fails where the output differs.
    if (const char* out = std::getenv("KORVEX_GOLDEN_OUT")) {
        std::filesystem::create_directories(out);
        std::ofstream(std::filesystem::path(out) / (name + ".txt")) << actual;
    }
    std::ifstream in(path);
    // A failed ASSERT here returns only from this helper; the calling test goes on to its other
    // checks.
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), actual) << "golden file " << name;
}

}  // namespace

// Every test runs once per database dialect given at the instantiation at the end.
class BooksTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        // Without a reachable database for the dialect the test is skipped, not failed; the
        // fixture is written afresh for each test.
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        tokens = server->login();
        fx = writeFixture(*server, "Books Fixture Co", kJournal, kInitial);
    }

    // An enterprise id of 0 means the fixture's enterprise; any other value addresses another
    // enterprise's books with the same login.
    std::map<std::string, std::string> headers(int64_t enterprise = 0) {
        auto h = TestServer::bearer(tokens, false);
        h["X-Enterprise-Id"] = std::to_string(enterprise ? enterprise : fx.enterpriseId);
        h["Content-Type"] = "application/json";
        return h;
    }
    json::value post(const std::string& path, const json::object& body, unsigned expect = 200) {
        auto r = server->call("POST", "/api/v1/finance/accounting/" + path, json::serialize(body),
                              headers());
        EXPECT_EQ(r.status, expect) << path << ": " << r.body;
        // An empty body, such as a 204 answer, comes back as a null value instead of failing to
        // parse.
        return r.body.empty() ? json::value() : r.json();
    }
    json::value get(const std::string& pathAndQuery, unsigned expect = 200) {
        auto r = server->call("GET", "/api/v1/finance/accounting/" + pathAndQuery, "", headers());
        EXPECT_EQ(r.status, expect) << pathAndQuery << ": " << r.body;
        return r.body.empty() ? json::value() : r.json();
    }
    int64_t sid(const char* code) { return fx.subjects.at(code); }

    // One text line per general ledger row: period, name, opening with direction, debit, credit,
    // closing with direction, then the total row count; pageSize 1000 is meant to put every row on
    // one page.
    std::string generalText(const json::object& filter) {
        auto body = filter;
        body["pageSize"] = 1000;
        auto r = post("general-ledger/listInfo", body).as_object();
        std::string out;
        for (const auto& row : r.at("rows").as_array()) {
            const auto& o = row.as_object();
            out += std::string(o.at("period").as_string()) + " " +
                   std::string(o.at("subjectName").as_string()) + " | " +
                   amountText(o.at("beginBalance")) + " " +
                   std::string(o.at("beginDirection").as_string()) + " | " +
                   amountText(o.at("debitTotal")) + " | " + amountText(o.at("creditTotal")) +
                   " | " + amountText(o.at("endBalance")) + " " +
                   std::string(o.at("endDirection").as_string()) + "\n";
        }
        out += "total " + std::to_string(r.at("total").as_int64()) + "\n";
        return out;
    }

    // The subject is always set from the code; a caller's pageSize is kept so paging can be
    // tested, otherwise 1000 is used.
    std::string detailText(const char* code, json::object filter = {}) {
        filter["subjectId"] = sid(code);
        if (!filter.contains("pageSize")) filter["pageSize"] = 1000;
        auto r = post("detail-ledger/listInfo", filter).as_object();
        std::string out;
        for (const auto& row : r.at("rows").as_array()) {
            const auto& o = row.as_object();
            out += std::string(o.at("voucherDate").as_string()) + " " +
                   std::string(o.at("voucherType").as_string()) + "-" +
                   std::to_string(o.at("voucherNo").as_int64()) + " " +
                   std::string(o.at("summary").as_string()) + " | " +
                   amountText(o.at("debitAmount")) + " | " + amountText(o.at("creditAmount")) +
                   " | " + amountText(o.at("balance")) + " " +
                   std::string(o.at("balanceDirection").as_string()) + "\n";
        }
        out += "total " + std::to_string(r.at("total").as_int64()) + "\n";
        return out;
    }

    // Four balance calls with startPeriod alone, one for each amount type, then one text line per
    // subject joining its four amounts in a fixed column order.
    std::string trialText(const std::string& period) {
        std::string out;
        json::array codes;
        for (const auto& s : kSubjects) codes.push_back(json::value(s.code));
        std::map<std::string, json::object> byType;
        for (const char* t : {"BEGIN_BALANCE", "DEBIT_TOTAL", "CREDIT_TOTAL", "END_BALANCE"})
            byType[t] = post("subject-balance/balances",
                             {{"startPeriod", period}, {"subjectCodes", codes}, {"amountType", t}})
                            .as_object()
                            .at("balances")
                            .as_object();
        for (const auto& s : kSubjects) {
            out += std::string(s.code) + " " + s.name;
            for (const char* t : {"BEGIN_BALANCE", "DEBIT_TOTAL", "CREDIT_TOTAL", "END_BALANCE"})
                out += " | " + amountText(byType[t].at(s.code));
            out += "\n";
        }
        return out;
    }

    // With a compare period each line also shows comparison amount, change amount and change rate;
    // amountUnit "1" keeps amounts unscaled.
    std::string reportText(const std::string& code, const std::string& period,
                           const std::string& compare = "") {
        json::object body{{"templateCode", code}, {"period", period}, {"amountUnit", "1"}};
        if (!compare.empty()) body["comparePeriod"] = compare;
        auto r = post("report/generate", body).as_object();
        std::string out;
        for (const auto& row : r.at("items").as_array()) {
            const auto& o = row.as_object();
            out += std::to_string(o.at("lineNumber").as_int64()) + " " +
                   std::string(o.at("itemName").as_string()) + " | " + amountText(o.at("amount"));
            if (!compare.empty())
                out += " | " + amountText(o.at("comparisonAmount")) + " | " +
                       amountText(o.at("changeAmount")) + " | " +
                       std::string(o.at("changeRate").as_string());
            out += "\n";
        }
        return out;
    }

    // A report's amounts by line name, in fen (headings left out).
    std::map<std::string, int64_t> reportAmounts(const std::string& code,
                                                 const std::string& period) {
        auto r = post("report/generate",
                      {{"templateCode", code}, {"period", period}, {"amountUnit", "1"}});
        std::map<std::string, int64_t> out;
        for (const auto& row : r.at("items").as_array())
            if (!row.at("amount").is_null())
                out[std::string(row.at("itemName").as_string())] = cents(row.at("amount"));
        return out;
    }

    std::unique_ptr<TestServer> server;
    json::object tokens;
    Fixture fx;
};

TEST_P(BooksTest, generalLedgerCarriesBalancesAndReadsCreditSubjectsOnTheirSide) {
    // Every subject and period with figures; bank sums its two accounts;
    // March opens with February's closing although February is still open.
    expectGolden("general_ledger", generalText({}));
    // One subject: every period, also the empty ones; filter by a month and a year.
    expectGolden("general_ledger_4103", generalText({{"subjectId", sid("4103")}}));
    // 2202 closed January at 600000 on the credit side and was debited 400000 in February, leaving
    // 2000.00 on the credit side.
    EXPECT_EQ(generalText({{"period", "2025-02"}, {"subjectId", sid("2202")}}),
              "202502 2202 应付账款 | 6000.00 贷 | 4000.00 | 0.00 | 2000.00 贷\ntotal 1\n");
    // A year with no periods gives an empty answer, while a malformed period is refused with 400
    // and an unknown subject id with 404.
    EXPECT_EQ(generalText({{"period", "2024"}}), "total 0\n");
    post("general-ledger/listInfo", {{"period", "20x"}}, 400);
    post("general-ledger/listInfo", {{"subjectId", 999999}}, 404);
    // Paging: page 2 of 3 lines.
    auto page = post("general-ledger/listInfo", {{"pageNum", 2}, {"pageSize", 3}}).as_object();
    EXPECT_EQ(page.at("rows").as_array().size(), 3u);
    // Page 2 of size 3 is full, and the total still counts all 31 rows of the unpaged ledger.
    EXPECT_EQ(page.at("total").as_int64(), 31);
}

// Amounts reach the client as exact JSON numbers with their decimals, never
// through a double's shortest form (100000 as 1E5, 0.1 as 1E-1).
TEST_P(BooksTest, amountsTravelAsExactNumbers) {
    struct Case {
        const char* method;
        std::string path;
        json::object body;
        const char* expected;
    };
    // Each expected text includes the following comma or brace, so a match proves the whole number
    // was written as shown. 108000.00 is 1002's balance after its first line: opening 100000 plus
    // the 8000 received on 2025-01-20.
    const std::vector<Case> cases = {
        {"POST",
         "general-ledger/listInfo",
         {{"subjectId", sid("1001")}, {"period", "202501"}},
         "\"beginBalance\":5000.00,"},
        {"POST",
         "detail-ledger/listInfo",
         {{"subjectId", sid("1002")}, {"pageSize", 1}},
         "\"balance\":108000.00,"},
        {"GET",
         "subject-balance/balance?period=202502&subjectCode=1231&amountType=END_BALANCE",
         {},
         "\"balance\":300.00,"},
        {"POST",
         "subject-balance/balances",
         {{"startPeriod", "202501"},
          {"subjectCodes", json::array{"100201"}},
          {"amountType", "BEGIN_BALANCE"}},
         "\"100201\":100000.00}"},
        {"POST",
         "report/generate",
         {{"templateCode", "BALANCE_SHEET"}, {"period", "202503"}, {"comparePeriod", "202501"}},
         "\"changeAmount\":-4000.00,"},
    };
    for (const auto& c : cases) {
        auto r = server->call(c.method, "/api/v1/finance/accounting/" + c.path,
                              c.body.empty() ? "" : json::serialize(c.body), headers());
        ASSERT_EQ(r.status, 200u) << c.path << ": " << r.body;
        // The raw body is searched instead of a parsed value, because parsing would hide how the
        // number was written.
        EXPECT_NE(r.body.find(c.expected), std::string::npos) << c.path << ": " << r.body;
    }
}

TEST_P(BooksTest, detailLedgerRunsTheBalanceFromTheOpeningInDateAndNumberOrder) {
    expectGolden("detail_ledger_1002", detailText("1002"));
    // The red-ink reversal brings revenue back to level.
    expectGolden("detail_ledger_6001", detailText("6001"));
    // A page in the middle carries the balance of the lines before it.
    auto page2 = detailText("1002", {{"pageNum", 2}, {"pageSize", 2}});
    // The five lines of 1002 run 108000, 111000, 108000, 104000, 103000. Page 2 holds the third
    // and fourth, so its balance starts from the 111000 left by page 1.
    EXPECT_EQ(page2,
              "2025-02-03 记-1 银行互转 | 0.00 | 3000.00 | 108000.00 借\n"
              "2025-02-15 记-4 支付货款 | 0.00 | 4000.00 | 104000.00 借\n"
              "total 5\n");
    // Filters keep the true running balance of the lines they show.
    EXPECT_EQ(detailText("1002", {{"summary", "支付"}}),
              "2025-02-15 记-4 支付货款 | 0.00 | 4000.00 | 104000.00 借\ntotal 1\n");
    EXPECT_EQ(detailText("1002", {{"voucherNo", "记-1"}, {"voucherDate", "2025-03-02"}}),
              "2025-03-02 记-1 提取现金 | 0.00 | 1000.00 | 103000.00 借\ntotal 1\n");
    // Unposted vouchers never show; a wildcard in the summary is literal.
    EXPECT_EQ(detailText("6602", {{"summary", "待审核"}}), "total 0\n");
    // A summary of "%" matches no line here, so it is not treated as a pattern that matches
    // everything.
    EXPECT_EQ(detailText("6602", {{"summary", "%"}}), "total 0\n");
    auto none = post("detail-ledger/listInfo", {}).as_object();
    EXPECT_EQ(none.at("total").as_int64(), 0);
    // A voucher number must have the form type-number, as in "记-1"; "x-y" is refused with 400.
    post("detail-ledger/listInfo", {{"subjectId", sid("1002")}, {"voucherNo", "x-y"}}, 400);
}

TEST_P(BooksTest, subjectBalancesAndTheTrialBalanceExport) {
    expectGolden("trial_balance_202503", trialText("202503"));
    expectGolden("trial_balance_202501", trialText("202501"));
    auto one = get("subject-balance/balance?period=202503&subjectCode=1002&amountType=END_BALANCE");
    EXPECT_EQ(amountText(one.at("balance")), "103000.00");
    // Credit-side subject, balance read in its direction.
    one = get("subject-balance/balance?period=202502&subjectCode=1231&amountType=END_BALANCE");
    EXPECT_EQ(amountText(one.at("balance")), "300.00");
    // A range of periods: the year so far.
    auto ytd = post("subject-balance/balances", {{"startPeriod", "202501"},
                                                 {"endPeriod", "202503"},
                                                 {"subjectCodes", json::array{"6001", "1122", "9"}},
                                                 {"amountType", "CREDIT_TOTAL"}})
                   .as_object()
                   .at("balances")
                   .as_object();
    // 6001's credits over January to March: 10000 in January, 2000 and −2000 in February, 5000 in
    // March, giving 15000.00; for 1122 only January's 8000 counts.
    EXPECT_EQ(amountText(ytd.at("6001")), "15000.00");
    EXPECT_EQ(amountText(ytd.at("1122")), "8000.00");
    EXPECT_FALSE(ytd.contains("9"));
    get("subject-balance/balance?period=209901&subjectCode=1002&amountType=END_BALANCE", 400);
    get("subject-balance/balance?period=202503&subjectCode=1002&amountType=NOPE", 400);

    // The export is a workbook for February, still open; each row's cells are joined with " | " so
    // the sheet can be compared as golden text.
    auto r = server->call("POST", "/api/v1/finance/accounting/subject-balance/export",
                          json::serialize(json::object{{"periodId", fx.periods.at("202502")}}),
                          headers());
    ASSERT_EQ(r.status, 200u) << r.body;
    auto sheet = korvex::testing::readWorkbook(r.body);
    std::string text;
    for (const auto& row : sheet) {
        for (size_t i = 0; i < row.size(); ++i) text += (i ? " | " : "") + row[i];
        text += "\n";
    }
    expectGolden("trial_balance_export_202502", text);
    // The totals row: debits equal credits.
    const auto& total = sheet.back();
    ASSERT_EQ(total.at(0), "合计");
    EXPECT_EQ(total.at(3), total.at(4));
    EXPECT_EQ(total.at(5), total.at(6));
    EXPECT_EQ(total.at(7), total.at(8));
}

TEST_P(BooksTest, standardStatementsBalanceAndAgreeWithTheLedgers) {
    expectGolden("balance_sheet_202503", reportText("BALANCE_SHEET", "202503", "202501"));
    expectGolden("income_statement_202502", reportText("INCOME_STATEMENT", "202502", "202501"));
    expectGolden("income_statement_ytd_202503", reportText("INCOME_STATEMENT_YTD", "202503"));
    // The balance sheet balances in every month, judged from its own lines
    // and against the ledgers: assets are the closing balances of the asset
    // subjects, the claims side those of every other subject (profit not yet
    // carried forward included).
    json::array tops;
    // Only top-level codes are summed, because a child's balance is already inside its parent's
    // and would be counted twice.
    for (const auto& s : kSubjects)
        if (!*s.parent) tops.push_back(json::value(s.code));
    for (const char* p : {"202501", "202502", "202503"}) {
        auto sheet = reportAmounts("BALANCE_SHEET", p);
        int64_t assets = sheet.at("资产总计");
        int64_t claims = sheet.at("负债和所有者权益（或股东权益）总计");
        EXPECT_NE(assets, 0) << p;
        EXPECT_EQ(assets, claims) << p;
        EXPECT_EQ(sheet.at("负债合计") + sheet.at("所有者权益（或股东权益）合计"), claims) << p;
        auto ends =
            post("subject-balance/balances",
                 {{"startPeriod", p}, {"subjectCodes", tops}, {"amountType", "END_BALANCE"}})
                .at("balances")
                .as_object();
        int64_t ledgerAssets = 0, ledgerClaims = 0;
        for (const auto& s : kSubjects) {
            if (*s.parent) continue;
            int64_t own = cents(ends.at(s.code));
            // Amounts come back in each subject's own direction, so a credit-direction subject is
            // negated to debit sense. For example, 1231 lowers assets, and 2202 and 4001 become
            // positive claims once negated again below.
            int64_t debitSense = std::string(s.direction) == "credit" ? -own : own;
            if (std::string(s.type) == "asset")
                ledgerAssets += debitSense;
            else
                ledgerClaims -= debitSense;
        }
        // Because all debit-sense closings sum to zero, the ledger's assets equal its claims, and
        // the statement must give both figures exactly.
        EXPECT_EQ(assets, ledgerAssets) << p;
        EXPECT_EQ(claims, ledgerClaims) << p;
        // The server's own check agrees.
        auto r = server->call("POST",
                              std::string("/api/v1/finance/accounting/report/validate?templateCode="
                                          "BALANCE_SHEET&period=") +
                                  p,
                              "{}", headers());
        EXPECT_EQ(r.status, 200u) << p << ": " << r.body;
    }
    post("report/generate", {{"templateCode", "BALANCE_SHEET"}, {"period", "209901"}}, 400);
    post("report/generate",
         {{"templateCode", "BALANCE_SHEET"}, {"period", "202503"}, {"amountUnit", "7"}}, 400);
    post("report/generate", {{"templateCode", "NOPE"}, {"period", "202503"}}, 404);
}

TEST_P(BooksTest, templatesAndItemsAreEditedAndValidated) {
    auto list = get("report-templates/list?pageNum=1&pageSize=1000").as_object();
    // The list holds only the standard templates at first, so the count also shows that no other
    // template came from earlier tests.
    ASSERT_EQ(list.at("rows").as_array().size(), 3u);  // the standard ones, made on first use
    post("report-templates", {{"templateName", "测试表"},
                              {"templateCode", "T1"},
                              {"templateType", "BALANCE_SHEET"},
                              {"status", 1}});
    post("report-templates",
         {{"templateName", "重复"}, {"templateCode", "T1"}, {"templateType", "BALANCE_SHEET"}},
         409);
    post("report-templates", {{"templateName", "x"}, {"templateCode", "T2"}, {"templateType", "X"}},
         400);
    int64_t tid = 0;
    auto templates = get("report-templates/list");
    for (const auto& t : templates.at("rows").as_array())
        if (t.at("templateCode").as_string() == "T1") tid = t.at("templateId").as_int64();
    ASSERT_GT(tid, 0);
    auto item = [&](const char* code, const char* name, const char* parent, const char* type,
                    const char* rule, unsigned expect = 200) {
        return post("report-items",
                    {{"templateId", tid},
                     {"itemCode", code},
                     {"itemName", name},
                     {"parentCode", parent},
                     {"itemLevel", "1"},
                     {"dataType", "FORMULA"},
                     {"formulaType", type},
                     {"calculationRule", rule},
                     {"status", "1"},
                     {"isLeaf", true},
                     {"isShowZero", true}},
                    expect);
    };
    // A is CALCULATED with no rule of its own; A1 and A2 name it as parent. A2 refers to item A1
    // by code in brackets while adding nothing to the amount.
    item("A", "资产总计", "", "CALCULATED", "");
    item("A1", "现金", "A", "FORMULA", "QM(\"1001\")");
    item("A2", "银行", "A", "FORMULA", "QM(\"1002\") + [A1] * 0");
    item("L", "负债和所有者权益总计", "", "FORMULA", "QM(\"2202\") + QM(\"4001:4999\")");
    // Refusals: an unclosed formula gives 400, a repeated item code in the template gives 409, an
    // unknown parent code gives 400. None of these items is stored, so the list below has exactly
    // four.
    item("X", "坏公式", "", "FORMULA", "QM(\"1001\" + 1", 400);
    item("A1", "重复", "", "FORMULA", "1", 409);
    item("Z", "无父级", "NOPE", "FORMULA", "1", 400);
    auto items = get("report-items/list?templateId=" + std::to_string(tid)).at("rows").as_array();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].at("lineNumber").as_int64(), 4);
    int64_t a2 = items[2].at("itemId").as_int64();

    auto validate = [&](const std::string& query) {
        return server->call("POST",
                            "/api/v1/finance/accounting/report/validate?templateCode=T1" + query,
                            "{}", headers());
    };
    // Without a period the template is checked only for its structure, which passes.
    EXPECT_EQ(validate("").status, 200u);
    // With a period: assets 5500 + 103000; the claims side leaves out profit.
    auto r = validate("&period=202503");
    EXPECT_EQ(r.status, 400u);
    // Assets are 5500 + 103000 = 108500. The claims rule takes 2202 at 2000, and 4001:4999 gives
    // 4001 at 105000 plus 4103 at 3500 carried from January, totalling 110500, so the difference
    // is −2000.00.
    EXPECT_EQ(
        r.json().at("message").as_string(),
        "资产负债表不平衡：资产总计 108500.00，负债和所有者权益总计 110500.00，相差 -2000.00");

    // A cycle and an unknown subject, each named.
    auto put = [&](const json::object& body) {
        return server->call("PUT", "/api/v1/finance/accounting/report-items", json::serialize(body),
                            headers());
    };
    // A2 now refers to A, which sums its children including A2, and to 1009, which is not in the
    // chart. The update itself is accepted; the problems surface only when validating.
    EXPECT_EQ(put({{"itemId", a2},
                   {"templateId", tid},
                   {"itemCode", "A2"},
                   {"itemName", "银行"},
                   {"parentCode", "A"},
                   {"formulaType", "FORMULA"},
                   {"calculationRule", "[A] + QM(\"1009\")"}})
                  .status,
              200u);
    r = validate("");
    ASSERT_EQ(r.status, 400u);
    auto messages = r.json().at("message").as_array();
    // Both problems come back in one answer as an array: the unknown subject first, then the cycle
    // with its path.
    ASSERT_EQ(messages.size(), 2u) << r.body;
    EXPECT_EQ(messages[0].as_string(), "项目 A2（银行）引用的科目 1009 不存在");
    EXPECT_EQ(messages[1].as_string(), "项目之间存在循环引用：A → A2 → A");
    // A template that fails validation cannot generate a report either.
    post("report/generate", {{"templateCode", "T1"}, {"period", "202503"}}, 400);

    // Another enterprise sees neither the template nor the items.
    EXPECT_EQ(
        server
            ->call("GET", "/api/v1/finance/accounting/report-items/" + std::to_string(a2), "",
                   headers(server->login().at("org_id").as_string() == ""
                               ? 0
                               : std::stoll(std::string(server->login().at("org_id").as_string()))))
            .status,
        404u);
    // Deleting the template also removes its items, as the empty list after it shows.
    EXPECT_EQ(
        server
            ->call("DELETE", "/api/v1/finance/accounting/report-templates/" + std::to_string(tid),
                   "", headers())
            .status,
        204u);
    EXPECT_TRUE(
        get("report-items/list?templateId=" + std::to_string(tid)).at("rows").as_array().empty());
}

// Random posted vouchers: the books agree with each other whatever the journal.
TEST_P(BooksTest, randomJournalsKeepTheBooksInAgreement) {
    // A fixed seed makes every run draw the same journal, so a failure can be reproduced.
    std::mt19937 rng(20250301);
    const char* leaves[] = {"1001", "100201", "100202", "1122", "1231", "2202",
                            "4001", "4103",   "6001",   "6401", "6602"};
    std::vector<FxVoucher> journal;
    // Voucher numbers run 1 to 150 across all periods; one voucher in five has status 2 and so
    // never reaches the stored balances.
    for (int i = 0; i < 150; ++i) {
        int month = 1 + int(rng() % 3);
        char date[16];
        std::snprintf(date, sizeof date, "2025-%02d-%02d", month, 1 + int(rng() % 28));
        FxVoucher v{month == 1   ? "202501"
                    : month == 2 ? "202502"
                                 : "202503",
                    date,
                    i + 1,
                    rng() % 5 == 0 ? 2 : 3,
                    "随机",
                    {}};
        int n = 2 + int(rng() % 3);
        int64_t sum = 0;
        for (int k = 0; k < n - 1; ++k) {
            // Draws run from −100000 to 899999 fen, so some lines are red ink.
            int64_t amt = int64_t(rng() % 1000000) - 100000;  // some red ink
            v.lines.push_back({leaves[rng() % 11], amt, 0});
            sum += amt;
        }
        // The last line credits the sum of the debits, so every voucher balances however its lines
        // were drawn, even when the sum is negative.
        v.lines.push_back({leaves[rng() % 11], 0, sum});
        journal.push_back(v);
    }
    // A second enterprise under the same server, so the random books do not mix with the
    // fixture's.
    auto f = writeFixture(*server, "Random Books Co", journal, kInitial);
    auto h = headers(f.enterpriseId);
    auto call = [&](const std::string& path, const json::object& body) {
        auto r =
            server->call("POST", "/api/v1/finance/accounting/" + path, json::serialize(body), h);
        EXPECT_EQ(r.status, 200u) << r.body;
        return r.json().as_object();
    };
    for (const char* period : {"202501", "202502", "202503"}) {
        // Trial balance over the top-level subjects: debits equal credits.
        json::array tops;
        for (const auto& s : kSubjects)
            if (!*s.parent) tops.push_back(json::value(s.code));
        int64_t sums[4] = {0, 0, 0, 0};
        const char* types[] = {"BEGIN_BALANCE", "DEBIT_TOTAL", "CREDIT_TOTAL", "END_BALANCE"};
        for (int t = 0; t < 4; ++t) {
            auto b =
                call("subject-balance/balances",
                     {{"startPeriod", period}, {"subjectCodes", tops}, {"amountType", types[t]}})
                    .at("balances")
                    .as_object();
            for (const auto& s : kSubjects) {
                if (*s.parent) continue;
                int64_t v = cents(b.at(s.code));
                bool credit = std::string(s.direction) == "credit";
                // Movements are added as they are, debit and credit totals separately; openings
                // and closings of credit-direction subjects are negated to debit sense, so a
                // balanced book sums to zero.
                sums[t] += (t == 1 || t == 2 || !credit) ? v : -v;
            }
        }
        EXPECT_EQ(sums[0], 0) << period;
        EXPECT_EQ(sums[1], sums[2]) << period;
        EXPECT_EQ(sums[3], 0) << period;
    }
    // General ledger closing = last running balance of the detail ledger =
    // subject balance closing, per subject, at the last period.
    for (const auto& s : kSubjects) {
        int64_t id = f.subjects.at(s.code);
        auto gl = call("general-ledger/listInfo",
                       {{"subjectId", id}, {"period", "202503"}, {"pageSize", 10}});
        // Takes the first row for March; the opening balance alone gives the subject a March row,
        // which the check relies on.
        const auto& g = gl.at("rows").as_array().at(0).as_object();
        int64_t glEnd =
            cents(g.at("endBalance")) * (g.at("endDirection").as_string() == "贷" ? -1 : 1);
        auto dl = call("detail-ledger/listInfo", {{"subjectId", id}, {"pageSize", 1000}});
        const auto& rows = dl.at("rows").as_array();
        // With pageSize 1000 every line fits on one page, so the row count must equal the reported
        // total.
        EXPECT_EQ(dl.at("total").as_int64(), int64_t(rows.size())) << s.code;
        // Pages of any size put together are the whole ledger, balances and
        // all (a page may start inside a period, or in one after an empty one).
        for (int size : {1, 3, 7}) {
            json::array paged;
            // Pages are fetched until one comes back empty. Every page must report the same total,
            // and their rows joined must serialize exactly like the one-page ledger, running
            // balances included.
            for (int page = 1;; ++page) {
                auto part = call("detail-ledger/listInfo",
                                 {{"subjectId", id}, {"pageSize", size}, {"pageNum", page}});
                const auto& got = part.at("rows").as_array();
                EXPECT_EQ(part.at("total"), dl.at("total")) << s.code;
                if (got.empty()) break;
                paged.insert(paged.end(), got.begin(), got.end());
            }
            EXPECT_EQ(json::serialize(paged), json::serialize(rows)) << s.code << " size " << size;
        }
        int64_t dlEnd = 0;
        if (!rows.empty()) {
            const auto& last = rows.back().as_object();
            dlEnd = cents(last.at("balance")) *
                    (last.at("balanceDirection").as_string() == "贷" ? -1 : 1);
        } else {
            // A subject with no lines has no running balance, so its closing is its initial
            // opening, or zero when it has none.
            dlEnd = kInitial.count(s.code) ? kInitial.at(s.code) : 0;
        }
        auto sb = call("subject-balance/balances", {{"startPeriod", "202503"},
                                                    {"subjectCodes", json::array{s.code}},
                                                    {"amountType", "END_BALANCE"}});
        // Converts the own-direction closing to debit sense, the same sign the ledgers give
        // through a 贷 direction.
        int64_t sbEnd =
            cents(sb.at("balances").at(s.code)) * (std::string(s.direction) == "credit" ? -1 : 1);
        EXPECT_EQ(glEnd, dlEnd) << s.code;
        EXPECT_EQ(glEnd, sbEnd) << s.code;
    }
}

// Each test is named after its dialect, so a failure shows which database produced it.
INSTANTIATE_TEST_SUITE_P(Drivers, BooksTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) { return korvex::testing::dialectName(info.param); });
