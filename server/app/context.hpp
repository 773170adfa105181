// Who is calling: every request but sign-in carries a bearer access token;
// X-Enterprise-Id, when sent, must name an enterprise the user belongs to.
// Rights are read from the membership at request time, so a revoked right or
// a signed-out session stops working at once.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "app/app.hpp"

namespace korvex {

struct RequestContext {
    int64_t userId = 0;
    int64_t enterpriseId = 0;
    std::string sessionId;
    std::string username;
    std::set<std::string> scopes;

    bool hasScope(const std::string& s) const { return scopes.count(s) > 0; }
    // 403 unless the user holds one of the scopes ("platform:admin" holds all).
    void requireAnyScope(std::initializer_list<const char*> any) const;
};

inline constexpr const char* kSignInExpired = "登录已过期，请重新登录";
inline constexpr const char* kNoRight = "当前账号没有此数据的操作权限";

// allowQueryToken: also accept "access_token" in the query (event streams
// cannot set headers). Throws HttpError 401 / 403.
RequestContext requireUser(const http::Request& req, App& app, bool allowQueryToken = false);

// The bearer token of the request (header, or query when allowed), or empty.
std::string bearerToken(const http::Request& req, bool allowQueryToken);

std::set<std::string> splitScopes(const std::string& text);

}  // namespace korvex
