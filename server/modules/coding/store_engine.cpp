// The engine's own tables: serial counters, issued codes, and the rows the
// engine writes into the version, audit and log tables.
#include "modules/coding/store.hpp"

namespace korvex::coding {

// On the first call in a scope the row is inserted with last_value = step, so it returns step.
// Later calls add step each time, so step 25 gives 25, 50, 75. step is bound twice because it
// appears in both VALUES and the update. rows.at(0) throws if RETURNING yields no row.
int64_t takeSerial(db::Connection& c, int64_t ent, const std::string& ruleCode,
                   const std::string& scope, int64_t step) {
    return c
        .query(
            "INSERT INTO code_serials (enterprise_id, rule_code, scope_key, last_value) VALUES "
            "(?, ?, ?, ?) ON CONFLICT (enterprise_id, rule_code, scope_key) DO UPDATE SET "
            "last_value = code_serials.last_value + ? RETURNING last_value",
            {ent, ruleCode, scope, step, step})
        .rows.at(0)
        .getInt(0);
}

int64_t serialValue(db::Connection& c, int64_t ent, const std::string& ruleCode,
                    const std::string& scope) {
    auto r = c.query(
        "SELECT last_value FROM code_serials WHERE enterprise_id = ? AND rule_code = ? AND "
        "scope_key = ?",
        {ent, ruleCode, scope});
    // No row gives 0, which is the value takeSerial counts up from.
    return r.empty() ? 0 : r.rows[0].getInt(0);
}

// Overwrites last_value unconditionally, lower values included; the next takeSerial then returns
// value + step.
void setSerial(db::Connection& c, int64_t ent, const std::string& ruleCode,
               const std::string& scope, int64_t value) {
    c.exec(
        "INSERT INTO code_serials (enterprise_id, rule_code, scope_key, last_value) VALUES (?, ?, "
        "?, ?) ON CONFLICT (enterprise_id, rule_code, scope_key) DO UPDATE SET last_value = ?",
        {ent, ruleCode, scope, value, value});
}

bool issueCode(db::Connection& c, int64_t ent, const std::string& ruleCode, const std::string& code,
               int64_t at) {
    // The affected-row count is 1 for a new code and 0 when DO NOTHING skips a duplicate, and no
    // error is raised in that case.
    return c.exec(
               "INSERT INTO code_issued (enterprise_id, rule_code, code, issued_at) VALUES (?, ?, "
               "?, ?) ON CONFLICT (enterprise_id, rule_code, code) DO NOTHING",
               {ent, ruleCode, code, at}) > 0;
}

void setRuleCurrentValue(db::Connection& c, int64_t ent, int64_t ruleId, int64_t value) {
    // The enterprise_id condition means an id belonging to another enterprise silently updates
    // nothing.
    c.exec("UPDATE code_rules SET current_value = ? WHERE enterprise_id = ? AND id = ?",
           {value, ent, ruleId});
}

void setRuleVersion(db::Connection& c, int64_t ent, int64_t ruleId, int64_t version) {
    c.exec("UPDATE code_rules SET version = ? WHERE enterprise_id = ? AND id = ?",
           {version, ent, ruleId});
}

int64_t nextVersion(db::Connection& c, int64_t ent, const std::string& ruleCode) {
    // COALESCE turns "no versions" into 0, so the first is 1; versions 1 to 3 give 4.
    return c.query(
                "SELECT COALESCE(MAX(version), 0) FROM code_rule_versions WHERE enterprise_id "
                "= ? AND rule_code = ?",
                {ent, ruleCode})
               .rows[0]
               .getInt(0) +
           1;
}

void insertSystemAudit(db::Connection& c, int64_t ent, const AuditEntry& a, int64_t at) {
    // Empty optional texts are stored as SQL NULL. ruleCode, operationType and operatorName are
    // stored as given, even when empty, and source is always 'system'.
    auto orNull = [](const std::string& s) { return s.empty() ? db::null() : db::Value(s); };
    c.insert(
        "INSERT INTO code_rule_audit (enterprise_id, rule_code, operation_type, operation_detail, "
        "operator_name, ip_address, old_value, new_value, operation_time, source) VALUES (?, ?, "
        "?, ?, ?, ?, ?, ?, ?, 'system')",
        {ent, a.ruleCode, a.operationType, orNull(a.detail), a.operatorName, orNull(a.ip),
         orNull(a.oldValue), orNull(a.newValue), at});
}

int64_t insertSystemLog(db::Connection& c, int64_t ent, const LogEntry& e, int64_t at) {
    auto orNull = [](const std::string& s) { return s.empty() ? db::null() : db::Value(s); };
    // Returns the id of the new row. Only ruleName, parentCode, ip, customParams and userAgent
    // become NULL when empty.
    return c.insert(
        "INSERT INTO code_gen_log (enterprise_id, generated_code, rule_code, rule_name, "
        "business_type, business_name, account_set_id, parent_code, generated_time, "
        "operator_name, ip_address, custom_params, user_agent, source) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, 'system')",
        {ent, e.code, e.ruleCode, orNull(e.ruleName), e.businessType, e.businessName,
         e.accountSetId, orNull(e.parentCode), at, e.operatorName, orNull(e.ip),
         orNull(e.customParams), orNull(e.userAgent)});
}

std::vector<ParamRow> ruleParams(db::Connection& c, int64_t ent, const std::string& ruleCode) {
    std::vector<ParamRow> out;
    // Only rows with status '1' are read, ordered by param_order with id breaking ties. A NULL
    // default becomes "", and required is true only for flag "1".
    for (const auto& r :
         c.query("SELECT param_key, param_value, param_type, required_flag FROM code_rule_params "
                 "WHERE enterprise_id = ? AND rule_code = ? AND status = '1' ORDER BY "
                 "param_order, id",
                 {ent, ruleCode})
             .rows)
        out.push_back(
            {r.getString(0), r.optString(1).value_or(""), r.getString(2), r.getString(3) == "1"});
    return out;
}

std::string operatorName(db::Connection& c, int64_t userId) {
    // An unknown user gives "". A NULL or empty display name falls back to the username.
    auto r = c.query("SELECT display_name, username FROM users WHERE id = ?", {userId});
    if (r.empty()) return "";
    std::string name = r.rows[0].optString(0).value_or("");
    return name.empty() ? r.rows[0].getString(1) : name;
}

std::vector<db::Row> activeRules(db::Database& db, int64_t ent) {
    // Only status '1' rules, sorted by rule_code and then id.
    return db
        .query(
            "SELECT id, rule_code, rule_name, rule_type, business_type FROM code_rules WHERE "
            "enterprise_id = ? AND status = '1' ORDER BY rule_code, id",
            {ent})
        .rows;
}

std::vector<db::Row> recentLog(db::Database& db, int64_t ent,
                               const std::optional<std::string>& ruleCode, int64_t limit) {
    // Only fixed text is appended to the SQL and ruleCode is bound. Values are pushed in
    // placeholder order: ent, the optional ruleCode, then the limit for LIMIT ?.
    std::string where = " WHERE enterprise_id = ?";
    std::vector<db::Value> params{ent};
    if (ruleCode) {
        where += " AND rule_code = ?";
        params.emplace_back(*ruleCode);
    }
    params.emplace_back(limit);
    // Newest first; id DESC orders rows that share a generated_time.
    return db
        .query(
            "SELECT id, generated_code, rule_code, rule_name, business_type, business_name, "
            "parent_code, operator_name, generated_time FROM code_gen_log" +
                where + " ORDER BY generated_time DESC, id DESC LIMIT ?",
            params)
        .rows;
}

}  // namespace korvex::coding
