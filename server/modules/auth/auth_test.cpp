// Sign-in, tokens and their refusals, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include "app/token.hpp"
#include "common/time.hpp"
#include "modules/auth/password.hpp"
#include "testing/test_server.hpp"

using namespace korvex;
using korvex::testing::TestServer;
namespace json = boost::json;

namespace {

// Builds the sign-in JSON body. productId is always "finance", so every sign-in here also passes
// through the product scope check for that product.
std::string loginBody(const std::string& company, const std::string& user,
                      const std::string& password) {
    return json::serialize(json::object{{"companyName", company},
                                        {"username", user},
                                        {"password", password},
                                        {"productId", "finance"}});
}

// Reads a compact token's claims by base64url-decoding the text between its first and last dots;
// for "a.b.c" it decodes "b". It does not check the signature, and it assumes the named field
// holds text with two dots.
json::object claimsOf(const json::object& tokens, const char* which = "access_token") {
    std::string t(tokens.at(which).as_string());
    auto a = t.find('.'), b = t.rfind('.');
    return json::parse(*token::base64UrlDecode(t.substr(a + 1, b - a - 1))).as_object();
}

}  // namespace

// Each test runs once per database dialect. SetUp skips the test when the server reports itself
// unavailable, which the skip message ties to the PostgreSQL URL.
class AuthTest : public ::testing::TestWithParam<db::Dialect> {
  protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(GetParam());
        if (!server->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
    }
    std::unique_ptr<TestServer> server;
};

// Checks the fields a client relies on. 8 hours gives 28800 seconds of access lifetime, the
// refresh cookie must be HttpOnly, and the access token's org_id must match the org_id in the
// body.
TEST_P(AuthTest, signInIssuesTokensWithTheClaimsTheClientReads) {
    auto r = server->call("POST", "/api/v1/auth/headless-login",
                          loginBody("Demo Trading", "demo", korvex::testing::kPassword));
    ASSERT_EQ(r.status, 200u) << r.body;
    auto tokens = r.json().as_object();
    EXPECT_EQ(tokens.at("expires_in").as_int64(), 8 * 3600);
    EXPECT_FALSE(tokens.at("refresh_token").as_string().empty());
    EXPECT_NE(r.header("set-cookie").find("HttpOnly"), std::string::npos);
    auto c = claimsOf(tokens);
    EXPECT_EQ(c.at("username").as_string(), "demo");
    EXPECT_EQ(c.at("org_id").as_string(), tokens.at("org_id").as_string());
    EXPECT_TRUE(c.at("scopes").is_array());
    EXPECT_EQ(c.at("organization_data").as_array().at(0).as_object().at("name").as_string(),
              "Demo Trading");
    // Only the id token is read for the email; the access token is the one used as bearer below.
    EXPECT_EQ(claimsOf(tokens, "id_token").at("email").as_string(), "demo@demo-trading.example");

    // The access token just issued must open the access check for the same product it signed in
    // for.
    auto access = server->call("GET", "/api/v1/platform/products/finance/access", "",
                               TestServer::bearer(tokens));
    EXPECT_EQ(access.status, 200u);
    EXPECT_EQ(access.json().at("authorized").as_bool(), true);
}

// Wrong password, unknown user, unknown company and quote-laden SQL-like text all get the same 401
// and the same message, so the reply does not show which part was wrong.
TEST_P(AuthTest, wrongCredentialsAndHostileTextGetOneRefusalAndChangeNothing) {
    struct Case {
        const char* company;
        const char* user;
        const char* password;
    } cases[] = {
        {"Demo Trading", "demo", "wrong password"},
        {"Demo Trading", "nobody", korvex::testing::kPassword},
        {"No Such Company", "demo", korvex::testing::kPassword},
        {"Demo Trading' OR '1'='1", "demo' --", "x' OR '1'='1"},
        {"Demo Trading\"; DROP TABLE users; --", "demo", "%' ; DELETE FROM memberships; --"},
    };
    for (const auto& c : cases) {
        auto r = server->call("POST", "/api/v1/auth/headless-login",
                              loginBody(c.company, c.user, c.password));
        EXPECT_EQ(r.status, 401u) << c.company << " / " << c.user;
        EXPECT_EQ(r.json().at("message").as_string(), "公司名称、用户名或密码错误");
    }
    // The seeded counts of users and memberships are unchanged and no session row exists, so none
    // of the text altered the tables and no refused sign-in opened a session.
    EXPECT_EQ(server->db().query("SELECT COUNT(*) FROM users").rows[0].getInt(0), 2);
    EXPECT_EQ(server->db().query("SELECT COUNT(*) FROM memberships").rows[0].getInt(0), 2);
    EXPECT_EQ(server->db().query("SELECT COUNT(*) FROM auth_sessions").rows[0].getInt(0), 0);
}

// Missing fields and wrong JSON types get a 400 whose message names the field. A body that is a
// bare JSON string is refused before any field is read.
TEST_P(AuthTest, wrongTypesAndMissingFieldsNameTheField) {
    struct Case {
        std::string body;
        std::string message;
    } cases[] = {
        {R"({"username":"demo","password":"x"})", "companyName 不能为空"},
        {R"({"companyName":"Demo Trading","username":{"a":1},"password":"x"})",
         "username 必须是文本"},
        {R"({"companyName":"Demo Trading","username":"demo","password":["x"]})",
         "password 必须是文本"},
        {R"("just a string")", "请求体必须是 JSON 对象"},
    };
    for (const auto& c : cases) {
        auto r = server->call("POST", "/api/v1/auth/headless-login", c.body);
        EXPECT_EQ(r.status, 400u) << c.body;
        EXPECT_EQ(r.json().at("message").as_string(), c.message) << c.body;
    }
}

// Five bad passwords use up the per-user limit within the window.
TEST_P(AuthTest, repeatedFailuresLockTheUserForAWhile) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server
                      ->call("POST", "/api/v1/auth/headless-login",
                             loginBody("Demo Trading", "demo", "bad"))
                      .status,
                  401u);
    // The sixth attempt is refused with 429 even with the right password, because the lock is
    // checked before the password.
    auto locked = server->call("POST", "/api/v1/auth/headless-login",
                               loginBody("Demo Trading", "demo", korvex::testing::kPassword));
    EXPECT_EQ(locked.status, 429u);
    // Another user of the same company is not locked out.
    EXPECT_EQ(server
                  ->call("POST", "/api/v1/auth/headless-login",
                         loginBody("Demo Trading", "reviewer", korvex::testing::kPassword))
                  .status,
              200u);
}

// Builds seven unusable tokens from one real sign-in and expects each to get 401 at the user
// endpoint. The real token must still work afterwards, until sign-out.
TEST_P(AuthTest, tokensThatAreForgedExpiredOrRevokedAreRefused) {
    auto tokens = server->login();
    std::string good(tokens.at("access_token").as_string());
    auto claims = claimsOf(tokens);

    // The expired token is re-signed with the real key, so only the exp check can refuse it.
    auto expiredClaims = claims;
    expiredClaims["exp"] = nowMillis() / 1000 - 1;
    // The forged token keeps the real header and signature but swaps in a payload naming user 2,
    // so the signature no longer matches its content.
    auto forgedClaims = claims;
    forgedClaims["sub"] = "2";
    std::string forged = good.substr(0, good.find('.')) + "." +
                         token::base64UrlEncode(json::serialize(forgedClaims)) +
                         good.substr(good.rfind('.'));
    // An unsigned token that declares alg none and has an empty signature after the last dot.
    std::string none = token::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
                       token::base64UrlEncode(json::serialize(claims)) + ".";
    // The id token is properly signed but typed "id", so it must not pass as an access token.
    std::string idAsAccess(tokens.at("id_token").as_string());

    // The list also holds a token signed with a different key of adequate length, plain garbage
    // and an empty string.
    for (const std::string& t : {token::sign(expiredClaims, server->app().settings.signingKey),
                                 token::sign(claims, "another key of sufficient length 0123456789"),
                                 forged, none, idAsAccess, std::string("garbage"), std::string()}) {
        auto r = server->call("GET", "/api/v1/users/me", "", {{"Authorization", "Bearer " + t}});
        EXPECT_EQ(r.status, 401u) << t;
    }
    auto me = server->call("GET", "/api/v1/platform/products/finance/access", "",
                           TestServer::bearer(tokens));
    EXPECT_EQ(me.status, 200u);

    // After sign-out returns 204, the same access token is refused and its refresh token can no
    // longer be exchanged. Sign-out therefore ends the session itself, not just the cookie.
    EXPECT_EQ(server->call("POST", "/api/v1/auth/logout", "", TestServer::bearer(tokens)).status,
              204u);
    EXPECT_EQ(server
                  ->call("GET", "/api/v1/platform/products/finance/access", "",
                         TestServer::bearer(tokens))
                  .status,
              401u);
    auto refresh =
        server->call("POST", "/api/v1/auth/refresh",
                     json::serialize(json::object{{"refreshToken", tokens.at("refresh_token")}}));
    EXPECT_EQ(refresh.status, 401u);
}

// Adds an enterprise the demo user does not belong to. Its id, a nonexistent id, SQL-like text and
// a negative number are then each sent in X-Enterprise-Id, and every one must be 403.
TEST_P(AuthTest, anotherEnterprisesIdIsForbidden) {
    server->db().exec("INSERT INTO enterprises (name, created_at) VALUES ('Other Co', 0)");
    auto other = server->db()
                     .query("SELECT id FROM enterprises WHERE name = 'Other Co'")
                     .rows[0]
                     .getString(0);
    auto tokens = server->login();
    auto h = TestServer::bearer(tokens);
    for (const std::string& id :
         {other, std::string("999999"), std::string("1 OR 1=1"), std::string("-1")}) {
        h["X-Enterprise-Id"] = id;
        EXPECT_EQ(server->call("GET", "/api/v1/platform/products/finance/access", "", h).status,
                  403u)
            << id;
    }
}

// Each successful refresh returns a new refresh token and marks the presented one as used.
TEST_P(AuthTest, refreshRotatesAndAReplayedTokenIsRefused) {
    auto tokens = server->login();
    std::string first(tokens.at("refresh_token").as_string());
    auto body = [&](const std::string& rt) {
        return json::serialize(
            json::object{{"refreshToken", rt}, {"organizationId", tokens.at("org_id")}});
    };
    auto r1 = server->call("POST", "/api/v1/auth/refresh", body(first));
    ASSERT_EQ(r1.status, 200u) << r1.body;
    std::string second(r1.json().at("refresh_token").as_string());
    EXPECT_NE(second, first);

    // A replay just after the rotation is refused but leaves the session.
    EXPECT_EQ(server->call("POST", "/api/v1/auth/refresh", body(first)).status, 401u);
    auto r2 = server->call("POST", "/api/v1/auth/refresh", body(second));
    ASSERT_EQ(r2.status, 200u);
    std::string third(r2.json().at("refresh_token").as_string());

    // A replay long after the rotation means the token leaked: the session ends.
    server->db().exec(
        "UPDATE refresh_tokens SET used_at = used_at - 3600000 WHERE used_at IS NOT NULL");
    EXPECT_EQ(server->call("POST", "/api/v1/auth/refresh", body(first)).status, 401u);
    EXPECT_EQ(server->call("POST", "/api/v1/auth/refresh", body(third)).status, 401u);
    EXPECT_EQ(server
                  ->call("GET", "/api/v1/platform/products/finance/access", "",
                         TestServer::bearer(r2.json().as_object()))
                  .status,
              401u);
}

// A ticket is 20 random bytes written as 40 hex characters, and it is redeemed once for tokens. A
// second redemption or an unknown ticket gets 401, and issuing a ticket needs a bearer token.
TEST_P(AuthTest, handoffTicketsAreRedeemedOnce) {
    auto tokens = server->login();
    auto issued = server->call("POST", "/api/v1/auth/launcher-handoff/issue", "{}",
                               TestServer::bearer(tokens));
    ASSERT_EQ(issued.status, 200u);
    std::string ticket(issued.json().at("ticket").as_string());
    ASSERT_EQ(ticket.size(), 40u);
    auto redeem = [&](const std::string& t) {
        return server->call("POST", "/api/v1/auth/launcher-handoff",
                            json::serialize(json::object{{"ticket", t}, {"productId", "finance"}}));
    };
    auto ok = redeem(ticket);
    ASSERT_EQ(ok.status, 200u);
    // expires_at is in milliseconds, which is why it is compared with nowMillis.
    EXPECT_GT(ok.json().at("expires_at").as_int64(), nowMillis());
    EXPECT_EQ(redeem(ticket).status, 401u);
    EXPECT_EQ(redeem("not-a-ticket").status, 401u);
    // Forty 'a' characters pass the shape check but match no stored hash.
    EXPECT_EQ(redeem(std::string(40, 'a')).status, 401u);
    EXPECT_EQ(server->call("POST", "/api/v1/auth/launcher-handoff/issue", "{}").status, 401u);
}

// Narrows reviewer's scopes to finance:read, which is neither platform:admin nor
// launcher:finance:read. A sign-in for finance is then refused with 403 even though the password
// is accepted.
TEST_P(AuthTest, anAccountWithoutTheProductScopeIsNotLetIn) {
    server->db().exec(
        "UPDATE memberships SET scopes = 'finance:read' WHERE user_id = (SELECT id FROM users "
        "WHERE username = 'reviewer')");
    auto r = server->call("POST", "/api/v1/auth/headless-login",
                          loginBody("Demo Trading", "reviewer", korvex::testing::kPassword));
    EXPECT_EQ(r.status, 403u);
    EXPECT_EQ(r.json().at("message").as_string(),
              "当前账号未获授权使用此应用，请联系管理员单独授权。");
}

// Names each instance after its dialect, so a failing test shows which driver it ran on.
INSTANTIATE_TEST_SUITE_P(Drivers, AuthTest,
                         ::testing::Values(db::Dialect::Sqlite, db::Dialect::Postgres),
                         [](const auto& info) { return korvex::testing::dialectName(info.param); });
