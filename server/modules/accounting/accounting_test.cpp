// The accounting engine through the real server on SQLite and PostgreSQL:
// the status machine, review by someone else, closed periods, closing and
// carrying forward, concurrent numbering, refusals to delete what is used,
// the subject tree, tenant isolation, exports, and an invariant check after
// random valid operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "common/business_date.hpp"
#include "common/time.hpp"
#include "modules/accounting/rules.hpp"
#include "modules/auth/password.hpp"
#include "testing/test_server.hpp"
#include "testing/xlsx_read.hpp"

using namespace korvex;
using namespace korvex::accounting;
using korvex::testing::Reply;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// Every path given to call and ok is relative to this prefix; the headless login in the tenant
// test goes to the server without it.
const std::string kApi = "/api/v1/finance/accounting/";

// Compact JSON text for request bodies built as boost::json values.
std::string str(const json::value& v) {
    return json::serialize(v);
}

}  // namespace

// Each test runs once per database dialect against a new TestServer built in SetUp, signed in as
// two users so that review by someone other than the preparer can be exercised.
class AccountingTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        // An unavailable server skips the test rather than failing it; the message points at the
        // PostgreSQL URL setting.
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        demo = TestServer::bearer(server->login("demo"));
        reviewer = TestServer::bearer(server->login("reviewer"));
        // The local business date as text; voucherBody uses it as the default date, and the list
        // test cuts its first seven characters to a year-month.
        today = todayLocal().toString();
    }

    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::map<std::string, std::string>* who = nullptr) {
        // Sends to kApi + path as demo unless `who` points at other headers, and returns the reply
        // whatever its status, so refusals can be inspected.
        return server->call(method, kApi + path, body, who ? *who : demo);
    }
    json::value ok(const std::string& method, const std::string& path, const std::string& body = "",
                   const std::map<std::string, std::string>* who = nullptr) {
        auto r = call(method, path, body, who);
        // EXPECT rather than ASSERT: a failing call is reported with method, path, body and reply,
        // and the test goes on.
        EXPECT_LT(r.status, 300u) << method << " " << path << " " << body << " -> " << r.body;
        // An empty body, such as a 204 reply, becomes a null JSON value instead of a parse error.
        return r.body.empty() ? json::value() : r.json();
    }
    int64_t scalar(const std::string& sql, const std::vector<db::Value>& params = {}) {
        // rows.at(0) throws when the query yields no row, so callers ask for rows that exist or
        // for an aggregate such as COUNT.
        return server->db().query(sql, params).rows.at(0).getInt(0);
    }
    int64_t subject(const std::string& code) {
        // Looks only in enterprise 1, the demo books.
        return scalar("SELECT id FROM acc_subjects WHERE enterprise_id = 1 AND code = ?", {code});
    }
    // A voucher saved by `who` with lines (subject code, debit, credit).
    json::object voucherBody(const std::vector<std::tuple<std::string, double, double>>& lines,
                             int status, const std::string& date = "") {
        // Every line gets the same summary and amounts go out as JSON doubles; the type is set to
        // 记, which callers may replace, as the numbering test does.
        json::array entries;
        for (const auto& [code, d, c] : lines)
            entries.push_back(json::object{{"summary", "测试"},
                                           {"subjectId", subject(code)},
                                           {"debitAmount", d},
                                           {"creditAmount", c}});
        return json::object{{"voucherType", "记"},
                            {"voucherDate", date.empty() ? today : date},
                            {"voucherStatus", status},
                            {"entries", entries}};
    }
    int64_t create(int status, const std::map<std::string, std::string>* who = nullptr,
                   double amount = 100) {
        // One balanced pair, debit on 100201 and credit on 6001 for the same amount, so a pending
        // voucher passes the balance check.
        auto r = ok("POST", "vouchers",
                    str(voucherBody({{"100201", amount, 0}, {"6001", 0, amount}}, status)), who);
        return r.as_object().at("voucherId").as_int64();
    }
    int status(int64_t id) {
        // Read straight from acc_vouchers rather than through the API.
        return int(scalar("SELECT status FROM acc_vouchers WHERE id = ?", {id}));
    }
    // A voucher brought to the given status by the ordinary calls.
    int64_t inStatus(int s) {
        // Draft and voided start from a draft, since the void below is applied to a draft; every
        // other status starts as pending, which review needs.
        int64_t id = create(s == kDraft || s == kVoided ? kDraft : kPending);
        std::string ids = "[" + std::to_string(id) + "]";
        // Reviewed and posted both pass through approval by reviewer, because demo prepared the
        // voucher and may not review it; posting is then done by demo. Example: kPosted is create
        // pending, approve as reviewer, post as demo.
        if (s >= kReviewed && s <= kPosted) ok("POST", "vouchers/approve", ids, &reviewer);
        if (s == kPosted) ok("POST", "vouchers/passVouchers", ids);
        if (s == kVoided) ok("POST", "vouchers/void", ids);
        // Guards the helper itself: if the ordinary calls no longer reach s, the failure shows
        // here rather than in the action table.
        EXPECT_EQ(status(id), s);
        return id;
    }

    // Checks the books: every posted voucher balances, and the per-period
    // balances table equals a recomputation from the posted lines, with the
    // openings of each period after a closed one equal to its closing.
    void expectBooksConsistent() {
        auto& db = server->db();
        // From the kept head totals: no posted voucher may have differing debit and credit totals.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_vouchers WHERE enterprise_id = 1 AND status "
                         "= 3 AND debit_total <> credit_total"),
                  0);
        // From the lines rather than the kept totals: over all posted lines, debits minus credits
        // sum to zero; COALESCE covers books with no posted line.
        EXPECT_EQ(scalar("SELECT COALESCE(SUM(l.debit - l.credit), 0) FROM acc_voucher_lines l "
                         "JOIN acc_vouchers v ON v.id = l.voucher_id WHERE v.enterprise_id = 1 "
                         "AND v.status = 3"),
                  0);
        // Both maps are keyed by (period, subject) and hold (debit, credit) sums; rows where both
        // sums are zero are left out on each side, so a kept row at zero compares equal to no row
        // at all.
        std::map<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>> fromLines, stored;
        for (const auto& r : db.query("SELECT v.period_id, l.subject_id, SUM(l.debit), "
                                      "SUM(l.credit) FROM acc_voucher_lines l JOIN acc_vouchers "
                                      "v ON v.id = l.voucher_id WHERE v.enterprise_id = 1 AND "
                                      "v.status = 3 GROUP BY v.period_id, l.subject_id")
                                 .rows)
            if (r.getInt(2) || r.getInt(3))
                fromLines[{r.getInt(0), r.getInt(1)}] = {r.getInt(2), r.getInt(3)};
        for (const auto& r : db.query("SELECT period_id, subject_id, debit, credit FROM "
                                      "acc_subject_period_balances WHERE enterprise_id = 1")
                                 .rows)
            if (r.getInt(2) || r.getInt(3))
                stored[{r.getInt(0), r.getInt(1)}] = {r.getInt(2), r.getInt(3)};
        EXPECT_EQ(stored, fromLines);
        // Carrying forward: opening(next) = opening + debit - credit for closed periods.
        auto periods =
            db.query("SELECT id, status FROM acc_periods WHERE enterprise_id = 1 ORDER BY code");
        for (size_t i = 0; i + 1 < periods.rows.size(); ++i) {
            if (periods.rows[i].getString(1) != "closed") break;
            int64_t p = periods.rows[i].getInt(0), n = periods.rows[i + 1].getInt(0);
            std::map<int64_t, int64_t> closing, opening;
            // Closing per subject is opening + debit - credit. Example: opening 500, debit 200,
            // credit 50 gives 650, which must be the next period's opening for that subject; zero
            // values are dropped on both sides.
            for (const auto& r : db.query("SELECT subject_id, opening + debit - credit FROM "
                                          "acc_subject_period_balances WHERE enterprise_id = 1 "
                                          "AND period_id = ?",
                                          {p})
                                     .rows)
                if (r.getInt(1)) closing[r.getInt(0)] = r.getInt(1);
            for (const auto& r : db.query("SELECT subject_id, opening FROM "
                                          "acc_subject_period_balances WHERE enterprise_id = 1 "
                                          "AND period_id = ?",
                                          {n})
                                     .rows)
                if (r.getInt(1)) opening[r.getInt(0)] = r.getInt(1);
            EXPECT_EQ(opening, closing) << "period " << i;
        }
        // Lines carry their voucher's head; the kept counts and line counts
        // equal a recount.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_voucher_lines l JOIN acc_vouchers v ON v.id = "
                         "l.voucher_id WHERE l.enterprise_id = 1 AND (l.period_id IS DISTINCT "
                         "FROM v.period_id OR l.voucher_date IS DISTINCT FROM v.voucher_date OR "
                         "l.voucher_type IS DISTINCT FROM v.voucher_type OR l.voucher_no IS "
                         "DISTINCT FROM v.voucher_no OR l.voucher_status IS DISTINCT FROM "
                         "v.status)"),
                  0);
        using Key = std::tuple<int64_t, int64_t, std::string>;
        std::map<Key, std::pair<int64_t, int64_t>> counted, kept;
        // Recount per (period, status, type): the number of vouchers and the sum of their line
        // counts, over vouchers of every status.
        for (const auto& r : db.query("SELECT v.period_id, v.status, v.voucher_type, (SELECT "
                                      "COUNT(*) FROM acc_voucher_lines l WHERE l.voucher_id = "
                                      "v.id) FROM acc_vouchers v WHERE v.enterprise_id = 1")
                                 .rows) {
            auto& c = counted[{r.getInt(0), r.getInt(1), r.getString(2)}];
            c.first += 1;
            c.second += r.getInt(3);
        }
        // The kept counters, skipping rows that have fallen to zero so they match keys the recount
        // never creates.
        for (const auto& r : db.query("SELECT period_id, status, voucher_type, vouchers, lines "
                                      "FROM acc_voucher_counts WHERE enterprise_id = 1 AND "
                                      "(vouchers <> 0 OR lines <> 0)")
                                 .rows)
            kept[{r.getInt(0), r.getInt(1), r.getString(2)}] = {r.getInt(3), r.getInt(4)};
        EXPECT_EQ(kept, counted);
        // Each balance row's line_count must equal the posted lines of its period and subject.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_subject_period_balances b WHERE "
                         "b.enterprise_id = 1 AND b.line_count <> (SELECT COUNT(*) FROM "
                         "acc_voucher_lines l JOIN acc_vouchers v ON v.id = l.voucher_id WHERE "
                         "l.enterprise_id = 1 AND v.status = 3 AND v.period_id = b.period_id AND "
                         "l.subject_id = b.subject_id)"),
                  0);
        // Leaves only, and every period's openings balance.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_subject_period_balances b JOIN acc_subjects s "
                         "ON s.id = b.subject_id WHERE b.enterprise_id = 1 AND s.is_leaf = 0"),
                  0);
        // Opening is signed debit-positive, as in the closing formula above, so balanced openings
        // sum to zero.
        for (const auto& r : db.query("SELECT period_id, SUM(opening) FROM "
                                      "acc_subject_period_balances WHERE enterprise_id = 1 GROUP "
                                      "BY period_id")
                                 .rows)
            EXPECT_EQ(r.getInt(1), 0) << "openings of period " << r.getInt(0);
    }

    // Recreated in SetUp for each test.
    std::unique_ptr<TestServer> server;
    // Authorization headers for the two seeded users, passed to call as `who`.
    std::map<std::string, std::string> demo, reviewer;
    std::string today;
};

TEST_P(AccountingTest, demoBooksAreConsistent) {
    // Guards the seed the other tests rely on: they pick existing posted, reviewed and closed rows
    // with MIN(id) or LIMIT 1 and would otherwise meet an empty result.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM acc_vouchers WHERE enterprise_id = 1"), 100);
    for (int s = 0; s <= 4; ++s)
        EXPECT_GT(scalar("SELECT COUNT(*) FROM acc_vouchers WHERE enterprise_id = 1 AND status "
                         "= ?",
                         {int64_t(s)}),
                  0)
            << "status " << s;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_periods WHERE enterprise_id = 1"), 12);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_periods WHERE enterprise_id = 1 AND is_current = "
                     "1"),
              1);
    expectBooksConsistent();
    // The list serves vouchers with their lines and the names of people.
    auto list = ok("GET", "vouchers/list?pageNum=1&pageSize=10").as_object();
    EXPECT_EQ(list.at("rows").as_array().size(), 10u);
    // The count is over the whole table, so it equals the list's total only while the demo
    // enterprise is the only one with vouchers.
    EXPECT_EQ(list.at("total").as_int64(), scalar("SELECT COUNT(*) FROM acc_vouchers"));
    const auto& first = list.at("rows").as_array()[0].as_object();
    // The list nests each voucher's lines under entries, and a voucher has at least two.
    EXPECT_GE(first.at("entries").as_array().size(), 2u);
    EXPECT_TRUE(first.at("preparerBy").is_string());
}

TEST_P(AccountingTest, everyStatusAndActionThroughTheApi) {
    struct Action {
        // Pairs the rules' action with the request that performs it on a given voucher id.
        VoucherAction action;
        std::function<Reply(int64_t)> run;
    };
    auto batch = [&](const char* path, bool asReviewer) {
        // Runner for the batch endpoints, which take a JSON array of ids; review and unreview run
        // as reviewer because every voucher here is prepared by demo.
        return [this, path, asReviewer](int64_t id) {
            return call("POST", path, "[" + std::to_string(id) + "]",
                        asReviewer ? &reviewer : &demo);
        };
    };
    std::vector<Action> actions{
        {VoucherAction::Edit,
         [&](int64_t id) {
             // Edit replaces the lines with a balanced 50/50 pair and asks for draft status.
             auto b = voucherBody({{"100201", 50, 0}, {"6001", 0, 50}}, kDraft);
             b["voucherId"] = id;
             return call("PUT", "vouchers", str(b));
         }},
        {VoucherAction::Review, batch("vouchers/approve", true)},
        {VoucherAction::Unreview, batch("vouchers/unapprove", true)},
        {VoucherAction::Post, batch("vouchers/passVouchers", false)},
        {VoucherAction::Unpost, batch("vouchers/unpassVouchers", false)},
        {VoucherAction::Void, batch("vouchers/void", false)},
        {VoucherAction::Delete,
         [&](int64_t id) { return call("DELETE", "vouchers/" + std::to_string(id)); }},
        {VoucherAction::Reverse,
         [&](int64_t id) { return call("POST", "vouchers/" + std::to_string(id) + "/reverse"); }},
    };
    // Every status against every action, each on its own new voucher so that one action's effect
    // never leaks into the next case.
    for (int s = kDraft; s <= kVoided; ++s)
        for (const auto& a : actions) {
            int64_t id = inStatus(s);
            auto r = a.run(id);
            // statusRefusal from the rules gives the expected outcome: when it names a refusal the
            // server must answer 409 with that text, otherwise it must succeed.
            auto refusal = statusRefusal(s, a.action);
            std::string what = std::string(actionName(a.action)) + " in status " +
                               std::to_string(s) + ": " + r.body;
            if (refusal) {
                EXPECT_EQ(r.status, 409u) << what;
                EXPECT_NE(r.body.find(*refusal), std::string::npos) << what;
            } else {
                EXPECT_LT(r.status, 300u) << what;
            }
        }
    // The permitted actions, posts, unposts and reversals among them, must leave the books
    // consistent.
    expectBooksConsistent();
}

// The list's filters, totals and pages against the vouchers read straight
// from the tables: kept counts, subject lookups through the lines' copy of
// the head and the merge over a parent's descendants must all agree.
TEST_P(AccountingTest, voucherListFiltersAgreeWithTheVouchers) {
    // One voucher as the test expects the list to show it, with its lines' subject codes and
    // summaries.
    struct V {
        int64_t id;
        std::string date, type;
        int64_t no, status;
        std::string preparer;
        std::vector<std::pair<std::string, std::string>> lines;  // subject code, summary
    };
    std::vector<V> all;
    std::map<int64_t, size_t> at;
    // Read in the order the list is expected to serve, newest date first and then newest id; at
    // maps a voucher id to its place in all.
    for (const auto& r : server->db()
                             .query("SELECT v.id, v.voucher_date, v.voucher_type, v.voucher_no, "
                                    "v.status, u.username FROM acc_vouchers v JOIN users u ON "
                                    "u.id = v.preparer_id WHERE v.enterprise_id = 1 ORDER BY "
                                    "v.voucher_date DESC, v.id DESC")
                             .rows) {
        at[r.getInt(0)] = all.size();
        all.push_back({r.getInt(0),
                       r.getString(1),
                       r.getString(2),
                       r.getInt(3),
                       r.getInt(4),
                       r.getString(5),
                       {}});
    }
    // at.at throws for a line whose voucher was not read above, so every enterprise 1 line must
    // belong to an enterprise 1 voucher.
    for (const auto& r : server->db()
                             .query("SELECT l.voucher_id, s.code, l.summary FROM "
                                    "acc_voucher_lines l JOIN acc_subjects s ON s.id = "
                                    "l.subject_id WHERE l.enterprise_id = 1")
                             .rows)
        all[at.at(r.getInt(0))].lines.push_back({r.getString(1), r.getString(2)});
    std::string month = today.substr(0, 7);
    // The month before today's: the first of the current month minus one day, cut to year and
    // month, which also crosses into the prior year in January.
    std::string before = BusinessDate::parse(month + "-01")->plusDays(-1).toString().substr(0, 7);
    // A summary from real data, so the summary filters match at least the newest voucher, which
    // must have a line.
    std::string summary = all.front().lines.front().second;
    // Percent-encodes every byte that is not an ASCII letter or digit as %XX in upper-case hex, so
    // a space becomes %20 and each byte of a multi-byte character gets its own escape; buf holds
    // the three characters and the terminator.
    auto enc = [](const std::string& text) {
        std::string out;
        char buf[4];
        for (unsigned char ch : text) {
            if (std::isalnum(ch)) {
                out += char(ch);
            } else {
                std::snprintf(buf, sizeof buf, "%%%02X", ch);
                out += buf;
            }
        }
        return out;
    };
    auto hasLine = [](const V& v, auto pred) {
        return std::any_of(v.lines.begin(), v.lines.end(), pred);
    };
    auto inMonths = [](const V& v, const std::string& a, const std::string& b) {
        // Year-month strings are fixed width and zero-padded, so comparing them as text orders
        // them by date.
        return v.date.substr(0, 7) >= a && v.date.substr(0, 7) <= b;
    };
    struct Case {
        std::string query;
        std::function<bool(const V&)> keep;
    };
    // Each query string is paired with the predicate that picks the same vouchers from the tables;
    // the empty query lists everything.
    std::vector<Case> cases{
        {"", [](const V&) { return true; }},
        {"voucherStatus=3", [](const V& v) { return v.status == 3; }},
        {"voucherType=" + enc("转"), [](const V& v) { return v.type == "转"; }},
        {"voucherDateStart=" + before + "&voucherDateEnd=" + month,
         [&](const V& v) { return inMonths(v, before, month); }},
        {"voucherDateStart=" + month + "&voucherDateEnd=" + month + "&voucherStatus=1",
         [&](const V& v) { return inMonths(v, month, month) && v.status == 1; }},
        {"subjectId=" + std::to_string(subject("1002")),
         [&](const V& v) {
             // Filtering by a parent subject takes in its descendants, so any line whose code
             // starts with 1002 counts; rfind with position 0 is a prefix test.
             return hasLine(v, [](const auto& l) { return l.first.rfind("1002", 0) == 0; });
         }},
        {"subjectId=" + std::to_string(subject("6001")) + "&voucherDateStart=" + before +
             "&voucherDateEnd=" + month,
         [&](const V& v) {
             // 6001 is matched exactly here, not by prefix.
             return inMonths(v, before, month) &&
                    hasLine(v, [](const auto& l) { return l.first == "6001"; });
         }},
        {"subjectId=" + std::to_string(subject("1002")) +
             "&voucherStatus=3&summary=" + enc(summary),
         [&](const V& v) {
             // Both conditions must hold on the same line: a subject in the 1002 family whose
             // summary contains the text.
             return v.status == 3 && hasLine(v, [&](const auto& l) {
                        return l.first.rfind("1002", 0) == 0 &&
                               l.second.find(summary) != std::string::npos;
                    });
         }},
        {"summary=" + enc(summary),
         [&](const V& v) {
             return hasLine(
                 v, [&](const auto& l) { return l.second.find(summary) != std::string::npos; });
         }},
        {"preparerBy=review&subjectId=" + std::to_string(subject("6602")),
         [&](const V& v) {
             // The query sends only the partial name review, and the vouchers prepared by reviewer
             // are the ones expected back.
             return v.preparer == "reviewer" &&
                    hasLine(v, [](const auto& l) { return l.first.rfind("6602", 0) == 0; });
         }},
        {"voucherNo=1", [](const V& v) { return v.no == 1; }},
    };
    // Expected ids keep the order of all; the reply's total must count every match, and its rows
    // must be the right slice of them.
    for (const auto& cs : cases) {
        std::vector<int64_t> expected;
        for (const auto& v : all)
            if (cs.keep(v)) expected.push_back(v.id);
        for (int page : {1, 2}) {
            std::string path = "vouchers/list?pageNum=" + std::to_string(page) + "&pageSize=7";
            if (!cs.query.empty()) path += "&" + cs.query;
            auto r = ok("GET", path).as_object();
            EXPECT_EQ(r.at("total").as_int64(), int64_t(expected.size())) << cs.query;
            std::vector<int64_t> got, want;
            for (const auto& row : r.at("rows").as_array())
                got.push_back(row.as_object().at("voucherId").as_int64());
            // Page p of size 7 covers expected indexes (p-1)*7 to p*7 - 1. Example: 10 matches
            // give indexes 0 to 6 on page 1 and 7 to 9 on page 2; with 3 matches page 2 is empty.
            for (size_t i = (page - 1) * 7; i < expected.size() && i < size_t(page) * 7; ++i)
                want.push_back(expected[i]);
            EXPECT_EQ(got, want) << cs.query << " page " << page;
        }
    }
    // Makes sure the 1002 case spans more than one page, so its page-2 comparison is not trivially
    // empty.
    EXPECT_GT(
        ok("GET", "vouchers/list?pageNum=1&pageSize=7&subjectId=" + std::to_string(subject("1002")))
            .as_object()
            .at("total")
            .as_int64(),
        7);
}

TEST_P(AccountingTest, reviewNeedsSomeoneElseAndBatchesAreAllOrNothing) {
    // demo prepares this voucher and asks to review it, which must be refused.
    int64_t mine = create(kPending);
    auto self = call("POST", "vouchers/approve", "[" + std::to_string(mine) + "]");
    EXPECT_EQ(self.status, 409u);
    EXPECT_NE(self.body.find("不能审核自己制单的凭证"), std::string::npos) << self.body;

    int64_t theirs = create(kPending, &reviewer);
    // reviewer may review mine but not theirs, which reviewer prepared; the whole batch must be
    // refused and name the offending voucher by its type prefix.
    auto mixed = call("POST", "vouchers/approve",
                      "[" + std::to_string(mine) + "," + std::to_string(theirs) + "]", &reviewer);
    EXPECT_EQ(mixed.status, 409u);
    EXPECT_NE(mixed.body.find("不能审核自己制单的凭证"), std::string::npos);
    EXPECT_NE(mixed.body.find("记-"), std::string::npos) << "names the voucher: " << mixed.body;
    // All or nothing: mine, which alone would pass, stays pending too.
    EXPECT_EQ(status(mine), kPending);
    EXPECT_EQ(status(theirs), kPending);

    ok("POST", "vouchers/approve", "[" + std::to_string(mine) + "]", &reviewer);
    EXPECT_EQ(status(mine), kReviewed);
    // The reviewer recorded is the user who approved, not the preparer.
    EXPECT_EQ(scalar("SELECT reviewer_id FROM acc_vouchers WHERE id = ?", {mine}),
              scalar("SELECT id FROM users WHERE username = 'reviewer'"));
    ok("POST", "vouchers/passVouchers", "[" + std::to_string(mine) + "]");
    // Posting stamps posted_at.
    EXPECT_FALSE(server->db()
                     .query("SELECT posted_at FROM acc_vouchers WHERE id = ?", {mine})
                     .rows[0]
                     .isNull(0));
    // The audit trail holds every change of state.
    auto trail = ok("GET", "vouchers/" + std::to_string(mine) + "/audit").at("rows").as_array();
    std::vector<std::string> actions;
    for (const auto& t : trail) actions.push_back(std::string(t.at("action").as_string()));
    // Exactly these three in this order, so the refused approvals above left no entry in the
    // trail.
    EXPECT_EQ(actions, (std::vector<std::string>{"create", "review", "post"}));
}

TEST_P(AccountingTest, submitRefusesWhatDoesNotBalance) {
    struct Case {
        json::object body;
        std::string message;
    } cases[] = {
        {voucherBody({{"100201", 100, 0}, {"6001", 0, 90}}, kPending),
         "借贷不平衡：借方合计 100.00，贷方合计 90.00"},
        {voucherBody({{"100201", 100, 0}}, kPending), "凭证至少需要两条分录"},
        {voucherBody({{"1002", 100, 0}, {"6001", 0, 100}}, kPending), "不是末级科目"},
        {voucherBody({{"100201", 100, 50}, {"6001", 0, 50}}, kPending),
         "不能同时录入借方和贷方金额"},
        {voucherBody({{"100201", -100, 0}, {"6001", 0, -100}}, kDraft), "的金额必须大于 0"},
        {voucherBody({{"100201", 100, 0}, {"6001", 0, 100}}, kPending, "1999-01-05"),
         "不在任何会计期间内"},
    };
    int64_t before = scalar("SELECT COUNT(*) FROM acc_vouchers");
    for (const auto& c : cases) {
        auto r = call("POST", "vouchers", str(c.body));
        EXPECT_EQ(r.status, 400u) << r.body;
        EXPECT_NE(r.body.find(c.message), std::string::npos) << r.body;
    }
    // No refused submission may leave a voucher behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_vouchers"), before);
    // An unbalanced draft is kept as it is.
    ok("POST", "vouchers", str(voucherBody({{"100201", 100, 0}, {"6001", 0, 90}}, kDraft)));
    // A disabled subject cannot be used for a submitted voucher.
    server->db().exec("UPDATE acc_subjects SET enabled = 0 WHERE code = '6051'");
    // With 6051 disabled straight in the table, a pending voucher on it must carry the disabled
    // refusal text; only the text is checked, not the status.
    auto r = call("POST", "vouchers",
                  str(voucherBody({{"100201", 100, 0}, {"6051", 0, 100}}, kPending)));
    EXPECT_NE(r.body.find("已停用"), std::string::npos) << r.body;
}

TEST_P(AccountingTest, amountsTravelAsExactDecimalNumbers) {
    // 0.1 + 0.2 balances 0.3 exactly, and each figure goes out as its digits
    // (never a binary double such as 0.30000000000000004 or 1E-1).
    auto id = ok("POST", "vouchers",
                 R"({"voucherType":"记","voucherDate":")" + today +
                     R"(","voucherStatus":1,"entries":[)"
                     R"({"summary":"a","subjectId":)" +
                     std::to_string(subject("100201")) +
                     R"(,"debitAmount":0.1,"creditAmount":0},)"
                     R"({"summary":"b","subjectId":)" +
                     std::to_string(subject("660201")) +
                     R"(,"debitAmount":"0.2","creditAmount":""},)"
                     R"({"summary":"c","subjectId":)" +
                     std::to_string(subject("6001")) + R"(,"debitAmount":0,"creditAmount":0.3}]})")
                  .as_object()
                  .at("voucherId")
                  .as_int64();
    // The raw reply is searched because a JSON parser would hide how figures are written: each has
    // two decimals, and zero credits, sent as 0 or as an empty string, come back as 0.00.
    auto r = call("GET", "vouchers/" + std::to_string(id));
    ASSERT_EQ(r.status, 200u) << r.body;
    for (const char* text :
         {R"("debitTotal":0.30,)", R"("creditTotal":0.30,)", R"("debitAmount":0.10,)",
          R"("debitAmount":0.20,)", R"("creditAmount":0.30,)", R"("creditAmount":0.00,)"})
        EXPECT_NE(r.body.find(text), std::string::npos) << text << " in " << r.body;
    // Parsing 0.30 yields the same double as the literal 0.3, so exact equality holds.
    EXPECT_EQ(r.json().as_object().at("debitTotal").as_double(), 0.3);
    // Kept in cents: 0.1 + 0.2 is 10 + 20 = 30.
    EXPECT_EQ(scalar("SELECT debit_total FROM acc_vouchers WHERE id = ?", {id}), 30);
}

TEST_P(AccountingTest, closedPeriodsRefuseEntriesPostingAndUnposting) {
    // The latest closed period; the test needs the seed to hold one, with at least one posted
    // voucher in it.
    auto closed = server->db().query(
        "SELECT id, code, start_date FROM acc_periods WHERE enterprise_id = 1 AND status = "
        "'closed' ORDER BY code DESC LIMIT 1");
    int64_t periodId = closed.rows[0].getInt(0);
    std::string code = closed.rows[0].getString(1), date = closed.rows[0].getString(2);
    // Its start date lies inside the closed period, so even a draft there is refused with 409
    // naming the period code.
    auto r = call("POST", "vouchers",
                  str(voucherBody({{"100201", 100, 0}, {"6001", 0, 100}}, kDraft, date)));
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("会计期间 " + code + " 已结账"), std::string::npos) << r.body;

    // The lowest-id posted voucher of that period; unposting it is refused because the period is
    // closed.
    int64_t posted =
        scalar("SELECT MIN(id) FROM acc_vouchers WHERE period_id = ? AND status = 3", {periodId});
    r = call("POST", "vouchers/unpassVouchers", "[" + std::to_string(posted) + "]");
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("已结账，不能反过账"), std::string::npos) << r.body;
    // A reviewed voucher left in a closed period (older data) is not posted.
    server->db().exec("UPDATE acc_vouchers SET status = 2 WHERE id = ?", {posted});
    // With the voucher pushed back to reviewed in the table, posting into the closed period must
    // be refused as well.
    r = call("POST", "vouchers/passVouchers", "[" + std::to_string(posted) + "]");
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("已结账，不能过账"), std::string::npos) << r.body;
}

TEST_P(AccountingTest, closingChecksThenCarriesBalancesForwardAndReopeningIsOrdered) {
    // Open periods in code order; the first two are the earliest open period and the one after it.
    auto open = server->db().query(
        "SELECT id, code FROM acc_periods WHERE enterprise_id = 1 AND status = 'open' ORDER BY "
        "code");
    ASSERT_GE(open.rows.size(), 2u);
    int64_t firstOpen = open.rows[0].getInt(0);
    std::string code = open.rows[0].getString(1), later = open.rows[1].getString(1);

    // Closing must go in order: the later period is refused and the reply names the earlier one.
    auto r = call("GET", "periods/closing?period=" + later);
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("请先结账之前的会计期间 " + code), std::string::npos) << r.body;

    // The count of vouchers in statuses 0 to 2 in that period must appear in the refusal.
    int64_t unposted =
        scalar("SELECT COUNT(*) FROM acc_vouchers WHERE period_id = ? AND status IN (0, 1, 2)",
               {firstOpen});
    ASSERT_GT(unposted, 0);
    r = call("GET", "periods/closing?period=" + code);
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("还有 " + std::to_string(unposted) + " 张凭证未过账"), std::string::npos)
        << r.body;

    // Post what is reviewed (as the demo's reviewer set it up), then close.
    std::string ids;
    // Posting what is already reviewed there and forcing the remaining 0 and 1 vouchers to status
    // 4 in the table leaves nothing unposted, so closing can pass.
    for (const auto& row : server->db()
                               .query("SELECT id FROM acc_vouchers WHERE period_id = ? AND "
                                      "status = 2",
                                      {firstOpen})
                               .rows)
        ids += (ids.empty() ? "" : ",") + std::to_string(row.getInt(0));
    ok("POST", "vouchers/passVouchers", "[" + ids + "]");
    server->db().exec("UPDATE acc_vouchers SET status = 4 WHERE period_id = ? AND status IN (0, 1)",
                      {firstOpen});
    ok("GET", "periods/closing?period=" + code);
    // Closing carries balances into the next period, which the consistency check verifies.
    expectBooksConsistent();
    auto list = ok("GET", "periods/list").at("rows").as_array();
    for (const auto& p : list) {
        if (p.at("periodCode").as_string() == code) {
            // The list reports the closed period both as a number and as the text closed, and the
            // next period has become current.
            EXPECT_EQ(p.at("periodStatus").as_int64(), 3);
            EXPECT_EQ(p.at("status").as_string(), "closed");
        }
        if (p.at("periodCode").as_string() == later) {
            EXPECT_EQ(p.at("isCurrent").as_int64(), 1);
        }
    }
    // Entering into the closed period is refused now.
    r = call("DELETE", "periods/" + std::to_string(firstOpen));
    // Deleting the period just closed must answer 409.
    EXPECT_EQ(r.status, 409u);

    // Only the latest closed period reopens, and the reason is kept.
    auto earlier = server->db().query(
        "SELECT code FROM acc_periods WHERE status = 'closed' ORDER BY code LIMIT 1");
    // The earliest closed period cannot be reopened while a later one is closed; the refusal names
    // the latest, which is now code.
    r = call("GET", "periods/unclosing?period=" + earlier.rows[0].getString(0) +
                        "&reason=%E6%89%8B%E5%8A%A8");
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("只能反结账最近一个已结账的期间 " + code), std::string::npos);
    // Reopening the latest works; the reason is sent URL-encoded and the check below reads the
    // stored text back.
    ok("GET", "periods/unclosing?period=" + code + "&reason=%E6%89%8B%E5%8A%A8%E5%8F%8D%E7%BB%93");
    EXPECT_EQ(server->db()
                  .query("SELECT reopen_reason, status FROM acc_periods WHERE id = ?", {firstOpen})
                  .rows[0]
                  .getString(0),
              "手动反结");
    // The reopened period becomes current again, and the books must still agree.
    EXPECT_EQ(scalar("SELECT is_current FROM acc_periods WHERE id = ?", {firstOpen}), 1);
    expectBooksConsistent();
}

TEST_P(AccountingTest, periodsRefuseBadDatesOverlapsAndInitByYearMakesTwelve) {
    struct Case {
        std::string body;
        unsigned status;
        std::string message;
    } cases[] = {
        {R"({"periodCode":"2030-1","periodName":"x","startDate":"2030-01-01","endDate":"2030-01-31"})",
         400, "期间编码格式应为 YYYYMM"},
        {R"({"periodCode":"203001","periodName":"x","startDate":"2030-01-31","endDate":"2030-01-01"})",
         400, "期间开始日期不能晚于结束日期"},
        {R"({"periodCode":"203001","periodName":"x","startDate":"2030-02-30","endDate":"2030-03-01"})",
         400, "期间开始日期格式无效"},
        {R"({"periodCode":"203001","periodName":" ","startDate":"2030-01-01","endDate":"2030-01-31"})",
         400, "期间名称不能为空"},
    };
    // Each body breaks one rule of period input: code format, order of dates, an impossible date,
    // a blank name.
    for (const auto& c : cases) {
        auto r = call("POST", "periods", c.body);
        EXPECT_EQ(r.status, c.status) << c.body << r.body;
        EXPECT_NE(r.body.find(c.message), std::string::npos) << r.body;
    }
    // A year makes twelve periods once; a second call conflicts, and 1999 is refused as bad input.
    ok("GET", "periods/initByYear?year=2031");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_periods WHERE year = 2031"), 12);
    auto again = call("GET", "periods/initByYear?year=2031");
    EXPECT_EQ(again.status, 409u);
    EXPECT_EQ(call("GET", "periods/initByYear?year=1999").status, 400u);
    // A period whose only voucher was deleted again can be deleted.
    auto v = ok("POST", "vouchers",
                str(voucherBody({{"100201", 5, 0}, {"6001", 0, 5}}, kDraft, "2031-05-10")));
    // A period whose only voucher was created and then deleted can be removed, leaving eleven for
    // the year.
    ok("DELETE", "vouchers/" + std::to_string(v.at("voucherId").as_int64()));
    ok("DELETE",
       "periods/" + std::to_string(scalar("SELECT id FROM acc_periods WHERE code = '203105'")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_periods WHERE year = 2031"), 11);
    auto overlap = call(
        "POST", "periods",
        R"({"periodCode":"203113","periodName":"x","startDate":"2031-03-15","endDate":"2031-04-15"})");
    EXPECT_EQ(overlap.status, 400u);  // 13 is not a month
    overlap = call(
        "POST", "periods",
        R"({"periodCode":"203201","periodName":"x","startDate":"2031-12-15","endDate":"2032-01-31"})");
    // A period reaching into an existing month is refused with 409 naming the period it overlaps.
    EXPECT_EQ(overlap.status, 409u);
    EXPECT_NE(overlap.body.find("日期与会计期间 203112 重叠"), std::string::npos) << overlap.body;
}

TEST_P(AccountingTest, numbersStayUniqueWhenTwoWritersSaveAtOnce) {
    const int perThread = 12;
    // Shared by both writer threads, hence atomic; saved keeps counting across the two rounds.
    std::atomic<int> saved{0}, refused{0};
    // Each writer saves perThread drafts of type 转. Without a number the server assigns one; with
    // a number it first asks nextVoucherNo and then saves, so two writers can be handed the same
    // number and one may be refused.
    auto writer = [&](const std::map<std::string, std::string>* who, bool withNumber) {
        for (int i = 0; i < perThread; ++i) {
            auto body = voucherBody({{"100201", 10, 0}, {"6001", 0, 10}}, kDraft);
            body["voucherType"] = "转";
            if (withNumber) {
                auto n = call("POST", "vouchers/nextVoucherNo",
                              R"({"voucherType":"转","voucherDate":")" + today + "\"}", who);
                body["voucherNo"] = n.json().at("voucherNo");
            }
            auto r = call("POST", "vouchers", str(body), who);
            // Only 200 counts as saved and only a 409 with the already-used text as a refusal; any
            // other reply fails the test.
            if (r.status == 200)
                ++saved;
            else if (r.status == 409 && r.body.find("已被使用") != std::string::npos)
                ++refused;
            else
                ADD_FAILURE() << r.status << " " << r.body;
        }
    };
    std::thread a(writer, &demo, false), b(writer, &reviewer, false);
    a.join();
    b.join();
    // After the first round: 2 × 12 = 24 saves, none refused.
    EXPECT_EQ(saved.load(), 2 * perThread) << "numbers given by the server never collide";
    std::thread c(writer, &demo, true), d(writer, &reviewer, true);
    c.join();
    d.join();
    // After the second round every attempt, 4 × 12 = 48 in all, is either saved or refused, the
    // first round's 24 included in saved.
    EXPECT_EQ(saved.load() + refused.load(), 4 * perThread);
    // Whatever the interleaving, no period, type and number occurs twice.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT period_id, voucher_type, voucher_no FROM "
                     "acc_vouchers GROUP BY period_id, voucher_type, voucher_no HAVING COUNT(*) "
                     "> 1) d"),
              0);
}

TEST_P(AccountingTest, subjectTreeRules) {
    // A child gets the next code when none is sent; its parent stops being a leaf.
    int64_t parent = subject("1221");
    // No subjectCode is sent, so the server picks the code under 1221, expected as 122101.
    auto made = ok(
        "POST", "subjects",
        R"({"subjectName":"员工借款","subjectLevel":2,"parentCode":"1221","subjectType":1,"direction":1})");
    EXPECT_EQ(scalar("SELECT is_leaf FROM acc_subjects WHERE id = ?", {parent}), 0);
    int64_t child = made.at("subjectId").as_int64();
    auto detail = ok("GET", "subjects/" + std::to_string(child)).at("data").as_object();
    EXPECT_EQ(detail.at("subjectCode").as_string(), "122101");
    EXPECT_EQ(detail.at("parentCode").as_string(), "1221");
    EXPECT_EQ(detail.at("subjectLevel").as_int64(), 2);
    // Grandchild, then moving the child under 1123 recodes the subtree.
    ok("POST", "subjects",
       R"({"subjectCode":"12210101","subjectName":"张三","subjectLevel":3,"parentCode":"122101","subjectType":1,"direction":1})");
    // Moving the child under 1123 recodes it to 112301 and its own child to 11230101 at level 3;
    // 1221 has no children left and becomes a leaf again.
    ok("PUT", "subjects",
       R"({"subjectId":)" + std::to_string(child) +
           R"(,"subjectCode":"122101","subjectName":"员工借款","subjectLevel":2,"parentCode":"1123","subjectType":1,"direction":1,"status":1})");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM acc_subjects WHERE code = '112301'"), 1);
    EXPECT_EQ(scalar("SELECT level FROM acc_subjects WHERE code = '11230101'"), 3);
    EXPECT_EQ(scalar("SELECT is_leaf FROM acc_subjects WHERE id = ?", {parent}), 1);
    // A cycle, a type mismatch, a sixth level, a parent with entries, a duplicate.
    struct Case {
        std::string body;
        std::string message;
    } refusals[] = {
        {R"({"subjectId":)" + std::to_string(child) +
             R"(,"subjectCode":"112301","subjectName":"员工借款","subjectLevel":4,"parentCode":"11230101","subjectType":1,"direction":1})",
         "不能移动到自身后代节点下"},
        {R"({"subjectName":"x","subjectLevel":2,"parentCode":"1123","subjectType":2,"direction":1})",
         "科目类型必须与上级科目一致"},
        {R"({"subjectName":"x","subjectLevel":2,"parentCode":"6001","subjectType":5,"direction":2})",
         "已有凭证分录，不能增加下级科目"},
        {R"({"subjectCode":"1001","subjectName":"x","subjectLevel":1,"parentCode":"0","subjectType":1,"direction":1})",
         "科目编码 1001 已存在"},
        {R"({"subjectName":"","subjectLevel":1,"subjectType":1,"direction":1})",
         "科目名称不能为空"},
    };
    // A body with subjectId is an update sent as PUT, the others create; only a 4xx status and the
    // message are checked. The cases move the child under its own child, give a type other than
    // parent 1123's, add under 6001 which has lines, reuse 1001 and leave the name empty.
    for (const auto& c : refusals) {
        bool update = c.body.find("subjectId") != std::string::npos;
        auto r = call(update ? "PUT" : "POST", "subjects", c.body);
        EXPECT_GE(r.status, 400u) << c.body;
        EXPECT_NE(r.body.find(c.message), std::string::npos) << r.body;
    }
    std::string code = "11230101";
    // Adds levels 4 and 5 beneath 11230101, each code extending its parent's by 01, so code ends
    // as the level-5 subject.
    for (int level = 4; level <= 5; ++level) {
        ok("POST", "subjects",
           R"({"subjectName":"层级","subjectLevel":)" + std::to_string(level) +
               R"(,"parentCode":")" + code + R"(","subjectType":1,"direction":1})");
        code += "01";
    }
    // A child of the level-5 subject is refused even though the request claims level 5.
    auto deep = call("POST", "subjects",
                     R"({"subjectName":"第六级","subjectLevel":5,"parentCode":")" + code +
                         R"(","subjectType":1,"direction":1})");
    EXPECT_EQ(deep.status, 400u);
    EXPECT_NE(deep.body.find("科目级次不能超过 5 级"), std::string::npos) << deep.body;

    // The list serves page and picker fields; filters narrow it.
    auto list = ok("GET", "subjects/list?subjectType=1&status=1&subjectCode=1002").as_array();
    ASSERT_FALSE(list.empty());
    // The code filter works as a prefix, and each row carries both field sets with equal values.
    for (const auto& s : list) {
        EXPECT_EQ(std::string(s.at("subjectCode").as_string()).substr(0, 4), "1002");
        EXPECT_EQ(s.at("id"), s.at("subjectId"));
        EXPECT_EQ(s.at("name"), s.at("subjectName"));
        EXPECT_EQ(s.at("level"), s.at("subjectLevel"));
    }
    // The demo books already hold subjects, so writing the standard chart again conflicts; the
    // empty enterprise in the tenant test is accepted.
    EXPECT_EQ(call("GET", "subjects/init/current").status, 409u);
}

TEST_P(AccountingTest, usedSubjectsAndAuxiliaryItemsCannotBeDeleted) {
    // 6001 has lines and 2221 has children, so both are refused; 6901 is unused and deletes with
    // 204.
    auto r = call("DELETE", "subjects/" + std::to_string(subject("6001")));
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("已有凭证分录，不能删除"), std::string::npos) << r.body;
    r = call("DELETE", "subjects/" + std::to_string(subject("2221")));
    EXPECT_NE(r.body.find("有下级科目，不能删除"), std::string::npos) << r.body;
    EXPECT_EQ(call("DELETE", "subjects/" + std::to_string(subject("6901"))).status, 204u);

    int64_t used =
        scalar("SELECT MIN(aux_item_id) FROM acc_voucher_lines WHERE aux_item_id IS NOT NULL");
    // An auxiliary item used by some line cannot be deleted, nor can its type.
    r = call("DELETE", "auxiliary-items/" + std::to_string(used));
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("已被凭证分录使用，不能删除"), std::string::npos) << r.body;
    int64_t type = scalar("SELECT type_id FROM acc_aux_items WHERE id = ?", {used});
    r = call("DELETE", "auxiliary-types/" + std::to_string(type));
    EXPECT_EQ(r.status, 409u);
    // A new item in that type; a second with the same item code is refused, and the unused new
    // item deletes with 204.
    auto item =
        ok("POST", "auxiliary-items",
           R"({"typeId":)" + std::to_string(type) +
               R"(,"itemCode":"ZZ9","itemName":"临时","status":1,"createdTime":"2024-05-01"})");
    auto dup =
        call("POST", "auxiliary-items",
             R"({"typeId":)" + std::to_string(type) + R"(,"itemCode":"ZZ9","itemName":"x"})");
    EXPECT_EQ(dup.status, 409u);
    EXPECT_EQ(
        call("DELETE", "auxiliary-items/" + std::to_string(item.at("itemId").as_int64())).status,
        204u);
    // Items: paging by the server, the whole list for the picker.
    auto page =
        ok("GET", "auxiliary-items/list?typeId=" + std::to_string(type) + "&pageNum=1&pageSize=2")
            .as_object();
    // With pageNum and pageSize the server pages; without them the full list returns, as many rows
    // as the paged total.
    EXPECT_EQ(page.at("rows").as_array().size(), 2u);
    EXPECT_GT(page.at("total").as_int64(), 2);
    auto all = ok("GET", "auxiliary-items/list?typeId=" + std::to_string(type)).as_object();
    EXPECT_EQ(int64_t(all.at("rows").as_array().size()), page.at("total").as_int64());
}

TEST_P(AccountingTest, entryLinesFollowTheirVoucher) {
    int64_t pending = create(kPending);
    // A credit line of 25 added to the balanced 100/100 voucher; voucherId is sent here as a
    // string and later as a number, and both must be taken.
    auto line = ok("POST", "entries",
                   R"({"voucherId":")" + std::to_string(pending) + R"(","entryNo":3,"subjectId":)" +
                       std::to_string(subject("6001")) +
                       R"(,"debitAmount":0,"creditAmount":25,"summary":"补录"})")
                    .as_object();
    // The voucher no longer balances: totals follow and it goes back to draft.
    EXPECT_EQ(line.at("voucherStatus").as_int64(), kDraft);
    // Totals are in cents: credit 100 + 25 = 125.00 is 12500.
    EXPECT_EQ(scalar("SELECT credit_total FROM acc_vouchers WHERE id = ?", {pending}), 12500);
    int64_t entry = line.at("entryId").as_int64();
    ok("PUT", "entries",
       R"({"entryId":)" + std::to_string(entry) + R"(,"voucherId":)" + std::to_string(pending) +
           R"(,"entryNo":3,"subjectId":)" + std::to_string(subject("6001")) +
           R"(,"debitAmount":0,"creditAmount":30})");
    // Updating the line to 30 gives 130.00; deleting it brings the credit back to 100.00.
    EXPECT_EQ(scalar("SELECT credit_total FROM acc_vouchers WHERE id = ?", {pending}), 13000);
    ok("DELETE", "entries/" + std::to_string(entry));
    EXPECT_EQ(scalar("SELECT credit_total FROM acc_vouchers WHERE id = ?", {pending}), 10000);

    int64_t posted = inStatus(kPosted);
    int64_t postedLine =
        scalar("SELECT MIN(id) FROM acc_voucher_lines WHERE voucher_id = ?", {posted});
    // On a posted voucher lines can be neither deleted nor added.
    auto r = call("DELETE", "entries/" + std::to_string(postedLine));
    EXPECT_EQ(r.status, 409u);
    EXPECT_NE(r.body.find("已过账的凭证不能修改"), std::string::npos) << r.body;
    r = call("POST", "entries",
             R"({"voucherId":)" + std::to_string(posted) + R"(,"entryNo":9,"debitAmount":1})");
    EXPECT_EQ(r.status, 409u);
    auto list = ok("GET", "entries/list?pageNum=1&pageSize=5&voucherId=" + std::to_string(posted))
                    .as_object();
    // The posted voucher still holds the two lines create gave it.
    EXPECT_EQ(list.at("total").as_int64(), 2);
    expectBooksConsistent();
}

TEST_P(AccountingTest, anotherEnterpriseSeesAndTouchesNothing) {
    auto& db = server->db();
    int64_t ent = 0;
    // A second enterprise, its user and a membership with finance scopes, written straight into
    // the tables on one connection.
    db.withConnection([&](db::Connection& c) {
        ent = c.insert("INSERT INTO enterprises (name, created_at) VALUES ('Other Co', 0)");
        int64_t user = c.insert(
            "INSERT INTO users (enterprise_id, username, display_name, password_hash, "
            "created_at) VALUES (?, 'other', '他人', ?, 0)",
            {ent, auth::hashPassword(korvex::testing::kPassword)});
        c.exec(
            "INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, "
            "'launcher:finance:read finance:read finance:write finance:review')",
            {ent, user});
    });
    // The new user signs in by company name and product; its bearer headers become other.
    auto login = server->call("POST", "/api/v1/auth/headless-login",
                              str(json::object{{"companyName", "Other Co"},
                                               {"username", "other"},
                                               {"password", korvex::testing::kPassword},
                                               {"productId", "finance"}}));
    ASSERT_EQ(login.status, 200u) << login.body;
    auto other = TestServer::bearer(login.json().as_object());

    // Ids of demo rows as text, so each probe below targets a record of enterprise 1.
    auto id = [&](const char* sql) { return std::to_string(scalar(sql)); };
    // A pending demo voucher, checked at the end to be unchanged.
    std::string v = id("SELECT MIN(id) FROM acc_vouchers WHERE enterprise_id = 1 AND status = 1");
    std::string posted =
        id("SELECT MIN(id) FROM acc_vouchers WHERE enterprise_id = 1 AND status = 3");
    std::string line = id("SELECT MIN(id) FROM acc_voucher_lines WHERE enterprise_id = 1");
    std::string s =
        id("SELECT MIN(id) FROM acc_subjects WHERE enterprise_id = 1 AND is_leaf = 1 "
           "AND code = '6901'");
    std::string p = id("SELECT MIN(id) FROM acc_periods WHERE enterprise_id = 1");
    std::string code = server->db()
                           .query(
                               "SELECT code FROM acc_periods WHERE enterprise_id = 1 AND "
                               "status = 'closed' ORDER BY code DESC LIMIT 1")
                           .rows[0]
                           .getString(0);
    std::string t = id("SELECT MIN(id) FROM acc_aux_types WHERE enterprise_id = 1");
    std::string it = id("SELECT MIN(id) FROM acc_aux_items WHERE enterprise_id = 1");
    struct Probe {
        std::string method, path, body;
    } probes[] = {
        {"GET", "vouchers/" + v, ""},
        {"GET", "vouchers/" + v + "/audit", ""},
        {"PUT", "vouchers", R"({"voucherId":)" + v + R"(,"voucherDate":"2020-01-01"})"},
        {"DELETE", "vouchers/" + v, ""},
        {"POST", "vouchers/approve", "[" + v + "]"},
        {"POST", "vouchers/passVouchers", "[" + v + "]"},
        {"POST", "vouchers/unpassVouchers", "[" + posted + "]"},
        {"POST", "vouchers/void", "[" + v + "]"},
        {"POST", "vouchers/" + posted + "/reverse", ""},
        {"GET", "entries/" + line, ""},
        {"DELETE", "entries/" + line, ""},
        {"GET", "subjects/" + s, ""},
        {"DELETE", "subjects/" + s, ""},
        {"GET", "periods/" + p, ""},
        {"DELETE", "periods/" + p, ""},
        {"GET", "periods/unclosing?period=" + code + "&reason=x", ""},
        {"GET", "auxiliary-types/" + t, ""},
        {"DELETE", "auxiliary-types/" + t, ""},
        {"GET", "auxiliary-items/" + it, ""},
        {"DELETE", "auxiliary-items/" + it, ""},
        {"POST", "entries", R"({"voucherId":)" + v + R"(,"entryNo":1,"debitAmount":1})"},
    };
    // Every probe on demo data must be refused with a client error: at least 400 and below 500,
    // neither a success nor a server failure.
    for (const auto& pr : probes) {
        auto r = server->call(pr.method, kApi + pr.path, pr.body, other);
        EXPECT_GE(r.status, 400u) << pr.method << " " << pr.path << " " << r.body;
        EXPECT_LT(r.status, 500u) << pr.method << " " << pr.path << " " << r.body;
    }
    // Lists seen by the other enterprise are empty; the subjects list is a bare array, hence the
    // separate check.
    for (const char* list : {"vouchers/list?pageNum=1&pageSize=10", "entries/list?pageNum=1",
                             "periods/list", "auxiliary-types/list", "auxiliary-items/list"}) {
        auto r = server->call("GET", kApi + list, "", other);
        EXPECT_EQ(r.json().at("total").as_int64(), 0) << list;
    }
    EXPECT_TRUE(server->call("GET", kApi + "subjects/list", "", other).json().as_array().empty());
    // The other enterprise may write the standard chart into its own empty books.
    auto init = server->call("GET", kApi + "subjects/init/current", "", other);
    // Unlike the demo books, these empty books accept the standard chart, which brings more than
    // 80 subjects.
    EXPECT_EQ(init.status, 200u) << init.body;
    EXPECT_GT(scalar("SELECT COUNT(*) FROM acc_subjects WHERE enterprise_id = ?", {ent}), 80);
    // Nothing of the demo enterprise changed.
    EXPECT_EQ(status(std::stoll(v)), kPending);
    expectBooksConsistent();
}

TEST_P(AccountingTest, randomValidOperationsKeepTheBooksInBalance) {
    // A fixed seed makes the same 60 steps on every run.
    std::mt19937_64 rng(42);
    std::vector<std::string> leaves{"100201", "1122", "1405", "2202", "6001", "660201", "660303"};
    std::vector<int64_t> ids;
    for (int step = 0; step < 60; ++step) {
        // op picks the step: 0 or 1, or an empty pool, creates a voucher; 2 to 5 act on an
        // existing one depending on its status.
        int op = int(rng() % 6);
        if (op <= 1 || ids.empty()) {
            // 2 to 4 lines: n - 1 debit lines of 0.01 to 1000.00 each, then one credit line of
            // their sum so the voucher balances. Example: debits 12.34 and 5.00 give a credit of
            // 17.34.
            int n = 2 + int(rng() % 3);
            std::vector<std::tuple<std::string, double, double>> lines;
            double total = 0;
            for (int i = 0; i + 1 < n; ++i) {
                double amt = double(1 + rng() % 100000) / 100.0;
                total += amt;
                lines.push_back({leaves[rng() % leaves.size()], amt, 0});
            }
            lines.push_back({leaves[rng() % leaves.size()], 0, total});
            // The preparer is chosen at random, so either user may later be the reviewer.
            const auto* who = rng() % 2 ? &demo : &reviewer;
            auto r = ok("POST", "vouchers", str(voucherBody(lines, kPending)), who);
            ids.push_back(r.at("voucherId").as_int64());
            continue;
        }
        int64_t id = ids[rng() % ids.size()];
        // The status is read once before the branches and each branch needs a different (status,
        // op) pair, so at most one action runs per step; draft and voided vouchers are left alone.
        int s = status(id);
        std::string arr = "[" + std::to_string(id) + "]";
        int64_t preparer = scalar("SELECT preparer_id FROM acc_vouchers WHERE id = ?", {id});
        bool demoPrepared = preparer == scalar("SELECT id FROM users WHERE username = 'demo'");
        // Approval must come from whoever did not prepare the voucher.
        const auto* other = demoPrepared ? &reviewer : &demo;
        if (s == kPending && op == 2) ok("POST", "vouchers/approve", arr, other);
        if (s == kReviewed && op >= 3) ok("POST", "vouchers/passVouchers", arr);
        if (s == kReviewed && op == 2) ok("POST", "vouchers/unapprove", arr);
        if (s == kPosted && op == 4) {
            auto r = call("POST", "vouchers/unpassVouchers", arr);
            // Unposting may be refused with 409, so only the kind of reply is checked.
            EXPECT_TRUE(r.status == 204u || r.status == 200u || r.status == 409u) << r.body;
        }
        if (s == kPosted && op == 5) {
            auto r = call("POST", "vouchers/" + std::to_string(id) + "/reverse");
            // A successful reversal makes a new voucher, which joins the pool.
            if (r.status == 200u) ids.push_back(r.json().at("voucherId").as_int64());
        }
        if (s == kPending && op == 3) ok("POST", "vouchers/void", arr);
    }
    // Post everything reviewed at once, in one batch.
    std::string all;
    // All reviewed vouchers go in one batch to exercise posting several at once.
    for (int64_t id : ids)
        if (status(id) == kReviewed) all += (all.empty() ? "" : ",") + std::to_string(id);
    if (!all.empty()) ok("POST", "vouchers/passVouchers", "[" + all + "]");
    expectBooksConsistent();
}

TEST_P(AccountingTest, exportsAreRealWorkbooks) {
    // The lowest-id posted voucher; its id is sent as a string.
    int64_t posted = scalar("SELECT MIN(id) FROM acc_vouchers WHERE status = 3");
    auto r = call("POST", "entries/export", R"({"voucherId":")" + std::to_string(posted) + "\"}");
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_NE(r.header("content-disposition").find("entries_"), std::string::npos);
    auto sheet = korvex::testing::readWorkbook(r.body);
    // One header row plus one row per line of the voucher.
    ASSERT_EQ(int64_t(sheet.size()),
              1 + scalar("SELECT COUNT(*) FROM acc_voucher_lines WHERE voucher_id = ?", {posted}));
    EXPECT_EQ(sheet[0][1], "凭证字号");
    // Header text in column 1, and the status cell of the first data row showing it posted.
    EXPECT_EQ(sheet[1][2], "已过账");
    r = call("POST", "periods/export", "{}");
    ASSERT_EQ(r.status, 200u);
    sheet = korvex::testing::readWorkbook(r.body);
    // A header row plus the twelve demo periods; the first listed is closed and the last open.
    ASSERT_EQ(sheet.size(), 13u);
    EXPECT_EQ(sheet[1][4], "已结账");
    EXPECT_EQ(sheet[12][4], "开启");
    for (const char* path : {"auxiliary-types/export", "auxiliary-items/export"}) {
        auto x = call("POST", path, "{}");
        EXPECT_EQ(x.status, 200u);
        // An xlsx file is a ZIP archive, whose bytes start with PK.
        EXPECT_EQ(x.body.substr(0, 2), "PK");
    }
}

// Runs every test on SQLite and PostgreSQL, naming each instance by its dialect.
INSTANTIATE_TEST_SUITE_P(Dialects, AccountingTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) {
                             return std::string(korvex::testing::dialectName(info.param));
                         });
