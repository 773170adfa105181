// The coding engine's part of the demo: categories, a rule of each kind
// (levels, segments, template with parameters, daily/monthly/yearly reset),
// their parameters, category links and relations, a changed rule with two
// versions, cache entries and codes issued through the engine itself (so the
// versions, audit records and generation log are the engine's own).
#include "modules/coding/admin.hpp"
#include "modules/coding/generate.hpp"
#include "modules/coding/module.hpp"
#include "modules/coding/store.hpp"

namespace korvex::coding {

namespace {

// Validates the body against the named table and creates the record on the given connection. A
// refusal from readRecord is thrown as a logic_error naming the table and the refusal message, so
// one bad demo row aborts the whole seed instead of being skipped. The result is whatever
// createRecordIn returns for the new record.
json::object save(db::Connection& c, const Actor& a, const char* tableName, json::object body,
                  const BusinessDate& today) {
    const Table& t = table(tableName);
    auto record = readRecord(t, body, true);
    if (!record)
        throw std::logic_error("demo " + std::string(tableName) + ": " +
                               record.refusal().message());
    return createRecordIn(c, t, a, record.value(), today);
}

// Categories are listed parents first, so FIN is saved before FIN-ACC, FIN-AST and FIN-RPT, which
// name it as their parent.
void seedCategories(db::Connection& c, const Actor& a, const BusinessDate& today) {
    struct Category {
        const char *code, *name, *parent, *description;
    };
    int order = 0;
    for (const auto& k : {Category{"FIN", "财务编码", "", "财务相关的各类编码"},
                          Category{"FIN-ACC", "会计编码", "FIN", "科目、凭证、辅助核算"},
                          Category{"FIN-AST", "资产编码", "FIN", "固定资产卡片"},
                          Category{"FIN-RPT", "报表编码", "FIN", "财务报表编号"},
                          Category{"BIZ", "业务单据编码", "", "付款单、收款单等业务单据"}}) {
        // The pre-increment gives sortOrder values 1 through 5 in list order.
        json::object body{{"categoryCode", k.code},
                          {"categoryName", k.name},
                          {"sortOrder", ++order},
                          {"status", "1"},
                          {"description", k.description}};
        // An empty parent string marks a top-level category; the key is left out rather than sent
        // as an empty value.
        if (*k.parent) body["parentCategoryCode"] = k.parent;
        save(c, a, "category", body, today);
    }
}

// Rules are saved before their parameters, category links and relations, because those later rows
// refer to rules only by ruleCode.
void seedRules(db::Connection& c, const Actor& a, const BusinessDate& today) {
    struct Rule {
        const char *code, *name, *type, *structure, *separator, *prefix, *templ, *reset,
            *businessType, *description;
    };
    for (const auto& r : {
             Rule{"SUBJECT_CODE", "会计科目编码", "SUBJECT", "4-2-2", "", "", "", "NEVER",
                  "会计科目", "一级科目 4 位，二、三级各 2 位：填写上级科目编码生成下级"},
             Rule{"VOUCHER_NO", "记账凭证号", "VOUCHER", "YYYYMM+SEQ4", "-", "记", "", "MONTHLY",
                  "记账凭证", "每月从 0001 重新编号"},
             Rule{"AUX_CUSTOMER", "客户辅助核算编码", "AUXILIARY", "TYPE+SEQ5", "", "KH",
                  "{param:region}-{SEQ:5}", "NEVER", "客户", "按地区分段的客户编码"},
             Rule{"ASSET_CARD", "固定资产卡片编号", "ASSET", "YYYY+SEQ4", "", "GD",
                  "{YYYY}{param:assetClass}{SEQ:4}", "YEARLY", "固定资产", "每年重新编号"},
             Rule{"REPORT_NO", "财务报表编号", "REPORT", "YYYYMMDD+SEQ3", "-", "BB", "", "DAILY",
                  "财务报表", "每日从 001 重新编号"},
             Rule{"PAYMENT_NO", "付款单号", "VOUCHER", "YYYYMMDD+SEQ", "", "FK",
                  "{YYMMDD}{SEQ:4:1}", "DAILY", "付款单", "付款单编号"},
         }) {
        // Only SUBJECT_CODE starts its counter at 1000; every other rule in this list starts at 0.
        json::object body{{"ruleCode", r.code},
                          {"ruleName", r.name},
                          {"ruleType", r.type},
                          {"ruleStructure", r.structure},
                          {"autoIncrement", "1"},
                          {"currentValue", std::string(r.code) == "SUBJECT_CODE" ? 1000 : 0},
                          {"resetFrequency", r.reset},
                          {"status", "1"},
                          {"businessType", r.businessType},
                          {"description", r.description}};
        // Empty separator, prefix or template strings are omitted from the body, so those rules
        // are stored without the field.
        if (*r.separator) body["separator"] = r.separator;
        if (*r.prefix) body["prefix"] = r.prefix;
        if (*r.templ) body["ruleTemplate"] = r.templ;
        save(c, a, "rule", body, today);
    }
    // A rule that changed once: version 1 without separator, version 2 with.
    auto rule = findRecordBy(c, table("rule"), a.enterpriseId, "rule_code", "VOUCHER_NO");
    // These are two successive partial updates through the same path an admin edit uses. The first
    // sets a template and the second sets it back to null, so the rule's own update handling
    // records each change.
    updateRecordIn(
        c, table("rule"), a, rule->getInt(0),
        readRecord(table("rule"), json::object{{"ruleTemplate", "{YYYYMM}{SEQ:4}"}}, false).value(),
        today);
    // Passing nullptr clears ruleTemplate. The false flag to readRecord accepts a body that
    // carries only the changed field.
    updateRecordIn(
        c, table("rule"), a, rule->getInt(0),
        readRecord(table("rule"), json::object{{"ruleTemplate", nullptr}}, false).value(), today);
    // A disabled rule.
    save(c, a, "rule",
         json::object{{"ruleCode", "RECEIPT_NO_OLD"},
                      {"ruleName", "收款单号（旧）"},
                      {"ruleType", "VOUCHER"},
                      {"ruleStructure", "YYYY+SEQ6"},
                      {"prefix", "SK"},
                      {"resetFrequency", "YEARLY"},
                      {"status", "0"},
                      {"businessType", "收款单"},
                      {"description", "已停用：改用新的收款单号规则"}},
         today);

    // Holds one parameter row. required is the string "1" or "0", and order numbers the parameters
    // within a single rule.
    struct Param {
        const char *rule, *key, *value, *type, *required;
        int order;
        const char* description;
    };
    // region and assetClass match the {param:...} placeholders in the AUX_CUSTOMER and ASSET_CARD
    // templates. department is marked not required and appears in no template.
    for (const auto& p :
         {Param{"AUX_CUSTOMER", "region", "CN", "STRING", "1", 1, "地区代码"},
          Param{"ASSET_CARD", "assetClass", "01", "NUMBER", "1", 1,
                "资产类别：01 房屋，02 机器设备，03 电子设备"},
          Param{"ASSET_CARD", "department", "FIN", "STRING", "0", 2, "使用部门（仅记入生成日志）"}})
        save(c, a, "rule-param",
             json::object{{"ruleCode", p.rule},
                          {"paramKey", p.key},
                          {"paramValue", p.value},
                          {"paramType", p.type},
                          {"required", p.required},
                          {"paramOrder", p.order},
                          {"status", "1"},
                          {"description", p.description}},
             today);

    // Links each rule to one category by code. Every category code used here was created in
    // seedCategories.
    for (const auto& [rule, category] :
         {std::pair{"SUBJECT_CODE", "FIN-ACC"}, std::pair{"VOUCHER_NO", "FIN-ACC"},
          std::pair{"AUX_CUSTOMER", "FIN-ACC"}, std::pair{"ASSET_CARD", "FIN-AST"},
          std::pair{"REPORT_NO", "FIN-RPT"}, std::pair{"PAYMENT_NO", "BIZ"}})
        save(c, a, "rule-category", json::object{{"ruleCode", rule}, {"categoryCode", category}},
             today);

    struct Relation {
        const char *parent, *child, *type, *condition;
        int priority;
    };
    // Each relation joins a parent rule to a child rule by code, with priorities 1 to 3.
    for (const auto& r :
         {Relation{"SUBJECT_CODE", "AUX_CUSTOMER", "DEPENDS", "subject.startsWith('1122')", 1},
          Relation{"VOUCHER_NO", "PAYMENT_NO", "REFERENCES", "", 2},
          Relation{"SUBJECT_CODE", "ASSET_CARD", "EXTENDS", "subject.startsWith('1601')", 3}}) {
        json::object body{{"parentRuleCode", r.parent},
                          {"childRuleCode", r.child},
                          {"relationType", r.type},
                          {"priority", r.priority},
                          {"status", "1"}};
        // Only relations with a non-empty condition get a conditionExpression; the REFERENCES
        // relation has none.
        if (*r.condition) body["conditionExpression"] = r.condition;
        save(c, a, "rule-relation", body, today);
    }
}

// Codes are issued through generateIn in list order, so sequence values follow this order. For
// example, the three VOUCHER_NO issues take successive numbers within the same period.
void seedCodes(db::Connection& c, const Actor& a, const BusinessDate& today) {
    struct Issue {
        const char *rule, *type, *name, *parent, *paramKey, *paramValue;
    };
    for (const auto& i : {
             // The first two subject issues have no parent. The next two pass parentCode "1002" so
             // their codes are generated under that existing code.
             Issue{"SUBJECT_CODE", "会计科目", "库存现金", "", "", ""},
             Issue{"SUBJECT_CODE", "会计科目", "银行存款", "", "", ""},
             Issue{"SUBJECT_CODE", "会计科目", "招商银行基本户", "1002", "", ""},
             Issue{"SUBJECT_CODE", "会计科目", "中国银行美元户", "1002", "", ""},
             Issue{"VOUCHER_NO", "记账凭证", "支付 12 月仓储费", "", "", ""},
             Issue{"VOUCHER_NO", "记账凭证", "确认 Amazon 美国站回款", "", "", ""},
             Issue{"VOUCHER_NO", "记账凭证", "计提工资", "", "", ""},
             Issue{"AUX_CUSTOMER", "客户", "深圳某贸易有限公司", "", "region", "CN"},
             Issue{"AUX_CUSTOMER", "客户", "Acme Retail LLC", "", "region", "US"},
             Issue{"ASSET_CARD", "固定资产", "办公电脑", "", "assetClass", "03"},
             Issue{"REPORT_NO", "财务报表", "资产负债表", "", "", ""},
             Issue{"PAYMENT_NO", "付款单", "1688 采购货款", "", "", ""},
         }) {
        GenerateRequest in;
        in.ruleCode = i.rule;
        in.businessType = i.type;
        in.businessName = i.name;
        in.parentCode = i.parent;
        // Each issue carries at most one parameter. An empty key sends none, so ASSET_CARD gets
        // only assetClass and not the optional department.
        if (*i.paramKey) in.params[i.paramKey] = i.paramValue;
        generateIn(c, a, in, today);
    }
}

// Writes cache rows directly instead of through generation. cacheValue "3" equals the three
// VOUCHER_NO issues above, and "2" equals the two SUBJECT_CODE issues under 1002.
void seedCache(db::Connection& c, const Actor& a, const BusinessDate& today) {
    // accountSetId is the enterprise id as a decimal string.
    std::string ent = std::to_string(a.enterpriseId);
    // The key is the rule code joined to the first seven characters of today's date string; for a
    // date printed as 2024-12-05 that gives "VOUCHER_NO:2024-12". The entry expires 31 days after
    // today.
    save(c, a, "cache",
         json::object{{"cacheKey", "VOUCHER_NO:" + today.toString().substr(0, 7)},
                      {"cacheValue", "3"},
                      {"ruleCode", "VOUCHER_NO"},
                      {"accountSetId", ent},
                      {"businessDate", today.toString()},
                      {"expireTime", today.plusDays(31).toString()}},
         today);
    // This entry is keyed by the parent code and has no expireTime.
    save(c, a, "cache",
         json::object{{"cacheKey", "SUBJECT_CODE:1002"},
                      {"cacheValue", "2"},
                      {"ruleCode", "SUBJECT_CODE"},
                      {"accountSetId", ent},
                      {"businessDate", today.toString()}},
         today);
}

}  // namespace

// Order matters: categories come before rules because rules link to them, and rules and their
// parameters come before codes because generateIn reads them. Cache entries come last. Every write
// uses the same Actor, so all records are attributed to ctx.demoUserId in ctx.enterpriseId.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    Actor a{ctx.enterpriseId, ctx.demoUserId, "127.0.0.1", "korvex-server demo"};
    seedCategories(c, a, ctx.today);
    seedRules(c, a, ctx.today);
    seedCodes(c, a, ctx.today);
    seedCache(c, a, ctx.today);
}

}  // namespace korvex::coding
