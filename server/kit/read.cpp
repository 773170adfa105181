/*
 * Reads ids, id lists, integers, dates and money from path parameters, query strings and JSON
 * bodies, throwing HttpError for input that cannot be used. Most readers share positiveId for text
 * and trim their input first. An absent required value is a 400, while a present value that is no
 * valid id is a 404 with the caller's notFound text. Date readers pass through dateOf, and money
 * readers use Money::parse for text and http::moneyOf for JSON values.
 */
#include "kit/read.hpp"

#include <algorithm>
#include <charconv>

#include "common/text.hpp"
#include "http/body.hpp"

namespace korvex::kit {

using http::HttpError;

// from_chars accepts no leading space or '+', and the whole text must be consumed; "12x", an
// overflowing value such as "99999999999999999999", 0 and negatives all give nullopt.
std::optional<int64_t> positiveId(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

// Unlike pathId, this trims, so " 12 " gives 12.
int64_t idText(std::string_view text, const char* notFound) {
    if (auto id = positiveId(trim(text))) return *id;
    throw HttpError(404, notFound);
}

int64_t pathId(const http::Request& req, const char* name, const char* notFound) {
    auto it = req.params.find(name);
    if (it != req.params.end())
        if (auto id = positiveId(it->second)) return *id;
    throw HttpError(404, notFound);
}

// Integers must be positive and fit int64; strings are trimmed and checked as text; doubles,
// booleans, null and objects all give 404.
int64_t idOf(const json::value& v, const char* notFound) {
    if (v.is_int64() && v.as_int64() > 0) return v.as_int64();
    if (v.is_uint64() && v.as_uint64() <= uint64_t(INT64_MAX)) return int64_t(v.as_uint64());
    if (v.is_string())
        if (auto id = positiveId(trim(v.as_string()))) return *id;
    throw HttpError(404, notFound);
}

// Absent, null or blank means no id, while anything else present must be a valid id or it throws
// 404.
std::optional<int64_t> optId(const json::object& body, const char* field, const char* notFound) {
    auto v = body.if_contains(field);
    if (!v || v->is_null() || (v->is_string() && trim(v->as_string()).empty())) return std::nullopt;
    return idOf(*v, notFound);
}

int64_t idField(const json::object& body, const char* field, const char* notFound) {
    auto id = optId(body, field, notFound);
    if (!id) throw HttpError(400, std::string(field) + " 不能为空");
    return *id;
}

// Absence is a 400 naming the field, but present text that is no positive id is a 404.
int64_t idQuery(const http::Request& req, const char* field, const char* notFound) {
    auto v = http::trimmedQuery(req, field);
    if (!v) throw HttpError(400, std::string(field) + " 不能为空");
    if (auto id = positiveId(*v)) return *id;
    throw HttpError(404, notFound);
}

// Takes a bare array or an object's "ids" array. The size limit counts raw elements, duplicates
// included, and is checked before any element. Each element follows idOf's rules, and repeats are
// dropped with their first position kept.
std::vector<int64_t> idList(const json::value& v, const IdListRules& rules) {
    const json::array* arr = v.if_array();
    if (!arr && v.is_object())
        if (auto ids = v.as_object().if_contains("ids")) arr = ids->if_array();
    if (!arr) throw HttpError(400, rules.notArray);
    if (arr->empty()) throw HttpError(400, rules.empty);
    if (arr->size() > rules.max) throw HttpError(400, rules.tooMany);
    std::vector<int64_t> out;
    out.reserve(arr->size());
    for (const auto& e : *arr) {
        std::optional<int64_t> id;
        if (e.is_int64() && e.as_int64() > 0)
            id = e.as_int64();
        else if (e.is_uint64() && e.as_uint64() <= uint64_t(INT64_MAX))
            id = int64_t(e.as_uint64());
        else if (e.is_string())
            id = positiveId(trim(e.as_string()));
        if (!id) throw HttpError(rules.badIdStatus, rules.badId);
        if (std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
    }
    return out;
}

// Any trailing character fails the full-consumption check, so "1.5" is a 400, and so is a value
// too large for int64.
std::optional<int64_t> queryInt(const http::Request& req, const char* field) {
    auto t = http::trimmedQuery(req, field);
    if (!t) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(t->data(), t->data() + t->size(), v);
    if (ec != std::errc() || p != t->data() + t->size())
        throw HttpError(400, std::string(field) + " 必须是整数");
    return v;
}

// Only leading spaces are skipped. The first 10 characters must form the date, and an 11th, if
// present, must be a space or 'T', so "2025-03-01 10:00:00" reads as 2025-03-01 and "2025-03-01x"
// fails.
std::optional<BusinessDate> dateOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.size() < 10) return std::nullopt;
    if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return std::nullopt;
    return BusinessDate::parse(text.substr(0, 10));
}

// Absent stays absent; present text that is not a date throws 400 with the label put directly
// before the message.
static std::optional<BusinessDate> dateText(const std::optional<std::string>& s,
                                            const char* label) {
    if (!s) return std::nullopt;
    auto d = dateOf(*s);
    if (!d) throw HttpError(400, std::string(label) + "格式应为 YYYY-MM-DD");
    return d;
}

std::optional<BusinessDate> dateField(const json::object& body, const char* field,
                                      const char* label) {
    return dateText(http::trimmedField(body, field), label);
}

std::optional<BusinessDate> dateQuery(const http::Request& req, const char* field,
                                      const char* label) {
    return dateText(http::trimmedQuery(req, field), label);
}

// Absent, null or blank gives nullopt; text is trimmed and parsed, other JSON goes through
// moneyOf, and an unreadable value is a 400 using the label.
std::optional<Money> moneyField(const json::object& body, const char* field, const char* label) {
    auto v = body.if_contains(field);
    if (!v || v->is_null() || (v->is_string() && trim(v->as_string()).empty())) return std::nullopt;
    std::optional<Money> m;
    if (v->is_string())
        m = Money::parse(trim(v->as_string()));
    else
        m = http::moneyOf(*v);
    if (!m) throw HttpError(400, std::string(label) + "必须是金额");
    return m;
}

}  // namespace korvex::kit
