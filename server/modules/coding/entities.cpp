/*
 * Turns the nine coding tables, described as lists of fields, into the shared machinery the admin
 * pages use; build() fills the descriptions once and tables() keeps them until the program ends. A
 * request body passes through readRecord, which runs fieldValue on each writable field and gathers
 * every problem. List queries get their WHERE text and bound values from filters, and rows come
 * back through selectList and rowJson, which both rely on each table's field order. Values are
 * normalised on the way in (trimmed text, upper-case codes, "1"/"0" flags, local times as epoch
 * milliseconds) and turned back into wire form on the way out.
 */
#include "modules/coding/entities.hpp"

#include <charconv>
#include <ctime>
#include <variant>

#include "common/business_date.hpp"
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "http/request.hpp"
#include "modules/coding/rules.hpp"

namespace korvex::coding {

namespace {

const std::vector<std::string> kFlags{"1", "0"};

// Text field with a chosen filter; maxChars bounds the trimmed text as counted by charCount in
// fieldValue.
Field text(const char* key, const char* column, const char* label, bool required, Match filter,
           size_t maxChars = 200) {
    Field f{key, column, Kind::Text, label, required, filter};
    f.maxChars = maxChars;
    return f;
}
// Code fields are always filtered exactly and matched against options after upper-casing. Only the
// address of options is kept, so the vector must live as long as the tables, which last until the
// program ends.
Field code(const char* key, const char* column, const char* label, bool required,
           const std::vector<std::string>& options, const char* def) {
    Field f{key, column, Kind::Code, label, required, Match::Exact};
    f.options = &options;
    f.defaultValue = def;
    return f;
}
// Flag fields are never required, since a missing value takes def on create; def is text such as
// "1" and is read through fieldValue like a request value.
Field flag(const char* key, const char* column, const char* label, const char* def,
           Match filter = Match::None) {
    Field f{key, column, Kind::Flag, label, false, filter};
    f.defaultValue = def;
    return f;
}
// Accepts lo..hi inclusive; def is text that goes through wholeNumber when applied, so it must lie
// in that range itself.
Field integer(const char* key, const char* column, const char* label, const char* def, int64_t lo,
              int64_t hi, Match filter = Match::None, bool required = false) {
    Field f{key, column, Kind::Integer, label, required, filter};
    f.defaultValue = def;
    f.minInt = lo;
    f.maxInt = hi;
    return f;
}
// Moment fields are never required and never filters; by default the server keeps them, and only
// the generation log's time is made writable below.
Field moment(const char* key, const char* column, const char* label, bool writable = false) {
    Field f{key, column, Kind::Moment, label};
    f.writable = writable;
    return f;
}
// Text kept by the server: readRecord skips it while rowJson still returns it.
Field readOnlyText(const char* key, const char* column, const char* label) {
    Field f{key, column, Kind::Text, label};
    f.writable = false;
    return f;
}

// Upper bound for versions; sort orders and priorities use -kBig..kBig.
constexpr int64_t kBig = 1'000'000'000;

// Each Table is aggregate-initialised as name, SQL table, entity label, export prefix, ORDER BY
// text and fields. The order of fields is the column order of selectList and rowJson, so a field
// added anywhere shifts the columns for both alike.
std::vector<Table> build() {
    std::vector<Table> t;
    // Not writable, so readRecord leaves the rule's version out of every record whatever the body
    // holds.
    Field version = integer("version", "version", "版本", nullptr, 1, kBig);
    version.writable = false;
    t.push_back(
        {"rule",
         "code_rules",
         "编码规则",
         "code_rule",
         " ORDER BY rule_code, id",
         {text("ruleCode", "rule_code", "规则编码", true, Match::Contains, 64),
          text("ruleName", "rule_name", "规则名称", true, Match::Contains, 100),
          code("ruleType", "rule_type", "规则类型", true, kRuleTypes, nullptr),
          text("ruleStructure", "rule_structure", "编码结构", true, Match::Contains, 200),
          text("separator", "code_separator", "分隔符", false, Match::None, 5),
          text("prefix", "prefix", "前缀", false, Match::None, 32),
          text("suffix", "suffix", "后缀", false, Match::None, 32),
          flag("autoIncrement", "auto_increment", "自动递增", "1"),
          integer("currentValue", "current_value", "当前值", "0", 0, INT64_MAX / 2),
          integer("minLength", "min_length", "最小长度", nullptr, 1, 200),
          integer("maxLength", "max_length", "最大长度", nullptr, 1, 200),
          code("resetFrequency", "reset_frequency", "重置周期", false, kResetFrequencies, "NEVER"),
          flag("status", "status", "状态", "1", Match::Exact),
          text("ruleTemplate", "rule_template", "编码模板", false, Match::None, 1000),
          text("description", "description", "描述", false, Match::None, 1000),
          text("businessType", "business_type", "业务类型", false, Match::None, 100), version,
          moment("createdTime", "created_at", "创建时间"),
          moment("updatedTime", "updated_at", "更新时间")}});
    // Parameters link to a rule through ruleCode, filtered exactly here rather than by substring.
    t.push_back({"rule-param",
                 "code_rule_params",
                 "规则参数",
                 "code_rule_param",
                 " ORDER BY rule_code, param_order, id",
                 {text("ruleCode", "rule_code", "规则编码", true, Match::Exact, 64),
                  text("paramKey", "param_key", "参数键", true, Match::Contains, 64),
                  text("paramValue", "param_value", "参数值", true, Match::Contains, 64),
                  code("paramType", "param_type", "参数类型", false, kParamTypes, "STRING"),
                  flag("required", "required_flag", "是否必填", "0"),
                  integer("paramOrder", "param_order", "排序", "0", -kBig, kBig),
                  flag("status", "status", "状态", "1", Match::Exact),
                  text("description", "description", "描述", false, Match::None, 1000),
                  moment("createdTime", "created_at", "创建时间"),
                  moment("updatedTime", "updated_at", "更新时间")}});
    t.push_back({"rule-category",
                 "code_rule_categories",
                 "编码规则分类",
                 "code_rule_category",
                 " ORDER BY rule_code, category_code, id",
                 {text("ruleCode", "rule_code", "规则编码", true, Match::Contains, 64),
                  text("categoryCode", "category_code", "所属分类", true, Match::Contains, 64),
                  moment("createdTime", "created_at", "创建时间")}});
    // Here the version number is required and writable, unlike the rule's own, and rows list
    // newest version first within each rule code.
    t.push_back({"rule-version",
                 "code_rule_versions",
                 "规则版本",
                 "code_rule_version",
                 " ORDER BY rule_code, version DESC, id DESC",
                 {text("ruleCode", "rule_code", "规则编码", true, Match::Contains, 64),
                  integer("version", "version", "版本号", nullptr, 1, kBig, Match::Exact, true),
                  text("ruleStructure", "rule_structure", "编码结构", true, Match::Contains, 200),
                  text("separator", "code_separator", "分隔符", false, Match::None, 5),
                  text("prefix", "prefix", "前缀", false, Match::None, 32),
                  text("suffix", "suffix", "后缀", false, Match::None, 32),
                  text("changeReason", "change_reason", "变更原因", false, Match::None, 500),
                  text("createdBy", "created_by", "创建人", true, Match::Contains, 100),
                  text("ruleTemplate", "rule_template", "编码模板", false, Match::None, 1000),
                  text("description", "description", "描述", false, Match::None, 1000),
                  moment("createdTime", "created_at", "创建时间")}});
    t.push_back(
        {"rule-relation",
         "code_rule_relations",
         "规则关系",
         "code_rule_relation",
         " ORDER BY parent_rule_code, priority, id",
         {text("parentRuleCode", "parent_rule_code", "父规则编码", true, Match::Contains, 64),
          text("childRuleCode", "child_rule_code", "子规则编码", true, Match::Contains, 64),
          code("relationType", "relation_type", "关系类型", true, kRelationTypes, "EXTENDS"),
          text("conditionExpression", "condition_expression", "条件表达式", false, Match::None,
               1000),
          integer("priority", "priority", "优先级", "0", -kBig, kBig),
          flag("status", "status", "状态", "1", Match::Exact),
          moment("createdTime", "created_at", "创建时间"),
          moment("updatedTime", "updated_at", "更新时间")}});
    // Audit rows list newest first; old and new values may each hold up to 20000 characters.
    t.push_back(
        {"rule-audit",
         "code_rule_audit",
         "规则审计记录",
         "code_rule_audit",
         " ORDER BY operation_time DESC, id DESC",
         {text("ruleCode", "rule_code", "规则编码", true, Match::Contains, 64),
          code("operationType", "operation_type", "操作类型", true, kOperationTypes, "UPDATE"),
          text("operationDetail", "operation_detail", "操作详情", false, Match::Contains, 1000),
          text("operator", "operator_name", "操作人", true, Match::Contains, 100),
          text("ipAddress", "ip_address", "IP 地址", false, Match::Contains, 64),
          text("oldValue", "old_value", "旧值", false, Match::None, 20000),
          text("newValue", "new_value", "新值", false, Match::None, 20000),
          moment("operationTime", "operation_time", "操作时间"),
          readOnlyText("source", "source", "来源")}});
    t.push_back(
        {"category",
         "code_categories",
         "编码分类",
         "code_category",
         " ORDER BY sort_order, category_code, id",
         {text("categoryCode", "category_code", "分类编码", true, Match::Contains, 64),
          text("categoryName", "category_name", "分类名称", true, Match::Contains, 100),
          text("parentCategoryCode", "parent_category_code", "上级分类", false, Match::Contains,
               64),
          integer("categoryLevel", "category_level", "分类层级", nullptr, 1, 20, Match::Exact),
          text("description", "description", "描述", false, Match::None, 1000),
          integer("sortOrder", "sort_order", "排序", "0", -kBig, kBig),
          flag("status", "status", "状态", "1", Match::Exact),
          moment("createdTime", "created_at", "创建时间"),
          moment("updatedTime", "updated_at", "更新时间")}});
    // The two Date fields are built directly, so they are writable, optional, unfiltered and
    // stored as "YYYY-MM-DD" text.
    t.push_back({"cache",
                 "code_cache",
                 "编码缓存",
                 "code_cache",
                 " ORDER BY created_at DESC, id DESC",
                 {text("cacheKey", "cache_key", "缓存键", true, Match::Contains, 200),
                  text("cacheValue", "cache_value", "缓存值", true, Match::Contains, 1000),
                  text("ruleCode", "rule_code", "规则编码", true, Match::Contains, 64),
                  text("accountSetId", "account_set_id", "账套", true, Match::None, 64),
                  {"businessDate", "business_date", Kind::Date, "业务日期"},
                  {"expireTime", "expire_date", Kind::Date, "过期时间"},
                  moment("createdTime", "created_at", "创建时间")}});
    // The generation log is the one table whose Moment field, generatedTime, accepts a value from
    // the request.
    t.push_back({"log",
                 "code_gen_log",
                 "编码生成记录",
                 "code_log",
                 " ORDER BY generated_time DESC, id DESC",
                 {text("generatedCode", "generated_code", "生成的编码", true, Match::Contains, 200),
                  text("ruleCode", "rule_code", "规则编码", true, Match::Contains, 64),
                  text("ruleName", "rule_name", "规则名称", false, Match::Contains, 100),
                  text("businessType", "business_type", "业务类型", true, Match::None, 100),
                  text("businessName", "business_name", "业务名称", true, Match::Contains, 200),
                  text("accountSetId", "account_set_id", "账套", true, Match::None, 64),
                  text("parentCode", "parent_code", "父级编码", false, Match::None, 200),
                  moment("generatedTime", "generated_time", "生成时间", true),
                  text("operator", "operator_name", "操作人", true, Match::Contains, 100),
                  text("ipAddress", "ip_address", "IP 地址", false, Match::Contains, 64),
                  text("customParams", "custom_params", "自定义参数", false, Match::None, 4000),
                  text("userAgent", "user_agent", "User-Agent", false, Match::None, 500),
                  readOnlyText("source", "source", "来源")}});
    return t;
}

// ASCII lower-casing; the cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
std::string lower(std::string s) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The whole text must be a decimal integer: from_chars takes an optional '-' but no '+', spaces or
// trailing characters, and reports out-of-range values, so "12a", " 5", "+5" and 20-digit numbers
// give nullopt, as does empty text.
std::optional<int64_t> wholeNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Epoch milliseconds of a local "YYYY-MM-DD[ HH:MM[:SS]]".
std::optional<int64_t> localMillis(const std::string& s) {
    // The first ten characters must form a day; a bare day maps to local midnight through
    // localMidnight.
    auto day = BusinessDate::parse(std::string_view(s).substr(0, 10));
    if (!day) return std::nullopt;
    if (s.size() == 10) return localMidnight(*day);
    // A time needs at least "YYYY-MM-DD HH:MM" (16 characters) with a space or 'T' after the day;
    // hours sit at positions 11-12 and minutes at 14-15.
    if (s.size() < 16 || (s[10] != ' ' && s[10] != 'T')) return std::nullopt;
    auto hh = wholeNumber(std::string_view(s).substr(11, 2));
    auto mm = wholeNumber(std::string_view(s).substr(14, 2));
    // Seconds default to 0 and are read from positions 17-18 only when the text is at least 19
    // long, so "YYYY-MM-DD HH:MM" means HH:MM:00.
    std::optional<int64_t> ss = 0;
    if (s.size() >= 19) ss = wholeNumber(std::string_view(s).substr(17, 2));
    if (!hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59 || s[13] != ':') return std::nullopt;
    std::tm tm{};
    tm.tm_year = day->year() - 1900;
    tm.tm_mon = day->month() - 1;
    tm.tm_mday = day->day();
    tm.tm_hour = int(*hh);
    tm.tm_min = int(*mm);
    tm.tm_sec = int(*ss);
    // tm_isdst = -1 lets mktime decide from the local zone whether daylight saving applies; the
    // seconds it returns are scaled to milliseconds.
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm)) * 1000;
}

// One field's value from a JSON value; a problem text when it cannot be read.
std::variant<db::Value, std::string> fieldValue(const Field& f, const json::value& v) {
    std::string label = f.label;
    // JSON null and strings empty after trimming both mean no value; readRecord then applies the
    // default or the required check.
    if (v.is_null()) return db::null();
    std::string s;
    if (v.is_string()) {
        s = trim(v.as_string());
        if (s.empty()) return db::null();
    }
    switch (f.kind) {
        case Kind::Text:
        case Kind::Code: {
            // Integers are accepted as their JSON text (42 becomes "42"); other non-strings such
            // as booleans, doubles and objects are refused.
            if (v.is_int64() || v.is_uint64()) {
                s = json::serialize(v);
            } else if (!v.is_string()) {
                return label + "必须是文本";
            }
            // Codes match case-insensitively and are stored upper-case: "never" matches option
            // "NEVER". The refusal lists every option joined by "、"; codes skip the length and
            // control-character checks, since only listed options get through.
            if (f.kind == Kind::Code) {
                std::string up = s;
                for (auto& ch : up) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                for (const auto& o : *f.options)
                    if (o == up) return db::Value(up);
                std::string list;
                for (const auto& o : *f.options) list += (list.empty() ? "" : "、") + o;
                return label + "只能是 " + list;
            }
            // Length is measured with charCount after trimming; control characters below 0x20 are
            // refused except newline, carriage return and tab.
            if (charCount(s) > f.maxChars)
                return label + "最多 " + std::to_string(f.maxChars) + " 个字符";
            for (char ch : s)
                if (static_cast<unsigned char>(ch) < 0x20 && ch != '\n' && ch != '\r' && ch != '\t')
                    return label + "不能含控制字符";
            return db::Value(s);
        }
        // Flags are stored as the text "1" or "0". Non-zero integers count as 1; doubles are not
        // accepted, so 1.0 is refused, and strings match "1", "0", "true" or "false" in any case.
        case Kind::Flag: {
            if (v.is_bool()) return db::Value(std::string(v.as_bool() ? "1" : "0"));
            if (v.is_int64()) return db::Value(std::string(v.as_int64() != 0 ? "1" : "0"));
            if (v.is_uint64()) return db::Value(std::string(v.as_uint64() != 0 ? "1" : "0"));
            if (v.is_string()) {
                std::string l = lower(s);
                if (l == "1" || l == "true") return db::Value(std::string("1"));
                if (l == "0" || l == "false") return db::Value(std::string("0"));
            }
            return label + "只能是 1 或 0";
        }
        // Unsigned numbers above INT64_MAX stay unset and are refused; doubles count only when
        // whole, so 3.0 gives 3 and 3.5 is refused; strings go through wholeNumber after trimming.
        case Kind::Integer: {
            std::optional<int64_t> n;
            if (v.is_int64()) n = v.as_int64();
            if (v.is_uint64() && v.as_uint64() <= uint64_t(INT64_MAX)) n = int64_t(v.as_uint64());
            if (v.is_double() && v.as_double() == double(int64_t(v.as_double())))
                n = int64_t(v.as_double());
            if (v.is_string()) n = wholeNumber(s);
            if (!n) return label + "必须是整数";
            // The range is inclusive: for sortOrder, -1000000000 and 1000000000 pass while
            // 1000000001 is refused with both bounds in the message.
            if (*n < f.minInt || *n > f.maxInt)
                return label + "必须在 " + std::to_string(f.minInt) + " 到 " +
                       std::to_string(f.maxInt) + " 之间";
            return db::Value(*n);
        }
        // Only the day is kept: the first ten characters are parsed, and when more follow the next
        // one must be a space or 'T'; the rest is ignored and the day is stored in BusinessDate's
        // text form.
        case Kind::Date: {
            if (!v.is_string()) return label + "格式应为 YYYY-MM-DD";
            auto d = BusinessDate::parse(std::string_view(s).substr(0, 10));
            if (!d || (s.size() > 10 && s[10] != ' ' && s[10] != 'T'))
                return label + "格式应为 YYYY-MM-DD";
            return db::Value(d->toString());
        }
        // Moments are stored as the epoch milliseconds that localMillis reads.
        case Kind::Moment: {
            if (!v.is_string()) return label + "格式应为 YYYY-MM-DD 或 YYYY-MM-DD HH:MM:SS";
            auto ms = localMillis(s);
            if (!ms) return label + "格式应为 YYYY-MM-DD 或 YYYY-MM-DD HH:MM:SS";
            return db::Value(*ms);
        }
    }
    // Reached only if kind holds a value outside the enumerators.
    return db::null();
}

}  // namespace

// Linear search by wire name; the pointer points into fields and is null for an unknown key.
const Field* Table::field(const std::string& key) const {
    for (const auto& f : fields)
        if (key == f.key) return &f;
    return nullptr;
}

// Built on first use; C++ initialises a function-local static once even with concurrent callers,
// and it lives until the program ends, so references and Field pointers into it stay valid.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = build();
    return all;
}

// Unknown names throw std::logic_error: callers pass fixed names, so this marks a program error
// rather than a bad request.
const Table& table(const std::string& name) {
    for (const auto& t : tables())
        if (name == t.name) return t;
    throw std::logic_error("no code table " + name);
}

// nullopt when the key is absent or holds a null or an integer.
std::optional<std::string> text(const Record& r, const std::string& key) {
    auto it = r.find(key);
    if (it == r.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
    return std::get<std::string>(it->second);
}

// nullopt when the key is absent or holds a null or text.
std::optional<int64_t> integer(const Record& r, const std::string& key) {
    auto it = r.find(key);
    if (it == r.end() || !std::holds_alternative<int64_t>(it->second)) return std::nullopt;
    return std::get<int64_t>(it->second);
}

// Fields are visited in table order, so problems come out in that order, and a failing field is
// skipped rather than stopping the read, so one response lists all of them.
Outcome<Record> readRecord(const Table& t, const json::object& body, bool creating) {
    Record out;
    std::vector<std::string> problems;
    for (const auto& f : t.fields) {
        if (!f.writable) continue;
        const json::value* v = body.if_contains(f.key);
        // On update a missing key keeps the stored value; on create it continues as null so the
        // default and required checks below still run.
        if (!v && !creating) continue;
        db::Value value = db::null();
        if (v) {
            auto read = fieldValue(f, *v);
            if (auto* problem = std::get_if<std::string>(&read)) {
                problems.push_back(*problem);
                continue;
            }
            value = std::get<db::Value>(read);
        }
        // The default text goes through fieldValue like a request value, e.g. "0" for an Integer
        // via wholeNumber; std::get throws if a default ever failed its own field's checks. Fields
        // without a default keep null here, so an update sending "" for prefix clears it.
        if (std::holds_alternative<std::monostate>(value) && f.defaultValue) {
            // Empty: the default on create; on update the stored value stays.
            if (!creating) continue;
            value = std::get<db::Value>(fieldValue(f, json::value(f.defaultValue)));
        }
        // Required fields are checked after defaults, so a required field with a default is never
        // reported empty.
        if (std::holds_alternative<std::monostate>(value) && f.required) {
            problems.push_back(std::string(f.label) + "不能为空");
            continue;
        }
        out[f.key] = value;
    }
    // All problems are returned together; a record comes back only when there are none.
    if (!problems.empty()) return Refusal::invalidAll(std::move(problems));
    return out;
}

// The first bound value answers the enterprise_id placeholder in Where's starting text; each later
// placeholder is appended together with its value, keeping sql and params in step. Column names
// come only from the table description.
Outcome<Where> filters(const Table& t, int64_t enterpriseId,
                       const std::function<std::optional<std::string>(const char*)>& get) {
    Where w;
    w.params.emplace_back(enterpriseId);
    for (const auto& f : t.fields) {
        if (f.filter == Match::None) continue;
        auto value = get(f.key);
        // Absent or blank values add no condition.
        if (!value) continue;
        std::string v = trim(*value);
        if (v.empty()) continue;
        // Contains filters bind the pattern from likeContains and declare backslash as the LIKE
        // escape character.
        if (f.filter == Match::Contains) {
            w.sql += std::string(" AND ") + f.column + " LIKE ? ESCAPE '\\'";
            w.params.emplace_back(likeContains(v));
        } else if (f.kind == Kind::Integer) {
            auto n = wholeNumber(v);
            if (!n) return Refusal::invalid(std::string(f.label) + "必须是整数");
            w.sql += std::string(" AND ") + f.column + " = ?";
            w.params.emplace_back(*n);
        } else {
            // Codes are upper-cased to match their stored form; a flag filter becomes "1" for "1"
            // or "true" in any case and "0" for anything else, so "yes" filters on "0".
            if (f.kind == Kind::Code)
                for (auto& ch : v) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (f.kind == Kind::Flag) v = (lower(v) == "1" || lower(v) == "true") ? "1" : "0";
            w.sql += std::string(" AND ") + f.column + " = ?";
            w.params.emplace_back(v);
        }
    }
    return w;
}

// No FROM clause: the caller adds it. Column 0 is id and field i is column i + 1, which rowJson
// relies on.
std::string selectList(const Table& t) {
    std::string s = "SELECT id";
    for (const auto& f : t.fields) s += std::string(", ") + f.column;
    return s;
}

// Columns are read by position in selectList's order. Null columns give JSON null, Integer columns
// numbers, Moment columns local date-time text from the stored milliseconds; Text, Code, Flag and
// Date are read as text, so flags come out as "1"/"0".
json::object rowJson(const Table& t, const db::Row& r) {
    json::object o;
    o["id"] = r.getInt(0);
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const auto& f = t.fields[i];
        size_t col = i + 1;
        if (r.isNull(col)) {
            o[f.key] = nullptr;
        } else if (f.kind == Kind::Integer) {
            o[f.key] = r.getInt(col);
        } else if (f.kind == Kind::Moment) {
            o[f.key] = localDateTime(r.getInt(col));
        } else {
            o[f.key] = r.getString(col);
        }
    }
    return o;
}

// Unlike a Flag field, doubles count here (0.5 is true); null, arrays and objects are false, as
// are strings other than "1" or "true", so "yes" is false.
bool truthy(const json::value& v) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_int64()) return v.as_int64() != 0;
    if (v.is_uint64()) return v.as_uint64() != 0;
    if (v.is_double()) return v.as_double() != 0;
    if (v.is_string()) {
        std::string l = lower(std::string(v.as_string()));
        return l == "1" || l == "true";
    }
    return false;
}

}  // namespace korvex::coding
