// The commerce data through the real importer, the real server and a real
// database (SQLite and PostgreSQL): settlement files in their formats,
// refusals that write nothing, idempotent and replacing imports, local
// posting days, kept totals that always equal the lines, the upload and
// intake endpoints, and tenant isolation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "modules/auth/password.hpp"
#include "modules/commerce/import.hpp"
#include "modules/commerce/store.hpp"
#include "testing/test_server.hpp"

using namespace korvex;
using namespace korvex::commerce;
using korvex::testing::Reply;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// Prefix for every commerce endpoint called here; the paths in the test cases are relative to it.
const std::string kApi = "/api/v1/finance/commerce/";

// Reads the whole fixture in binary mode, so Shift_JIS bytes and line endings reach the importer
// untouched. The directory comes from the KORVEX_COMMERCE_TESTDATA macro, and a missing file reads
// as an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KORVEX_COMMERCE_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Each test runs once per dialect listed at the end of the file, each time with a fresh TestServer
// and its seeded demo data.
class CommerceTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        // A PostgreSQL run with no database URL is skipped rather than failed.
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        // Bearer headers of the demo user, used by `post` and by the direct calls unless another
        // enterprise's headers are given.
        demo = TestServer::bearer(server->login("demo"));
        // The demo enterprise id, which `import`, `lineText` and most queries below are scoped to.
        ent = scalar("SELECT id FROM enterprises WHERE name = 'Demo Trading'");
    }

    int64_t scalar(const std::string& sql, const std::vector<db::Value>& p = {}) {
        // Returns the first column of the first row as an integer; `rows.at(0)` throws on an empty
        // result, so only queries that always return a row belong here.
        return server->db().query(sql, p).rows.at(0).getInt(0);
    }
    // Imports through `importSettlement` directly, without HTTP. A `who` of 0 means the demo
    // enterprise, and the fixture name is used as the source name.
    ImportReport import(const std::string& file, bool replace = false, int64_t who = 0) {
        std::istringstream in(fixture(file));
        ImportOptions o;
        o.replace = replace;
        o.sourceName = file;
        return importSettlement(server->db(), who ? who : ent, in, o);
    }
    // Everything the imports write, to show that a refusal wrote nothing.
    std::string footprint() {
        // Joins eight counts and sums into one string, so a single equality check covers all of
        // them. COALESCE keeps each sum at 0 on empty tables, so the string is stable before the
        // first import.
        std::string out;
        for (const char* sql :
             {"SELECT COUNT(*) FROM com_settlements", "SELECT COUNT(*) FROM com_settlement_lines",
              "SELECT COALESCE(SUM(amount), 0) FROM com_settlement_lines",
              "SELECT COUNT(*) FROM com_month_totals",
              "SELECT COALESCE(SUM(amount), 0) FROM com_month_totals",
              "SELECT COALESCE(SUM(lines), 0) FROM com_month_totals",
              "SELECT COUNT(*) FROM com_day_totals",
              "SELECT COALESCE(SUM(amount), 0) FROM com_day_totals"})
            out += std::to_string(scalar(sql)) + " ";
        return out;
    }
    // The kept totals equal a recomputation from the lines.
    void expectTotalsKept(int64_t enterprise) {
        // Compares element by element, so the kept and recomputed lists must come back in the same
        // order. The size ASSERT ends the lambda before any index could run past the shorter list.
        server->db().withConnection([&](db::Connection& c) {
            auto kept = monthTotals(c, enterprise);
            auto fresh = monthTotalsFromLines(c, enterprise);
            ASSERT_EQ(kept.size(), fresh.size());
            for (size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(kept[i].marketplaceId, fresh[i].marketplaceId);
                EXPECT_EQ(kept[i].sku, fresh[i].sku);
                EXPECT_EQ(kept[i].month, fresh[i].month);
                EXPECT_EQ(kept[i].category, fresh[i].category);
                EXPECT_EQ(kept[i].amount, fresh[i].amount) << kept[i].sku << " " << kept[i].month;
                EXPECT_EQ(kept[i].quantity, fresh[i].quantity);
                EXPECT_EQ(kept[i].lines, fresh[i].lines);
            }
            auto keptDays = dayTotals(c, enterprise);
            auto freshDays = dayTotalsFromLines(c, enterprise);
            ASSERT_EQ(keptDays.size(), freshDays.size());
            for (size_t i = 0; i < keptDays.size(); ++i) {
                EXPECT_EQ(keptDays[i].day, freshDays[i].day);
                EXPECT_EQ(keptDays[i].amount, freshDays[i].amount) << keptDays[i].day;
                EXPECT_EQ(keptDays[i].lines, freshDays[i].lines);
            }
        });
    }
    std::string lineText(const std::string& column, const std::string& ref, int64_t row) {
        // `column` is pasted into the SQL; the line is found by settlement ref, row number and
        // demo enterprise.
        auto r = server->db().query("SELECT " + column +
                                        " FROM com_settlement_lines l JOIN com_settlements s ON "
                                        "s.id = l.settlement_id WHERE s.settlement_ref = ? AND "
                                        "l.row_no = ? AND l.enterprise_id = ?",
                                    {ref, row, ent});
        // A missing line gives "(none)" rather than throwing, so a failed expectation shows the
        // absence in its message.
        return r.empty() ? "(none)" : r.rows[0].getString(0);
    }
    // A second enterprise with its own user; answers its bearer headers.
    std::map<std::string, std::string> otherEnterprise(int64_t& otherId) {
        // Creates the enterprise, a user with the test password and a membership with finance read
        // and write scopes, all on one connection, then logs in through the headless-login
        // endpoint.
        server->db().withConnection([&](db::Connection& c) {
            otherId = c.insert("INSERT INTO enterprises (name, created_at) VALUES ('Other Co', 0)");
            int64_t user = c.insert(
                "INSERT INTO users (enterprise_id, username, display_name, password_hash, "
                "created_at) VALUES (?, 'other', '他人', ?, 0)",
                {otherId, auth::hashPassword(korvex::testing::kPassword)});
            c.exec(
                "INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, "
                "'launcher:finance:read finance:read finance:write')",
                {otherId, user});
        });
        auto login =
            server->call("POST", "/api/v1/auth/headless-login",
                         json::serialize(json::object{{"companyName", "Other Co"},
                                                      {"username", "other"},
                                                      {"password", korvex::testing::kPassword},
                                                      {"productId", "finance"}}));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; a failed login still goes on to read the reply body.
        EXPECT_EQ(login.status, 200u) << login.body;
        return TestServer::bearer(login.json().as_object());
    }
    Reply post(const std::string& path, const json::object& body,
               const std::map<std::string, std::string>* who = nullptr) {
        // Sends the body as JSON to a commerce path, as the demo user or as `who` when one is
        // given.
        return server->call("POST", kApi + path, json::serialize(body), who ? *who : demo);
    }

    std::unique_ptr<TestServer> server;
    std::map<std::string, std::string> demo;
    int64_t ent = 0;
};

TEST_P(CommerceTest, settlementFilesInTheirFormatsImportWithLocalDaysAndCategories) {
    // One expected report per fixture. `total` is compared as the report's text form, and `other`
    // is the number of lines that fell into the "other" category.
    struct {
        const char* file;
        const char* ref;
        const char* marketplace;
        const char* currency;
        const char* encoding;
        int64_t rows;
        const char* total;
        int64_t other;
    } cases[] = {
        {"us_settlement.txt", "9100000001", "Amazon.com", "USD", "UTF-8", 8, "-1226.72", 1},
        {"de_settlement.txt", "9100000002", "Amazon.de", "EUR", "UTF-8", 4, "1027.38", 0},
        {"jp_settlement.txt", "9100000003", "Amazon.co.jp", "JPY", "Shift_JIS", 3, "-3217.00", 0},
    };
    // All three files import into the demo enterprise one after another; the checks below depend
    // on every one of them being present.
    for (const auto& c : cases) {
        auto r = import(c.file);
        EXPECT_EQ(r.status, ImportStatus::Imported)
            << c.file << " " << (r.problems.empty() ? "" : r.problems[0]);
        EXPECT_EQ(r.settlementRef, c.ref);
        EXPECT_EQ(r.marketplace, c.marketplace);
        EXPECT_EQ(r.currency, c.currency);
        EXPECT_EQ(r.encoding, c.encoding) << c.file;
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.total.toString(), c.total);
        EXPECT_EQ(r.otherLines, c.other);
    }
    // Amounts exact in both number formats.
    EXPECT_EQ(lineText("amount", "9100000002", 4), "123456");    // "1.234,56"
    EXPECT_EQ(lineText("amount", "9100000002", 6), "-960");      // "-9,6"
    EXPECT_EQ(lineText("amount", "9100000001", 10), "-123456");  // "-1,234.56"
    // Yen is stored scaled by 100 like the other currencies, even though it has no minor unit.
    EXPECT_EQ(lineText("amount", "9100000003", 3), "198000");    // 1980 yen
    // Shift_JIS text arrives as UTF-8.
    EXPECT_EQ(lineText("merchant_order_id", "9100000003", 3), "店舗注文-0001");
    // Local posting days: 23:30 in Los Angeles on 31 March (06:30 UTC on
    // 1 April) stays in March; 23:30 UTC on 29 February is 1 March in Berlin;
    // 16:00 UTC on 31 March is 1 April in Tokyo; an ISO offset is honoured.
    EXPECT_EQ(lineText("local_date", "9100000001", 6), "2024-03-31");
    EXPECT_EQ(lineText("local_date", "9100000002", 4), "2024-03-01");
    EXPECT_EQ(lineText("local_date", "9100000003", 3), "2024-04-01");
    EXPECT_EQ(lineText("local_date", "9100000001", 8), "2024-03-10");
    // A row without marketplace-name takes the settlement's marketplace.
    EXPECT_EQ(lineText("marketplace_id", "9100000002", 3),
              std::to_string(scalar("SELECT id FROM com_marketplaces WHERE enterprise_id = ? AND "
                                    "name = 'Amazon.de'",
                                    {ent})));
    // Categories from the table; the unknown combination is "other".
    EXPECT_EQ(lineText("category", "9100000001", 3), "principal");
    EXPECT_EQ(lineText("category", "9100000001", 8), "refund");
    EXPECT_EQ(lineText("category", "9100000001", 9), "other");
    EXPECT_EQ(lineText("category", "9100000001", 10), "advertising");
    // The settlement's `other_lines` counter agrees with the single "other" line checked at row 9.
    EXPECT_EQ(scalar("SELECT other_lines FROM com_settlements WHERE settlement_ref = '9100000001'"),
              1);
    // The late Los Angeles order counts in March's kept totals of its SKU.
    EXPECT_EQ(scalar("SELECT amount FROM com_month_totals WHERE enterprise_id = ? AND "
                     "sku = 'KV-KES-002' AND month = '2024-03' AND category = 'principal'",
                     {ent}),
              1999);
    EXPECT_EQ(scalar("SELECT quantity FROM com_month_totals WHERE enterprise_id = ? AND "
                     "sku = 'KV-KES-002' AND month = '2024-03' AND category = 'principal'",
                     {ent}),
              2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM com_month_totals WHERE enterprise_id = ? AND "
                     "sku = 'KV-KES-002' AND month = '2024-04'",
                     {ent}),
              0);
    expectTotalsKept(ent);
}

TEST_P(CommerceTest, refusalsWriteNothingAndReimportsAreRecognisedOrReplaced) {
    // Taken before any import; each refusal below must leave it exactly as it is.
    std::string before = footprint();
    // Rows that do not sum: refused, the difference named, nothing written.
    auto bad = import("us_not_summing.txt");
    EXPECT_EQ(bad.status, ImportStatus::Refused);
    ASSERT_FALSE(bad.problems.empty());
    EXPECT_EQ(bad.problems[0], "各行金额合计 -1226.72，total-amount 为 -1226.22，相差 -0.50");
    EXPECT_EQ(footprint(), before);

    // A broken row: refused with its line number, nothing written.
    std::string broken = fixture("us_settlement.txt");
    broken.replace(broken.find("-4.25"), 5, "-4,2x");
    std::istringstream in(broken);
    // Default options: no replace and no source name.
    auto r = importSettlement(server->db(), ent, in, {});
    EXPECT_EQ(r.status, ImportStatus::Refused);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_EQ(r.problems[0], "第 5 行：金额“-4,2x”不是有效金额");
    EXPECT_EQ(footprint(), before);

    // The first real import of this settlement; `once` is the footprint with it in place.
    ASSERT_EQ(import("us_settlement.txt").status, ImportStatus::Imported);
    std::string once = footprint();
    // The same file again: nothing to do, with or without replace.
    EXPECT_EQ(import("us_settlement.txt").status, ImportStatus::AlreadyImported);
    // Replace does not force a rewrite when the content is identical.
    EXPECT_EQ(import("us_settlement.txt", true).status, ImportStatus::AlreadyImported);
    EXPECT_EQ(footprint(), once);
    // The same id with other content: refused, unless replaced on purpose.
    auto other = import("us_settlement_changed.txt");
    // The changed fixture carries the same settlement id with different content.
    EXPECT_EQ(other.status, ImportStatus::Refused);
    EXPECT_EQ(other.problems.at(0),
              "结算 9100000001 已导入且内容不同；如需以此文件替换，请选择替换导入");
    EXPECT_EQ(footprint(), once);
    // Row 4 keeps its original amount after the refusal and takes the new one only after the
    // replacing import.
    EXPECT_EQ(lineText("amount", "9100000001", 4), "-390");
    auto swapped = import("us_settlement_changed.txt", true);
    EXPECT_EQ(swapped.status, ImportStatus::Replaced);
    EXPECT_EQ(lineText("amount", "9100000001", 4), "-380");
    // Replacing swaps the lines rather than adding to them, so the settlement still has 8.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM com_settlement_lines l JOIN com_settlements s ON "
                     "s.id = l.settlement_id WHERE s.settlement_ref = '9100000001'"),
              8);
    // The stored total follows the one changed row: -122672 + 10 = -122662.
    EXPECT_EQ(
        scalar("SELECT total_amount FROM com_settlements WHERE settlement_ref = '9100000001'"),
        -122662);
    expectTotalsKept(ent);
    // And back again.
    EXPECT_EQ(import("us_settlement.txt", true).status, ImportStatus::Replaced);
    // Replacing back with the original restores the footprint exactly, so a replacement leaves
    // nothing behind in the lines or in either totals table.
    EXPECT_EQ(footprint(), once);
    expectTotalsKept(ent);
}

TEST_P(CommerceTest, uploadEndpointReportsEachFileAndStaysInsideTheEnterprise) {
    // Multipart with two files: one imported, one refused (422 with both reports).
    std::string boundary = "korvexTestBoundary";
    // One form-data part named "file" with the given file name; the body ends with the closing
    // boundary and its trailing "--".
    auto part = [&](const std::string& name, const std::string& data) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
               name + "\"\r\nContent-Type: text/plain\r\n\r\n" + data + "\r\n";
    };
    std::string body = part("us_settlement.txt", fixture("us_settlement.txt")) +
                       part("us_not_summing.txt", fixture("us_not_summing.txt")) + "--" + boundary +
                       "--\r\n";
    auto headers = demo;
    headers["Content-Type"] = "multipart/form-data; boundary=" + boundary;
    auto up = server->call("POST", kApi + "settlements/import", body, headers);
    // One refused file makes the whole response 422, but each file still gets its own report, in
    // upload order.
    ASSERT_EQ(up.status, 422u) << up.body;
    auto files = up.json().at("files").as_array();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].at("status").as_string(), "imported");
    EXPECT_EQ(files[0].at("otherLines").as_int64(), 1);
    EXPECT_EQ(files[1].at("status").as_string(), "refused");
    // The response message carries the refused file's difference.
    EXPECT_NE(std::string(up.json().at("message").as_string()).find("相差 -0.50"),
              std::string::npos);
    // The raw body: the file already there.
    auto raw = server->call("POST", kApi + "settlements/import?name=us.txt",
                            fixture("us_settlement.txt"), demo);
    // A raw body, with the file name in the query string, is also accepted; it answers 200 with
    // "already imported" because the upload above already wrote this settlement.
    ASSERT_EQ(raw.status, 200u) << raw.body;
    EXPECT_EQ(raw.json().at("files").as_array()[0].at("status").as_string(), "already imported");

    // Another enterprise: without marketplaces of its own it cannot use the
    // demo's, and once it has one the same settlement id is its own affair.
    int64_t otherId = 0;
    auto other = otherEnterprise(otherId);
    // With no marketplace of its own, the other enterprise's import is refused rather than matched
    // to the demo's Amazon.com.
    auto refused =
        server->call("POST", kApi + "settlements/import", fixture("us_settlement.txt"), other);
    EXPECT_EQ(refused.status, 422u) << refused.body;
    server->db().withConnection([&](db::Connection& c) {
        // Gives the other enterprise its own platform, shop and Amazon.com marketplace, in the New
        // York time zone.
        int64_t p = ensurePlatform(c, otherId, "amazon", "Amazon");
        int64_t shop = ensureShop(c, otherId, p, std::nullopt, "Other US", "NA");
        ensureMarketplace(c, otherId, shop, "Amazon.com", "US", "USD", "America/New_York");
    });
    std::string mine = footprint();
    auto theirs =
        server->call("POST", kApi + "settlements/import", fixture("us_settlement.txt"), other);
    ASSERT_EQ(theirs.status, 200u) << theirs.body;
    EXPECT_EQ(theirs.json().at("files").as_array()[0].at("status").as_string(), "imported");
    // All 8 lines belong to the other enterprise, and the next check finds two settlements with
    // this ref, one per enterprise, so a ref is unique only within its enterprise.
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM com_settlement_lines WHERE enterprise_id = ?", {otherId}), 8);
    // New York's day of 06:30 UTC on 1 April is still 31 March; 23:30 in LA too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM com_settlements WHERE settlement_ref = '9100000001'"),
              2);
    // Each enterprise's kept totals still equal a recomputation from its own lines.
    expectTotalsKept(ent);
    expectTotalsKept(otherId);

    // Without a token nothing is read.
    EXPECT_EQ(
        server->call("POST", kApi + "settlements/import", fixture("us_settlement.txt")).status,
        401u);
    (void)mine;
}

TEST_P(CommerceTest, intakeIsIdempotentByExternalIdPerEnterprise) {
    // The endpoint, the JSON body and the table where the record lands.
    struct Case {
        const char* path;
        json::object body;
        const char* table;
    };
    std::vector<Case> cases = {
        {"intake/channel-orders",
         {{"externalId", "shop-1001"},
          {"channel", "shopify"},
          {"orderNo", "SO-1001"},
          {"orderDate", "2024-03-02"},
          {"amount", "59.90"},
          {"feeAmount", 2.4},
          {"lines",
           json::array{json::object{{"sku", "KV-LUM-001"}, {"quantity", 2}, {"amount", "59.90"}}}}},
         "com_channel_orders"},
        {"intake/shipments",
         {{"externalId", "ship-77"},
          {"shipNo", "FBAUS-9001"},
          {"warehouseCode", "FBA-US"},
          {"freightAmount", "1200.50"},
          {"customsAmount", "88"},
          {"shippedAt", "2024-03-01T08:00:00+08:00"},
          {"items", json::array{json::object{{"sku", "KV-LUM-001"}, {"quantity", 40}}}}},
         "com_shipments"},
        {"intake/stock-snapshots",
         {{"externalId", "stock-1"},
          {"warehouseCode", "SZ-LH"},
          {"day", "2024-03-31"},
          {"items", json::array{json::object{{"sku", "KV-LUM-001"}, {"quantity", 120}}}}},
         "com_stock_snapshots"},
        {"intake/inbound-batches",
         {{"externalId", "batch-1"},
          {"batchNo", "PC-9001"},
          {"sku", "KV-LUM-001"},
          {"quantity", 100},
          {"unitCost", "12.35"},
          {"inboundAt", "2024-03-05"}},
         "com_inbound_batches"},
        {"intake/ad-spend",
         {{"externalId", "ad-1"},
          {"marketplace", "Amazon.com"},
          {"day", "2024-03-05"},
          {"campaignId", "C1"},
          {"spend", "35.20"},
          {"clicks", 120}},
         "com_ad_spend"},
    };
    // Created before the loop so each case can also be posted as the other enterprise.
    int64_t otherId = 0;
    auto other = otherEnterprise(otherId);
    for (const auto& c : cases) {
        // The first post creates the record (201). Repeating the same externalId answers 200 with
        // the same id and `duplicate` set, and the table still holds a single row for it.
        auto first = post(c.path, c.body);
        ASSERT_EQ(first.status, 201u) << c.path << " " << first.body;
        auto again = post(c.path, c.body);
        ASSERT_EQ(again.status, 200u) << c.path;
        EXPECT_EQ(again.json().at("id"), first.json().at("id"));
        EXPECT_TRUE(again.json().at("duplicate").as_bool());
        EXPECT_EQ(scalar(std::string("SELECT COUNT(*) FROM ") + c.table +
                             " WHERE enterprise_id = ? AND external_id = ?",
                         {ent, std::string(c.body.at("externalId").as_string())}),
                  1);
        // The other enterprise's same external id is not the demo's record;
        // the demo's warehouses and marketplaces are not its own.
        auto theirs = post(c.path, c.body, &other);
        // For the other enterprise, a case either creates a new record (201, with a different id)
        // or fails with 404 when it names a warehouse or marketplace only the demo has.
        EXPECT_TRUE(theirs.status == 201u || theirs.status == 404u) << c.path << " " << theirs.body;
        if (theirs.status == 201u) EXPECT_NE(theirs.json().at("id"), first.json().at("id"));
    }
    // `net_amount` is the amount less `feeAmount`, in hundredths: 5990 - 240 = 5750; the amount
    // arrives as a string and the fee as a JSON number.
    EXPECT_EQ(
        scalar("SELECT net_amount FROM com_channel_orders WHERE external_id = 'shop-1001' AND "
               "enterprise_id = ?",
               {ent}),
        5750);
    // The total quantity sums the shipment's items, here a single item of 40.
    EXPECT_EQ(scalar("SELECT total_quantity FROM com_shipments WHERE external_id = 'ship-77' AND "
                     "enterprise_id = ?",
                     {ent}),
              40);
    // The other enterprise's stock snapshot ended in 404 and wrote no row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM com_stock_snapshots WHERE enterprise_id = ?", {otherId}),
              0);

    // Refusals name the field; a later snapshot of the same day replaces it.
    struct Bad {
        // Each refusal is given with its expected status and exact message. The shipment case
        // reuses ship-77's shipNo under a new externalId, which gives 409.
        const char* path;
        json::object body;
        unsigned status;
        const char* message;
    } bad[] = {
        {"intake/channel-orders",
         {{"externalId", "x"}, {"channel", "amazon"}, {"orderNo", "1"}},
         400,
         "channel 只能是 shopify、ebay、self、offline 或 other"},
        {"intake/channel-orders",
         {{"channel", "ebay"}, {"orderNo", "1"}},
         400,
         "externalId 不能为空"},
        {"intake/shipments",
         {{"externalId", "s2"}, {"shipNo", "FBAUS-9001"}},
         409,
         "发货单号 FBAUS-9001 已由另一条记录使用"},
        {"intake/stock-snapshots",
         {{"externalId", "st9"},
          {"warehouseCode", "NOPE"},
          {"day", "2024-03-31"},
          {"items", json::array{}}},
         404,
         "没有编码为“NOPE”的仓库"},
        {"intake/inbound-batches",
         {{"externalId", "b9"},
          {"batchNo", "PC-1"},
          {"sku", "KV-LUM-001"},
          {"quantity", 0},
          {"inboundAt", "2024-03-05"}},
         400,
         "入库数量必须大于 0"},
        {"intake/ad-spend",
         {{"externalId", "a9"}, {"marketplace", "Amazon.nl"}, {"day", "2024-03-05"}},
         404,
         "没有站点“Amazon.nl”"},
    };
    // `message` is checked on every refusal, so each one must answer a JSON body with that field.
    for (const auto& b : bad) {
        auto r = post(b.path, b.body);
        EXPECT_EQ(r.status, b.status) << b.path << " " << r.body;
        EXPECT_EQ(std::string(r.json().at("message").as_string()), b.message) << b.path;
    }
    // The same warehouse and day as stock-1 under a new externalId.
    auto later =
        post("intake/stock-snapshots",
             {{"externalId", "stock-2"},
              {"warehouseCode", "SZ-LH"},
              {"day", "2024-03-31"},
              {"items", json::array{json::object{{"sku", "KV-LUM-001"}, {"quantity", 90}}}}});
    ASSERT_EQ(later.status, 201u) << later.body;
    // The later snapshot is still created (201) but flagged `replaced`, and only one snapshot
    // remains for that warehouse and day.
    EXPECT_TRUE(later.json().at("replaced").as_bool());
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM com_stock_snapshots WHERE enterprise_id = ? AND day = "
               "'2024-03-31' AND warehouse_id = (SELECT id FROM warehouses WHERE enterprise_id "
               "= ? AND code = 'SZ-LH')",
               {ent, ent}),
        1);
}

// Checks the data the demo seeding wrote through `writeAndImportSettlements` before the test
// began.
TEST_P(CommerceTest, theDemoImportedItsFlatFilesAndKeepsItsTotals) {
    // Every marketplace has a year of fortnightly settlements, each one summing
    // to its total; the demo's kept totals equal its lines.
    EXPECT_EQ(
        scalar("SELECT COUNT(DISTINCT marketplace_id) FROM com_settlements WHERE enterprise_id = ?",
               {ent}),
        9);
    // The writer makes 26 fortnights per marketplace (periods 0 to 25, the last ending on today),
    // so 9 × 25 is a safe lower bound.
    EXPECT_GE(scalar("SELECT COUNT(*) FROM com_settlements WHERE enterprise_id = ?", {ent}),
              9 * 25);
    // Counts the settlements whose stored total differs from the sum of their lines; there must be
    // none.
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM com_settlements s WHERE enterprise_id = ? AND total_amount "
               "<> (SELECT SUM(amount) FROM com_settlement_lines l WHERE l.settlement_id = s.id)",
               {ent}),
        0);
    // The only line the category table does not know is the PaidServicesFee the writer adds for
    // the first marketplace in period 11.
    EXPECT_EQ(scalar("SELECT SUM(other_lines) FROM com_settlements WHERE enterprise_id = ?", {ent}),
              1);
    // Japanese merchant order ids survive the round trip through a Shift_JIS file.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM com_settlement_lines WHERE enterprise_id = ? AND "
                     "merchant_order_id LIKE '店舗注文-%'",
                     {ent}),
              0);
    EXPECT_GT(
        scalar(
            "SELECT COUNT(*) FROM com_published_rates WHERE enterprise_id = ? AND currency = 'MXN'",
            {ent}),
        360);
    expectTotalsKept(ent);
}

// Instance names come from `dialectName`, so failures show which database they ran on.
INSTANTIATE_TEST_SUITE_P(Dialects, CommerceTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) {
                             return std::string(korvex::testing::dialectName(info.param));
                         });
