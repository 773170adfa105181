/*
 * Reads typed fields out of a parsed JSON request body. An absent or null field becomes nullopt,
 * and a wrong type becomes an HttpError 400 that names the field. Each require* variant wraps its
 * opt* counterpart and treats nullopt as a missing field.
 */
#include "http/body.hpp"

#include <charconv>

#include "common/text.hpp"

namespace korvex::http {

json::object requireObject(json::value body) {
    if (!body.is_object()) throw HttpError(400, "请求体必须是 JSON 对象");
    return std::move(body.as_object());
}

std::optional<std::string> optString(const json::object& body, const char* field) {
    auto v = body.if_contains(field);
    if (!v || v->is_null()) return std::nullopt;
    // Integer JSON numbers are accepted as text too, so an id sent as 42 reads as "42". Doubles,
    // booleans, arrays and objects are rejected.
    if (v->is_string()) return std::string(v->as_string());
    if (v->is_int64()) return std::to_string(v->as_int64());
    if (v->is_uint64()) return std::to_string(v->as_uint64());
    throw HttpError(400, std::string(field) + " 必须是文本");
}

std::string requireString(const json::object& body, const char* field) {
    auto s = optString(body, field);
    // An empty string counts as missing here.
    if (!s || s->empty()) throw HttpError(400, std::string(field) + " 不能为空");
    return *s;
}

std::optional<int64_t> optInt(const json::object& body, const char* field) {
    auto v = body.if_contains(field);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    // A uint64 above INT64_MAX falls through to the error instead of wrapping to a negative value.
    if (v->is_uint64() && v->as_uint64() <= uint64_t(INT64_MAX)) return int64_t(v->as_uint64());
    if (v->is_string()) {
        std::string_view s = v->as_string();
        // A blank text is treated as absent.
        if (s.empty()) return std::nullopt;
        int64_t out = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // from_chars must consume the whole text, so "12a", " 12" and "+12" are all rejected.
        if (ec == std::errc() && p == s.data() + s.size()) return out;
    }
    throw HttpError(400, std::string(field) + " 必须是整数");
}

int64_t requireInt(const json::object& body, const char* field) {
    auto v = optInt(body, field);
    if (!v) throw HttpError(400, std::string(field) + " 不能为空");
    return *v;
}

std::optional<bool> optBool(const json::object& body, const char* field) {
    auto v = body.if_contains(field);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_bool()) return v->as_bool();
    // Only the exact texts true and false are accepted; "True" or "1" is an error.
    if (v->is_string() && (v->as_string() == "true" || v->as_string() == "false"))
        return v->as_string() == "true";
    throw HttpError(400, std::string(field) + " 必须是布尔值");
}

std::optional<Money> moneyOf(const json::value& v) {
    if (v.is_int64()) return Money::whole(v.as_int64());
    // Unsigned values are accepted only up to INT64_MAX / 100.
    if (v.is_uint64() && v.as_uint64() <= uint64_t(INT64_MAX / 100))
        return Money::whole(int64_t(v.as_uint64()));
    if (v.is_double()) {
        char buf[64];
        // Without a precision, fixed to_chars writes the shortest digits that round-trip, so 0.1
        // gives "0.1" and 1e-7 gives "0.0000001". A value whose fixed form needs more than 64
        // bytes, such as 1e300, fails and yields nullopt.
        auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, v.as_double(), std::chars_format::fixed);
        if (ec != std::errc()) return std::nullopt;
        return Money::parse(std::string_view(buf, size_t(end - buf)));
    }
    if (v.is_string()) return Money::parse(v.as_string());
    return std::nullopt;
}

std::optional<Money> optMoney(const json::object& body, const char* field) {
    auto v = body.if_contains(field);
    // An empty text is treated as absent, not as malformed.
    if (!v || v->is_null() || (v->is_string() && v->as_string().empty())) return std::nullopt;
    auto m = moneyOf(*v);
    if (!m) throw HttpError(400, std::string(field) + " 必须是金额");
    return m;
}

Money requireMoney(const json::object& body, const char* field) {
    auto m = optMoney(body, field);
    if (!m) throw HttpError(400, std::string(field) + " 不能为空");
    return *m;
}

std::optional<std::string> trimmedField(const json::object& body, const char* field) {
    auto s = optString(body, field);
    if (!s) return std::nullopt;
    auto t = trim(*s);
    if (t.empty()) return std::nullopt;
    return t;
}

std::optional<std::string> trimmedQuery(const Request& req, const char* field) {
    auto s = req.queryParam(field);
    if (!s) return std::nullopt;
    auto t = trim(*s);
    if (t.empty()) return std::nullopt;
    return t;
}

json::object bodyObject(const Request& req) {
    // A blank body reads as an empty object, so every optional field reads as missing and each
    // required one produces its named 400.
    if (trim(req.body).empty()) return {};
    return requireObject(req.jsonBody());
}

}  // namespace korvex::http
