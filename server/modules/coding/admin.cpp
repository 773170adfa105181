/*
 * Administers the coding tables inside database transactions and answers a JSON record, a count or
 * a Refusal. Each public entry point runs its work in attempt and a transaction, then branches on
 * the table's name. Rules go through createRule, updateRule or deleteRule, which compile the shape
 * and keep version snapshots, serial counters and audit records in step in that same transaction.
 * The other tables pass checkReferences and their own guards before the generic insert, update or
 * delete. A refuse call ends the work and rolls the transaction back, and writing turns a
 * unique-constraint error into a Conflict naming the duplicate.
 */
#include "modules/coding/admin.hpp"

#include "common/time.hpp"
#include "modules/coding/rules.hpp"
#include "modules/coding/store.hpp"

namespace korvex::coding {

namespace {

// The fields that make up a rule's shape. A change to any of them writes a new version, and a
// version row snapshots exactly these keys. A rollback copies back only these keys.
const char* const kShapeKeys[] = {"ruleStructure", "separator",    "prefix",
                                  "suffix",        "ruleTemplate", "description"};

// A field that text yields no value for reads as the empty string. Comparisons, messages and
// shapeOf therefore never have to handle an absent value.
std::string str(const Record& r, const std::string& key) {
    return text(r, key).value_or("");
}

// Wraps a value in the full-width quotation marks that every message in this file uses.
std::string quoted(const std::string& s) {
    return "“" + s + "”";
}

// Every field of a row (writable or not) by wire name.
Record rowRecord(const Table& t, const db::Row& row) {
    Record r;
    // Column 0 of a row is the id (deleteRule and rollbackToVersion read it with getInt(0)), so
    // field i sits at column i + 1.
    for (size_t i = 0; i < t.fields.size(); ++i) r[t.fields[i].key] = row.at(i + 1);
    return r;
}

// Takes base by value, so the caller's record is left as it was. Keys in changes overwrite base
// key by key, and keys absent from changes keep base's value.
Record overlay(Record base, const Record& changes) {
    for (const auto& [k, v] : changes) base[k] = v;
    return base;
}

RuleShape shapeOf(const Record& rule) {
    RuleShape s;
    s.structure = str(rule, "ruleStructure");
    s.templateText = str(rule, "ruleTemplate");
    s.separator = str(rule, "separator");
    s.prefix = str(rule, "prefix");
    s.suffix = str(rule, "suffix");
    // Only the exact text "0" turns auto-increment off. A missing field reads as "", so it stays
    // on.
    s.autoIncrement = str(rule, "autoIncrement") != "0";
    // A missing resetFrequency reads as NEVER, and text that resetOf does not recognise also falls
    // back to Reset::Never instead of being refused here.
    s.reset = resetOf(text(rule, "resetFrequency").value_or("NEVER")).value_or(Reset::Never);
    s.minLength = integer(rule, "minLength");
    s.maxLength = integer(rule, "maxLength");
    return s;
}

// Answers the compiled pattern or refuses Invalid with every message compile gave. When lead is
// given, each message is prefixed with it, so a caller can say which version or rule the problems
// belong to.
Pattern compiled(const RuleShape& shape, const std::string& lead = "") {
    auto p = compile(shape);
    if (!p) {
        auto messages = p.refusal().messages;
        if (!lead.empty())
            for (auto& m : messages) m = lead + m;
        refuse(Refusal::invalidAll(std::move(messages)));
    }
    return p.value();
}

// Reads the record back after a write, so the answer shows what the database actually holds,
// including columns set by extras such as version. NotFound if the row is gone.
json::object reread(db::Connection& c, const Table& t, int64_t ent, int64_t id) {
    auto row = findRecord(c, t, ent, id);
    if (!row) refuseNotFound(kNoRecord);
    return rowJson(t, *row);
}

// Existence is checked by counting rows of this enterprise with that code. The refusal is Invalid,
// not NotFound, because it is the input that names a rule which does not exist.
void requireRule(db::Connection& c, int64_t ent, const std::string& code) {
    if (countWhere(c, "code_rules", ent, "rule_code", code) == 0)
        refuseInvalid("编码规则" + quoted(code) + "不存在");
}

void requireCategory(db::Connection& c, int64_t ent, const std::string& code) {
    if (countWhere(c, "code_categories", ent, "category_code", code) == 0)
        refuseInvalid("编码分类" + quoted(code) + "不存在");
}

// Builds the Conflict text from the fields of the attempted record, chosen by table name. For
// example, a duplicate rule-param names both the rule code and the parameter key. Any other table
// gets a generic message built from its entity name.
std::string uniqueMessage(const Table& t, const Record& r) {
    std::string name = t.name;
    if (name == "rule") return "规则编码" + quoted(str(r, "ruleCode")) + "已存在";
    if (name == "rule-param")
        return "规则" + quoted(str(r, "ruleCode")) + "已有参数" + quoted(str(r, "paramKey"));
    if (name == "rule-category")
        return "规则" + quoted(str(r, "ruleCode")) + "已关联分类" + quoted(str(r, "categoryCode"));
    if (name == "rule-version")
        return "规则" + quoted(str(r, "ruleCode")) + "已有版本 " +
               std::to_string(integer(r, "version").value_or(0));
    if (name == "rule-relation")
        return "规则" + quoted(str(r, "parentRuleCode")) + "与" + quoted(str(r, "childRuleCode")) +
               "之间已有" + str(r, "relationType") + "关系";
    if (name == "category") return "分类编码" + quoted(str(r, "categoryCode")) + "已存在";
    if (name == "cache") return "缓存键" + quoted(str(r, "cacheKey")) + "已存在";
    return std::string("已存在相同的") + t.entity;
}

// Runs a write transaction; a unique constraint becomes a Conflict that
// names the duplicate.
template <class Fn>
auto writing(db::Database& db, const Table& t, const Record& r, Fn fn) {
    // The record is built inside the transaction and returned only after it commits. A
    // unique-constraint DbError becomes a Conflict for attempt to answer. Any other DbError is
    // rethrown unchanged.
    return attempt([&] {
        json::object out;
        try {
            db.transaction([&](db::Connection& c) { out = fn(c); });
        } catch (const db::DbError& e) {
            if (e.isUniqueViolation()) refuseConflict(uniqueMessage(t, r));
            throw;
        }
        return out;
    });
}

// ---- Rules -------------------------------------------------------------------

void writeVersion(db::Connection& c, int64_t ent, const Record& rule, int64_t version,
                  const std::string& reason, const std::string& by, int64_t now) {
    Record v;
    // rule.at throws when ruleCode is absent, so callers pass a full record: createRule passes the
    // validated input, and the others pass a merged record.
    v["ruleCode"] = rule.at("ruleCode");
    v["version"] = version;
    for (const char* k : kShapeKeys) {
        auto it = rule.find(k);
        // A shape key missing from the rule is stored as null, so a version always carries all six
        // columns.
        v[k] = it == rule.end() ? db::null() : it->second;
    }
    v["changeReason"] = reason;
    v["createdBy"] = by;
    insertRecord(c, table("rule-version"), ent, v, {}, now);
}

void audit(db::Connection& c, const Actor& a, const std::string& ruleCode, const char* type,
           const std::string& detail, const std::string& by, const std::string& oldValue,
           const std::string& newValue, int64_t now) {
    // The actor's enterprise and IP travel with every audit entry. oldValue and newValue hold
    // serialized rows, or "" for the side that does not exist.
    insertSystemAudit(c, a.enterpriseId, {ruleCode, type, detail, by, a.ip, oldValue, newValue},
                      now);
}

json::object createRule(db::Connection& c, const Table& t, const Actor& a, const Record& r,
                        const BusinessDate& today) {
    int64_t ent = a.enterpriseId;
    // The shape is compiled before anything is written, so an invalid rule is refused with all its
    // problems and leaves no rows behind.
    Pattern p = compiled(shapeOf(r));
    std::string code = str(r, "ruleCode");
    int64_t now = nowMillis();
    std::string by = operatorName(c, a.userId);
    // Versions survive a rule's deletion, so a rule made again under the same code continues the
    // old numbering instead of restarting at 1.
    int64_t version = nextVersion(c, ent, code);
    int64_t id = insertRecord(c, t, ent, r, {{"version", version}}, now);
    writeVersion(c, ent, r, version, "新建规则", by, now);
    if (p.hasSerial()) {
        // The counter of the current cycle starts after currentValue (never
        // below a counter the same rule code already reached).
        std::string scope = serialScope(p, today, "");
        // For example, with currentValue 100 while the counter for this cycle already reached 120,
        // the counter stays at 120. Issued numbers are never handed out again.
        int64_t start =
            std::max(serialValue(c, ent, code, scope), integer(r, "currentValue").value_or(0));
        setSerial(c, ent, code, scope, start);
        // The rule's currentValue column is set to the counter actually used, so it can be higher
        // than what was submitted.
        setRuleCurrentValue(c, ent, id, start);
    }
    auto saved = reread(c, t, ent, id);
    audit(c, a, code, "CREATE", "新建规则" + quoted(code) + "（" + str(r, "ruleName") + "）", by,
          "", json::serialize(saved), now);
    return saved;
}

json::object updateRule(db::Connection& c, const Table& t, const Actor& a, int64_t id,
                        const Record& r, const BusinessDate& today) {
    int64_t ent = a.enterpriseId;
    auto row = findRecord(c, t, ent, id, true);
    if (!row) refuseNotFound("编码规则不存在");
    // old holds every field, writable or not. merged is the complete record after the change, and
    // the shape is compiled and compared from it.
    Record old = rowRecord(t, *row);
    Record merged = overlay(old, r);
    std::string code = str(old, "ruleCode");
    // The code is compared on the merged record, so sending the same code again is accepted; only
    // a different value is refused.
    if (str(merged, "ruleCode") != code)
        refuseInvalid("规则编码创建后不可修改（参数、版本和已发放的编码都以它为准）");
    Pattern p = compiled(shapeOf(merged));

    std::vector<std::string> changed;
    bool shapeChanged = false;
    // Only writable fields whose merged value differs from the stored one count as changed. Their
    // labels are gathered for the version reason and the audit text, and shapeChanged notes
    // whether any of them is a shape key.
    for (const auto& f : t.fields) {
        if (!f.writable || merged.at(f.key) == old.at(f.key)) continue;
        changed.emplace_back(f.label);
        for (const char* k : kShapeKeys)
            if (std::string_view(k) == f.key) shapeChanged = true;
    }
    // A save that changes nothing writes no version and no audit entry, and leaves the counters
    // alone. It answers the stored row.
    if (changed.empty()) return rowJson(t, *row);

    int64_t now = nowMillis();
    std::string by = operatorName(c, a.userId);
    auto value = integer(r, "currentValue");
    // currentValue matters only when it was sent, actually differs and the pattern has a serial.
    // In the current cycle's scope it may rise but not fall: with 4 codes issued, 1 is refused
    // with a Conflict naming 4, and 10 moves the counter to 10.
    if (value && merged.at("currentValue") != old.at("currentValue") && p.hasSerial()) {
        std::string scope = serialScope(p, today, "");
        int64_t reached = serialValue(c, ent, code, scope);
        if (*value < reached)
            refuseConflict("当前值不能调小：本周期已发放到 " + std::to_string(reached) +
                           "，已发放的编码不会重新发放");
        setSerial(c, ent, code, scope, *value);
    }
    Columns extra;
    // Only a shape change creates a version. A change to status alone does not, while a prefix
    // change does, because prefix is a shape key.
    if (shapeChanged) {
        int64_t version = nextVersion(c, ent, code);
        std::string fields;
        for (const auto& f : changed) fields += (fields.empty() ? "" : "、") + f;
        writeVersion(c, ent, merged, version, "修改" + fields, by, now);
        extra.emplace_back("version", version);
    }
    // Only the submitted fields (r) are written, plus the new version when there is one.
    coding::updateRecord(c, t, ent, id, r, extra, now);
    auto saved = reread(c, t, ent, id);

    const char* type = "UPDATE";
    std::string detail;
    // When status is the one field changed, the entry is ENABLE or DISABLE. Any other combination,
    // including status together with a prefix change, is UPDATE with the changed labels joined.
    if (changed.size() == 1 && merged.at("status") != old.at("status")) {
        bool on = str(merged, "status") == "1";
        type = on ? "ENABLE" : "DISABLE";
        detail = (on ? "启用规则" : "停用规则") + quoted(code);
    } else {
        for (const auto& f : changed) detail += (detail.empty() ? "修改 " : "、") + f;
    }
    // The old value is the row as read before the update, serialized for comparison with the saved
    // one.
    audit(c, a, code, type, detail, by, json::serialize(rowJson(t, *row)), json::serialize(saved),
          now);
    return saved;
}

void deleteRule(db::Connection& c, const Table& t, const Actor& a, const db::Row& row) {
    int64_t ent = a.enterpriseId;
    Record old = rowRecord(t, row);
    std::string code = str(old, "ruleCode");
    // What only means something with the rule goes with it; versions, audit,
    // the log, counters and issued codes stay (a rule of the same code made
    // later continues its counters and never reissues a code).
    deleteWhere(c, "code_rule_params", ent, "rule_code", code);
    deleteWhere(c, "code_rule_categories", ent, "rule_code", code);
    deleteWhere(c, "code_rule_relations", ent, "parent_rule_code", code);
    deleteWhere(c, "code_rule_relations", ent, "child_rule_code", code);
    int64_t now = nowMillis();
    audit(c, a, code, "DELETE", "删除规则" + quoted(code), operatorName(c, a.userId),
          json::serialize(rowJson(t, row)), "", now);
    // The rule row goes last, after its dependants are removed and the deletion is audited with
    // the row's full old content.
    deleteRecord(c, t, ent, row.getInt(0));
}

// ---- The other tables ----------------------------------------------------------

// Checks a record of the other tables against the rest of the enterprise's
// data; `merged` is the whole record after the change.
void checkReferences(db::Connection& c, const Table& t, int64_t ent, const Record& merged,
                     const std::optional<Record>& old) {
    // Each table has its own checks. Every failure refuses, rolling back the surrounding
    // transaction.
    std::string name = t.name;
    if (name == "rule-param") {
        requireRule(c, ent, str(merged, "ruleCode"));
        if (auto problem = paramValueProblem(str(merged, "paramKey"), str(merged, "paramType"),
                                             str(merged, "paramValue")))
            refuseInvalid(*problem);
    } else if (name == "rule-category") {
        requireRule(c, ent, str(merged, "ruleCode"));
        requireCategory(c, ent, str(merged, "categoryCode"));
    } else if (name == "rule-version") {
        std::string code = str(merged, "ruleCode");
        auto rule = findRecordBy(c, table("rule"), ent, "rule_code", code);
        if (!rule) refuseInvalid("编码规则" + quoted(code) + "不存在");
        // A version is checked against its rule: the version's fields are laid over the rule's
        // present row and the result must compile. A snapshot that conflicts with the rule's reset
        // setting is refused, with each message saying which rule it concerns.
        Record shape = overlay(rowRecord(table("rule"), *rule), merged);
        compiled(shapeOf(shape), "版本不适用于规则" + quoted(code) + "：");
    } else if (name == "rule-relation") {
        std::string parent = str(merged, "parentRuleCode"), child = str(merged, "childRuleCode");
        requireRule(c, ent, parent);
        requireRule(c, ent, child);
        if (parent == child) refuseInvalid("父规则和子规则不能是同一个规则");
    } else if (name == "category") {
        std::string code = str(merged, "categoryCode");
        // Renaming a category is refused while anything still points at its old code:
        // sub-categories through parent_category_code, or rule links through code_rule_categories.
        // Without this check, those references would point at nothing.
        if (old && str(*old, "categoryCode") != code &&
            (countWhere(c, "code_categories", ent, "parent_category_code",
                        str(*old, "categoryCode")) > 0 ||
             countWhere(c, "code_rule_categories", ent, "category_code",
                        str(*old, "categoryCode")) > 0))
            refuseConflict("分类编码" + quoted(str(*old, "categoryCode")) +
                           "已有下级分类或关联的规则，不能修改");
        auto parent = text(merged, "parentCategoryCode");
        if (parent) {
            if (*parent == code) refuseInvalid("上级分类不能是分类自己");
            // Walk up from the parent: meeting this category again is a cycle.
            std::string at = *parent;
            // The walk is capped at 50 steps. Only a missing direct parent is refused; a missing
            // ancestor further up just ends the walk. For example, if Y's parent is X and X is
            // saved with parent Y, the walk reads Y, finds its parent X and refuses.
            for (int depth = 0; depth < 50; ++depth) {
                auto up = findRecordBy(c, t, ent, "category_code", at);
                if (!up) {
                    if (depth == 0) refuseInvalid("上级分类" + quoted(*parent) + "不存在");
                    break;
                }
                auto next = text(rowRecord(t, *up), "parentCategoryCode");
                if (!next) break;
                if (*next == code) refuseInvalid("上级分类不能是分类自己的下级");
                at = *next;
            }
        }
    } else if (name == "cache" || name == "log") {
        requireRule(c, ent, str(merged, "ruleCode"));
    }
}

void refuseSystemRow(const Table& t, const Record& old, const char* what) {
    // Rows whose source is "system" were written by the server and cannot be changed or deleted.
    // Rows created here carry source "manual" and stay editable.
    if (str(old, "source") == "system")
        refuseConflict(std::string("系统自动写入的") + t.entity + "不能" + what);
}

}  // namespace

Outcome<json::object> recordDetail(db::Database& db, const Table& t, int64_t ent, int64_t id) {
    std::optional<db::Row> row;
    // Reads on a plain connection, without a transaction. A row of another enterprise is not
    // found, just like a missing id.
    db.withConnection([&](db::Connection& c) { row = findRecord(c, t, ent, id); });
    if (!row) return Refusal::notFound(std::string(t.entity) + "不存在");
    return rowJson(t, *row);
}

json::object createRecordIn(db::Connection& c, const Table& t, const Actor& a, Record r,
                            const BusinessDate& today) {
    std::string name = t.name;
    int64_t ent = a.enterpriseId;
    // A rule takes its own path and skips checkReferences and the extras below.
    if (name == "rule") return createRule(c, t, a, r, today);
    checkReferences(c, t, ent, r, std::nullopt);
    Columns extra;
    int64_t now = nowMillis();
    // Hand-entered audit and log rows are marked manual, which is what refuseSystemRow checks
    // later.
    if (name == "rule-audit") extra.emplace_back("source", std::string("manual"));
    if (name == "log") {
        extra.emplace_back("source", std::string("manual"));
        // A log row without a numeric generatedTime gets the current time.
        if (!integer(r, "generatedTime")) r["generatedTime"] = now;
        // Registering the code as issued happens in the same transaction as the insert. A code
        // issued before, whether by generation or by hand, is refused, and later generation skips
        // it.
        if (!issueCode(c, ent, str(r, "ruleCode"), str(r, "generatedCode"), now))
            refuseConflict("编码" + quoted(str(r, "generatedCode")) + "已发放过，不能重复登记");
    }
    // A category's level defaults to its parent's level plus one, and to 1 without a parent. An
    // unknown parent also gives 1, but checkReferences has already refused that case. A parent
    // without a level counts as 0, giving 1.
    if (name == "category" && !integer(r, "categoryLevel")) {
        int64_t level = 1;
        if (auto parent = text(r, "parentCategoryCode"))
            if (auto up = findRecordBy(c, t, ent, "category_code", *parent))
                level = integer(rowRecord(t, *up), "categoryLevel").value_or(0) + 1;
        r["categoryLevel"] = level;
    }
    int64_t id = insertRecord(c, t, ent, r, extra, now);
    return reread(c, t, ent, id);
}

Outcome<json::object> createRecord(db::Database& db, const Table& t, const Actor& a, Record r,
                                   const BusinessDate& today) {
    return writing(db, t, r, [&](db::Connection& c) { return createRecordIn(c, t, a, r, today); });
}

json::object updateRecordIn(db::Connection& c, const Table& t, const Actor& a, int64_t id,
                            const Record& r, const BusinessDate& today) {
    std::string name = t.name;
    int64_t ent = a.enterpriseId;
    if (name == "rule") return updateRule(c, t, a, id, r, today);
    auto row = findRecord(c, t, ent, id, true);
    // The row must belong to the actor's enterprise; otherwise NotFound.
    if (!row) refuseNotFound(std::string(t.entity) + "不存在");
    Record old = rowRecord(t, *row);
    if (name == "rule-audit" || name == "log") refuseSystemRow(t, old, "修改");
    Record merged = overlay(old, r);
    checkReferences(c, t, ent, merged, old);
    int64_t now = nowMillis();
    // The code is registered again only when the log row's code or rule changes. Editing other
    // fields of a log row therefore does not trip the issued check on its own code.
    if (name == "log" && (str(merged, "generatedCode") != str(old, "generatedCode") ||
                          str(merged, "ruleCode") != str(old, "ruleCode")))
        if (!issueCode(c, ent, str(merged, "ruleCode"), str(merged, "generatedCode"), now))
            refuseConflict("编码" + quoted(str(merged, "generatedCode")) +
                           "已发放过，不能重复登记");
    // Only the submitted fields are written; merged served only for the checks.
    coding::updateRecord(c, t, ent, id, r, {}, now);
    return reread(c, t, ent, id);
}

Outcome<json::object> updateRecord(db::Database& db, const Table& t, const Actor& a, int64_t id,
                                   Record r, const BusinessDate& today) {
    return writing(db, t, r,
                   [&](db::Connection& c) { return updateRecordIn(c, t, a, id, r, today); });
}

Outcome<int64_t> deleteRecords(db::Database& db, const Table& t, const Actor& a,
                               const std::vector<int64_t>& ids) {
    std::string name = t.name;
    int64_t ent = a.enterpriseId;
    // All ids are handled in one transaction. The first missing id or refused row aborts the
    // batch, so either every record goes or none does.
    return attempt([&] {
        int64_t n = 0;
        db.transaction([&](db::Connection& c) {
            for (int64_t id : ids) {
                auto row = findRecord(c, t, ent, id, true);
                if (!row)
                    refuseNotFound(std::string(t.entity) + "不存在（ID " + std::to_string(id) +
                                   "）");
                Record old = rowRecord(t, *row);
                if (name == "rule") {
                    // Rules go through deleteRule, which also removes their parameters, category
                    // links and relations.
                    deleteRule(c, t, a, *row);
                    ++n;
                    continue;
                }
                if (name == "rule-audit" || name == "log") refuseSystemRow(t, old, "删除");
                // A category with sub-categories or linked rules stays. The first hit refuses the
                // whole batch.
                if (name == "category") {
                    std::string code = str(old, "categoryCode");
                    if (countWhere(c, "code_categories", ent, "parent_category_code", code) > 0)
                        refuseConflict("分类" + quoted(code) + "下还有子分类，不能删除");
                    if (countWhere(c, "code_rule_categories", ent, "category_code", code) > 0)
                        refuseConflict("分类" + quoted(code) + "还关联着编码规则，不能删除");
                }
                deleteRecord(c, t, ent, id);
                ++n;
            }
        });
        return n;
    });
}

Outcome<json::object> rollbackToVersion(db::Database& db, const Actor& a, int64_t versionId) {
    const Table& rules = table("rule");
    const Table& versions = table("rule-version");
    int64_t ent = a.enterpriseId;
    return attempt([&] {
        json::object out;
        db.transaction([&](db::Connection& c) {
            auto vrow = findRecord(c, versions, ent, versionId);
            if (!vrow) refuseNotFound("规则版本不存在");
            Record v = rowRecord(versions, *vrow);
            std::string code = str(v, "ruleCode");
            int64_t number = integer(v, "version").value_or(0);
            auto rrow = findRecordBy(c, rules, ent, "rule_code", code, true);
            if (!rrow) refuseNotFound("编码规则" + quoted(code) + "已不存在，无法回滚");
            Record old = rowRecord(rules, *rrow);
            Record snapshot;
            // The snapshot takes exactly the shape keys from the version. Other settings, such as
            // reset frequency and lengths, stay the rule's current ones.
            for (const char* k : kShapeKeys) snapshot[k] = v.at(k);
            Record merged = overlay(old, snapshot);
            // The combined shape must compile. If the rule has since become yearly, for example,
            // an old snapshot without a year is refused, and each message is prefixed with the
            // version number.
            compiled(shapeOf(merged),
                     "版本 " + std::to_string(number) + " 不适用于规则当前的设置：");

            int64_t now = nowMillis();
            std::string by = operatorName(c, a.userId);
            // The rollback is recorded as a new version, not a return to the old number. Rolling
            // back to version 1 from version 2 produces version 3.
            int64_t next = nextVersion(c, ent, code);
            writeVersion(c, ent, merged, next, "回滚到版本 " + std::to_string(number), by, now);
            int64_t ruleId = rrow->getInt(0);
            // Only the shape keys and the version number are written. Counters are untouched, so
            // the next code continues after the last issued number.
            coding::updateRecord(c, rules, ent, ruleId, snapshot, {{"version", next}}, now);
            out = reread(c, rules, ent, ruleId);
            audit(c, a, code, "UPDATE",
                  "回滚到版本 " + std::to_string(number) + "（记为版本 " + std::to_string(next) +
                      "）",
                  by, json::serialize(rowJson(rules, *rrow)), json::serialize(out), now);
        });
        return out;
    });
}

}  // namespace korvex::coding
