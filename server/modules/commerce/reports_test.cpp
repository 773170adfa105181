// The commerce report endpoints through the real server on SQLite and
// PostgreSQL. A small enterprise ("Fixture Co") holds settlements whose CNY
// figures are worked out by hand below; the demo enterprise sits beside it,
// so every exact figure also shows that no other enterprise's rows leak in.
//
// Rates (CNY per 100): USD 700 from 2025-01-01, 720 from 2025-02-01; EUR
// 800 from 2025-01-01; SEK none.
// Settlement 1001, Amazon.com (USD): FX-O-1 sells 2 × LED (100, commission
// -15, FBA -8, tax 8), FX-O-2 one fan (50), a refund of FX-O-1 (-50), an ad
// charge without SKU (-10): total 75, all in January.
// Settlement 2001, Amazon.de (EUR): FX-O-3 one LED (40, commission -6): 34,
// February. Settlement 3001, Amazon.se (SEK): FX-O-4 one LED (300): no rate.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <set>

#include "common/business_date.hpp"
#include "http/body.hpp"
#include "modules/auth/password.hpp"
#include "modules/commerce/rules.hpp"
#include "modules/commerce/store.hpp"
#include "testing/test_server.hpp"
#include "testing/xlsx_read.hpp"

using namespace korvex;
using namespace korvex::commerce;
using korvex::testing::Reply;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// Relative paths given to call() are appended to this prefix; paths that start with "/api" are
// used as given.
const std::string kErp = "/api/v1/finance/erp/";

std::string str(const json::value& v) {
    return json::serialize(v);
}

// An amount of an answer as its exact text with two decimals ("1050.00"),
// a rate with six ("700.000000"). The test's JSON reader keeps numbers as
// doubles; their shortest decimal form is the written value.
std::string amount(const json::value& v) {
    // Reads the JSON number as money and prints it with two decimals, or returns a message that
    // makes a failed expectation readable.
    auto m = http::moneyOf(v);
    return m ? m->toString() : "not an amount: " + json::serialize(v);
}
std::string rate(const json::value& v) {
    if (!v.is_number()) return "not a rate: " + json::serialize(v);
    char buf[64];
    // The double is printed in fixed notation and then parsed as a Rate, so the comparison uses
    // the Rate's six-decimal text. For example, 80.5 becomes "80.500000". "?" means that text did
    // not parse as a rate.
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, v.to_number<double>(), std::chars_format::fixed);
    auto r = Rate::parse(std::string_view(buf, size_t(end - buf)));
    return r ? r->toString() : "?";
}

struct FixtureLine {
    const char* day;
    const char* type;
    const char* order;
    const char* sku;
    const char* amountType;
    const char* description;
    const char* amount;
    // A zero quantity leaves the settlement line's quantity unset instead of setting it to 0.
    int quantity;  // 0 = none
};

}  // namespace

// Each test runs once against SQLite and once against PostgreSQL.
class ReportsTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        // The PostgreSQL instance is skipped when the server cannot reach a database.
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        demo = TestServer::bearer(server->login("demo"));
        loadFixture();
        // The login has to come after loadFixture, because the fixture enterprise, its user and
        // the user's scopes are only created there.
        auto login = server->call("POST", "/api/v1/auth/headless-login",
                                  str(json::object{{"companyName", "Fixture Co"},
                                                   {"username", "fixture"},
                                                   {"password", korvex::testing::kPassword},
                                                   {"productId", "finance"}}));
        ASSERT_EQ(login.status, 200u) << login.body;
        fx = TestServer::bearer(login.json().as_object());
    }

    void loadFixture() {
        // The whole fixture is written in one transaction. Settlement totals are applied inside
        // it, so the report tables are complete before any request is made.
        server->db().transaction([&](db::Connection& c) {
            ent = c.insert("INSERT INTO enterprises (name, created_at) VALUES ('Fixture Co', 0)");
            int64_t user = c.insert(
                "INSERT INTO users (enterprise_id, username, display_name, password_hash, "
                "created_at) VALUES (?, 'fixture', '测试', ?, 0)",
                {ent, auth::hashPassword(korvex::testing::kPassword)});
            // The finance read and write scopes are needed for the report reads and for the
            // invoice, channel-order and own-rate writes.
            c.exec(
                "INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, "
                "'launcher:finance:read finance:read finance:write')",
                {ent, user});
            // Rates are CNY per 100 units of the currency and take effect on their day. For
            // example, 150 USD in January is 150 × 700 / 100 = 1050 CNY. No SEK rate is published,
            // so SEK lines stay unconverted until an own rate is set.
            upsertPublishedRate(c, ent, "USD", day("2025-01-01"), Rate::of("700"), 0);
            upsertPublishedRate(c, ent, "USD", day("2025-02-01"), Rate::of("720"), 0);
            upsertPublishedRate(c, ent, "EUR", day("2025-01-01"), Rate::of("800"), 0);

            int64_t amazon = ensurePlatform(c, ent, "amazon", "Amazon");
            int64_t group = ensureShopGroup(c, ent, "欧美组");
            int64_t shop = ensureShop(c, ent, amazon, group, "Korvex NA", "NA");
            us = ensureMarketplace(c, ent, shop, "Amazon.com", "US", "USD", "America/Los_Angeles");
            de = ensureMarketplace(c, ent, shop, "Amazon.de", "DE", "EUR", "Europe/Berlin");
            se = ensureMarketplace(c, ent, shop, "Amazon.se", "SE", "SEK", "Europe/Stockholm");
            int64_t wang = ensureOwner(c, ent, "王晓"), li = ensureOwner(c, ent, "李娜");
            int64_t lamps = ensureCategory(c, ent, "灯具");
            // The LED has three catalog costs that add to 13 per unit. The fan has none, so its
            // units are counted as unresolved in the summary. Each SKU is given a different owner,
            // and these owners later appear in the marketplace tree.
            SkuInput led{"KV-LED-01",    "LED 灯带",    "", {}, lamps, {}, wang, Money::of("10"),
                         Money::of("2"), Money::of("1")};
            SkuInput fan{"KV-FAN-02", "小风扇", "", {}, lamps, {}, li, {}, {}, {}};
            int64_t ledId = insertSku(c, ent, led), fanId = insertSku(c, ent, fan);
            // The LED is listed on all three marketplaces under one ASIN and one parent ASIN. This
            // is why an ASIN search finds eight lines and the ASIN dimensions have one LED group
            // each.
            insertListing(c, ent, {us, ledId, {}, "LED01-US", "B0LED00001", "P0LED", "LED US"});
            insertListing(c, ent, {us, fanId, {}, "FAN02-US", "B0FAN00002", "P0FAN", "Fan US"});
            insertListing(c, ent, {de, ledId, {}, "LED01-DE", "B0LED00001", "P0LED", "LED DE"});
            insertListing(c, ent, {se, ledId, {}, "LED01-SE", "B0LED00001", "P0LED", "LED SE"});

            // USD settlement: principal 150, commission -15, FBA fee -8, tax 8, refund -50 and an
            // ad charge of -10 add up to 75, all in January.
            settle(
                c, "1001", us, "USD", "2025-01-01", "2025-01-14", "2025-01-16", "75",
                {{"2025-01-05", "Order", "FX-O-1", "LED01-US", "ItemPrice", "Principal", "100", 2},
                 {"2025-01-05", "Order", "FX-O-1", "LED01-US", "ItemFees", "Commission", "-15", 0},
                 {"2025-01-05", "Order", "FX-O-1", "LED01-US", "ItemFees",
                  "FBAPerUnitFulfillmentFee", "-8", 0},
                 {"2025-01-05", "Order", "FX-O-1", "LED01-US", "ItemPrice", "Tax", "8", 0},
                 {"2025-01-10", "Order", "FX-O-2", "FAN02-US", "ItemPrice", "Principal", "50", 1},
                 {"2025-01-12", "Refund", "FX-O-1", "LED01-US", "ItemPrice", "Principal", "-50", 0},
                 {"2025-01-13", "other-transaction", "", "", "Cost of Advertising",
                  "TransactionTotalAmount", "-10", 0}});
            // EUR settlement in February: 40 - 6 = 34, which is 272 CNY at 800.
            settle(
                c, "2001", de, "EUR", "2025-02-01", "2025-02-14", "2025-02-16", "34",
                {{"2025-02-03", "Order", "FX-O-3", "LED01-DE", "ItemPrice", "Principal", "40", 1},
                 {"2025-02-03", "Order", "FX-O-3", "LED01-DE", "ItemFees", "Commission", "-6", 0}});
            // SEK settlement with no rate: its single line is what every report counts as
            // unconverted.
            settle(c, "3001", se, "SEK", "2025-02-05", "2025-02-10", "2025-02-12", "300",
                   {{"2025-02-06", "Order", "FX-O-4", "LED01-SE", "ItemPrice", "Principal", "300",
                     1}});

            // Deferred amounts are in hundredths, so -2000 is -20.00. d3 has a released date and
            // is therefore not listed. d2 is in EUR and is the one that needs conversion to USD.
            for (const auto& [ext, type, cur, amt, d, released] :
                 std::vector<std::tuple<const char*, const char*, const char*, int64_t, const char*,
                                        const char*>>{
                     {"d1", "Refund", "USD", -2000, "2025-02-10", nullptr},
                     {"d2", "OtherTransaction", "EUR", 1000, "2025-02-11", nullptr},
                     {"d3", "Refund", "USD", -500, "2025-01-10", "2025-01-20"}})
                c.exec(
                    "INSERT INTO com_deferred_transactions (enterprise_id, external_id,"
                    " marketplace_id, transaction_type, amount_description, order_id, sku,"
                    " asin, amount, currency, local_date, released_date, created_at)"
                    " VALUES (?, ?, ?, ?, 'Principal', ?, 'LED01-US', 'B0LED00001', ?, ?, ?,"
                    " ?, 0)",
                    {ent, ext, us, type, std::string("FX-D-") + ext, amt, cur, d,
                     released ? db::Value(released) : db::null()});
            // 2025-01-20 12:00 UTC: the same local day in every zone the tests run in.
            for (const auto& [no, carrier, cur, freight, customs, qty] : std::vector<
                     std::tuple<const char*, const char*, const char*, int64_t, int64_t, int64_t>>{
                     {"FX-SH-1", "中远", "CNY", 100000, 20000, 100},
                     {"FX-SH-2", "DHL", "USD", 10000, 1000, 50}})
                c.exec(
                    "INSERT INTO com_shipments (enterprise_id, external_id, ship_no,"
                    " channel_name, carrier_name, total_quantity, freight_amount,"
                    " customs_amount, freight_currency, status, shipped_at, created_at)"
                    " VALUES (?, ?, ?, '海运', ?, ?, ?, ?, ?, '已到港', 1737374400000, 0)",
                    {ent, no, no, carrier, qty, freight, customs, cur});
        });
    }

    // Mirrors an import: the settlement header is inserted first, then the lines are classified by
    // the enterprise's category rules, then stored. applyTotals then updates the totals that the
    // overview and the summaries read. A line with no matching rule gets the "other" category,
    // which is where the tax line ends up.
    void settle(db::Connection& c, const std::string& ref, int64_t market, const std::string& cur,
                const char* start, const char* end, const char* deposit, const char* total,
                const std::vector<FixtureLine>& given) {
        Settlement s;
        s.ref = ref;
        s.marketplaceId = market;
        s.startDate = start;
        s.endDate = end;
        s.depositDate = deposit;
        s.totalAmount = Money::of(total);
        s.currency = cur;
        s.lineCount = int64_t(given.size());
        s.contentHash = "fixture-" + ref;
        int64_t id = insertSettlement(c, ent, s, std::nullopt);
        Classifier classify(categoryRules(c, ent));
        std::vector<SettlementLine> lines;
        TotalsDelta delta;
        int64_t row = 2;
        for (const auto& l : given) {
            SettlementLine line;
            // Row numbers start at 3 because of the pre-increment from 2.
            line.rowNo = ++row;
            line.marketplaceId = market;
            line.transactionType = l.type;
            line.orderId = l.order;
            line.amountType = l.amountType;
            line.amountDescription = l.description;
            line.amount = Money::of(l.amount);
            line.currency = cur;
            line.postedDate = l.day;
            line.localDate = day(l.day);
            line.sku = l.sku;
            if (l.quantity) line.quantity = l.quantity;
            auto cat = classify.classify(l.type, l.amountType, l.description);
            line.category = cat ? std::string(*cat) : "other";
            delta.add(line);
            lines.push_back(std::move(line));
        }
        insertLines(c, ent, id, lines);
        applyTotals(c, ent, delta);
    }

    // Dereferences the parse, so it only takes the valid fixture dates written in this file.
    static BusinessDate day(const char* t) { return *BusinessDate::parse(t); }

    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::map<std::string, std::string>* who = nullptr) {
        // Requests go as the fixture user unless another identity, such as demo, is passed.
        return server->call(method, path.rfind("/api", 0) == 0 ? path : kErp + path, body,
                            who ? *who : fx);
    }
    json::value ok(const std::string& method, const std::string& path, const std::string& body = "",
                   const std::map<std::string, std::string>* who = nullptr) {
        auto r = call(method, path, body, who);
        EXPECT_LT(r.status, 300u) << method << " " << path << " " << body << " -> " << r.body;
        // An empty body, such as a 204 answer, gives a null value instead of a parse failure.
        return r.body.empty() ? json::value() : r.json();
    }
    json::object post(const std::string& path, const json::object& body = {},
                      const std::map<std::string, std::string>* who = nullptr) {
        auto v = ok("POST", path, str(body), who);
        // A non-object answer gives an empty object, so a failed call shows up as the wrong values
        // and not as a crash.
        return v.is_object() ? v.as_object() : json::object();
    }

    std::unique_ptr<TestServer> server;
    std::map<std::string, std::string> demo, fx;
    int64_t ent = 0, us = 0, de = 0, se = 0;
};

TEST_P(ReportsTest, overviewConvertsEachDayAndCountsWhatHasNoRate) {
    auto r = post("settlement/getSummaryMonth", {{"fromDate", "2025-01"}, {"endDate", "2025-02"}});
    EXPECT_EQ(str(r["times"]), R"(["2025-01","2025-02"])");
    auto& maps = r["maps"].as_object();
    auto cell = [&](const char* key, const char* month) {
        return amount(maps.at(key).as_object().at(month));
    };
    // January in USD at 700: sales 150 → 1050, refund -350, ads -70, tax 56 in other.
    EXPECT_EQ(cell("in_principal", "2025-01"), "1050.00");
    EXPECT_EQ(cell("out_commission", "2025-01"), "-105.00");
    EXPECT_EQ(cell("out_fba", "2025-01"), "-56.00");
    EXPECT_EQ(cell("out_adv", "2025-01"), "-70.00");
    EXPECT_EQ(cell("out_refund", "2025-01"), "-350.00");
    EXPECT_EQ(cell("out_other", "2025-01"), "56.00");
    EXPECT_EQ(cell("in_sum", "2025-01"), "1050.00");
    EXPECT_EQ(cell("out_sum", "2025-01"), "-525.00");
    EXPECT_EQ(cell("converted_total", "2025-01"), "525.00");
    // The January deposit of 75 USD at 700 also gives 525, so both totals agree.
    EXPECT_EQ(cell("accountconverted_total", "2025-01"), "525.00");
    // February: the EUR settlement at 800; the SEK line has no rate.
    EXPECT_EQ(cell("in_principal", "2025-02"), "320.00");
    // February: 40 EUR at 800 is 320 and -6 EUR is -48, giving 272. The "all" total is 525 + 272 =
    // 797.
    EXPECT_EQ(cell("converted_total", "2025-02"), "272.00");
    EXPECT_EQ(cell("accountconverted_total", "2025-02"), "272.00");
    EXPECT_EQ(cell("converted_total", "all"), "797.00");
    for (const char* key :
         {"converted_total", "accountconverted_total", "in_principal", "out_commission", "out_fba",
          "out_adv", "out_other", "in_sum", "out_sum"})
        EXPECT_TRUE(maps.contains(key)) << key;
    // The SEK line is reported with its currency and its settlement count, not just its line
    // count.
    EXPECT_EQ(str(r["unconverted"]), R"({"lines":1,"currencies":["SEK"],"settlements":1})");

    // Without months: the twelve months up to the latest month with data.
    auto all = post("settlement/getSummaryMonth");
    ASSERT_EQ(all["times"].as_array().size(), 12u);
    EXPECT_EQ(all["times"].as_array().front(), "2024-03");
    EXPECT_EQ(all["times"].as_array().back(), "2025-02");
    // A month inside the range with no data still answers 0.00.
    EXPECT_EQ(amount(all["maps"].as_object().at("in_principal").as_object().at("2024-12")), "0.00");

    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{
             {"2025-03", "2025-01"}, {"2025-13", "2025-01"}, {"2010-01", "2020-01"}}) {
        auto bad = call("POST", "settlement/getSummaryMonth",
                        str(json::object{{"fromDate", from}, {"endDate", to}}));
        EXPECT_EQ(bad.status, 400u) << from << " " << to << " " << bad.body;
    }
}

TEST_P(ReportsTest, summaryGroupsByEveryDimensionWithCostAndPaging) {
    auto bySku = post("settlementSummarySkuMonth/list", {{"charttype", "sku"},
                                                         {"fromDate", "2025-01"},
                                                         {"endDate", "2025-02"},
                                                         {"currentpage", 1},
                                                         {"pagesize", 20}});
    EXPECT_EQ(bySku["total"], 3);
    auto& rows = bySku["records"].as_array();
    ASSERT_EQ(rows.size(), 3u);
    auto led = rows[0].as_object();
    EXPECT_EQ(led["dimension"], "KV-LED-01");
    // Per-SKU figures convert each month at that month's last day. LED commission is -15 × 7 + -6
    // × 8 = -153. setincome is 1020 - 153 - 56 - 350 + 56 = 517, and profit is 517 - 52 = 465.
    EXPECT_EQ(amount(led["principal"]), "1020.00");  // 700 (USD, January) + 320 (EUR)
    EXPECT_EQ(amount(led["commission"]), "-153.00");
    EXPECT_EQ(amount(led["fbafee"]), "-56.00");
    EXPECT_EQ(amount(led["refund"]), "-350.00");
    EXPECT_EQ(amount(led["setincome"]), "517.00");
    EXPECT_EQ(amount(led["income"]), "1020.00");
    EXPECT_EQ(led["sales"], 4);  // also the unit sold in SEK
    // Three order lines carry a quantity for the LED: the US line, the DE line and the SE line.
    EXPECT_EQ(led["orderAmount"], 3);
    EXPECT_EQ(amount(led["cost"]), "52.00");  // 4 × (10 + 2 + 1)
    EXPECT_EQ(amount(led["profit"]), "465.00");
    auto fan = rows[1].as_object();
    EXPECT_EQ(fan["dimension"], "KV-FAN-02");
    EXPECT_EQ(amount(fan["profit"]), "350.00");  // no catalog cost: counted, not assumed
    EXPECT_EQ(fan["costUnresolvedUnits"], 1);
    EXPECT_EQ(rows[2].as_object()["dimension"], "");  // the ad charge has no SKU
    EXPECT_EQ(amount(rows[2].as_object()["setincome"]), "-70.00");
    EXPECT_EQ(str(bySku["unconverted"]), R"({"lines":1,"currencies":["SEK"]})");

    auto byMonth = post("settlementSummarySkuMonth/list",
                        {{"charttype", "month"}, {"fromDate", "2025-01"}, {"endDate", "2025-02"}});
    ASSERT_EQ(byMonth["total"], 2);
    auto jan = byMonth["records"].as_array()[0].as_object();
    EXPECT_EQ(jan["dimension"], "2025-01");
    EXPECT_EQ(amount(jan["setincome"]), "525.00");
    // Only January's units are costed here: 2 LEDs × 13 = 26, so the profit is 525 - 26 = 499.
    EXPECT_EQ(amount(jan["profit"]), "499.00");  // 525 - 2 LED × 13; the fan has no cost
    auto feb = byMonth["records"].as_array()[1].as_object();
    EXPECT_EQ(feb["dimension"], "2025-02");
    EXPECT_EQ(amount(feb["setincome"]), "272.00");

    struct {
        const char* chart;
        std::set<std::string> values;
    } dims[] = {{"msku", {"LED01-US", "FAN02-US", "LED01-DE", "LED01-SE", ""}},
                {"asin", {"B0LED00001", "B0FAN00002", ""}},
                {"parentasin", {"P0LED", "P0FAN", ""}},
                {"categoryid", {"灯具", ""}},
                {"owner", {"王晓", "李娜", ""}},
                {"groupid", {"欧美组"}}};
    for (const auto& d : dims) {
        auto r = post("settlementSummarySkuMonth/list",
                      {{"charttype", d.chart}, {"fromDate", "2025-01"}, {"endDate", "2025-02"}});
        std::set<std::string> got;
        for (const auto& row : r["records"].as_array())
            got.insert(std::string(row.as_object().at("dimension").as_string()));
        EXPECT_EQ(got, d.values) << d.chart;
    }

    // Page two, with two rows per page, holds only the third row: the empty-SKU group, which sorts
    // last by principal.
    auto page2 = post("settlementSummarySkuMonth/list", {{"charttype", "sku"},
                                                         {"fromDate", "2025-01"},
                                                         {"endDate", "2025-02"},
                                                         {"currentpage", 2},
                                                         {"pagesize", 2}});
    EXPECT_EQ(page2["total"], 3);
    ASSERT_EQ(page2["records"].as_array().size(), 1u);
    EXPECT_EQ(page2["records"].as_array()[0].as_object()["dimension"], "");
    EXPECT_EQ(call("POST", "settlementSummarySkuMonth/list", R"({"charttype":"brand"})").status,
              400u);
}

TEST_P(ReportsTest, transactionsFilterByDayTypeAndWholeIdentifiers) {
    struct {
        json::object filter;
        int64_t total;
    } cases[] = {
        {{}, 10},
        {{{"fromDate", "2025-02-01"}}, 3},
        {{{"fromDate", "2025-01-05"}, {"toDate", "2025-01-10"}}, 5},
        {{{"transactionKind", "Refund"}}, 1},
        {{{"search", "FX-O-1"}}, 5},
        {{{"search", "B0LED00001"}}, 8},  // ASIN: the LED listings in US, DE and SE
        {{{"search", "KV-FAN-02"}}, 1},   // local SKU
        {{{"search", "LED01-DE"}}, 2},    // marketplace SKU
        {{{"search", "FX-O"}}, 0},        // no partial match: whole values only
        {{{"search", "FX-O-1"}, {"transactionKind", "Order"}}, 4},
    };
    for (auto& c : cases) {
        c.filter["page"] = 1;
        c.filter["limit"] = 20;
        auto r = post("settlement-transactions/list", c.filter);
        // The total counts every match, while the records are capped by the limit of 20.
        EXPECT_EQ(r["total"], c.total) << str(c.filter);
        EXPECT_EQ(int64_t(r["records"].as_array().size()), std::min<int64_t>(c.total, 20))
            << str(c.filter);
    }
    auto first = post("settlement-transactions/list", {{"search", "FX-O-2"}})["records"]
                     .as_array()[0]
                     .as_object();
    EXPECT_EQ(first["postedDate"], "2025-01-10");
    EXPECT_EQ(first["transactionKind"], "Order");
    EXPECT_EQ(first["amazonOrderId"], "FX-O-2");
    EXPECT_EQ(first["sku"], "FAN02-US");
    EXPECT_EQ(first["asin"], "B0FAN00002");
    EXPECT_EQ(first["quantity"], 1);
    EXPECT_EQ(amount(first["amount"]), "50.00");
    EXPECT_EQ(first["currency"], "USD");
    EXPECT_EQ(first["marketplaceName"], "Amazon.com");
    EXPECT_EQ(first["settlementId"], "1001");
    // Newest first, and the pages tile the list.
    auto p1 = post("settlement-transactions/list", {{"page", 1}, {"limit", 4}});
    auto p3 = post("settlement-transactions/list", {{"page", 3}, {"limit", 4}});
    // The SEK line posted in February comes first. With a limit of 4, ten lines fill pages of 4, 4
    // and 2.
    EXPECT_EQ(p1["records"].as_array()[0].as_object()["postedDate"], "2025-02-06");
    EXPECT_EQ(p3["records"].as_array().size(), 2u);
    EXPECT_EQ(call("POST", "settlement-transactions/list", R"({"fromDate":"2025/01/01"})").status,
              400u);
}

TEST_P(ReportsTest, shipmentsDeferredTaxAndSettlementSummaries) {
    auto ships = post("ship-settlement/list", {{"page", 1}, {"limit", 20}});
    EXPECT_EQ(ships["total"], 2);
    auto sum = post("ship-settlement/summary", {{"search", ""}});
    EXPECT_EQ(sum["shipmentCount"], 2);
    EXPECT_EQ(sum["totalQuantity"], 150);
    // Customs follow the same rule: 200 CNY plus 10 USD × 7 = 270. totalSettlement is freight plus
    // customs, 1970.
    EXPECT_EQ(amount(sum["totalFreight"]), "1700.00");  // 1000 CNY + 100 USD at 700
    EXPECT_EQ(amount(sum["totalCustoms"]), "270.00");
    EXPECT_EQ(amount(sum["totalSettlement"]), "1970.00");
    // The search matches the carrier name.
    auto dhl = post("ship-settlement/list", {{"search", "DHL"}});
    ASSERT_EQ(dhl["total"], 1);
    auto row = dhl["records"].as_array()[0].as_object();
    EXPECT_EQ(row["shipNo"], "FX-SH-2");
    EXPECT_EQ(amount(row["freightAmount"]), "100.00");
    EXPECT_EQ(row["freightCurrency"], "USD");
    EXPECT_EQ(post("ship-settlement/summary", {{"search", "DHL"}})["shipmentCount"], 1);

    // Deferred: the released one is not listed; EUR 10 at 800/720 = 11.11 USD.
    auto deferred = post("deferred-transactions/list", {{"page", 1}, {"limit", 20}});
    EXPECT_EQ(deferred["total"], 2);
    auto dsum = post("deferred-transactions/summary", {{"search", ""}, {"transactionType", ""}});
    EXPECT_EQ(dsum["txCount"], 2);
    // The USD refund of -20 plus EUR 10 converted to 11.11 USD gives -8.89.
    EXPECT_EQ(amount(dsum["totalAmount"]), "-8.89");
    EXPECT_EQ(dsum["byType"].as_array().size(), 2u);
    auto refunds = post("deferred-transactions/summary", {{"transactionType", "Refund"}});
    EXPECT_EQ(refunds["txCount"], 1);
    EXPECT_EQ(amount(refunds["totalAmount"]), "-20.00");
    EXPECT_EQ(post("deferred-transactions/list", {{"search", "FX-D-d2"}})["total"], 1);

    auto tax = post("tax-report/list", {{"page", 1}, {"limit", 20}});
    ASSERT_EQ(tax["total"], 1);
    EXPECT_EQ(tax["records"].as_array()[0].as_object()["amountDescription"], "Tax");
    // Only the tax line is listed, and it belongs to FX-O-1, so a search for FX-O-2 finds nothing.
    EXPECT_EQ(post("tax-report/list", {{"search", "FX-O-2"}})["total"], 0);
    auto tsum = post("tax-report/summary");
    EXPECT_EQ(tsum["txCount"], 1);
    // The tax line is already in USD, so 8.00 stays exact.
    EXPECT_EQ(amount(tsum["totalAmount"]), "8.00");
    ASSERT_EQ(tsum["byType"].as_array().size(), 1u);
    auto tax1 = tsum["byType"].as_array()[0].as_object();
    EXPECT_EQ(tax1["transactionType"], "Tax");
    EXPECT_EQ(tax1["cnt"], 1);
    EXPECT_EQ(amount(tax1["total"]), "8.00");

    auto settlements = post("settlement-summary/list", {{"page", 1}, {"limit", 20}});
    EXPECT_EQ(settlements["total"], 3);
    auto newest = settlements["records"].as_array()[0].as_object();
    // The EUR settlement comes first. Its deposit day is before today, so it is reported as paid
    // out in full with the deposited status text.
    EXPECT_EQ(newest["amazonSettlementId"], "2001");
    EXPECT_EQ(newest["marketplaceName"], "Amazon.de");
    EXPECT_EQ(amount(newest["totalAmount"]), "34.00");
    EXPECT_EQ(amount(newest["payoutAmount"]), "34.00");
    EXPECT_EQ(newest["currency"], "EUR");
    EXPECT_EQ(newest["status"], "已到账");
    EXPECT_EQ(post("settlement-summary/list", {{"search", "Amazon.se"}})["total"], 1);
    auto monthly = post("settlement-summary/monthly");
    auto& m = monthly["records"].as_array();
    // There are three month-and-marketplace rows: two in February (DE and SE) and January last,
    // because the newest month comes first.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2].as_object().at("month"), "2025-01");
    EXPECT_EQ(amount(m[2].as_object().at("totalAmount")), "75.00");
    for (const auto& r : m) {
        const auto& o = r.as_object();
        if (o.at("marketplaceName") == "Amazon.de") {
            // 34 EUR × 800 / 720 = 37.777…, which rounds to 37.78.
            EXPECT_EQ(amount(o.at("totalAmount")), "37.78");  // 34 EUR at 800 / 720
        }
        if (o.at("marketplaceName") == "Amazon.se") {
            EXPECT_EQ(o.at("unconverted").at("lines"), 1);
        }
    }
}

TEST_P(ReportsTest, adInvoicesAreCreatedEditedAndDeleted) {
    // The invoice number is saved trimmed, and an amount of zero is accepted.
    auto id = post("ad-invoice/save", {{"invoiceNumber", " INV-FX-1 "},
                                       {"marketplaceName", "Amazon.com"},
                                       {"billingPeriodStart", "2025-01-01"},
                                       {"billingPeriodEnd", "2025-01-31"},
                                       {"issueDate", "2025-02-01"},
                                       {"dueDate", "2025-02-15"},
                                       {"amount", 0},
                                       {"currency", "USD"},
                                       {"status", "pending"}})["id"]
                  .as_int64();
    auto list = post("ad-invoice/list", {{"page", 1}, {"limit", 20}});
    ASSERT_EQ(list["total"], 1);
    auto inv = list["records"].as_array()[0].as_object();
    EXPECT_EQ(inv["invoiceNumber"], "INV-FX-1");
    EXPECT_EQ(amount(inv["amount"]), "0.00");
    EXPECT_TRUE(inv["notes"].is_null());

    // An edit replaces the stored fields. The billing period is left out of this request, so it
    // comes back null.
    post("ad-invoice/save", {{"id", id},
                             {"invoiceNumber", "INV-FX-1"},
                             {"amount", "1234.56"},
                             {"currency", "EUR"},
                             {"status", "paid"},
                             {"notes", "已付"}});
    inv = post("ad-invoice/list", {{"status", "paid"}})["records"].as_array()[0].as_object();
    EXPECT_EQ(amount(inv["amount"]), "1234.56");
    EXPECT_EQ(inv["currency"], "EUR");
    EXPECT_EQ(inv["notes"], "已付");
    EXPECT_TRUE(inv["billingPeriodStart"].is_null());
    EXPECT_EQ(post("ad-invoice/list", {{"status", "pending"}})["total"], 0);
    // Unlike the transaction search, the invoice search matches part of the number.
    EXPECT_EQ(post("ad-invoice/list", {{"search", "FX-1"}})["total"], 1);

    struct {
        json::object body;
        unsigned status;
    } refusals[] = {
        {{{"invoiceNumber", "INV-2"}, {"amount", -1}}, 400},
        {{{"invoiceNumber", "  "}, {"amount", 1}}, 400},
        {{{"invoiceNumber", "INV-2"}}, 400},
        {{{"invoiceNumber", "INV-2"}, {"amount", 1}, {"status", "void"}}, 400},
        {{{"invoiceNumber", "INV-2"}, {"amount", 1}, {"dueDate", "2025-02-30"}}, 400},
        {{{"invoiceNumber", "INV-FX-1"}, {"amount", 1}}, 409},
        {{{"id", 999999}, {"invoiceNumber", "INV-3"}, {"amount", 1}}, 404},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(call("POST", "ad-invoice/save", str(r.body)).status, r.status) << str(r.body);

    EXPECT_EQ(call("POST", "ad-invoice/delete", str(json::object{{"id", id}})).status, 204u);
    EXPECT_EQ(post("ad-invoice/list")["total"], 0);
    // Deleting an id that is already gone answers 404.
    EXPECT_EQ(call("POST", "ad-invoice/delete", str(json::object{{"id", id}})).status, 404u);
}

TEST_P(ReportsTest, channelOrdersAreSavedEditedAndSummedInUsd) {
    auto id = post("channel-orders/save", {{"channel", "self"},
                                           {"orderNo", "FX-SO-1"},
                                           {"orderDate", "2025-02-03"},
                                           {"amount", 100},
                                           {"currency", "EUR"},
                                           {"feeAmount", 10},
                                           {"netAmount", 95},
                                           {"status", "pending"},
                                           {"settleStatus", "partial"}})["id"]
                  .as_int64();
    post("channel-orders/save", {{"channel", "ebay"},
                                 {"orderNo", "FX-SO-2"},
                                 {"orderDate", "2025-02-03"},
                                 {"amount", "50.5"},
                                 {"currency", "USD"},
                                 {"feeAmount", 0},
                                 {"netAmount", 0}});
    auto list = post("channel-orders/list", {{"search", "self"}});
    ASSERT_EQ(list["total"], 1);
    auto o = list["records"].as_array()[0].as_object();
    EXPECT_EQ(o["channel"], "self");
    // The net amount is stored as entered, not computed from amount minus fee.
    EXPECT_EQ(amount(o["netAmount"]), "95.00");  // as entered, not amount - fee
    EXPECT_EQ(o["settleStatus"], "partial");
    EXPECT_EQ(o["currency"], "EUR");

    // The edit keeps the currency it is given (the dialog sends the order's own).
    post("channel-orders/save", {{"id", id},
                                 {"channel", "self"},
                                 {"orderNo", "FX-SO-1"},
                                 {"orderDate", "2025-02-03"},
                                 {"amount", 90},
                                 {"currency", "EUR"},
                                 {"feeAmount", 9},
                                 {"netAmount", 81},
                                 {"status", "pending"},
                                 {"settleStatus", "settled"},
                                 {"remark", "改价"}});
    auto s = post("channel-orders/summary");
    EXPECT_EQ(s["orderCount"], 2);
    // After the edit, 90 EUR × 800 / 720 = 100 USD, plus 50.50 USD. Fee 9 EUR and net 81 EUR
    // become 10 and 90 USD, and the ebay order adds zero to both.
    EXPECT_EQ(amount(s["totalAmount"]), "150.50");  // 90 EUR at 800/720 = 100 USD + 50.50
    EXPECT_EQ(amount(s["totalFee"]), "10.00");
    EXPECT_EQ(amount(s["totalNet"]), "90.00");
    EXPECT_EQ(s["byChannel"].as_array().size(), 2u);

    EXPECT_EQ(call("POST", "channel-orders/save",
                   str(json::object{{"channel", "ebay"}, {"orderNo", "FX-SO-2"}, {"amount", 1}}))
                  .status,
              409u);
    for (const auto& bad :
         {json::object{{"channel", "amazon"}, {"orderNo", "X"}, {"amount", 1}},
          json::object{{"channel", "self"}, {"orderNo", "X"}, {"amount", -5}},
          json::object{{"channel", "self"}, {"orderNo", ""}, {"amount", 1}},
          json::object{
              {"channel", "self"}, {"orderNo", "X"}, {"amount", 1}, {"settleStatus", "done"}}})
        EXPECT_EQ(call("POST", "channel-orders/save", str(bad)).status, 400u) << str(bad);
    EXPECT_EQ(call("POST", "channel-orders/delete", str(json::object{{"id", id}})).status, 204u);
    EXPECT_EQ(post("channel-orders/list")["total"], 1);
}

TEST_P(ReportsTest, ownRatesAreSetChangedDeletedAndDriveTheConversion) {
    // Lists the rates for a day, keyed by currency: the published rate in force that day, plus the
    // enterprise's own rate when one is set.
    auto rates = [&](const char* d) {
        std::map<std::string, json::object> out;
        auto answer = ok("GET", std::string("exchangeRate/getMyCurrencyRate?byday=") + d);
        for (const auto& r : answer.as_array())
            out[std::string(r.as_object().at("name").as_string())] = r.as_object();
        return out;
    };
    auto jan = rates("2025-01-15");
    ASSERT_EQ(jan.size(), 2u);
    EXPECT_EQ(rate(jan["USD"]["price"]), "700.000000");
    EXPECT_EQ(jan["USD"]["rateDate"], "2025-01-01");
    EXPECT_EQ(jan["USD"]["id"], "");
    EXPECT_TRUE(jan["USD"]["myprice"].is_null());
    EXPECT_EQ(jan["USD"]["symbol"], "$");
    EXPECT_EQ(rate(rates("2025-02-05")["USD"]["price"]), "720.000000");
    // No published rate is in force before the first effective day, so the list is empty.
    EXPECT_TRUE(rates("2024-12-31").empty());

    auto febIncome = [&] {
        auto r =
            post("settlement/getSummaryMonth", {{"fromDate", "2025-02"}, {"endDate", "2025-02"}});
        return std::make_pair(
            amount(r["maps"].as_object().at("in_principal").as_object().at("2025-02")),
            r["unconverted"].as_object().at("lines").as_int64());
    };
    // February principal: 320 from EUR, with the SEK line unconverted.
    EXPECT_EQ(febIncome(), std::make_pair(std::string("320.00"), int64_t(1)));

    // Set an own SEK rate: the SEK sale converts; then change it; then delete it.
    EXPECT_EQ(call("POST", "exchangeRate/saveMyCurrencyRate",
                   str(json::object{
                       {"name", "SEK"}, {"price", 70}, {"myprice", 70}, {"byday", "2025-02-05"}}))
                  .status,
              204u);
    auto sek = rates("2025-02-05")["SEK"];
    EXPECT_TRUE(sek["price"].is_null());
    EXPECT_EQ(rate(sek["myprice"]), "70.000000");
    std::string sekId(sek["id"].as_string());
    EXPECT_FALSE(sekId.empty());
    // At 70 per 100 SEK, 300 SEK is 210 CNY, so 320 + 210 = 530 and nothing is left unconverted.
    EXPECT_EQ(febIncome(), std::make_pair(std::string("530.00"), int64_t(0)));
    ok("POST", "exchangeRate/saveMyCurrencyRate",
       str(json::object{{"id", sekId}, {"name", "SEK"}, {"price", 80.5}, {"myprice", 80.5}}));
    EXPECT_EQ(rate(rates("2025-02-05")["SEK"]["myprice"]), "80.500000");
    // At 80.5, 300 SEK is 241.50, giving 561.50.
    EXPECT_EQ(febIncome(), std::make_pair(std::string("561.50"), int64_t(0)));
    // Saving a zero price under an existing id deletes the own rate, which brings back the
    // unconverted SEK line.
    ok("POST", "exchangeRate/saveMyCurrencyRate",
       str(json::object{{"id", sekId}, {"name", "SEK"}, {"price", 0}, {"myprice", 0}}));
    EXPECT_EQ(rates("2025-02-05").count("SEK"), 0u);
    EXPECT_EQ(febIncome(), std::make_pair(std::string("320.00"), int64_t(1)));

    // An own USD rate replaces the published ones on every day.
    ok("POST", "exchangeRate/saveMyCurrencyRate",
       str(json::object{{"name", "USD"}, {"myprice", "710"}}));
    // The own USD rate of 710 applies even though published rates exist: 75 USD × 7.1 = 532.50.
    auto r = post("settlement/getSummaryMonth", {{"fromDate", "2025-01"}, {"endDate", "2025-01"}});
    EXPECT_EQ(amount(r["maps"].as_object().at("converted_total").as_object().at("2025-01")),
              "532.50");

    struct {
        json::object body;
        unsigned status;
    } refusals[] = {
        {{{"name", "SEK"}, {"myprice", 0}}, 400},  // nothing to delete, nothing to set
        {{{"name", "SEK"}}, 400},
        {{{"name", "sek"}, {"myprice", 10}}, 400},
        {{{"name", "CNY"}, {"myprice", 10}}, 400},
        {{{"name", "SEK"}, {"myprice", "abc"}}, 400},
        {{{"id", "999999"}, {"name", "SEK"}, {"myprice", 0}}, 404},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(call("POST", "exchangeRate/saveMyCurrencyRate", str(c.body)).status, c.status)
            << str(c.body);
    EXPECT_EQ(call("GET", "exchangeRate/getMyCurrencyRate").status, 400u);

    auto file = call("GET", "exchangeRate/downFinRate?byday=2025-02-05");
    ASSERT_EQ(file.status, 200u) << file.body;
    EXPECT_NE(file.header("content-disposition").find("2025-02-05.xlsx"), std::string::npos);
    auto sheet = korvex::testing::readWorkbook(file.body);
    // The sheet has one row per currency with a published rate that day. Rows are ordered by code,
    // so EUR comes before USD. The USD row shows the published 720 next to the own 710.
    ASSERT_EQ(sheet.size(), 3u);  // header, EUR, USD
    EXPECT_EQ(sheet[0][0], "货币");
    EXPECT_EQ(sheet[0][3], "官方汇率");
    EXPECT_EQ(sheet[2][1], "USD");
    EXPECT_EQ(sheet[2][3], "720.00");
    EXPECT_EQ(sheet[2][4], "710.00");
}

TEST_P(ReportsTest, marketplaceTreeNamesShopsMarketplacesAndOwners) {
    auto tree = ok("GET", "/api/v1/marketplaces/tree").as_array();
    ASSERT_EQ(tree.size(), 1u);
    auto p = tree[0].as_object();
    EXPECT_EQ(p["platformType"], "amazon");
    EXPECT_EQ(p["label"], "Amazon");
    auto shop = p["shops"].as_array()[0].as_object();
    EXPECT_EQ(shop["name"], "Korvex NA");
    std::set<std::string> markets, owners;
    for (const auto& m : shop["marketplaces"].as_array())
        markets.insert(std::string(m.as_object().at("countryCode").as_string()) + ":" +
                       std::string(m.as_object().at("currencyCode").as_string()));
    for (const auto& o : shop["owners"].as_array())
        owners.insert(std::string(o.as_object().at("name").as_string()));
    EXPECT_EQ(markets, (std::set<std::string>{"US:USD", "DE:EUR", "SE:SEK"}));
    // The shop's owners come from its listings' SKUs, one owner for the LED and one for the fan.
    EXPECT_EQ(owners, (std::set<std::string>{"王晓", "李娜"}));
}

TEST_P(ReportsTest, everyEndpointAnswersOnTheDemoAndKeepsEnterprisesApart) {
    // The demo enterprise: every read answers, and none shows the fixture's rows.
    for (const auto& [path, body] : std::vector<std::pair<std::string, std::string>>{
             {"settlement/getSummaryMonth", "{}"},
             {"settlementSummarySkuMonth/list",
              R"({"charttype":"month","currentpage":1,"pagesize":20})"},
             {"settlementSummarySkuMonth/list", R"({"charttype":"owner"})"},
             {"settlement-transactions/list", R"({"page":1,"limit":20})"},
             {"ship-settlement/list", "{}"},
             {"ship-settlement/summary", "{}"},
             {"deferred-transactions/list", "{}"},
             {"deferred-transactions/summary", "{}"},
             {"settlement-summary/list", "{}"},
             {"settlement-summary/monthly", "{}"},
             {"ad-invoice/list", "{}"},
             {"tax-report/list", "{}"},
             {"tax-report/summary", "{}"},
             {"channel-orders/list", "{}"},
             {"channel-orders/summary", "{}"}}) {
        auto r = call("POST", path, body, &demo);
        EXPECT_EQ(r.status, 200u) << path << " " << r.body;
        EXPECT_EQ(r.body.find("FX-"), std::string::npos) << path;
        EXPECT_EQ(r.body.find("Fixture"), std::string::npos) << path;
    }
    EXPECT_EQ(
        ok("POST", "settlement-transactions/list", R"({"search":"FX-O-1"})", &demo).at("total"), 0);
    auto tree = call("GET", "/api/v1/marketplaces/tree", "", &demo);
    EXPECT_EQ(tree.status, 200u);
    EXPECT_EQ(tree.body.find("Korvex NA"), std::string::npos);
    EXPECT_EQ(
        call("GET", "exchangeRate/getMyCurrencyRate?byday=" + todayLocal().toString(), "", &demo)
            .status,
        200u);
    EXPECT_EQ(
        call("GET", "exchangeRate/downFinRate?byday=" + todayLocal().toString(), "", &demo).status,
        200u);

    // Ids of one enterprise are nothing to the other.
    auto inv = post("ad-invoice/save", {{"invoiceNumber", "INV-FX-9"}, {"amount", 1}})["id"];
    auto order = post("channel-orders/save",
                      {{"channel", "self"}, {"orderNo", "FX-SO-9"}, {"amount", 1}})["id"];
    ok("POST", "exchangeRate/saveMyCurrencyRate",
       str(json::object{{"name", "GBP"}, {"myprice", 900}}));
    // The own rate's id is read straight from the table, because it is needed as the probe id
    // below.
    std::string own =
        std::to_string(server->db()
                           .query("SELECT id FROM com_own_rates WHERE enterprise_id = ?"
                                  " AND currency = 'GBP'",
                                  {ent})
                           .rows[0]
                           .getInt(0));
    struct {
        std::string path, body;
    } probes[] = {
        {"ad-invoice/delete", str(json::object{{"id", inv}})},
        {"ad-invoice/save", str(json::object{{"id", inv}, {"invoiceNumber", "X"}, {"amount", 2}})},
        {"channel-orders/delete", str(json::object{{"id", order}})},
        {"channel-orders/save",
         str(json::object{{"id", order}, {"channel", "self"}, {"orderNo", "X"}, {"amount", 2}})},
        {"exchangeRate/saveMyCurrencyRate", str(json::object{{"id", own}, {"myprice", 0}})},
        {"exchangeRate/saveMyCurrencyRate",
         str(json::object{{"id", own}, {"name", "GBP"}, {"myprice", 1}})},
    };
    // Every write aimed at another enterprise's id answers 404, as if the row did not exist.
    for (const auto& p : probes)
        EXPECT_EQ(call("POST", p.path, p.body, &demo).status, 404u) << p.path << " " << p.body;
    // After the probes, the fixture still has its invoice, its order and its GBP rate at 900.
    EXPECT_EQ(post("ad-invoice/list")["total"], 1);
    EXPECT_EQ(post("channel-orders/list")["total"], 1);
    auto gbp = ok("GET", "exchangeRate/getMyCurrencyRate?byday=2025-01-15").as_array();
    bool found = false;
    for (const auto& r : gbp)
        if (r.as_object().at("name") == "GBP")
            found = rate(r.as_object().at("myprice")) == "900.000000";
    EXPECT_TRUE(found);

    // Without a session, or without the write right, nothing happens.
    EXPECT_EQ(server->call("POST", kErp + "ad-invoice/list", "{}").status, 401u);
    EXPECT_EQ(server->call("GET", "/api/v1/marketplaces/tree").status, 401u);
}

INSTANTIATE_TEST_SUITE_P(Dialects, ReportsTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) {
                             // Names each instance after its dialect, so a failure shows which
                             // database it ran on.
                             return std::string(korvex::testing::dialectName(info.param));
                         });
