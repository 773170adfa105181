// The real server on a free loopback port over a fresh SQLite file.
#include "app/app.hpp"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>

#include "demo/demo.hpp"
#include "http/server.hpp"
#include "modules/auth/password.hpp"

namespace fs = std::filesystem;
namespace bhttp = boost::beast::http;
using namespace korvex;

namespace {

struct Reply {
    unsigned status;
    std::string body;
    std::string allowOrigin;
};

Reply call(uint16_t port, bhttp::verb verb, const std::string& target,
           const std::string& origin = "", const std::string& body = "") {
    boost::asio::io_context ioc;
    boost::beast::tcp_stream stream(ioc);
    stream.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    bhttp::request<bhttp::string_body> req{verb, target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    if (!origin.empty()) req.set(bhttp::field::origin, origin);
    req.body() = body;
    req.prepare_payload();
    bhttp::write(stream, req);
    boost::beast::flat_buffer buf;
    bhttp::response_parser<bhttp::string_body> parser;
    parser.body_limit(1 << 20);
    bhttp::read(stream, buf, parser);
    auto res = parser.release();
    return {res.result_int(), res.body(),
            std::string(res[bhttp::field::access_control_allow_origin])};
}

}  // namespace

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvex-app-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        db = db::openSqlite((dir / "korvex.db").string(), 2);
        db::migrate(*db);
        Settings settings;
        settings.signingKey = std::string(64, 'k');
        app = std::make_unique<App>(App{*db, settings});
        registerAllRoutes(router, *app);
        http::ServerConfig cfg;
        cfg.port = 0;
        cfg.maxBodyBytes = 1024;
        cfg.accessLog = false;
        cfg.corsOrigins = {"korvex-app://finance"};
        server = std::make_unique<http::Server>(cfg, router);
        port = server->start();
    }
    void TearDown() override {
        server.reset();
        app.reset();
        db.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<App> app;
    http::Router router;
    std::unique_ptr<http::Server> server;
    uint16_t port = 0;
};

TEST_F(ServerTest, healthAnswersFromTheDatabase) {
    auto r = call(port, bhttp::verb::get, "/api/v1/health");
    EXPECT_EQ(r.status, 200u);
    EXPECT_NE(r.body.find("\"schemaVersion\":1"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("\"database\":\"sqlite\""), std::string::npos);
}

TEST_F(ServerTest, corsOnlyForConfiguredOrigins) {
    EXPECT_EQ(call(port, bhttp::verb::get, "/api/v1/health", "korvex-app://finance").allowOrigin,
              "korvex-app://finance");
    EXPECT_EQ(call(port, bhttp::verb::get, "/api/v1/health", "https://evil.example").allowOrigin,
              "");
    auto pre = call(port, bhttp::verb::options, "/api/v1/health", "korvex-app://finance");
    EXPECT_EQ(pre.status, 204u);
}

TEST_F(ServerTest, oversizedBodiesAreRefused) {
    auto r = call(port, bhttp::verb::post, "/api/v1/health", "", std::string(4096, 'x'));
    EXPECT_EQ(r.status, 413u);
    EXPECT_EQ(call(port, bhttp::verb::get, "/api/v1/health").status, 200u);
}

TEST(DemoData, loadsOnceWithVerifiablePasswords) {
    auto dir = fs::temp_directory_path() / ("korvex-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        auto db = db::openSqlite((dir / "korvex.db").string(), 1);
        db::migrate(*db);
        auto first = demo::load(*db, {"correct horse", 1});
        EXPECT_TRUE(first.created);
        EXPECT_FALSE(demo::load(*db, {"other password", 1}).created);
        auto users = db->query("SELECT username, password_hash FROM users ORDER BY username");
        ASSERT_EQ(users.rows.size(), 2u);
        EXPECT_EQ(users.rows[0].getString(0), "demo");
        EXPECT_TRUE(auth::verifyPassword(users.rows[0].getString(1), "correct horse"));
        EXPECT_FALSE(auth::verifyPassword(users.rows[0].getString(1), "other password"));
    }
    fs::remove_all(dir);
}
