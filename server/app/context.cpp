/*
 * Turns a request's bearer token into a RequestContext, and loads the token signing key.
 * requireUser takes the token from bearerToken and checks it with token::verify. It picks the
 * enterprise from the token or the X-Enterprise-Id header, then reads session state and membership
 * scopes from the database. Missing or bad credentials give 401 and a missing right 403;
 * loadSigningKey runs apart from requests.
 */
#include "app/context.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/token.hpp"
#include "common/time.hpp"

namespace korvex {

namespace fs = std::filesystem;

// Splits on any whitespace. Repeats collapse and empty text gives an empty set, e.g. "a b  a"
// gives {a, b}.
std::set<std::string> splitScopes(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    std::string s;
    while (in >> s) out.insert(s);
    return out;
}

void RequestContext::requireAnyScope(std::initializer_list<const char*> any) const {
    // platform:admin passes every check; with an empty list, only an admin passes.
    if (hasScope("platform:admin")) return;
    for (const char* s : any)
        if (hasScope(s)) return;
    throw http::HttpError(403, kNoRight);
}

std::string bearerToken(const http::Request& req, bool allowQueryToken) {
    if (auto h = req.header("Authorization")) {
        const std::string& v = *h;
        // Only these two spellings count. The size test rejects a bare "Bearer ", so the header
        // never yields an empty token; any other Authorization value falls through to the query.
        if (v.size() > 7 && (v.compare(0, 7, "Bearer ") == 0 || v.compare(0, 7, "bearer ") == 0))
            return v.substr(7);
    }
    if (allowQueryToken) {
        if (auto q = req.queryParam("access_token")) return *q;
    }
    return {};
}

static std::optional<int64_t> parseId(const std::string& s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be a positive int64: "42" gives 42, while "0", "-3", "4x" and
    // out-of-range values give nullopt.
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

RequestContext requireUser(const http::Request& req, App& app, bool allowQueryToken) {
    std::string tok = bearerToken(req, allowQueryToken);
    if (tok.empty()) throw http::HttpError(401, kSignInExpired);
    // exp is compared in seconds, hence the division of the millisecond clock.
    auto claims = token::verify(tok, app.settings.signingKey, nowMillis() / 1000);
    if (!claims) throw http::HttpError(401, kSignInExpired);
    auto typ = claims->if_contains("typ");
    auto sub = claims->if_contains("sub");
    auto sid = claims->if_contains("sid");
    auto ent = claims->if_contains("org_id");
    // All four claims must be strings; a token whose sub is a JSON number is refused.
    if (!typ || !typ->is_string() || typ->as_string() != "access" || !sub || !sub->is_string() ||
        !sid || !sid->is_string() || !ent || !ent->is_string())
        throw http::HttpError(401, kSignInExpired);
    auto userId = parseId(std::string(sub->as_string()));
    auto tokenEnterprise = parseId(std::string(ent->as_string()));
    if (!userId || !tokenEnterprise) throw http::HttpError(401, kSignInExpired);

    int64_t enterpriseId = *tokenEnterprise;
    // An empty header keeps the token's enterprise. A malformed one is 403, not 401; whether a
    // valid choice is allowed is left to the membership lookup below.
    if (auto h = req.header("X-Enterprise-Id"); h && !h->empty()) {
        auto e = parseId(*h);
        if (!e) throw http::HttpError(403, kNoRight);
        enterpriseId = *e;
    }

    RequestContext ctx;
    ctx.userId = *userId;
    ctx.enterpriseId = enterpriseId;
    ctx.sessionId = std::string(sid->as_string());
    auto r = app.db.query(
        "SELECT s.revoked_at, m.scopes, u.username FROM auth_sessions s"
        " JOIN users u ON u.id = s.user_id"
        " LEFT JOIN memberships m ON m.user_id = s.user_id AND m.enterprise_id = ?"
        " WHERE s.id = ? AND s.user_id = ?",
        {enterpriseId, ctx.sessionId, ctx.userId});
    // No row (unknown session, a session of another user, or no matching user row) or a set
    // revoked_at means 401.
    if (r.rows.empty() || !r.rows[0].isNull(0)) throw http::HttpError(401, kSignInExpired);
    // A live session without a membership in the chosen enterprise is 403; a membership with empty
    // scopes passes with no scopes.
    if (r.rows[0].isNull(1)) throw http::HttpError(403, kNoRight);
    ctx.scopes = splitScopes(r.rows[0].getString(1));
    ctx.username = r.rows[0].getString(2);
    return ctx;
}

std::string loadSigningKey(const std::string& dataDir) {
    // An empty variable is treated as unset.
    if (const char* env = std::getenv("KORVEX_JWT_SECRET"); env && *env) {
        if (std::string(env).size() < 32)
            throw std::runtime_error("KORVEX_JWT_SECRET must have at least 32 characters");
        return env;
    }
    if (dataDir.empty())
        throw std::runtime_error(
            "no token signing key: set KORVEX_JWT_SECRET (at least 32 characters, the same for "
            "every server "
            "sharing the database) or give --data DIR");
    fs::path file = fs::path(dataDir) / "token-signing.key";
    if (fs::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
        if (key.size() < 32)
            throw std::runtime_error(file.string() + " is too short; delete it to make a new one");
        return key;
    }
    // 32 random bytes, hex; written to a private file and renamed into place.
    std::string key;
    {
        // 32 bytes become 64 hex characters, so a generated key always passes the 32-character
        // check above.
        std::ifstream rnd("/dev/urandom", std::ios::binary);
        char buf[32];
        if (!rnd.read(buf, sizeof buf)) throw std::runtime_error("no randomness available");
        static const char hex[] = "0123456789abcdef";
        for (unsigned char b : std::string_view(buf, sizeof buf)) {
            key += hex[b >> 4];
            key += hex[b & 15];
        }
    }
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Permissions are narrowed right after the file is created and before the key is written
        // into it.
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        out << key << '\n';
        if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
    }
    // Renamed only after a successful flush, so the final name never holds a partly written key. A
    // new key makes earlier tokens fail verification and earlier sealed secrets fail to open.
    fs::rename(tmp, file);
    return key;
}

}  // namespace korvex
