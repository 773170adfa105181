/*
 * Turns HTTP requests and JSON bodies into the checked values the funds handlers use, throwing
 * HttpError with a user-facing message when a value is unusable. The access helpers require a user
 * and then a scope. The id readers share one split: an absent or empty value is 400, and a present
 * value that is not a positive integer is 404 with the caller's message. Amounts, dates and paging
 * are read the same way for every route.
 */
#include "modules/funds/common.hpp"

#include <charconv>
#include <ctime>

namespace korvex::funds {

RequestContext reader(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    // Any one of the three scopes is enough for reading.
    ctx.requireAnyScope({kRead, kWrite, kReview});
    return ctx;
}

RequestContext writer(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({kWrite});
    return ctx;
}

RequestContext reviewer(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({kReview});
    return ctx;
}

static std::optional<int64_t> positive(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a decimal integer above zero. "12" gives 12, while "12a", " 12",
    // "+12", "0" and "-3" all give nullopt.
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

int64_t idOf(const json::value& v, const char* notFound) {
    // Positive JSON integers and positive integer strings are accepted. Zero, negatives, fractions
    // and other types get 404, as an id that cannot exist.
    if (v.is_int64() && v.as_int64() > 0) return v.as_int64();
    if (v.is_uint64() && v.as_uint64() <= uint64_t(INT64_MAX)) return int64_t(v.as_uint64());
    if (v.is_string())
        if (auto id = positive(v.as_string())) return *id;
    throw HttpError(404, notFound);
}

std::optional<int64_t> optIdField(const json::object& body, const char* field,
                                  const char* notFound) {
    auto v = body.if_contains(field);
    // A missing field, null and an empty string all mean no id.
    if (!v || v->is_null() || (v->is_string() && v->as_string().empty())) return std::nullopt;
    return idOf(*v, notFound);
}

int64_t idField(const json::object& body, const char* field, const char* notFound) {
    auto id = optIdField(body, field, notFound);
    // Absence is 400; a malformed value has already thrown 404 inside optIdField.
    if (!id) throw HttpError(400, std::string(field) + " 不能为空");
    return *id;
}

int64_t idQuery(const http::Request& req, const char* field, const char* notFound) {
    auto v = req.queryParam(field);
    // Same split as idField: an absent or empty parameter is 400, and any other text that is not a
    // positive integer is 404.
    if (!v || v->empty()) throw HttpError(400, std::string(field) + " 不能为空");
    auto id = positive(*v);
    if (!id) throw HttpError(404, notFound);
    return *id;
}

std::vector<int64_t> idArray(const json::value& v, const char* notFound) {
    const json::array* arr = v.if_array();
    // Also accepted: {"ids": [...]}, for callers that cannot post a bare array.
    if (!arr && v.is_object())
        if (auto ids = v.as_object().if_contains("ids")) arr = ids->if_array();
    if (!arr) throw HttpError(400, "请求体必须是单据 id 的数组");
    if (arr->empty()) throw HttpError(400, "请至少选择一张单据");
    // At most 1000 ids, which also bounds the linear duplicate search below.
    if (arr->size() > 1000) throw HttpError(400, "一次最多处理 1000 张单据");
    std::vector<int64_t> out;
    for (const auto& x : *arr) {
        int64_t id = idOf(x, notFound);
        // Duplicates are dropped and first occurrences keep their order, so [5, "5", 7] yields [5,
        // 7].
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

Money amountField(const json::object& body, const char* field, const char* label) {
    auto v = body.if_contains(field);
    if (!v || v->is_null()) throw HttpError(400, std::string("请输入") + label);
    std::string text;
    // Numbers are first turned into text, so readAmountText applies the same typed rules to every
    // form of input.
    if (v->is_string()) {
        text = std::string(v->as_string());
    } else if (v->is_int64()) {
        text = std::to_string(v->as_int64());
    } else if (v->is_uint64()) {
        text = std::to_string(v->as_uint64());
    } else if (v->is_double()) {
        char buf[64];
        // With no precision given, to_chars writes the shortest fixed text that reads back as the
        // same double, so 12.5 becomes "12.5". A value needing more than 64 characters, such as
        // 1e300, fails and is answered with 400.
        auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, v->as_double(), std::chars_format::fixed);
        if (ec != std::errc()) throw HttpError(400, std::string(label) + "格式不正确");
        text.assign(buf, end);
    } else {
        throw HttpError(400, std::string(label) + "格式不正确");
    }
    auto r = readAmountText(text, label);
    if (!r.amount) throw HttpError(400, r.error);
    return *r.amount;
}

std::optional<BusinessDate> dateField(const json::object& body, const char* field) {
    auto s = trimmedField(body, field);
    if (!s) return std::nullopt;
    auto d = leadingDate(*s);
    if (!d) throw HttpError(400, std::string(field) + " 不是有效日期（YYYY-MM-DD）");
    return d;
}

Paging readPaging(const json::object& body, int64_t defaultSize) {
    Paging p;
    p.size = defaultSize;
    auto intOf = [&](const char* f) -> std::optional<int64_t> {
        auto v = http::optInt(body, f);
        return v;
    };
    std::optional<int64_t> page, size;
    // Two naming styles are read. With currentpage present, currentpage and pagesize apply;
    // otherwise page applies, with limit or, failing that, pageSize.
    if (body.contains("currentpage")) {
        page = intOf("currentpage");
        size = intOf("pagesize");
    } else {
        page = intOf("page");
        size = body.contains("limit") ? intOf("limit") : intOf("pageSize");
    }
    if (page) {
        if (*page < 1) throw HttpError(400, "页码必须从 1 开始");
        p.page = *page;
    }
    if (size) {
        if (*size < 1) throw HttpError(400, "每页条数必须是正整数");
        // Sizes above 1000 are clamped rather than refused: {"page": 2, "limit": 5000} gives page
        // 2 with 1000 rows.
        p.size = std::min<int64_t>(*size, 1000);
    }
    // Checked after the requested page is applied, so the default page is covered too.
    if (p.page > 1'000'000) throw HttpError(400, "页码过大");
    return p;
}

json::object listResult(json::array records, int64_t total) {
    return json::object{{"records", std::move(records)}, {"total", total}};
}

}  // namespace korvex::funds
