/*
 * Boots the full server for tests and talks to it over real HTTP. The constructor builds the
 * pieces in order: it takes ownership of the test database, migrates it, loads the demo data with
 * kPassword, registers every route against an App, and starts the server on port 0, keeping the
 * port that start() returns. When the database is unavailable it stops early, and available()
 * stays false. call opens a fresh connection for each request and returns the status, body and
 * lower-cased headers. login signs in through call, and bearer turns its reply into request
 * headers.
 */
#include "testing/test_server.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "demo/demo.hpp"

namespace korvex::testing {

namespace bhttp = boost::beast::http;
namespace json = boost::json;

json::value Reply::json() const {
    return json::parse(body);
}

TestServer::TestServer(db::Dialect dialect) : testDb_(dialect) {
    // Without a database nothing else is built, so server_ stays null; callers must check
    // available() before using call, app or db.
    if (!testDb_.available()) return;
    db_ = testDb_.release();
    db::migrate(*db_);
    demo::load(*db_, {kPassword, 1, {}});
    Settings settings;
    settings.signingKey = std::string(64, 's');
    settings.clientOrigins = {"korvex-app://finance", "http://localhost:5111"};
    app_ = std::make_unique<App>(App{*db_, settings, {}});
    registerAllRoutes(router_, *app_);
    http::ServerConfig cfg;
    cfg.port = 0;
    cfg.accessLog = false;
    cfg.maxBodyBytes = 3 * 1024 * 1024;
    cfg.corsOrigins = {"korvex-app://finance"};
    server_ = std::make_unique<http::Server>(cfg, router_);
    port_ = server_->start();
}

// Tears down in reverse order: the server stops before the App and the database its routes were
// registered against are released.
TestServer::~TestServer() {
    server_.reset();
    app_.reset();
    db_.reset();
}

Reply TestServer::call(const std::string& method, const std::string& target,
                       const std::string& body, const std::map<std::string, std::string>& headers) {
    boost::asio::io_context ioc;
    boost::beast::tcp_stream stream(ioc);
    // Each call has its own io_context and loopback connection, so calls share no socket state.
    stream.connect({boost::asio::ip::make_address("127.0.0.1"), port_});
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(method), target, 11};
    req.set(bhttp::field::host, "127.0.0.1");
    for (const auto& [k, v] : headers) req.set(k, v);
    // A non-empty body defaults to a JSON content type only when the caller passed no
    // "Content-Type" key.
    if (!body.empty() && headers.find("Content-Type") == headers.end())
        req.set(bhttp::field::content_type, "application/json");
    req.body() = body;
    req.prepare_payload();
    boost::beast::error_code wec;
    bhttp::write(stream, req,
                 wec);  // a refused upload may stop being read early; the answer is still there
    boost::beast::flat_buffer buf;
    bhttp::response_parser<bhttp::string_body> parser;
    // Raises the parser's body limit to 64 << 20 = 67,108,864 bytes so large replies still parse.
    parser.body_limit(64 << 20);
    bhttp::read(stream, buf, parser);
    auto res = parser.release();
    Reply r;
    r.status = res.result_int();
    r.body = res.body();
    for (const auto& f : res) {
        std::string name(f.name_string());
        // Names are lower-cased so Reply::header can be looked up by lower-case name; a repeated
        // header keeps only its last value.
        for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        r.headers[name] = std::string(f.value());
    }
    return r;
}

json::object TestServer::login(const std::string& user) {
    json::object body{{"companyName", "Demo Trading"},
                      {"username", user},
                      {"password", kPassword},
                      {"productId", "finance"}};
    auto r = call("POST", "/api/v1/auth/headless-login", json::serialize(body));
    // Any status other than 200 throws with the reply body, so a test fails at sign-in instead of
    // later.
    if (r.status != 200) throw std::runtime_error("sign-in failed: " + r.body);
    return r.json().as_object();
}

std::map<std::string, std::string> TestServer::bearer(const json::object& tokens,
                                                      bool withEnterprise) {
    std::map<std::string, std::string> h{
        {"Authorization", "Bearer " + std::string(tokens.at("access_token").as_string())}};
    // tokens.at throws when access_token or org_id is missing from the sign-in reply.
    if (withEnterprise) h["X-Enterprise-Id"] = std::string(tokens.at("org_id").as_string());
    return h;
}

}  // namespace korvex::testing
