// The one rights check of the business modules. Every request names the
// right it needs; the caller's scopes are read at request time.
//   Read   — finance:read, or any right that includes reading (write, review)
//   Write  — finance:write (booking and editing)
//   Review — finance:review
// 401 without a valid session, 403 without the right ("platform:admin"
// holds every right).
#pragma once

#include "app/context.hpp"

namespace korvex::kit {

enum class Right { Read, Write, Review };

RequestContext requireRight(const http::Request& req, App& app, Right right);

}  // namespace korvex::kit
