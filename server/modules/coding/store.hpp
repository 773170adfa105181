// The coding engine's SQL, and nothing else. store_tables.cpp: the nine
// administration tables through their descriptions (entities.hpp);
// store_engine.cpp: serial counters, issued codes, versions, audit and the
// generation log. Every statement is scoped by enterprise_id; values are
// bound, and the only names spliced into statements are the fixed column
// and table names of entities.cpp.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/paging.hpp"
#include "modules/coding/entities.hpp"

namespace korvex::coding {

// ---- The administration tables ---------------------------------------------

kit::PageOfRows listRecords(db::Database& db, const Table& t, const Where& where,
                            const kit::Page& page);
// At most `limit` rows in the table's order (exports).
std::vector<db::Row> allRecords(db::Database& db, const Table& t, const Where& where,
                                int64_t limit);
// One row of selectList(t); lock: PostgreSQL row lock until the transaction ends.
std::optional<db::Row> findRecord(db::Connection& c, const Table& t, int64_t ent, int64_t id,
                                  bool lock = false);
// One row of selectList(t) whose `column` equals the value.
std::optional<db::Row> findRecordBy(db::Connection& c, const Table& t, int64_t ent,
                                    const char* column, const std::string& value,
                                    bool lock = false);

// Extra columns the domain sets beside the record (source, version).
using Columns = std::vector<std::pair<const char*, db::Value>>;

// Inserts the record (created_at / updated_at set to `now` where the table
// has them); returns the id. A unique constraint passes up as DbError.
int64_t insertRecord(db::Connection& c, const Table& t, int64_t ent, const Record& r,
                     const Columns& extra, int64_t now);
void updateRecord(db::Connection& c, const Table& t, int64_t ent, int64_t id, const Record& r,
                  const Columns& extra, int64_t now);
bool deleteRecord(db::Connection& c, const Table& t, int64_t ent, int64_t id);

// Rows of `sqlTable` where `column` = value (the fixed names of entities.cpp).
int64_t countWhere(db::Connection& c, const char* sqlTable, int64_t ent, const char* column,
                   const std::string& value);
int64_t deleteWhere(db::Connection& c, const char* sqlTable, int64_t ent, const char* column,
                    const std::string& value);

// ---- The engine --------------------------------------------------------------

// Adds `step` to the counter of a scope (starting from 0) and answers the new
// value: one atomic upsert, so concurrent transactions, in this process or
// another sharing the database, each get their own value.
int64_t takeSerial(db::Connection& c, int64_t ent, const std::string& ruleCode,
                   const std::string& scope, int64_t step);
// The counter of a scope, 0 when it never counted.
int64_t serialValue(db::Connection& c, int64_t ent, const std::string& ruleCode,
                    const std::string& scope);
void setSerial(db::Connection& c, int64_t ent, const std::string& ruleCode,
               const std::string& scope, int64_t value);

// Records a code as issued; false when it was issued before (nothing
// changes then, and the transaction stays usable on PostgreSQL).
bool issueCode(db::Connection& c, int64_t ent, const std::string& ruleCode, const std::string& code,
               int64_t at);
void setRuleCurrentValue(db::Connection& c, int64_t ent, int64_t ruleId, int64_t value);
void setRuleVersion(db::Connection& c, int64_t ent, int64_t ruleId, int64_t version);

// The next free version number of a rule (1 for the first).
int64_t nextVersion(db::Connection& c, int64_t ent, const std::string& ruleCode);

struct AuditEntry {
    std::string ruleCode, operationType, detail, operatorName, ip, oldValue, newValue;
};
void insertSystemAudit(db::Connection& c, int64_t ent, const AuditEntry& a, int64_t at);

struct LogEntry {
    std::string code, ruleCode, ruleName, businessType, businessName, accountSetId, parentCode,
        operatorName, ip, customParams, userAgent;
};
int64_t insertSystemLog(db::Connection& c, int64_t ent, const LogEntry& e, int64_t at);

// Active parameters of a rule in their order: key, default value, type, required.
struct ParamRow {
    std::string key, value, type;
    bool required = false;
};
std::vector<ParamRow> ruleParams(db::Connection& c, int64_t ent, const std::string& ruleCode);

// The display name of a user (else the user name), for audit and log rows.
std::string operatorName(db::Connection& c, int64_t userId);

// Active rules for generation: id, rule_code, rule_name, rule_type, business_type.
std::vector<db::Row> activeRules(db::Database& db, int64_t ent);
// The newest generation log rows (of one rule, or all), at most `limit`.
std::vector<db::Row> recentLog(db::Database& db, int64_t ent,
                               const std::optional<std::string>& ruleCode, int64_t limit);

}  // namespace korvex::coding
