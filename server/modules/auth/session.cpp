/*
 * Builds what a sign-in rests on: a session row, signed access and id tokens, a refresh token
 * stored only as its SHA-256 hash, the refresh cookie, and one-time tickets stored as hashes the
 * same way. startSession creates a session and calls issueTokens, which the refresh route also
 * calls to rotate tokens inside an existing session. tokenResponse then turns a TokenSet into the
 * JSON body and cookie. Tickets go from issueTicket to redeemTicket and, through
 * redeemTicketForTokens, into a new session, while admitsProduct decides whether membership scopes
 * open a product.
 */
#include "modules/auth/session.hpp"

#include "app/context.hpp"
#include "app/token.hpp"
#include "common/time.hpp"
#include "http/body.hpp"
#include "modules/auth/password.hpp"

namespace korvex::auth {

namespace json = boost::json;

// Empty and "launcher" ids are always admitted. Any other product needs platform:admin or that
// product's read scope, for example launcher:finance:read for "finance".
bool admitsProduct(const std::vector<std::string>& scopes, const std::string& productId) {
    if (productId.empty() || productId == "launcher") return true;
    for (const auto& s : scopes)
        if (s == "platform:admin" || s == "launcher:" + productId + ":read") return true;
    return false;
}

std::optional<std::vector<std::string>> memberScopes(db::Connection& c, int64_t userId,
                                                     int64_t enterpriseId) {
    auto r = c.query("SELECT scopes FROM memberships WHERE user_id = ? AND enterprise_id = ?",
                     {userId, enterpriseId});
    // Having no membership row gives nullopt, which every caller here treats as having no right.
    if (r.rows.empty()) return std::nullopt;
    auto set = splitScopes(r.rows[0].getString(0));
    return std::vector<std::string>(set.begin(), set.end());
}

TokenSet issueTokens(db::Connection& c, const App& app, const std::string& sessionId,
                     int64_t userId, int64_t enterpriseId) {
    auto scopes = memberScopes(c, userId, enterpriseId);
    // Scopes are checked before the user row, so a lost membership gives 403 and a missing user
    // gives 401.
    if (!scopes) throw http::HttpError(403, kNoRight);
    auto u = c.query("SELECT username, display_name, email FROM users WHERE id = ?", {userId});
    if (u.rows.empty()) throw http::HttpError(401, kSignInExpired);
    // Every enterprise the user belongs to goes into organization_data, in id order.
    auto orgs = c.query(
        "SELECT e.id, e.name FROM memberships m JOIN enterprises e ON e.id = m.enterprise_id"
        " WHERE m.user_id = ? ORDER BY e.id",
        {userId});

    int64_t now = nowMillis();
    TokenSet t;
    t.enterpriseId = enterpriseId;
    t.scopes = *scopes;
    t.expiresInSeconds = app.settings.accessTtlSeconds;
    // With a TTL of 28800 s the token expires 28,800,000 ms after now, and exp holds that moment
    // in seconds.
    t.expiresAtMillis = now + app.settings.accessTtlSeconds * 1000;

    json::array scopeArr;
    for (const auto& s : t.scopes) scopeArr.emplace_back(s);
    json::array orgArr;
    for (const auto& row : orgs.rows)
        orgArr.push_back(json::object{{"id", row.getString(0)}, {"name", row.getString(1)}});

    json::object claims;
    claims["iss"] = "korvex-server";
    claims["sub"] = std::to_string(userId);
    claims["sid"] = sessionId;
    claims["org_id"] = std::to_string(enterpriseId);
    claims["scopes"] = scopeArr;
    claims["name"] = u.rows[0].getString(1);
    claims["username"] = u.rows[0].getString(0);
    claims["email"] =
        u.rows[0].isNull(2) ? json::value(nullptr) : json::value(u.rows[0].getString(2));
    claims["organization_data"] = orgArr;
    claims["iat"] = now / 1000;
    claims["exp"] = t.expiresAtMillis / 1000;
    // Both tokens carry these same claims. The id token switches typ to "id" and drops scopes,
    // which is what tells it apart from an access token.
    claims["typ"] = "access";
    t.accessToken = token::sign(claims, app.settings.signingKey);
    claims["typ"] = "id";
    claims.erase("scopes");
    t.idToken = token::sign(claims, app.settings.signingKey);

    // The refresh token is 32 random bytes written as 64 hex characters. Only its SHA-256 is
    // stored, so the clear value leaves the server only in the response.
    t.refreshToken = randomHex(32);
    c.exec(
        "INSERT INTO refresh_tokens (token_hash, session_id, created_at, expires_at) VALUES (?, ?, "
        "?, ?)",
        {token::sha256Hex(t.refreshToken), sessionId, now,
         now + app.settings.refreshTtlSeconds * 1000});
    return t;
}

TokenSet startSession(db::Connection& c, const App& app, int64_t userId, int64_t enterpriseId) {
    // The session id is 16 random bytes, written as 32 hex characters.
    std::string sid = randomHex(16);
    c.exec("INSERT INTO auth_sessions (id, user_id, enterprise_id, created_at) VALUES (?, ?, ?, ?)",
           {sid, userId, enterpriseId, nowMillis()});
    return issueTokens(c, app, sid, userId, enterpriseId);
}

std::string refreshCookie(const std::string& value, const App& app, bool clear) {
    std::string c =
        std::string(kRefreshCookie) + "=" + (clear ? "" : value) + "; Path=/api/v1/auth; HttpOnly";
    // With secure cookies the cookie is sent cross-site as SameSite=None, which browsers accept
    // only together with Secure; otherwise it is Lax.
    c += app.settings.secureCookies ? "; Secure; SameSite=None" : "; SameSite=Lax";
    // Clearing sends an empty value with Max-Age=0.
    c += "; Max-Age=" + std::to_string(clear ? 0 : app.settings.refreshTtlSeconds);
    return c;
}

// Splits the Cookie header on semicolons, skips leading spaces and returns the first pair whose
// name matches exactly. The value is neither unquoted nor trimmed at its end.
std::optional<std::string> cookie(const http::Request& req, const std::string& name) {
    auto h = req.header("Cookie");
    if (!h) return std::nullopt;
    std::string_view s = *h;
    while (!s.empty()) {
        auto semi = s.find(';');
        auto part = s.substr(0, semi);
        s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        auto eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name)
            return std::string(part.substr(eq + 1));
    }
    return std::nullopt;
}

http::Response tokenResponse(const TokenSet& t, const App& app) {
    json::array scopes;
    for (const auto& s : t.scopes) scopes.emplace_back(s);
    json::object o;
    o["access_token"] = t.accessToken;
    o["refresh_token"] = t.refreshToken;
    o["id_token"] = t.idToken;
    o["token_type"] = "Bearer";
    o["expires_in"] = t.expiresInSeconds;
    o["expires_at"] = t.expiresAtMillis;
    o["org_id"] = std::to_string(t.enterpriseId);
    o["scopes"] = scopes;
    auto res = http::Response::json(o);
    res.headers.emplace_back("Set-Cookie", refreshCookie(t.refreshToken, app));
    // no-store keeps the token body out of caches.
    res.headers.emplace_back("Cache-Control", "no-store");
    return res;
}

bool isTicketText(const std::string& s) {
    // Requires exactly 40 hex digits of either case, the text form of randomHex(20).
    if (s.size() != 40) return false;
    for (char ch : s)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

std::string issueTicket(db::Connection& c, const std::string& kind, int64_t userId,
                        int64_t enterpriseId, int64_t ttlSeconds) {
    std::string ticket = randomHex(20);
    int64_t now = nowMillis();
    c.exec(
        "INSERT INTO auth_tickets (ticket_hash, kind, user_id, enterprise_id, created_at, "
        "expires_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {token::sha256Hex(ticket), kind, userId, enterpriseId, now, now + ttlSeconds * 1000});
    return ticket;
}

std::optional<TicketOwner> redeemTicket(db::Connection& c, const std::string& kind,
                                        const std::string& ticket) {
    if (!isTicketText(ticket)) return std::nullopt;
    std::string lower = ticket;
    // Tickets are issued in lowercase hex and hashed in that form, so upper-case input is folded
    // before hashing and still matches.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int64_t now = nowMillis();
    std::string hash = token::sha256Hex(lower);
    // The UPDATE is the redemption: of two concurrent calls only one changes the row.
    int64_t n = c.exec(
        "UPDATE auth_tickets SET used_at = ? WHERE ticket_hash = ? AND kind = ? AND used_at IS "
        "NULL AND expires_at > ?",
        {now, hash, kind, now});
    // Zero changed rows covers an unknown ticket, the wrong kind, a used ticket and an expired
    // one, and all of them give nullopt.
    if (n != 1) return std::nullopt;
    auto r =
        c.query("SELECT user_id, enterprise_id FROM auth_tickets WHERE ticket_hash = ?", {hash});
    // The row is read after the update on the same connection, so it is known to exist.
    return TicketOwner{r.rows[0].getInt(0), r.rows[0].getInt(1)};
}

http::Response redeemTicketForTokens(const http::Request& req, App& app, const std::string& kind,
                                     const char* refusedMessage) {
    // Each redemption starts a new session rather than joining the issuer's session.
    auto body = http::requireObject(req.jsonBody());
    std::string ticket = http::requireString(body, "ticket");
    std::string productId = http::optString(body, "productId").value_or("");
    TokenSet tokens;
    app.db.transaction([&](db::Connection& c) {
        auto owner = redeemTicket(c, kind, ticket);
        if (!owner) throw http::HttpError(401, refusedMessage);
        auto scopes = memberScopes(c, owner->userId, owner->enterpriseId);
        if (!scopes || !admitsProduct(*scopes, productId))
            throw http::HttpError(403, kNotAuthorised);
        tokens = startSession(c, app, owner->userId, owner->enterpriseId);
    });
    return tokenResponse(tokens, app);
}

}  // namespace korvex::auth
