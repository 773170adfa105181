// Code generation: the next code of a rule, taken and recorded in one
// transaction.
//
// The rule's row is locked (PostgreSQL FOR UPDATE; SQLite's write
// transaction holds the database), its counter for the cycle and parent is
// advanced by an atomic upsert, the code is rendered and inserted into
// code_issued, whose key refuses a code issued before (the counter then moves
// on), and the log row is written. Two requests, in one process or in
// several sharing the database, never get the same code, and a refused
// request (overflow, missing parameter) leaves the counter where it was.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/coding/admin.hpp"

namespace korvex::coding {

struct GenerateRequest {
    std::string ruleCode;  // the rule's code (or its id, for a rule without one)
    std::optional<int64_t> ruleId;
    std::string businessType, businessName;
    std::string parentCode;                     // empty: none
    std::map<std::string, std::string> params;  // parameter key → value
    std::string customParams;                   // as sent, for the log
};

struct Generated {
    std::string code;
    int64_t serial = 0;  // 0 for rules without a serial
    std::string ruleCode, ruleName;
    int64_t logId = 0;
};

// `today`: the local day of issue (the server's time zone), which picks the
// cycle and fills the date segments.
// NotFound: no such rule; Conflict: the rule is disabled, its serial is used
// up, or (a rule without serial) the code was issued before; Invalid: a
// business field, the parent code or a parameter is missing or malformed.
Outcome<Generated> generateCode(db::Database& db, const Actor& a, const GenerateRequest& in,
                                const BusinessDate& today);

// The same inside a transaction the caller holds (the demo seeder).
Generated generateIn(db::Connection& c, const Actor& a, const GenerateRequest& in,
                     const BusinessDate& today);

}  // namespace korvex::coding
