// The HTTP layer end to end: the real server on a free loopback port.
#include <gtest/gtest.h>

#include "demo/demo.hpp"
#include "modules/auth/password.hpp"
#include "testing/test_server.hpp"

using namespace korvex;
using korvex::testing::TestServer;

class ServerTest : public ::testing::Test {
  protected:
    // Each test gets its own server on a SQLite database.
    TestServer server{db::Dialect::Sqlite};
};

TEST_F(ServerTest, healthAnswersFromTheDatabase) {
    auto r = server.call("GET", "/api/v1/health");
    EXPECT_EQ(r.status, 200u);
    auto o = r.json().as_object();
    // The version must equal the database's own, so health reads it from the database rather than
    // from a constant.
    EXPECT_EQ(o.at("schemaVersion").as_int64(), db::schemaVersion(server.db()));
    EXPECT_EQ(o.at("database").as_string(), "sqlite");
}

TEST_F(ServerTest, corsOnlyForConfiguredOrigins) {
    // The listed origin is echoed back with credentials allowed; an unlisted one gets an empty
    // header, i.e. none at all.
    EXPECT_EQ(server.call("GET", "/api/v1/health", "", {{"Origin", "korvex-app://finance"}})
                  .header("access-control-allow-origin"),
              "korvex-app://finance");
    EXPECT_EQ(server.call("GET", "/api/v1/health", "", {{"Origin", "korvex-app://finance"}})
                  .header("access-control-allow-credentials"),
              "true");
    EXPECT_EQ(server.call("GET", "/api/v1/health", "", {{"Origin", "https://evil.example"}})
                  .header("access-control-allow-origin"),
              "");
    // A preflight must be answered with 204 and must list POST among the allowed methods.
    auto pre = server.call(
        "OPTIONS", "/api/v1/auth/refresh", "",
        {{"Origin", "korvex-app://finance"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(pre.status, 204u);
    EXPECT_NE(pre.header("access-control-allow-methods").find("POST"), std::string::npos);
}

TEST_F(ServerTest, oversizedAndMalformedBodiesAreRefused) {
    // 4 << 20 is 4 MiB of 'x', refused as too large (413) rather than as bad JSON.
    EXPECT_EQ(server.call("POST", "/api/v1/auth/headless-login", std::string(4 << 20, 'x')).status,
              413u);
    // Truncated JSON and a JSON array both count as malformed (400).
    EXPECT_EQ(server.call("POST", "/api/v1/auth/headless-login", "{\"companyName\":").status, 400u);
    EXPECT_EQ(server.call("POST", "/api/v1/auth/headless-login", "[1,2]").status, 400u);
    // The server is still there.
    EXPECT_EQ(server.call("GET", "/api/v1/health").status, 200u);
}

TEST(DemoData, loadsOnceWithVerifiablePasswords) {
    korvex::testing::TestDatabase t(db::Dialect::Sqlite, 1);
    db::migrate(t.db());
    EXPECT_TRUE(demo::load(t.db(), {"correct horse", 1, {}}).created);
    // The second load reports nothing created and keeps the first password, as the two verify
    // checks below show.
    EXPECT_FALSE(demo::load(t.db(), {"other password", 1, {}}).created);
    auto users = t.db().query("SELECT username, password_hash FROM users ORDER BY username");
    // Two users, of which "demo" sorts first; only that user's password is checked.
    ASSERT_EQ(users.rows.size(), 2u);
    EXPECT_EQ(users.rows[0].getString(0), "demo");
    EXPECT_TRUE(auth::verifyPassword(users.rows[0].getString(1), "correct horse"));
    EXPECT_FALSE(auth::verifyPassword(users.rows[0].getString(1), "other password"));
}
