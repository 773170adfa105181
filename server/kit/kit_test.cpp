/*
 * Checks the request-reading helpers: paging in its several dialects and limits, list answer
 * shapes, id readers and their 400/404 split, date and money fields, exact money output, and how
 * Outcomes carry refusals to routes. Each refusal is checked by the HTTP status of the HttpError
 * it throws.
 */
#include <gtest/gtest.h>

#include "http/router.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"

using namespace korvex;
using namespace korvex::kit;
using http::HttpError;

namespace {

// Builds a request carrying only a parsed query string, which is all the query readers look at.
http::Request get(std::string_view query) {
    http::Request r;
    r.query = http::parseQuery(query);
    return r;
}

// Returns 0 when nothing is thrown, so a 0 status means the call was accepted; exceptions other
// than HttpError are not caught and fail the test.
unsigned statusOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const HttpError& e) {
        return e.status();
    }
    return 0;
}

}  // namespace

// Each case runs twice, once from the query and once from a body built from the same pairs, so
// both readPaging overloads must give the same page.
TEST(Paging, readsEveryDialectFromQueryAndBody) {
    struct Case {
        const char* query;
        PagingRules rules;
        bool all;
        int64_t number, size;
    } cases[] = {
        {"pageNum=3&pageSize=15", {}, false, 3, 15},
        {"currentpage=2&pagesize=5", {}, false, 2, 5},
        {"page=4&limit=7", {}, false, 4, 7},
        {"page=4&pageSize=8", {}, false, 4, 8},
        {"", {.defaultSize = 20}, false, 1, 20},
        {"", {.wholeListWhenAbsent = true}, true, 1, 10},
        {"pageNum=2", {.wholeListWhenAbsent = true}, false, 2, 10},
        {"pageNum=0&pageSize=0", {}, false, 1, 1},  // raised to 1
        {"pageNum=1&pageSize=99999", {}, false, 1, 1000},
        {"pageNum=1&pageSize=99999", {.maxSize = 50}, false, 1, 50},
        {"pageNum=&pageSize=", {.wholeListWhenAbsent = true}, true, 1, 10},  // blank = absent
    };
    for (const auto& c : cases) {
        for (bool fromBody : {false, true}) {
            Page p;
            if (fromBody) {
                json::object body;
                // The body holds the query's values as strings, so this also checks that numeric
                // text in a body is read as a number and blank text as absent.
                for (const auto& [k, v] : http::parseQuery(c.query)) body[k] = v;
                p = readPaging(body, c.rules);
            } else {
                p = readPaging(get(c.query), c.rules);
            }
            EXPECT_EQ(p.all, c.all) << c.query << " body=" << fromBody;
            EXPECT_EQ(p.number, c.number) << c.query << " body=" << fromBody;
            EXPECT_EQ(p.size, c.size) << c.query << " body=" << fromBody;
        }
    }
    // Page 3 with limit 10 starts after two full pages: (3 - 1) * 10 = 20.
    EXPECT_EQ(readPaging(json::object{{"page", 3}, {"limit", 10}}).offset(), 20);
}

// "x" and "1.5" are not integers and 1000001 is above the page cap; 0 and -1 are refused only
// under strict rules, and a boolean size is refused always.
TEST(Paging, refusesWhatIsNoPage) {
    PagingRules strict{.refuseBelowOne = true};
    EXPECT_EQ(statusOf([] { readPaging(get("pageNum=x")); }), 400u);
    EXPECT_EQ(statusOf([] { readPaging(get("pageNum=1.5")); }), 400u);
    EXPECT_EQ(statusOf([] { readPaging(get("page=1000001")); }), 400u);
    EXPECT_EQ(statusOf([&] { readPaging(json::object{{"page", 0}}, strict); }), 400u);
    EXPECT_EQ(statusOf([&] { readPaging(json::object{{"limit", -1}}, strict); }), 400u);
    EXPECT_EQ(statusOf([] { readPaging(json::object{{"pageSize", true}}); }), 400u);
}

// The total appears only in the two object shapes; the bare shape drops it.
TEST(ListAnswer, writesEachShape) {
    json::array items{1, 2};
    EXPECT_EQ(json::serialize(listAnswer(items, 9, ListShape::RecordsTotal)),
              R"({"records":[1,2],"total":9})");
    EXPECT_EQ(json::serialize(listAnswer(items, 9, ListShape::RowsTotal)),
              R"({"rows":[1,2],"total":9})");
    EXPECT_EQ(json::serialize(listAnswer(items, 9, ListShape::Bare)), "[1,2]");
}

// An id of 0 in a case marks an expected 404; the 20-digit string overflows int64 and is refused
// like any other bad text.
TEST(Ids, readPositiveIdsAndRefuseTheRest) {
    struct Case {
        json::value v;
        int64_t id;  // 0: refused with 404
    } cases[] = {{7, 7},
                 {"12", 12},
                 {" 12 ", 12},
                 {0, 0},
                 {-3, 0},
                 {"0", 0},
                 {"1x", 0},
                 {"", 0},
                 {1.5, 0},
                 {nullptr, 0},
                 {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        if (c.id)
            EXPECT_EQ(idOf(c.v, "无"), c.id) << json::serialize(c.v);
        else
            EXPECT_EQ(statusOf([&] { idOf(c.v, "无"); }), 404u) << json::serialize(c.v);
    }
    // Empty text, null and a missing key all read as no id, while idField turns that absence into
    // a 400.
    json::object body{{"a", ""}, {"b", nullptr}, {"c", "5"}};
    EXPECT_FALSE(optId(body, "a", "无"));
    EXPECT_FALSE(optId(body, "b", "无"));
    EXPECT_FALSE(optId(body, "missing", "无"));
    EXPECT_EQ(idField(body, "c", "无"), 5);
    EXPECT_EQ(statusOf([&] { idField(body, "a", "无"); }), 400u);

    // For queries an absent field is a 400, but a present field that is no id ("abc") is a 404.
    http::Request req = get("accountId=abc&other=3");
    req.params["id"] = "42";
    EXPECT_EQ(pathId(req, "id", "无"), 42);
    EXPECT_EQ(statusOf([&] { pathId(req, "missing", "无"); }), 404u);
    EXPECT_EQ(idQuery(req, "other", "无"), 3);
    EXPECT_EQ(statusOf([&] { idQuery(req, "accountId", "无"); }), 404u);
    EXPECT_EQ(statusOf([&] { idQuery(req, "nothing", "无"); }), 400u);
}

// Duplicates are dropped and the first order kept ([3, "1", 3] gives 3, 1); a list may also sit
// under "ids"; a bad element gets the status set in the rules.
TEST(Ids, listsOfIdsForBatchCalls) {
    IdListRules rules{.max = 3, .badIdStatus = 404};
    EXPECT_EQ(idList(json::parse("[3, \"1\", 3]"), rules), (std::vector<int64_t>{3, 1}));
    EXPECT_EQ(idList(json::parse(R"({"ids": [2]})"), rules), (std::vector<int64_t>{2}));
    EXPECT_EQ(statusOf([&] { idList(json::parse("{}"), rules); }), 400u);
    EXPECT_EQ(statusOf([&] { idList(json::parse("[]"), rules); }), 400u);
    EXPECT_EQ(statusOf([&] { idList(json::parse("[1,2,3,4]"), rules); }), 400u);
    EXPECT_EQ(statusOf([&] { idList(json::parse("[1,-2]"), rules); }), 404u);
}

// A date-time keeps only its day, and a leading space is tolerated; an impossible day, unpadded
// parts, trailing junk, empty text and missing dashes are all refused.
TEST(Dates, readDaysAndTheDayOfADateTime) {
    EXPECT_EQ(dateOf("2025-03-01")->toString(), "2025-03-01");
    EXPECT_EQ(dateOf(" 2025-03-01 10:00:00")->toString(), "2025-03-01");
    EXPECT_EQ(dateOf("2025-03-01T10:00")->toString(), "2025-03-01");
    for (const char* bad : {"2025-02-30", "2025-3-1", "2025-03-01x", "", "20250301"})
        EXPECT_FALSE(dateOf(bad)) << bad;
    json::object body{{"d", "2025-13-01"}, {"blank", " "}};
    EXPECT_FALSE(dateField(body, "blank", "日期"));
    try {
        dateField(body, "d", "开始日期");
        ADD_FAILURE();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.status(), 400u);
        EXPECT_EQ(std::string(e.what()), "开始日期格式应为 YYYY-MM-DD");
    }
}

// Both numbers and numeric texts come out at the money scale (0.1 as 0.10); blank and missing are
// absent, while bad text and objects are a 400.
TEST(Money, readsNumbersAndTextsExactly) {
    json::object body = json::parse(R"({"n": 0.1, "t": " 1234.5 ", "big": 12345678901.23,
        "blank": "", "bad": "12a", "obj": {}})")
                            .as_object();
    EXPECT_EQ(moneyField(body, "n", "金额")->toString(), "0.10");
    EXPECT_EQ(moneyField(body, "t", "金额")->toString(), "1234.50");
    EXPECT_EQ(moneyField(body, "big", "金额")->toString(), "12345678901.23");
    EXPECT_FALSE(moneyField(body, "blank", "金额"));
    EXPECT_FALSE(moneyField(body, "missing", "金额"));
    EXPECT_EQ(statusOf([&] { moneyField(body, "bad", "金额"); }), 400u);
    EXPECT_EQ(statusOf([&] { moneyField(body, "obj", "金额"); }), 400u);
}

// The written JSON keeps the scale's trailing zeros, and moneyIn reads back both such a value and
// a plain double.
TEST(Money, goesOutAsExactJsonNumbers) {
    json::object o{{"a", money(Money::of("0.1"))},
                   {"b", money(Money::of("-1234.5"))},
                   {"c", money(std::optional<Money>())},
                   {"r", number(Rate::of("7.123456"))}};
    auto res = http::Response::json(o);
    EXPECT_EQ(res.body, R"({"a":0.10,"b":-1234.50,"c":null,"r":7.123456})");
    EXPECT_EQ(moneyIn(o["b"])->toString(), "-1234.50");
    EXPECT_EQ(moneyIn(json::value(2.5))->toString(), "2.50");
}

// attempt turns a thrown refusal or a returned Refusal into an Outcome, take rethrows it as the
// matching HttpError, and other exceptions pass straight through attempt.
TEST(Outcomes, carryAValueOrARefusalToTheRoute) {
    auto found = attempt([] { return 5; });
    EXPECT_EQ(take(found), 5);
    auto missing = attempt([]() -> int { refuseNotFound("凭证不存在"); });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.refusal().kind, Refusal::Kind::NotFound);
    try {
        take(missing);
        ADD_FAILURE();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.status(), 404u);
        EXPECT_EQ(std::string(e.what()), "凭证不存在");
    }
    Outcome<void> done = attempt([] {});
    EXPECT_TRUE(done);
    auto refused = attempt([]() -> Outcome<int> { return Refusal::conflict("已过账"); });
    EXPECT_EQ(statusOf([&] { take(refused); }), 409u);
    // Faults are not answers: they pass through.
    EXPECT_THROW((void)attempt([]() -> int { throw std::runtime_error("db"); }),
                 std::runtime_error);
}
