// Paging of list requests and the shapes of list answers.
//
// A list reads its page from the query string (GET) or the JSON body (POST),
// in any of the dialects the clients speak:
//   pageNum / pageSize      currentpage / pagesize      page / limit (or pageSize)
// The page number counts from 1. Without any of these words a list either
// answers its first page or, where the rules say so, the whole list (pickers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "http/request.hpp"

namespace korvex::kit {

namespace json = boost::json;

struct PagingRules {
    int64_t defaultSize = 10;
    int64_t maxSize = 1000;  // a larger size is cut to this
    // No paging words at all: the whole list rather than the first page.
    bool wholeListWhenAbsent = false;
    // A page below 1 or a size below 1 is a 400 (otherwise raised to 1).
    bool refuseBelowOne = false;
};

struct Page {
    bool all = false;  // the whole list
    int64_t number = 1;
    int64_t size = 10;
    int64_t offset() const { return (number - 1) * size; }
};

// 400 when a paging word is not an integer, or when the page number is
// absurd (above 1,000,000).
Page readPaging(const http::Request& req, const PagingRules& rules = {});
Page readPaging(const json::object& body, const PagingRules& rules = {});

// The three answer shapes of lists.
enum class ListShape {
    RecordsTotal,  // {"records": [...], "total": n}
    RowsTotal,     // {"rows": [...], "total": n}
    Bare,          // [...]
};
json::value listAnswer(json::array items, int64_t total, ListShape shape);

// One page of a query: the total counted over `from` + `where`, the items
// selected by `select` + `from` + `where` + `order` (one page unless the
// whole list was asked for), each turned into JSON by `item`. `from` starts
// with " FROM", `where` with " WHERE" (or is empty); params bind `where`.
struct PageOfRows {
    json::array items;
    int64_t total = 0;
};
PageOfRows queryPage(db::Database& db, const std::string& select, const std::string& from,
                     const std::string& where, const std::string& order,
                     const std::vector<db::Value>& params, const Page& page,
                     const std::function<json::value(const db::Row&)>& item);

}  // namespace korvex::kit
