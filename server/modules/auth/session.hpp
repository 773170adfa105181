// Sessions, token sets and one-time tickets.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "http/request.hpp"

namespace korvex::auth {

struct TokenSet {
    std::string accessToken;
    std::string refreshToken;
    std::string idToken;
    int64_t expiresInSeconds = 0;
    int64_t expiresAtMillis = 0;
    int64_t enterpriseId = 0;
    std::vector<std::string> scopes;
};

inline constexpr const char* kRefreshCookie = "korvex_refresh";
inline constexpr const char* kNotAuthorised = "当前账号未获授权使用此应用，请联系管理员单独授权。";

// True when the scopes admit the product: "platform:admin" or
// "launcher:<product>:read". An empty product id needs nothing.
bool admitsProduct(const std::vector<std::string>& scopes, const std::string& productId);

// The user's scopes in the enterprise, or nullopt when not a member.
std::optional<std::vector<std::string>> memberScopes(db::Connection& c, int64_t userId,
                                                     int64_t enterpriseId);

// Opens a new session for the user in the enterprise and issues its tokens.
TokenSet startSession(db::Connection& c, const App& app, int64_t userId, int64_t enterpriseId);
// Issues a fresh token set for an existing session (after a refresh).
TokenSet issueTokens(db::Connection& c, const App& app, const std::string& sessionId,
                     int64_t userId, int64_t enterpriseId);

// The sign-in reply: access_token, refresh_token, id_token, expires_in,
// expires_at (ms), token_type, org_id, scopes; with the refresh cookie.
http::Response tokenResponse(const TokenSet& t, const App& app);
std::string refreshCookie(const std::string& value, const App& app, bool clear = false);
std::optional<std::string> cookie(const http::Request& req, const std::string& name);

// One-time tickets of 40 hex digits, stored hashed; kind is "handoff" or "sso".
std::string issueTicket(db::Connection& c, const std::string& kind, int64_t userId,
                        int64_t enterpriseId, int64_t ttlSeconds);
struct TicketOwner {
    int64_t userId;
    int64_t enterpriseId;
};
// Redeems once: a second redemption, an expired ticket or one of another kind
// gives nullopt.
std::optional<TicketOwner> redeemTicket(db::Connection& c, const std::string& kind,
                                        const std::string& ticket);
bool isTicketText(const std::string& s);

// The body {ticket, productId} of a ticket redemption: redeems the ticket of
// the kind once and answers the new session's tokens; refusedMessage is the
// 401 text for a ticket that is unknown, used or expired.
http::Response redeemTicketForTokens(const http::Request& req, App& app, const std::string& kind,
                                     const char* refusedMessage);

// Sets (or replaces) an enterprise's single sign-on provider.
void configureSso(db::Connection& c, const std::string& signingKey, int64_t enterpriseId,
                  const std::string& provider, bool enforced, const std::string& clientId,
                  const std::string& clientSecret, const std::string& authorizeUrl,
                  const std::string& tokenUrl, const std::string& userinfoUrl);

}  // namespace korvex::auth
