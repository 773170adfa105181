// The nine administration tables as data: each field's wire name, column,
// kind, label and checks. One description drives the list filters, the
// record read from a request, the JSON written back and the export, so that
// the nine tables answer alike; what is special about a table (the rules'
// versions and audit, references between tables) lives in admin.cpp.
//
// Column names here are fixed texts of the program, never taken from a
// request; values are always bound.
#pragma once

#include <boost/json.hpp>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::coding {

namespace json = boost::json;

enum class Kind {
    Text,     // a text, trimmed; empty = null
    Code,     // one of the field's options (upper-case text)
    Flag,     // "1" / "0"; also read from true/false, 1/0 and "true"/"false"
    Integer,  // a whole number (JSON number or numeric text)
    Date,     // "YYYY-MM-DD" (the day of a date-time is taken)
    Moment,   // epoch milliseconds in the column; "YYYY-MM-DD[ HH:MM:SS]" in, local date-time out
};

enum class Match { None, Contains, Exact };

struct Field {
    const char* key;     // wire name
    const char* column;  // SQL column
    Kind kind = Kind::Text;
    const char* label = "";  // for messages and export headers
    bool required = false;
    Match filter = Match::None;
    bool writable = true;  // false: kept by the server (times, version)
    size_t maxChars = 200;
    const std::vector<std::string>* options = nullptr;  // Code fields
    const char* defaultValue = nullptr;                 // when missing on create
    int64_t minInt = INT64_MIN, maxInt = INT64_MAX;     // Integer fields
};

struct Table {
    const char* name;          // path piece: "rule", "rule-param", ...
    const char* sqlTable;      // "code_rules"
    const char* entity;        // "编码规则" (messages)
    const char* exportPrefix;  // "code_rule"
    const char* orderBy;       // " ORDER BY ..."
    std::vector<Field> fields;
    const Field* field(const std::string& key) const;
};

// The nine tables in page order.
const std::vector<Table>& tables();
const Table& table(const std::string& name);

// A record as written to the table: wire name → value (null, text or
// integer), only the writable fields that the request carried or that have
// a default.
using Record = std::map<std::string, db::Value>;

std::optional<std::string> text(const Record& r, const std::string& key);
std::optional<int64_t> integer(const Record& r, const std::string& key);

// Reads the writable fields of a table from a request body. Missing fields
// take their default on create (`creating`) and stay absent on update
// (keeping the stored value). Invalid with every problem found: a required
// field empty, a text too long, a code outside its options, a number or date
// of the wrong form.
Outcome<Record> readRecord(const Table& t, const json::object& body, bool creating);

// The list filters of a table: `get(key)` gives the request's value or
// nullopt. Adds " AND column ..." for every filter given. Invalid when an
// exact integer filter is not a number.
struct Where {
    std::string sql = " WHERE enterprise_id = ?";
    std::vector<db::Value> params;
};
Outcome<Where> filters(const Table& t, int64_t enterpriseId,
                       const std::function<std::optional<std::string>(const char*)>& get);

// The select list of a table ("SELECT id, col, ..."), in field order.
std::string selectList(const Table& t);
// A row of selectList as the wire record.
json::object rowJson(const Table& t, const db::Row& r);

// Truth of a "required" value: a boolean itself, a number when not 0, a text
// when "1" or "true" in any letter case.
bool truthy(const json::value& v);

}  // namespace korvex::coding
