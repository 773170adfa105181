// The coding engine through the real server on SQLite and PostgreSQL: the
// nine tables' calls, rule validation with versions and audit, generation
// under concurrency (threads in one server, and two server processes on one
// PostgreSQL), overflow, reset at cycle boundaries, cascading codes,
// rollback without reissue, and tenant isolation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "common/business_date.hpp"
#include "demo/demo.hpp"
#include "modules/auth/password.hpp"
#include "modules/coding/generate.hpp"
#include "testing/test_server.hpp"
#include "testing/xlsx_read.hpp"

using namespace korvex;
using namespace korvex::coding;
using korvex::testing::Reply;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// Every call in the fixture goes to a path under this prefix.
const std::string kApi = "/api/v1/finance/code/";

std::string str(const json::value& v) {
    return json::serialize(v);
}

// A string field is returned as is, and any other value is serialized. A number 1 and a string "1"
// both read as "1", so tests compare fields without caring which type the server sent.
std::string text(const json::value& v, const char* key) {
    const auto& x = v.as_object().at(key);
    return x.is_string() ? std::string(x.as_string()) : str(x);
}

}  // namespace

// Parameterised by dialect, so each TEST_P runs once on SQLite and once on PostgreSQL.
class CodingTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        // Each test gets a fresh server and database. When the dialect cannot be reached, the test
        // is skipped, not failed.
        server = std::make_unique<TestServer>(GetParam());
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        demo = TestServer::bearer(server->login("demo"));
    }

    // Calls as the demo user unless who names other headers.
    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::map<std::string, std::string>* who = nullptr) {
        return server->call(method, kApi + path, body, who ? *who : demo);
    }
    json::value ok(const std::string& method, const std::string& path,
                   const json::value& body = nullptr,
                   const std::map<std::string, std::string>* who = nullptr) {
        // A status of 300 or above is recorded as a failure. The answer is then a null value, so
        // any later .at() on it throws and stops the test.
        auto r = call(method, path, body.is_null() ? "" : str(body), who);
        EXPECT_LT(r.status, 300u) << method << " " << path << " " << str(body) << " -> " << r.body;
        return r.body.empty() || r.status >= 300 ? json::value() : r.json();
    }
    int64_t scalar(const std::string& sql, const std::vector<db::Value>& params = {}) {
        // Answers the first column of the first row. rows.at(0) throws when the query returns
        // nothing.
        return server->db().query(sql, params).rows.at(0).getInt(0);
    }
    // Creates an enabled rule with explicit null prefix and a starting currentValue of 0. The
    // template is sent only when given, and reset defaults to NEVER.
    json::object rule(const std::string& code, const std::string& structure,
                      const std::string& templ = "", const std::string& reset = "NEVER") {
        json::object body{
            {"ruleCode", code},           {"ruleName", "测试 " + code}, {"ruleType", "VOUCHER"},
            {"ruleStructure", structure}, {"resetFrequency", reset},    {"status", "1"},
            {"autoIncrement", "1"},       {"currentValue", "0"},        {"prefix", nullptr}};
        if (!templ.empty()) body["ruleTemplate"] = templ;
        return ok("POST", "rule", body).as_object();
    }
    Reply generate(const std::string& ruleCode, const std::string& parent = "",
                   const json::object& params = {}) {
        // An empty parent is sent as JSON null, not as "". The parameters travel both as an object
        // and as their serialized text.
        json::object body{
            {"ruleCode", ruleCode},
            {"businessType", "测试"},
            {"businessName", "并发"},
            {"parentCode", parent.empty() ? json::value(nullptr) : json::value(parent)},
            {"params", params},
            {"customParams", str(params)}};
        return call("POST", "generate/generate", str(body));
    }
    std::string code(const std::string& ruleCode, const std::string& parent = "",
                     const json::object& params = {}) {
        // On failure the error is recorded and "" is returned, so later comparisons fail with a
        // readable difference.
        auto r = generate(ruleCode, parent, params);
        EXPECT_EQ(r.status, 200u) << r.body;
        return r.status == 200u ? text(r.json(), "generatedCode") : "";
    }
    int64_t ruleId(const std::string& code) {
        // Enterprise 1 is the demo enterprise the fixture logs into.
        return scalar("SELECT id FROM code_rules WHERE enterprise_id = 1 AND rule_code = ?",
                      {code});
    }

    std::unique_ptr<TestServer> server;
    std::map<std::string, std::string> demo;
};

// For each of eight tables: create, find exactly that record through a list filter, check the
// detail against the create answer, update, export, delete, and see the record gone.
TEST_P(CodingTest, everyTableListsFiltersSavesExportsAndDeletes) {
    rule("T_RULE", "YYYY+SEQ4", "", "YEARLY");
    ok("POST", "category", json::object{{"categoryCode", "T-CAT"}, {"categoryName", "测试分类"}});
    struct Case {
        const char* table;
        json::object create;
        // Each key here is checked on the update's answer after the loop's PUT.
        json::object update;    // changed fields
        const char* filterKey;  // a list filter that finds the record
        const char* filterValue;
    } cases[] = {
        {"rule-param",
         {{"ruleCode", "T_RULE"}, {"paramKey", "dept"}, {"paramValue", "FIN"}, {"required", true}},
         {{"paramValue", "OPS"}, {"paramOrder", "3"}},
         "paramKey",
         "dep"},
        {"rule-category",
         {{"ruleCode", "T_RULE"}, {"categoryCode", "T-CAT"}},
         {{"categoryCode", "T-CAT"}},
         "categoryCode",
         "T-CAT"},
        {"rule-version",
         {{"ruleCode", "T_RULE"},
          {"version", 7},
          {"ruleStructure", "YY+SEQ3"},
          {"createdBy", "测试"},
          {"changeReason", nullptr}},
         {{"changeReason", "更短的编码"}},
         "version",
         "7"},
        {"rule-relation",
         {{"parentRuleCode", "VOUCHER_NO"},
          {"childRuleCode", "T_RULE"},
          {"relationType", "DEPENDS"}},
         {{"priority", 5}, {"status", "0"}},
         "childRuleCode",
         "T_RULE"},
        {"rule-audit",
         {{"ruleCode", "T_RULE"}, {"operationType", "UPDATE"}, {"operator", "auditor"}},
         {{"operationDetail", "手工补记"}},
         "operator",
         "auditor"},
        {"category",
         {{"categoryCode", "T-SUB"}, {"categoryName", "子分类"}, {"parentCategoryCode", "T-CAT"}},
         {{"categoryName", "子分类（改）"}},
         "parentCategoryCode",
         "T-CAT"},
        {"cache",
         {{"cacheKey", "k1"},
          {"cacheValue", "v1"},
          {"ruleCode", "T_RULE"},
          {"accountSetId", "1"},
          {"businessDate", "2026-03-05"},
          {"expireTime", ""}},
         {{"expireTime", "2026-04-05"}},
         "cacheKey",
         "k1"},
        {"log",
         {{"generatedCode", "HAND-001"},
          {"ruleCode", "T_RULE"},
          {"businessType", "测试"},
          {"businessName", "手工登记"},
          {"accountSetId", "1"},
          {"operator", "测试"},
          {"generatedTime", "2026-03-05"}},
         {{"businessName", "手工登记（改）"}},
         "generatedCode",
         "HAND"},
    };
    // The rule-relation case relies on VOUCHER_NO from the demo data. The category case relies on
    // T-CAT, created above.
    for (auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::string t = c.table;
        auto created = ok("POST", t, c.create);
        ASSERT_TRUE(created.is_object());
        std::string id = std::to_string(created.at("id").as_int64());
        auto list =
            ok("GET", t + "/list?pageNum=1&pageSize=10&" + c.filterKey + "=" + c.filterValue);
        ASSERT_EQ(list.at("total").as_int64(), 1) << str(list);
        EXPECT_EQ(list.at("rows").as_array()[0].at("id"), created.at("id"));
        auto detail = ok("GET", t + "/" + id);
        EXPECT_EQ(detail, created);
        json::object update = c.update;
        update["id"] = id;
        auto updated = ok("PUT", t, update);
        for (const auto& [k, v] : c.update) {
            std::string key(k);
            if (v.is_string()) {
                EXPECT_EQ(text(updated, key.c_str()), std::string(v.as_string())) << key;
            } else {
                EXPECT_EQ(updated.at(key), v) << key;
            }
        }
        auto file = call("POST", t + "/export", str(json::object{{c.filterKey, c.filterValue}}));
        ASSERT_EQ(file.status, 200u) << file.body;
        // An xlsx workbook is a ZIP archive, whose bytes begin with "PK".
        EXPECT_EQ(file.body.substr(0, 2), "PK");
        EXPECT_NE(file.header("content-disposition").find(std::string("code_") + ""),
                  std::string::npos);
        ok("DELETE", t + "/" + id);
        EXPECT_EQ(call("GET", t + "/" + id).status, 404u);
    }
    // Batch delete: all or nothing.
    std::vector<std::string> ids;
    // Three parameters for the batch-delete check that follows.
    for (const char* key : {"a", "b", "c"})
        ids.push_back(std::to_string(
            ok("POST", "rule-param",
               json::object{{"ruleCode", "T_RULE"}, {"paramKey", key}, {"paramValue", "1"}})
                .at("id")
                .as_int64()));
    // 999999 is not the enterprise's record, so the whole batch answers 404. The count below then
    // shows the first two ids were not deleted either.
    EXPECT_EQ(call("DELETE", "rule-param/" + ids[0] + "," + ids[1] + ",999999").status, 404u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_rule_params WHERE rule_code = 'T_RULE'"), 3);
    auto gone = ok("DELETE", "rule-param/" + ids[0] + "," + ids[1] + "," + ids[2]);
    EXPECT_EQ(gone.at("deleted").as_int64(), 3);
    // The parameter list of generation: an exact rule code and a page of 200.
    auto params = ok("GET", "rule-param/list?ruleCode=ASSET_CARD&pageSize=200");
    EXPECT_EQ(params.at("total").as_int64(), 2);
    EXPECT_EQ(text(params.at("rows").as_array()[0], "required"), "1");
}

TEST_P(CodingTest, aRuleExportOpensAsAWorkbook) {
    auto r = call("POST", "rule/export", "{}");
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_NE(r.header("content-disposition").find("code_rule_"), std::string::npos);
    auto sheet = korvex::testing::readWorkbook(r.body);
    // The workbook's rows must be one header row plus one row per demo rule.
    ASSERT_EQ(int64_t(sheet.size()), 1 + scalar("SELECT COUNT(*) FROM code_rules WHERE "
                                                "enterprise_id = 1"));
    EXPECT_EQ(sheet[0][1], "规则编码");
    bool found = false;
    // SUBJECT_CODE must appear with structure 4-2-2 in column 4.
    for (const auto& row : sheet)
        found = found || (row.size() > 4 && row[1] == "SUBJECT_CODE" && row[4] == "4-2-2");
    EXPECT_TRUE(found);
}

TEST_P(CodingTest, savingARuleValidatesVersionsAndAudits) {
    // An unknown token and a reset frequency that the structure cannot support are reported
    // together, as an array of messages rather than only the first.
    auto bad = call("POST", "rule",
                    str(json::object{{"ruleCode", "BAD"},
                                     {"ruleName", "坏规则"},
                                     {"ruleType", "VOUCHER"},
                                     {"ruleStructure", "YYYYMM+SQE"},
                                     {"resetFrequency", "DAILY"}}));
    EXPECT_EQ(bad.status, 400u);
    auto messages = bad.json().at("message");
    ASSERT_TRUE(messages.is_array()) << bad.body;
    EXPECT_NE(str(messages).find("SQE"), std::string::npos);
    EXPECT_NE(str(messages).find("按日重置"), std::string::npos);
    // Field checks collect as well: a wrong rule type and a non-integer currentValue both appear
    // in one answer.
    auto wrongType = call("POST", "rule",
                          str(json::object{{"ruleCode", "BAD"},
                                           {"ruleName", "坏规则"},
                                           {"ruleType", "INVOICE"},
                                           {"ruleStructure", "SEQ"},
                                           {"currentValue", "x"}}));
    EXPECT_EQ(wrongType.status, 400u);
    EXPECT_NE(wrongType.body.find("规则类型只能是"), std::string::npos);
    EXPECT_NE(wrongType.body.find("当前值必须是整数"), std::string::npos);

    auto made = rule("R_AUDIT", "YYYY+SEQ4");
    std::string id = std::to_string(made.at("id").as_int64());
    // A new rule starts at version 1 with status "1". An explicit null prefix stays null.
    EXPECT_EQ(text(made, "version"), "1");
    EXPECT_EQ(text(made, "status"), "1");
    EXPECT_EQ(made.at("prefix"), nullptr);
    // Creating a second rule with the same code hits the unique constraint and answers 409.
    EXPECT_EQ(call("POST", "rule",
                   str(json::object{{"ruleCode", "R_AUDIT"},
                                    {"ruleName", "x"},
                                    {"ruleType", "VOUCHER"},
                                    {"ruleStructure", "SEQ"}}))
                  .status,
              409u);
    // Status alone gives DISABLE and no version. Status plus prefix gives UPDATE and version 2,
    // and the structure change gives version 3.
    ok("PUT", "rule", json::object{{"id", id}, {"status", 0}});
    ok("PUT", "rule", json::object{{"id", id}, {"status", "1"}, {"prefix", "RA"}});
    auto changed = ok("PUT", "rule", json::object{{"id", id}, {"ruleStructure", "YY+SEQ5"}});
    EXPECT_EQ(text(changed, "version"), "3");
    // Changing the rule code after creation is refused as invalid.
    EXPECT_EQ(call("PUT", "rule", str(json::object{{"id", id}, {"ruleCode", "OTHER"}})).status,
              400u);

    std::vector<std::string> ops;
    for (const auto& r :
         server->db()
             .query("SELECT operation_type FROM code_rule_audit WHERE rule_code = 'R_AUDIT' "
                    "ORDER BY id")
             .rows)
        ops.push_back(r.getString(0));
    EXPECT_EQ(ops, (std::vector<std::string>{"CREATE", "DISABLE", "UPDATE", "UPDATE"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_rule_versions WHERE rule_code = 'R_AUDIT'"), 3);
    // The audit the server wrote is not edited or deleted; a hand-made one is.
    std::string sys =
        std::to_string(scalar("SELECT MIN(id) FROM code_rule_audit WHERE rule_code = 'R_AUDIT'"));
    EXPECT_EQ(
        call("PUT", "rule-audit", str(json::object{{"id", sys}, {"operationDetail", "x"}})).status,
        409u);
    EXPECT_EQ(call("DELETE", "rule-audit/" + sys).status, 409u);
    // Deleting the rule audits it and takes its parameters along.
    ok("POST", "rule-param",
       json::object{{"ruleCode", "R_AUDIT"}, {"paramKey", "k"}, {"paramValue", "v"}});
    // Deleting the rule removes its parameter and writes exactly one DELETE audit entry.
    ok("DELETE", "rule/" + id);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_rule_params WHERE rule_code = 'R_AUDIT'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_rule_audit WHERE rule_code = 'R_AUDIT' AND "
                     "operation_type = 'DELETE'"),
              1);
    // A parameter of a rule that does not exist is refused by name.
    auto orphan =
        call("POST", "rule-param",
             str(json::object{{"ruleCode", "R_AUDIT"}, {"paramKey", "k"}, {"paramValue", "v"}}));
    EXPECT_EQ(orphan.status, 400u);
    EXPECT_NE(orphan.body.find("编码规则“R_AUDIT”不存在"), std::string::npos);
}

// 8 threads × 500 requests. 4,000 distinct codes whose smallest is C000001 and largest C004000
// prove no number was skipped or given twice.
TEST_P(CodingTest, eightThreadsGetFourThousandDistinctCodesWithoutGaps) {
    rule("CONC", "SEQ6", "C{SEQ:6}");
    std::vector<std::vector<std::string>> got(8);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                auto r = generate("CONC");
                if (r.status != 200u) {
                    ++failures;
                    continue;
                }
                got[t].push_back(text(r.json(), "generatedCode"));
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<std::string> all;
    for (const auto& g : got) all.insert(g.begin(), g.end());
    ASSERT_EQ(all.size(), 4000u);
    EXPECT_EQ(*all.begin(), "C000001");
    EXPECT_EQ(*all.rbegin(), "C004000");  // 4,000 distinct in 1..4000: no gap
    // Each code has one log row, and the rule's current_value ends at the last number issued.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_gen_log WHERE rule_code = 'CONC'"), 4000);
    EXPECT_EQ(scalar("SELECT current_value FROM code_rules WHERE rule_code = 'CONC'"), 4000);
}

TEST_P(CodingTest, aFullSerialIsRefusedNotWrapped) {
    // As the expected codes show, this one-digit serial advances by four: 4 and 8 fit, and the
    // next, 12, would exceed 9. The third request is therefore refused with 409 instead of
    // wrapping.
    rule("SMALL", "SEQ1", "S{SEQ:1:4}");
    EXPECT_EQ(code("SMALL"), "S4");
    EXPECT_EQ(code("SMALL"), "S8");
    auto full = generate("SMALL");
    EXPECT_EQ(full.status, 409u);
    EXPECT_NE(full.body.find("1 位流水号最大为 9，下一个将是 12"), std::string::npos) << full.body;
    // The refused request took nothing: the counter and the log stand still.
    EXPECT_EQ(scalar("SELECT last_value FROM code_serials WHERE rule_code = 'SMALL'"), 8);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_gen_log WHERE rule_code = 'SMALL'"), 2);
}

TEST_P(CodingTest, rollbackAndCurrentValueNeverReissueACode) {
    auto made = rule("RB", "SEQ4", "A{SEQ:4}");
    std::string id = std::to_string(made.at("id").as_int64());
    EXPECT_EQ(code("RB"), "A0001");
    EXPECT_EQ(code("RB"), "A0002");
    // A template change is a shape change, so version 2. The counter is unchanged and continues at
    // 3 under the new template.
    ok("PUT", "rule", json::object{{"id", id}, {"ruleTemplate", "B{SEQ:4}"}});
    EXPECT_EQ(code("RB"), "B0003");
    int64_t v1 = scalar("SELECT id FROM code_rule_versions WHERE rule_code = 'RB' AND version = 1");
    // Rolling back to version 1 restores the old template as version 3. The next code continues at
    // 4, so no earlier number comes back.
    auto back = ok("POST", "rule-version/rollback/" + std::to_string(v1), json::object{{"id", v1}});
    EXPECT_EQ(text(back, "ruleTemplate"), "A{SEQ:4}");
    EXPECT_EQ(text(back, "version"), "3");
    EXPECT_EQ(code("RB"), "A0004");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_rule_audit WHERE rule_code = 'RB' AND "
                     "operation_detail LIKE '回滚到版本 1%'"),
              1);
    // currentValue only moves forward.
    auto lower = call("PUT", "rule", str(json::object{{"id", id}, {"currentValue", 1}}));
    EXPECT_EQ(lower.status, 409u);
    EXPECT_NE(lower.body.find("已发放到 4"), std::string::npos) << lower.body;
    // A code registered by hand, then the counter moved back underneath it
    // (the rule deleted and made again): issued codes are skipped.
    ok("POST", "log",
       json::object{{"generatedCode", "A0005"},
                    {"ruleCode", "RB"},
                    {"businessType", "t"},
                    {"businessName", "手工"},
                    {"accountSetId", "1"},
                    {"operator", "x"}});
    EXPECT_EQ(code("RB"), "A0006");
    server->db().exec("UPDATE code_serials SET last_value = 0 WHERE rule_code = 'RB'");
    EXPECT_EQ(code("RB"), "A0007");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_issued WHERE rule_code = 'RB'"), 7);
    // A version of a rule that no longer fits is refused with its reasons.
    ok("PUT", "rule",
       json::object{{"id", id}, {"ruleTemplate", "{YYYY}{SEQ:4}"}, {"resetFrequency", "YEARLY"}});
    auto misfit =
        call("POST", "rule-version/rollback/" + std::to_string(v1), str(json::object{{"id", v1}}));
    EXPECT_EQ(misfit.status, 400u);
    EXPECT_NE(misfit.body.find("按年重置"), std::string::npos) << misfit.body;
}

TEST_P(CodingTest, cyclesResetAtTheirBoundaryAndParentsNumberTheirChildren) {
    rule("DAY", "YYYYMMDD+SEQ3", "", "DAILY");
    rule("MON", "YYMM+SEQ2", "", "MONTHLY");
    rule("YEAR", "YYYY+SEQ2", "", "YEARLY");
    rule("TREE", "4-2-2");
    // The actor is built directly, so generateCode can be called in-process with any business date
    // instead of today.
    Actor a{1, scalar("SELECT id FROM users WHERE username = 'demo'"), "127.0.0.1", "test"};
    auto at = [&](const char* rule, const char* day, const char* parent = "") {
        GenerateRequest in{rule, std::nullopt, "t", "n", parent, {}, ""};
        auto g = generateCode(server->db(), a, in, *BusinessDate::parse(day));
        return g ? g.value().code : "!" + g.refusal().message();
    };
    // The daily rule restarts on a new day, the monthly rule on the first of a month and the
    // yearly rule on January 1st. Within a cycle, numbers continue.
    EXPECT_EQ(at("DAY", "2026-03-05"), "20260305001");
    EXPECT_EQ(at("DAY", "2026-03-05"), "20260305002");
    EXPECT_EQ(at("DAY", "2026-03-06"), "20260306001");
    EXPECT_EQ(at("MON", "2026-03-31"), "260301");
    EXPECT_EQ(at("MON", "2026-03-31"), "260302");
    EXPECT_EQ(at("MON", "2026-04-01"), "260401");
    EXPECT_EQ(at("YEAR", "2026-12-31"), "202601");
    EXPECT_EQ(at("YEAR", "2027-01-01"), "202701");
    EXPECT_EQ(at("YEAR", "2027-06-30"), "202702");
    // Structure 4-2-2: a top-level code has 4 digits, and each child appends 2 digits numbered per
    // parent. 0001's children are 000101 and 000102, while 0002's first child starts again at 01.
    EXPECT_EQ(at("TREE", "2026-03-05"), "0001");
    EXPECT_EQ(at("TREE", "2026-03-05", "0001"), "000101");
    EXPECT_EQ(at("TREE", "2026-03-05", "0001"), "000102");
    EXPECT_EQ(at("TREE", "2026-03-05", "0002"), "000201");
    EXPECT_EQ(at("TREE", "2026-03-05", "000102"), "00010201");
    // A parent whose length fits no level is refused. The at helper marks a refusal by prefixing
    // its message with "!".
    EXPECT_EQ(at("TREE", "2026-03-05", "12"), "!父级编码“12”不符合层级结构 4-2-2");
    // Parameters: the rule's defaults fill what the request leaves out;
    // a required one left empty is named.
    EXPECT_EQ(code("AUX_CUSTOMER", "", {{"region", "DE"}}).substr(0, 5), "KHDE-");
    EXPECT_EQ(code("AUX_CUSTOMER").substr(0, 5), "KHCN-");
    auto missing = generate("AUX_CUSTOMER", "", {{"region", " "}});
    EXPECT_EQ(missing.status, 400u);
    EXPECT_NE(missing.body.find("参数“region”不能为空"), std::string::npos);
    auto number = generate("ASSET_CARD", "", {{"assetClass", "x"}});
    EXPECT_EQ(number.status, 400u);
    EXPECT_NE(number.body.find("参数“assetClass”必须是数字"), std::string::npos);
    // The demo's RECEIPT_NO_OLD is disabled, so generation answers 409. An unknown rule answers
    // 404.
    EXPECT_EQ(generate("RECEIPT_NO_OLD").status, 409u);  // disabled
    EXPECT_EQ(generate("NO_SUCH_RULE").status, 404u);
    // The history of one rule, newest first, with who made it.
    auto history = ok("GET", "generate/history?ruleCode=AUX_CUSTOMER");
    // The history lists this rule's codes newest first, with the display name of the demo user as
    // operator.
    ASSERT_GE(history.at("rows").as_array().size(), 4u);
    const auto& newest = history.at("rows").as_array()[0];
    EXPECT_EQ(text(newest, "ruleCode"), "AUX_CUSTOMER");
    EXPECT_EQ(text(newest, "operator"), "演示财务");
    auto rules = ok("GET", "generate/rules");
    bool offered = false;
    // The list of rules offered for generation includes VOUCHER_NO with its business type.
    for (const auto& r : rules.at("rows").as_array())
        if (text(r, "ruleCode") == "VOUCHER_NO") offered = text(r, "businessType") == "记账凭证";
    EXPECT_TRUE(offered);
}

TEST_P(CodingTest, anotherEnterpriseSeesAndTouchesNothing) {
    auto& db = server->db();
    int64_t ent = 0;
    // A second enterprise, with one user who has finance read and write scopes, is created
    // directly in the database.
    db.withConnection([&](db::Connection& c) {
        ent = c.insert("INSERT INTO enterprises (name, created_at) VALUES ('Other Co', 0)");
        int64_t user = c.insert(
            "INSERT INTO users (enterprise_id, username, display_name, password_hash, "
            "created_at) VALUES (?, 'other', '他人', ?, 0)",
            {ent, auth::hashPassword(korvex::testing::kPassword)});
        c.exec(
            "INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, "
            "'launcher:finance:read finance:read finance:write')",
            {ent, user});
    });
    auto login = server->call("POST", "/api/v1/auth/headless-login",
                              str(json::object{{"companyName", "Other Co"},
                                               {"username", "other"},
                                               {"password", korvex::testing::kPassword},
                                               {"productId", "finance"}}));
    ASSERT_EQ(login.status, 200u) << login.body;
    auto other = TestServer::bearer(login.json().as_object());

    // Ids of enterprise 1's rule, version and log row, used to try to read and change them from
    // the other enterprise.
    std::string r = std::to_string(ruleId("VOUCHER_NO"));
    std::string v =
        std::to_string(scalar("SELECT MIN(id) FROM code_rule_versions WHERE enterprise_id = 1"));
    std::string l =
        std::to_string(scalar("SELECT MIN(id) FROM code_gen_log WHERE enterprise_id = 1"));
    for (const auto& t : {"rule", "rule-param", "rule-category", "rule-version", "rule-relation",
                          "rule-audit", "category", "cache", "log"}) {
        // Every table's list shows the other enterprise nothing.
        auto list = call("GET", std::string(t) + "/list?pageNum=1&pageSize=10", "", &other);
        EXPECT_EQ(list.json().at("total").as_int64(), 0) << t;
    }
    for (const auto& [method, path, body] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"GET", "rule/" + r, ""},
             {"PUT", "rule", R"({"id":)" + r + R"(,"ruleName":"x"})"},
             {"DELETE", "rule/" + r, ""},
             {"POST", "rule-version/rollback/" + v, R"({"id":)" + v + "}"},
             {"DELETE", "log/" + l, ""},
             {"POST", "generate/generate",
              R"({"ruleCode":"VOUCHER_NO","businessType":"x","businessName":"y"})"},
             {"POST", "rule-param", R"({"ruleCode":"VOUCHER_NO","paramKey":"k","paramValue":"v"})"},
         }) {
        auto res = call(method, path, body, &other);
        // Each attempt on enterprise 1's data must be refused as a client error, never answered
        // with success or a server error.
        EXPECT_GE(res.status, 400u) << method << " " << path << " " << res.body;
        EXPECT_LT(res.status, 500u) << method << " " << path << " " << res.body;
    }
    EXPECT_TRUE(ok("GET", "generate/rules", nullptr, &other).at("rows").as_array().empty());
    EXPECT_TRUE(ok("GET", "generate/history", nullptr, &other).at("rows").as_array().empty());
    // Its own rule of the same code counts on its own.
    auto mine = call("POST", "rule",
                     str(json::object{{"ruleCode", "VOUCHER_NO"},
                                      {"ruleName", "他人的凭证号"},
                                      {"ruleType", "VOUCHER"},
                                      {"ruleStructure", "SEQ4"}}),
                     &other);
    ASSERT_EQ(mine.status, 200u) << mine.body;
    auto first = call("POST", "generate/generate",
                      R"({"ruleCode":"VOUCHER_NO","businessType":"x","businessName":"y"})", &other);
    EXPECT_EQ(text(first.json(), "generatedCode"), "0001");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM code_rules WHERE enterprise_id = 1 AND rule_code = "
                     "'VOUCHER_NO' AND rule_name = '记账凭证号'"),
              1);
}

INSTANTIATE_TEST_SUITE_P(Dialects, CodingTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) {
                             // Test names carry the dialect name instead of an index.
                             return std::string(korvex::testing::dialectName(info.param));
                         });

// ---- Two server processes on one PostgreSQL --------------------------------

namespace {

// One HTTP call to a server on a loopback port.
Reply httpCall(uint16_t port, const std::string& method, const std::string& target,
               const std::string& body, const std::map<std::string, std::string>& headers) {
    namespace bhttp = boost::beast::http;
    // Each call opens its own connection in its own io_context, so threads share nothing. The
    // request is HTTP/1.1 with a JSON content type.
    boost::asio::io_context ioc;
    boost::beast::tcp_stream stream(ioc);
    stream.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(method), target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    for (const auto& [k, v] : headers) req.set(k, v);
    req.set(bhttp::field::content_type, "application/json");
    req.body() = body;
    req.prepare_payload();
    bhttp::write(stream, req);
    boost::beast::flat_buffer buf;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buf, res);
    Reply r;
    r.status = res.result_int();
    r.body = res.body();
    return r;
}

// A korvex-server process serving the database; stopped at the end.
class ServerProcess {
  public:
    explicit ServerProcess(const std::string& db) {
        // The child's stdout goes into a pipe so the parent can read the listening address the
        // server prints.
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            // Both child processes get the same signing secret, so a token issued by one server is
            // accepted by the other.
            setenv("KORVEX_JWT_SECRET", std::string(64, 's').c_str(), 1);
            // Port 0 lets the system pick a free port. If exec fails, the child exits with 127.
            execl(KORVEX_SERVER_BIN, KORVEX_SERVER_BIN, "serve", "--db", db.c_str(), "--listen",
                  "127.0.0.1:0", "--quiet", "--workers", "4", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[512];
        // Reads until a line contains the loopback URL and parses the port after its 17
        // characters. If the server never prints it, the port stays 0, which the test asserts
        // against.
        while (fgets(line, sizeof line, f)) {
            std::string s(line);
            auto at = s.find("http://127.0.0.1:");
            if (at != std::string::npos) {
                port_ = uint16_t(std::stoi(s.substr(at + 17)));
                break;
            }
        }
        stdout_ = f;
    }
    // SIGTERM, then waitpid to reap the child before the pipe's read end is closed.
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_) fclose(stdout_);
    }
    uint16_t port() const { return port_; }

  private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    FILE* stdout_ = nullptr;
};

}  // namespace

TEST(CodingTwoServersTest, twoProcessesOnOnePostgresNeverShareACode) {
    korvex::testing::TestDatabase base(db::Dialect::Postgres);
    if (!base.available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
    // Migration and demo data are loaded once into the shared database, before either server
    // starts.
    db::migrate(base.db());
    demo::load(base.db(), {korvex::testing::kPassword, 1, {}});
    ServerProcess a(base.target()), b(base.target());
    ASSERT_NE(a.port(), 0);
    ASSERT_NE(b.port(), 0);

    auto tokens = [&](uint16_t port) {
        auto r = httpCall(port, "POST", "/api/v1/auth/headless-login",
                          str(json::object{{"companyName", "Demo Trading"},
                                           {"username", "demo"},
                                           {"password", korvex::testing::kPassword},
                                           {"productId", "finance"}}),
                          {});
        return TestServer::bearer(r.json().as_object());
    };
    // The token comes from server a and is then used against both servers.
    auto who = tokens(a.port());
    auto made = httpCall(a.port(), "POST", kApi + "rule",
                         str(json::object{{"ruleCode", "TWO"},
                                          {"ruleName", "两台服务器"},
                                          {"ruleType", "VOUCHER"},
                                          {"ruleStructure", "SEQ6"}}),
                         who);
    ASSERT_EQ(made.status, 200u) << made.body;

    std::vector<std::vector<std::string>> got(8);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Odd-numbered threads call a and even-numbered threads call b, so both processes draw
            // from the same counter at once.
            uint16_t port = t % 2 ? a.port() : b.port();
            for (int i = 0; i < 500; ++i) {
                auto r =
                    httpCall(port, "POST", kApi + "generate/generate",
                             R"({"ruleCode":"TWO","businessType":"t","businessName":"n"})", who);
                if (r.status != 200u) {
                    ++failures;
                    continue;
                }
                got[t].push_back(text(r.json(), "generatedCode"));
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<std::string> all;
    for (const auto& g : got) all.insert(g.begin(), g.end());
    // 4,000 distinct codes from 000001 to 004000 mean the two processes never handed out the same
    // number and left no gap.
    ASSERT_EQ(all.size(), 4000u);
    EXPECT_EQ(*all.begin(), "000001");
    EXPECT_EQ(*all.rbegin(), "004000");
}
