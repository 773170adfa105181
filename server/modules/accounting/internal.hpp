// How the accounting route files meet; not for other modules.
#pragma once

#include "app/app.hpp"
#include "db/database.hpp"
#include "http/body.hpp"
#include "kit/paging.hpp"

namespace korvex::accounting {

namespace json = boost::json;
using http::bodyObject;
using http::HttpError;
using http::trimmedField;
using http::trimmedQuery;

// The accounting lists page with pageNum/pageSize in the query; without them
// the whole list is wanted (the pickers). Answers are {rows, total}.
inline constexpr kit::PagingRules kListPaging{.defaultSize = 10, .wholeListWhenAbsent = true};
// The short lists (periods, auxiliary types): a page of 1000 when only a page
// number is given.
inline constexpr kit::PagingRules kWholeByDefault{.defaultSize = 1000, .wholeListWhenAbsent = true};

void registerSubjectRoutes(http::Router& router, App& app);
void registerPeriodRoutes(http::Router& router, App& app);
void registerAuxiliaryRoutes(http::Router& router, App& app);
void registerVoucherListRoutes(http::Router& router, App& app);
void registerVoucherRoutes(http::Router& router, App& app);
void registerEntryRoutes(http::Router& router, App& app);

}  // namespace korvex::accounting
