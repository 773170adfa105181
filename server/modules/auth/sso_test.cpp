// Single sign-on end to end against a stand-in provider that speaks the
// OAuth 2.0 authorisation-code exchange on loopback.
#include <gtest/gtest.h>

#include "http/client.hpp"
#include "modules/auth/session.hpp"
#include "testing/test_server.hpp"

using namespace korvex;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// code -> what /userinfo answers for it.
std::map<std::string, json::value> g_codes = {
    {"demo-code", json::object{{"data", json::object{{"email", "Demo@Demo-Trading.example"}}}}},
    {"stranger-code", json::object{{"email", "stranger@elsewhere.example"}}},
    {"no-email-code", json::object{{"name", "无邮箱"}}},
};

// Serves the provider side of the authorisation-code exchange from an in-process server on a free
// loopback port; which outcome a sign-in gets is chosen by the code, looked up in g_codes.
class StandInProvider {
  public:
    StandInProvider() {
        router_.get("/authorize", [](http::Request& r) {
            // The test passes the desired code as login_hint; without one the demo code is used.
            std::string code = r.queryParam("login_hint").value_or("demo-code");
            auto res = http::Response::text("", 302);
            res.headers.emplace_back(
                "Location", r.queryParam("redirect_uri").value() + "?code=" + code +
                                "&state=" + http::urlEncode(r.queryParam("state").value()));
            return res;
        });
        router_.post("/token", [](http::Request& r) {
            // Refuses with 400 unless the client secret equals the one SetUp configures and the
            // code is known, so an unknown code makes the callback report provider_error.
            auto form = http::parseQuery(r.body);
            if (form.find("client_secret")->second != "s3cret" ||
                !g_codes.count(form.find("code")->second))
                return http::Response::error(400, "invalid_grant");
            // The access token is the code prefixed with "at-", which lets /userinfo recover the
            // code.
            return http::Response::json(
                json::object{{"access_token", "at-" + form.find("code")->second}});
        });
        router_.get("/userinfo", [](http::Request& r) {
            // Strips "Bearer at-" to get back the code; only codes that passed /token arrive here,
            // so g_codes.at finds them.
            std::string code =
                r.header("Authorization").value_or("").substr(std::string("Bearer at-").size());
            return http::Response::json(g_codes.at(code));
        });
        http::ServerConfig cfg;
        // Port 0 lets the system pick a free port; start returns the one bound, which url() then
        // uses.
        cfg.port = 0;
        cfg.accessLog = false;
        server_ = std::make_unique<http::Server>(cfg, router_);
        port_ = server_->start();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    http::Router router_;
    std::unique_ptr<http::Server> server_;
    uint16_t port_ = 0;
};

// Keeps the path and query of an absolute URL so the callback can be replayed against the test
// server whatever host it names.
std::string pathOf(const std::string& url) {
    auto p = url.find('/', url.find("://") + 3);
    return url.substr(p);
}

}  // namespace

// Every test runs once per database dialect.
class SsoTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        // Skips rather than fails when the dialect's database is unavailable.
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        server->db().withConnection([&](db::Connection& c) {
            auth::configureSso(c, server->app().settings.signingKey, 1, "feishu", true, "app-1",
                               "s3cret", provider.url("/authorize"), provider.url("/token"),
                               provider.url("/userinfo"));
        });
    }

    // Runs the browser's part: authorize -> provider -> callback. Returns the
    // final Location.
    std::string signIn(const std::string& code,
                       const std::string& returnTo = "korvex-app://finance",
                       const std::string& slug = "Demo Trading") {
        auto a = server->call(
            "GET", "/api/v1/auth/sso/feishu/authorize?returnTo=" + http::urlEncode(returnTo) +
                       "&slug=" + http::urlEncode(slug) + "&app=finance");
        if (a.status != 302) return "status " + std::to_string(a.status);
        std::string to = a.header("location");
        if (to.find("/sso/result") != std::string::npos) return to;
        // Keeps only name=value of the nonce cookie, as a browser would send it back.
        std::string cookie = a.header("set-cookie").substr(0, a.header("set-cookie").find(';'));
        // The provider's page redirects back to our callback with a code.
        auto p = http::fetch("GET", to + "&login_hint=" + code);
        if (p.status != 302) return "provider status " + std::to_string(p.status);
        std::string cb = pathOf(p.location);
        // Replays the callback with the nonce cookie; without it the callback would answer 400.
        auto c = server->call("GET", cb, "", {{"Cookie", cookie}});
        return c.status == 302 ? c.header("location")
                               : "status " + std::to_string(c.status) + " " + c.body;
    }

    static std::string param(const std::string& url, const std::string& name) {
        // When the URL has no '?', find gives npos and npos + 1 wraps to 0, so the whole string is
        // parsed.
        auto q = http::parseQuery(url.substr(url.find('?') + 1));
        auto it = q.find(name);
        return it == q.end() ? std::string() : it->second;
    }

    StandInProvider provider;
    std::unique_ptr<TestServer> server;
};

// Walks the whole path: enforce-status names the configured provider, the sign-in yields a
// 40-character ticket, the first exchange returns tokens and a second exchange of the same ticket
// is refused with 401.
TEST_P(SsoTest, aRosterEmailSignsInWithAOneTimeTicket) {
    auto enforce = server->call("GET", "/api/v1/auth/sso/enforce-status?company=Demo%20Trading");
    EXPECT_EQ(enforce.json().at("enforced").as_bool(), true);
    EXPECT_EQ(enforce.json().at("provider").as_string(), "feishu");

    std::string result = signIn("demo-code");
    // The default returnTo is not the deep-link scheme, so it passes resultBase as a configured
    // client origin and the base is that origin plus '/'.
    ASSERT_EQ(result.rfind("korvex-app://finance/sso/result?", 0), 0u) << result;
    EXPECT_EQ(param(result, "ok"), "1");
    std::string ticket = param(result, "ticket");
    ASSERT_EQ(ticket.size(), 40u);

    auto body = json::serialize(json::object{{"ticket", ticket}, {"productId", "finance"}});
    auto ex = server->call("POST", "/api/v1/auth/sso/exchange", body);
    ASSERT_EQ(ex.status, 200u) << ex.body;
    EXPECT_FALSE(ex.json().at("access_token").as_string().empty());
    EXPECT_EQ(server->call("POST", "/api/v1/auth/sso/exchange", body).status, 401u);
}

// Each refusal must come back as a redirect to the result page with ok=0, a reason and no ticket.
TEST_P(SsoTest, refusalsComeBackAsReasonCodes) {
    struct Case {
        std::string code, slug, reason;
    } cases[] = {
        {"stranger-code", "Demo Trading", "not_found"},
        {"no-email-code", "Demo Trading", "no_email"},
        {"unknown-code", "Demo Trading", "provider_error"},
        {"demo-code", "No Such Company", "no_company"},
    };
    for (const auto& c : cases) {
        // Uses the deep-link returnTo, whose base is fixed, hence the expected prefix.
        std::string result = signIn(c.code, "korvex-finance://", c.slug);
        EXPECT_EQ(result.rfind("korvex-finance://sso/result?", 0), 0u) << result;
        EXPECT_EQ(param(result, "ok"), "0") << c.code;
        EXPECT_EQ(param(result, "reason"), c.reason) << c.code;
        EXPECT_EQ(param(result, "ticket"), "") << c.code;
    }
    // Setting left_at on the account behind demo-code turns the same sign-in into reason left.
    server->db().exec("UPDATE users SET left_at = 1 WHERE username = 'demo'");
    EXPECT_EQ(param(signIn("demo-code"), "reason"), "left");
}

// Each bad returnTo must be answered 400 without any Location, and a valid state must fail without
// the cookie, when altered, or on another provider's callback.
TEST_P(SsoTest, neverRedirectsElsewhereNorAcceptsALiftedState) {
    for (const char* bad :
         {"https://evil.example", "https://evil.example/korvex-app://finance", "//evil.example",
          "javascript:alert(1)", "korvex-app://finance@evil.example", ""}) {
        auto r = server->call("GET", "/api/v1/auth/sso/feishu/authorize?returnTo=" +
                                         http::urlEncode(bad) + "&slug=Demo%20Trading&app=finance");
        EXPECT_EQ(r.status, 400u) << bad;
        EXPECT_EQ(r.header("location"), "") << bad;
    }
    auto a = server->call("GET",
                          "/api/v1/auth/sso/feishu/"
                          "authorize?returnTo=korvex-app%3A%2F%2Ffinance&slug=Demo%20Trading");
    ASSERT_EQ(a.status, 302u);
    std::string to = a.header("location");
    // state is the last parameter of the provider URL, so everything after "state=" is taken as
    // is, still URL-encoded.
    std::string state = to.substr(to.find("state=") + 6);
    // Without the browser's nonce cookie, or with a tampered state: refused.
    EXPECT_EQ(server->call("GET", "/api/v1/auth/sso/feishu/callback?code=demo-code&state=" + state)
                  .status,
              400u);
    std::string cookie = a.header("set-cookie").substr(0, a.header("set-cookie").find(';'));
    // Prefixing the state breaks its signature even with the right cookie.
    EXPECT_EQ(server
                  ->call("GET", "/api/v1/auth/sso/feishu/callback?code=demo-code&state=x" + state,
                         "", {{"Cookie", cookie}})
                  .status,
              400u);
    // A genuine state with its cookie is still refused on a different provider's callback.
    EXPECT_EQ(server
                  ->call("GET", "/api/v1/auth/sso/dingtalk/callback?code=demo-code&state=" + state,
                         "", {{"Cookie", cookie}})
                  .status,
              400u);
}

// Names each instance by its dialect.
INSTANTIATE_TEST_SUITE_P(Drivers, SsoTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) { return korvex::testing::dialectName(info.param); });
