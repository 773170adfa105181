/*
 * Turns paging words from a query string or a JSON body into a Page and runs one page of a SQL
 * list. Both readPaging overloads collect the first present word of each group into Words, then
 * decide applies the rules. listAnswer wraps items in the chosen shape, and queryPage counts the
 * total and fetches the rows the Page selects.
 */
#include "kit/paging.hpp"

#include <algorithm>

#include "http/body.hpp"
#include "kit/read.hpp"

namespace korvex::kit {

namespace {

struct Words {
    std::optional<int64_t> number, size;
};

// Size starts at the rules' default, so a request with only a page number gets the default size.
// With neither word, the answer is page 1 or the whole list. Example: pageNum=0&pageSize=0 without
// strict rules gives page 1 with size 1, and pageSize=99999 is cut to maxSize.
Page decide(const Words& w, const PagingRules& rules) {
    Page p;
    p.size = rules.defaultSize;
    if (!w.number && !w.size) {
        p.all = rules.wholeListWhenAbsent;
        return p;
    }
    if (w.number) {
        if (*w.number < 1 && rules.refuseBelowOne) throw http::HttpError(400, "页码必须从 1 开始");
        if (*w.number > 1'000'000) throw http::HttpError(400, "页码过大");
        p.number = std::max<int64_t>(1, *w.number);
    }
    if (w.size) {
        if (*w.size < 1 && rules.refuseBelowOne) throw http::HttpError(400, "每页条数必须是正整数");
        p.size = std::clamp<int64_t>(*w.size, 1, rules.maxSize);
    }
    return p;
}

constexpr const char* kNumberWords[] = {"pageNum", "currentpage", "page"};
constexpr const char* kSizeWords[] = {"pageSize", "pagesize", "limit"};

}  // namespace

// Words are tried in array order and the first present one wins, so pageNum beats page; queryInt
// throws 400 on non-integer text before decide runs.
Page readPaging(const http::Request& req, const PagingRules& rules) {
    Words w;
    for (const char* f : kNumberWords)
        if (!w.number) w.number = queryInt(req, f);
    for (const char* f : kSizeWords)
        if (!w.size) w.size = queryInt(req, f);
    return decide(w, rules);
}

Page readPaging(const json::object& body, const PagingRules& rules) {
    Words w;
    for (const char* f : kNumberWords)
        if (!w.number) w.number = http::optInt(body, f);
    for (const char* f : kSizeWords)
        if (!w.size) w.size = http::optInt(body, f);
    return decide(w, rules);
}

json::value listAnswer(json::array items, int64_t total, ListShape shape) {
    switch (shape) {
        case ListShape::RecordsTotal:
            return json::object{{"records", std::move(items)}, {"total", total}};
        case ListShape::RowsTotal:
            return json::object{{"rows", std::move(items)}, {"total", total}};
        case ListShape::Bare:
            break;
    }
    return items;
}

// The count runs first with the caller's params. LIMIT and OFFSET are appended to a copy of the
// params, so they bind after the where placeholders. COUNT(*) always returns one row, so rows[0]
// exists.
PageOfRows queryPage(db::Database& db, const std::string& select, const std::string& from,
                     const std::string& where, const std::string& order,
                     const std::vector<db::Value>& params, const Page& page,
                     const std::function<json::value(const db::Row&)>& item) {
    PageOfRows out;
    out.total = db.query("SELECT COUNT(*)" + from + where, params).rows[0].getInt(0);
    std::string sql = select + from + where + order;
    auto pageParams = params;
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        pageParams.push_back(page.size);
        pageParams.push_back(page.offset());
    }
    for (const auto& r : db.query(sql, pageParams).rows) out.items.push_back(item(r));
    return out;
}

}  // namespace korvex::kit
