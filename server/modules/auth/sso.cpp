// Single sign-on through Feishu, DingTalk and WeCom (OAuth 2.0 authorisation
// code flow). The provider's e-mail finds the employee on the enterprise's
// roster; success hands the client a one-time ticket that it exchanges for
// tokens.
#include "app/context.hpp"
#include "app/secret_box.hpp"
#include "app/token.hpp"
#include "common/log.hpp"
#include "common/time.hpp"
#include "http/body.hpp"
#include "http/client.hpp"
#include "modules/auth/password.hpp"
#include "modules/auth/session.hpp"

namespace korvex::auth {

namespace json = boost::json;
using http::HttpError;

namespace {

// Lifetime of the signed state, in seconds; the nonce cookie gets the same Max-Age, so both lapse
// together ten minutes after authorize.
constexpr int64_t kStateTtlSeconds = 600;
// A successful callback's ticket must be exchanged within 120 seconds of being issued.
constexpr int64_t kSsoTicketTtlSeconds = 120;
// Set and cleared with Path=/api/v1/auth/sso, so the browser sends it only to these routes, and
// the clearing header must name the same Path to take effect.
constexpr const char* kNonceCookie = "korvex_sso_nonce";

// The three provider keys accepted by authorize (404 otherwise) and by configureSso (which throws
// otherwise).
bool knownProvider(const std::string& p) {
    return p == "feishu" || p == "dingtalk" || p == "wecom";
}

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 0x7F from reaching
// std::tolower as negative values, which would be undefined.
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The server's own origin as the browser reached it.
std::string selfOrigin(const http::Request& req, const App& app) {
    return std::string(app.settings.secureCookies ? "https" : "http") + "://" +
           req.header("Host").value_or("127.0.0.1");
}

// Where a result may be sent: the desktop host's deep link, or the origin of
// a client this server serves. Anything else is refused (no open redirect).
// Returns the base to which "/sso/result?..." is appended.
std::optional<std::string> resultBase(const std::string& returnTo, const http::Request& req,
                                      const App& app) {
    // Checks run in order: a length cap, forbidden bytes, the deep-link scheme, then an origin
    // match; the first that decides returns.
    if (returnTo.size() > 2048) return std::nullopt;
    for (unsigned char c : returnTo)
        if (c < 0x21 || c == '\\' || c == '"' || c == '<' || c == '>' || c == '@')
            return std::nullopt;
    // The desktop deep-link scheme is matched case-insensitively and whatever follows it is
    // dropped, so any returnTo starting with it yields the same fixed base.
    if (lower(returnTo).rfind("korvex-finance:", 0) == 0) return std::string("korvex-finance://");
    auto schemeEnd = returnTo.find("://");
    // Without "://" there is no origin to check, so "javascript:alert(1)", "//host" and the empty
    // string are refused here.
    if (schemeEnd == std::string::npos) return std::nullopt;
    auto pathStart = returnTo.find('/', schemeEnd + 3);
    std::string origin = returnTo.substr(0, pathStart);
    // Exact string comparison of the leading origin only, so a URL whose path contains an allowed
    // origin still fails on its own host.
    if (app.settings.clientOrigins.count(origin) || origin == selfOrigin(req, app))
        return origin + "/";
    return std::nullopt;
}

// A 302 with an empty body; no-store keeps a Location that may carry a ticket out of caches.
http::Response redirect(const std::string& location) {
    auto res = http::Response::text("", 302);
    res.headers.emplace_back("Location", location);
    res.headers.emplace_back("Cache-Control", "no-store");
    return res;
}

// reason and email are URL-encoded while the ticket is appended as is; every result, success or
// refusal, also expires the nonce cookie, so the browser drops the nonce once a result page is
// reached.
http::Response resultRedirect(const std::string& base, bool ok, const std::string& reason,
                              const std::string& ticket, const std::string& email) {
    std::string q = "ok=" + std::string(ok ? "1" : "0");
    if (!reason.empty()) q += "&reason=" + http::urlEncode(reason);
    if (!ticket.empty()) q += "&ticket=" + ticket;
    if (!email.empty()) q += "&email=" + http::urlEncode(email);
    auto res = redirect(base + "sso/result?" + q);
    res.headers.emplace_back(
        "Set-Cookie", std::string(kNonceCookie) + "=; Path=/api/v1/auth/sso; HttpOnly; Max-Age=0");
    return res;
}

// One enterprise's provider configuration with the client secret already opened;
// enterpriseDisabled is true when disabled_at is set.
struct ProviderSettings {
    int64_t enterpriseId = 0;
    bool enterpriseDisabled = false;
    std::string clientId, clientSecret, authorizeUrl, tokenUrl, userinfoUrl;
};

// Looks the company up by its exact enterprise name joined to its row for this provider; no row,
// whether the name is unknown or the provider not configured, gives nullopt, which callers report
// as no_company.
std::optional<ProviderSettings> providerSettings(App& app, const std::string& company,
                                                 const std::string& provider) {
    auto r = app.db.query(
        "SELECT e.id, e.disabled_at, p.client_id, p.client_secret_enc, p.authorize_url, "
        "p.token_url, p.userinfo_url"
        " FROM enterprises e JOIN sso_providers p ON p.enterprise_id = e.id WHERE e.name = ? AND "
        "p.provider = ?",
        {company, provider});
    if (r.rows.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    auto secret = openSecret(row.getString(3), app.settings.signingKey);
    // Throws instead of returning nullopt so a secret sealed under another signing key is not
    // reported as a missing company.
    if (!secret)
        throw std::runtime_error("cannot open the client secret of " + provider +
                                 " (signing key changed?)");
    return ProviderSettings{row.getInt(0),    !row.isNull(1),   row.getString(2), *secret,
                            row.getString(4), row.getString(5), row.getString(6)};
}

// The e-mail in a provider's user information, wherever the provider puts it.
std::string emailOf(const json::value& info) {
    // Tries four keys in order and takes the first non-empty string; failing that it descends into
    // "data", or, only when "data" is absent, into "result". For {"data":{"email":"a@b"}} the top
    // level has none of the keys, so the recursion into data returns "a@b".
    if (!info.is_object()) return {};
    const auto& o = info.as_object();
    for (const char* k : {"email", "enterprise_email", "biz_mail", "org_email"}) {
        if (auto v = o.if_contains(k); v && v->is_string() && !v->as_string().empty())
            return std::string(v->as_string());
    }
    if (auto d = o.if_contains("data")) return emailOf(*d);
    if (auto d = o.if_contains("result")) return emailOf(*d);
    return {};
}

// Answers without credentials: an empty or unknown company, or one with no enforced provider, gets
// enforced=false with a null provider; with several enforced providers the alphabetically first is
// named.
http::Response enforceStatus(http::Request& req, App& app) {
    std::string company = req.queryParam("company").value_or("");
    json::object o{{"enforced", false}, {"provider", nullptr}};
    if (!company.empty()) {
        auto r = app.db.query(
            "SELECT p.provider FROM sso_providers p JOIN enterprises e ON e.id = p.enterprise_id"
            " WHERE e.name = ? AND p.enforced = 1 ORDER BY p.provider LIMIT 1",
            {company});
        if (!r.rows.empty()) o = {{"enforced", true}, {"provider", r.rows[0].getString(0)}};
    }
    auto res = http::Response::json(o);
    // Asked without credentials from the sign-in page of any client origin.
    res.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return res;
}

// Order matters: an unknown provider gives 404, then a bad returnTo gives 400 with no redirect at
// all, and only once a base is known are further refusals sent to it as reason codes.
http::Response authorize(http::Request& req, App& app) {
    std::string provider = req.params.at("provider");
    if (!knownProvider(provider)) throw HttpError(404, "不支持的单点登录平台");
    std::string returnTo = req.queryParam("returnTo").value_or("");
    auto base = resultBase(returnTo, req, app);
    if (!base) throw HttpError(400, "returnTo 不是本应用的地址");
    std::string slug = req.queryParam("slug").value_or("");
    // An empty slug skips the lookup and is reported as no_company.
    auto settings = slug.empty() ? std::nullopt : providerSettings(app, slug, provider);
    if (!settings) return resultRedirect(*base, false, "no_company", "", "");
    if (settings->enterpriseDisabled)
        return resultRedirect(*base, false, "enterprise_disabled", "", "");

    // The raw nonce goes only into the cookie and the state holds its SHA-256, so the state, which
    // passes through the provider's URLs, does not reveal the cookie value.
    std::string nonce = randomHex(16);
    // Everything the callback needs travels in the signed state rather than in server storage; exp
    // is in seconds, and app defaults to finance.
    json::object state{{"typ", "sso-state"},
                       {"provider", provider},
                       {"slug", slug},
                       {"returnTo", returnTo},
                       {"app", req.queryParam("app").value_or("finance")},
                       {"nonce", token::sha256Hex(nonce)},
                       {"exp", nowMillis() / 1000 + kStateTtlSeconds}};
    std::string callback = selfOrigin(req, app) + "/api/v1/auth/sso/" + provider + "/callback";
    // Joins with '&' when the configured authorize URL already has a query string.
    std::string sep = settings->authorizeUrl.find('?') == std::string::npos ? "?" : "&";
    auto res = redirect(settings->authorizeUrl + sep +
                        "response_type=code&client_id=" + http::urlEncode(settings->clientId) +
                        "&redirect_uri=" + http::urlEncode(callback) +
                        "&state=" + http::urlEncode(token::sign(state, app.settings.signingKey)));
    // Binds the callback to this browser: a state lifted from elsewhere fails.
    res.headers.emplace_back("Set-Cookie",
                             std::string(kNonceCookie) + "=" + nonce +
                                 "; Path=/api/v1/auth/sso; HttpOnly; SameSite=Lax; Max-Age=" +
                                 std::to_string(kStateTtlSeconds));
    return res;
}

http::Response callback(http::Request& req, App& app) {
    std::string provider = req.params.at("provider");
    auto state = token::verify(req.queryParam("state").value_or(""), app.settings.signingKey,
                               nowMillis() / 1000);
    // typ keeps other tokens signed with the same key from passing as state, and the provider must
    // match the path, so a state from one provider's authorize is refused on another's callback.
    if (!state || state->if_contains("typ") == nullptr || state->at("typ") != "sso-state" ||
        state->at("provider") != json::value(provider))
        throw HttpError(400, "单点登录状态无效或已过期，请重新登录");
    auto nonce = cookie(req, kNonceCookie).value_or("");
    // A missing cookie is refused outright; otherwise its hash is compared in constant time with
    // the nonce hash sealed in the state.
    if (nonce.empty() || !token::constantTimeEquals(token::sha256Hex(nonce),
                                                    std::string(state->at("nonce").as_string())))
        throw HttpError(400, "单点登录状态无效或已过期，请重新登录");
    std::string returnTo(state->at("returnTo").as_string());
    std::string slug(state->at("slug").as_string());
    // returnTo is checked again because the allowed origins include this request's Host, which can
    // differ from the one authorize saw.
    auto base = resultBase(returnTo, req, app);
    if (!base) throw HttpError(400, "returnTo 不是本应用的地址");
    // Settings are read afresh, so a provider reconfigured between authorize and callback is used
    // with its new values.
    auto settings = providerSettings(app, slug, provider);
    if (!settings) return resultRedirect(*base, false, "no_company", "", "");
    std::string code = req.queryParam("code").value_or("");
    // A callback without a code, as when the user declines at the provider, is a provider_error.
    if (code.empty()) return resultRedirect(*base, false, "provider_error", "", "");

    std::string email;
    // Exceptions thrown by either fetch end in the catch below as provider_error.
    try {
        // Rebuilt exactly as in authorize, since the token endpoint compares it with the
        // redirect_uri of the authorisation request.
        std::string cb = selfOrigin(req, app) + "/api/v1/auth/sso/" + provider + "/callback";
        auto tok = http::fetch("POST", settings->tokenUrl,
                               http::formEncode({{"grant_type", "authorization_code"},
                                                 {"code", code},
                                                 {"client_id", settings->clientId},
                                                 {"client_secret", settings->clientSecret},
                                                 {"redirect_uri", cb}}),
                               {{"Content-Type", "application/x-www-form-urlencoded"}});
        boost::system::error_code ec;
        auto tj = json::parse(tok.body, ec);
        const json::value* at =
            (!ec && tj.is_object()) ? tj.as_object().if_contains("access_token") : nullptr;
        // A non-200 reply, a body that is not a JSON object, and a missing or non-string
        // access_token are treated alike; only the status is logged, never the body.
        if (tok.status != 200 || !at || !at->is_string()) {
            log::warn("sso ", provider, ": token exchange refused (HTTP ", tok.status, ")");
            return resultRedirect(*base, false, "provider_error", "", "");
        }
        auto info = http::fetch("GET", settings->userinfoUrl, "",
                                {{"Authorization", "Bearer " + std::string(at->as_string())}});
        auto ij = json::parse(info.body, ec);
        // The second parse overwrites ec, so it reflects only the userinfo body.
        if (info.status != 200 || ec) return resultRedirect(*base, false, "provider_error", "", "");
        email = emailOf(ij);
    } catch (const std::exception& e) {
        log::warn("sso ", provider, ": provider unreachable: ", e.what());
        return resultRedirect(*base, false, "provider_error", "", "");
    }
    if (email.empty()) return resultRedirect(*base, false, "no_email", "", "");

    // Both sides are lowercased, so the provider's e-mail matches regardless of case; only members
    // of this enterprise qualify, and among several users with the address the lowest id wins.
    auto users = app.db.query(
        "SELECT u.id, u.left_at FROM users u JOIN memberships m ON m.user_id = u.id AND "
        "m.enterprise_id = ?"
        " WHERE lower(u.email) = ? ORDER BY u.id LIMIT 1",
        {settings->enterpriseId, lower(email)});
    // not_found and left send the e-mail back so the client can show which address was tried.
    if (users.rows.empty()) return resultRedirect(*base, false, "not_found", "", email);
    if (!users.rows[0].isNull(1)) return resultRedirect(*base, false, "left", "", email);
    std::string ticket;
    // The ticket is issued inside a transaction; the redirect below carries it to the client,
    // which posts it to the exchange route.
    app.db.transaction([&](db::Connection& c) {
        ticket = issueTicket(c, "sso", users.rows[0].getInt(0), settings->enterpriseId,
                             kSsoTicketTtlSeconds);
    });
    return resultRedirect(*base, true, "", ticket, email);
}

http::Response exchange(http::Request& req, App& app) {
    // Redeeming an sso ticket a second time, or after it expires, gets 401 with this message.
    return redeemTicketForTokens(req, app, "sso", "登录票据无效或已使用，请重新登录");
}

}  // namespace

// The handlers capture app by reference, so app must outlive the router.
void registerSsoRoutes(http::Router& router, App& app) {
    router.get("/api/v1/auth/sso/enforce-status",
               [&app](http::Request& r) { return enforceStatus(r, app); });
    router.get("/api/v1/auth/sso/{provider}/authorize",
               [&app](http::Request& r) { return authorize(r, app); });
    router.get("/api/v1/auth/sso/{provider}/callback",
               [&app](http::Request& r) { return callback(r, app); });
    router.post("/api/v1/auth/sso/exchange", [&app](http::Request& r) { return exchange(r, app); });
}

// Replaces by deleting then inserting on the caller's connection; the client secret is sealed with
// the signing key, so providerSettings can open it only while that key stays the same.
void configureSso(db::Connection& c, const std::string& signingKey, int64_t enterpriseId,
                  const std::string& provider, bool enforced, const std::string& clientId,
                  const std::string& clientSecret, const std::string& authorizeUrl,
                  const std::string& tokenUrl, const std::string& userinfoUrl) {
    // Unknown providers are refused before any row is touched.
    if (!knownProvider(provider))
        throw std::runtime_error("provider must be feishu, dingtalk or wecom");
    c.exec("DELETE FROM sso_providers WHERE enterprise_id = ? AND provider = ?",
           {enterpriseId, provider});
    c.exec(
        "INSERT INTO sso_providers (enterprise_id, provider, enforced, client_id, "
        "client_secret_enc, authorize_url,"
        " token_url, userinfo_url) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {enterpriseId, provider, int64_t(enforced ? 1 : 0), clientId,
         sealSecret(clientSecret, signingKey), authorizeUrl, tokenUrl, userinfoUrl});
}

}  // namespace korvex::auth
