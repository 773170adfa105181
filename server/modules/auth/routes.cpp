// Sign-in, token refresh, sign-out, launcher hand-off and the product access
// check.
#include <algorithm>

#include "app/context.hpp"
#include "app/token.hpp"
#include "common/log.hpp"
#include "common/time.hpp"
#include "http/body.hpp"
#include "modules/auth/password.hpp"
#include "modules/auth/session.hpp"

namespace korvex::auth {

namespace json = boost::json;
using http::HttpError;

namespace {

// A single message for every credential failure, so the reply never tells which of company, user
// or password was wrong.
constexpr const char* kBadCredentials = "公司名称、用户名或密码错误";
// The failure window is 15 minutes, and both limits count only failures inside it.
constexpr int64_t kWindowMs = 15 * 60 * 1000;
constexpr int64_t kUserLimit = 5;      // failures per user in the window
constexpr int64_t kAddressLimit = 30;  // failures per address in the window
// A refresh token presented again within this time of its rotation is
// refused without revoking the session: two desktop applications sharing one
// session may race to refresh it, and the loser adopts the winner's tokens.
constexpr int64_t kReuseLeewayMs = 30 * 1000;
// Hand-off tickets expire two minutes after issue.
constexpr int64_t kHandoffTtlSeconds = 120;

// Lower-cases ASCII letters only; it is used to build the throttle keys.
std::string lowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

// Strips spaces, tabs and line breaks from both ends. All-whitespace text becomes empty, which
// keeps the substr arithmetic from running on npos.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A key is locked only when its row exists, its window began less than 15 minutes ago and its
// count has reached the limit. An expired window counts as unlocked even before recordFailure
// resets it.
bool throttled(db::Connection& c, const std::string& key, int64_t limit, int64_t now) {
    auto r = c.query("SELECT failures, window_start FROM login_failures WHERE key = ?", {key});
    return !r.rows.empty() && now - r.rows[0].getInt(1) < kWindowMs && r.rows[0].getInt(0) >= limit;
}

// Upserts the failure count. A window that started before now minus 15 minutes restarts at 1 with
// start = now; otherwise the count rises by one and the start is kept. Example: a 5-minute-old row
// at 3 becomes 4, while a 20-minute-old row becomes 1.
void recordFailure(db::Connection& c, const std::string& key, int64_t now) {
    c.exec(
        "INSERT INTO login_failures (key, failures, window_start) VALUES (?, 1, ?)"
        " ON CONFLICT (key) DO UPDATE SET"
        " failures = CASE WHEN login_failures.window_start < ? THEN 1 ELSE login_failures.failures "
        "+ 1 END,"
        " window_start = CASE WHEN login_failures.window_start < ? THEN ? ELSE "
        "login_failures.window_start END",
        {key, now, now - kWindowMs, now - kWindowMs, now});
}

// A valid argon2id hash of a random password: verifying against it when the
// user does not exist keeps the answer time the same.
const std::string& dummyHash() {
    // Built once, on first use, from a 24-character random password.
    static const std::string h = hashPassword(randomPassword(24));
    return h;
}

http::Response headlessLogin(http::Request& req, App& app) {
    const auto& body = http::requireObject(req.jsonBody());
    // Company and user name are trimmed, but the password is taken exactly as sent.
    std::string company = trim(http::requireString(body, "companyName"));
    std::string username = trim(http::requireString(body, "username"));
    std::string password = http::requireString(body, "password");
    std::string productId = http::optString(body, "productId").value_or("");
    // Over-long input gets the same credential message with a 400 rather than a message naming the
    // field.
    if (company.size() > 200 || username.size() > 200 || password.size() > 1024)
        throw HttpError(400, kBadCredentials);

    int64_t now = nowMillis();
    // Throttle keys are case-folded, so "DEMO" and "demo" share one counter. The address key
    // counts failures for every user from one remote address.
    std::string userKey = "user:" + lowerAscii(company) + "/" + lowerAscii(username);
    std::string addrKey = "addr:" + req.remoteAddress;

    int64_t userId = 0, enterpriseId = 0;
    std::string hash;
    bool locked = false;
    app.db.withConnection([&](db::Connection& c) {
        // The lock is checked before the user lookup and the password check, so a locked user is
        // refused even with the right password.
        locked =
            throttled(c, userKey, kUserLimit, now) || throttled(c, addrKey, kAddressLimit, now);
        if (locked) return;
        auto r = c.query(
            "SELECT u.id, u.enterprise_id, u.password_hash FROM users u JOIN enterprises e ON e.id "
            "= u.enterprise_id"
            " WHERE e.name = ? AND u.username = ? AND u.left_at IS NULL AND e.disabled_at IS NULL",
            {company, username});
        if (!r.rows.empty()) {
            userId = r.rows[0].getInt(0);
            enterpriseId = r.rows[0].getInt(1);
            hash = r.rows[0].getString(2);
        }
    });
    if (locked) throw HttpError(429, "登录失败次数过多，请 15 分钟后再试");

    // The password is always verified first, against the dummy hash when no user matched, and only
    // then is userId tested. Unknown users therefore cost the same hashing work as known ones.
    bool ok = verifyPassword(userId ? hash : dummyHash(), password) && userId != 0;
    if (!ok) {
        // Failures are written in their own transaction before the 401 is thrown, so the refusal
        // does not undo them.
        app.db.transaction([&](db::Connection& c) {
            recordFailure(c, userKey, now);
            recordFailure(c, addrKey, now);
        });
        log::warn("sign-in refused from ", req.remoteAddress);
        throw HttpError(401, kBadCredentials);
    }

    TokenSet tokens;
    app.db.transaction([&](db::Connection& c) {
        // A successful sign-in clears only the user's counter; the address counter keeps its
        // failures.
        c.exec("DELETE FROM login_failures WHERE key = ?", {userKey});
        auto scopes = memberScopes(c, userId, enterpriseId);
        // Even with a correct password, the sign-in gets a 403 when the membership lacks the
        // requested product's scope.
        if (!scopes || !admitsProduct(*scopes, productId)) throw HttpError(403, kNotAuthorised);
        tokens = startSession(c, app, userId, enterpriseId);
    });
    return tokenResponse(tokens, app);
}

http::Response refresh(http::Request& req, App& app) {
    const auto& body = http::requireObject(req.jsonBody());
    // The refresh token is taken from the body, or from the refresh cookie when the body has none.
    std::string presented = http::optString(body, "refreshToken").value_or("");
    if (presented.empty()) presented = cookie(req, kRefreshCookie).value_or("");
    auto org = http::optString(body, "organizationId");
    if (presented.empty()) throw HttpError(401, kSignInExpired);

    int64_t now = nowMillis();
    // Tokens are looked up by their SHA-256 hex, which is the only form issueTokens stores.
    std::string hash = token::sha256Hex(presented);
    TokenSet tokens;
    bool revokedFamily = false;
    app.db.transaction([&](db::Connection& c) {
        auto r = c.query(
            "SELECT t.session_id, t.expires_at, t.used_at, s.user_id, s.enterprise_id, s.revoked_at"
            " FROM refresh_tokens t JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash "
            "= ?",
            {hash});
        if (r.rows.empty()) throw HttpError(401, kSignInExpired);
        const auto& row = r.rows[0];
        std::string sid = row.getString(0);
        // A revoked session or an expired refresh token is refused at once.
        if (!row.isNull(5) || row.getInt(1) <= now) throw HttpError(401, kSignInExpired);
        // For a token already used: within 30 s of that use it is refused and the session is kept;
        // after that, the session is revoked.
        if (!row.isNull(2)) {
            if (now - row.getInt(2) > kReuseLeewayMs) {
                c.exec("UPDATE auth_sessions SET revoked_at = ? WHERE id = ?", {now, sid});
                revokedFamily = true;
                // Returning normally lets the transaction finish with the revocation written; the
                // 401 is thrown after the transaction ends.
                return;
            }
            throw HttpError(401, kSignInExpired);
        }
        int64_t enterpriseId = row.getInt(4);
        // organizationId is compared as text with the session's enterprise. A different value
        // switches the session to that enterprise, but only if the user has a membership there; a
        // value optInt cannot read gets 403.
        if (org && !org->empty() && *org != std::to_string(enterpriseId)) {
            // Switching to another enterprise of the same user.
            auto want = http::optInt(body, "organizationId");
            if (!want || !memberScopes(c, row.getInt(3), *want)) throw HttpError(403, kNoRight);
            enterpriseId = *want;
            c.exec("UPDATE auth_sessions SET enterprise_id = ? WHERE id = ?", {enterpriseId, sid});
        }
        // Conditional update: of two concurrent refreshes only one rotates.
        if (c.exec("UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ? AND used_at IS NULL",
                   {now, hash}) != 1)
            throw HttpError(401, kSignInExpired);
        // The new tokens belong to the same session id, so the session carries on through
        // rotation.
        tokens = issueTokens(c, app, sid, row.getInt(3), enterpriseId);
    });
    if (revokedFamily) {
        log::warn("a replaced refresh token was presented again; its session is revoked");
        throw HttpError(401, kSignInExpired);
    }
    return tokenResponse(tokens, app);
}

http::Response logout(http::Request& req, App& app) {
    int64_t now = nowMillis();
    std::string sid;
    // Takes the session id from a valid access token when there is one, and otherwise falls back
    // to the refresh cookie.
    if (auto claims = token::verify(bearerToken(req, false), app.settings.signingKey, now / 1000)) {
        if (auto s = claims->if_contains("sid"); s && s->is_string())
            sid = std::string(s->as_string());
    }
    auto presented = cookie(req, kRefreshCookie);
    app.db.transaction([&](db::Connection& c) {
        if (sid.empty() && presented && !presented->empty()) {
            auto r = c.query("SELECT session_id FROM refresh_tokens WHERE token_hash = ?",
                             {token::sha256Hex(*presented)});
            if (!r.rows.empty()) sid = r.rows[0].getString(0);
        }
        // The revoked_at IS NULL condition keeps the first revocation time of a session that was
        // already ended.
        if (!sid.empty())
            c.exec("UPDATE auth_sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL",
                   {now, sid});
    });
    // Always answers 204 with a cleared refresh cookie, even when no session was found.
    auto res = http::Response::noContent();
    res.headers.emplace_back("Set-Cookie", refreshCookie("", app, true));
    return res;
}

http::Response redeemHandoff(http::Request& req, App& app) {
    return redeemTicketForTokens(req, app, "handoff", "交接票据无效或已使用");
}

// A signed-in application (the launcher) asks for a ticket that hands its
// user's sign-in over to another application once.
http::Response issueHandoff(http::Request& req, App& app) {
    // requireUser refuses a request without a valid signed-in user; the tests see that as 401.
    auto ctx = requireUser(req, app);
    std::string ticket;
    app.db.transaction([&](db::Connection& c) {
        ticket = issueTicket(c, "handoff", ctx.userId, ctx.enterpriseId, kHandoffTtlSeconds);
    });
    // expiresAt is epoch milliseconds. The clear ticket appears only in this response, because
    // issueTicket stores just its hash.
    json::object o{{"ticket", ticket}, {"expiresAt", nowMillis() + kHandoffTtlSeconds * 1000}};
    auto res = http::Response::json(o);
    res.headers.emplace_back("Cache-Control", "no-store");
    return res;
}

http::Response productAccess(http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    const std::string& product = req.params.at("productId");
    std::vector<std::string> scopes(ctx.scopes.begin(), ctx.scopes.end());
    // This check refuses the empty and "launcher" ids, although admitsProduct on its own admits
    // them.
    if (product.empty() || product == "launcher" || !admitsProduct(scopes, product))
        throw HttpError(403, kNotAuthorised);
    return http::Response::json(json::object{{"productId", product}, {"authorized", true}});
}

}  // namespace

void registerSsoRoutes(http::Router& router, App& app);

// The SSO routes are registered first. Every handler captures App by reference, so App must
// outlive the router.
void registerRoutes(http::Router& router, App& app) {
    registerSsoRoutes(router, app);
    router.post("/api/v1/auth/headless-login",
                [&app](http::Request& r) { return headlessLogin(r, app); });
    router.post("/api/v1/auth/refresh", [&app](http::Request& r) { return refresh(r, app); });
    router.post("/api/v1/auth/logout", [&app](http::Request& r) { return logout(r, app); });
    router.post("/api/v1/auth/launcher-handoff",
                [&app](http::Request& r) { return redeemHandoff(r, app); });
    router.post("/api/v1/auth/launcher-handoff/issue",
                [&app](http::Request& r) { return issueHandoff(r, app); });
    router.get("/api/v1/platform/products/{productId}/access",
               [&app](http::Request& r) { return productAccess(r, app); });
}

}  // namespace korvex::auth
