// The real server, with every route, on a free loopback port over a
// throw-away database loaded with the demo enterprise (password kPassword).
#pragma once

#include <boost/json.hpp>
#include <map>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "http/server.hpp"
#include "testing/test_db.hpp"

namespace korvex::testing {

struct Reply {
    unsigned status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
    boost::json::value json() const;
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

inline constexpr const char* kPassword = "demo-password-1";

class TestServer {
  public:
    explicit TestServer(db::Dialect dialect);
    ~TestServer();
    bool available() const { return server_ != nullptr; }

    Reply call(const std::string& method, const std::string& target, const std::string& body = "",
               const std::map<std::string, std::string>& headers = {});
    // Signs in (company "Demo Trading") and returns the sign-in reply.
    boost::json::object login(const std::string& user = "demo");
    // Authorization header map for a sign-in reply.
    static std::map<std::string, std::string> bearer(const boost::json::object& tokens,
                                                     bool withEnterprise = true);

    App& app() { return *app_; }
    db::Database& db() { return *db_; }
    uint16_t port() const { return port_; }

  private:
    TestDatabase testDb_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<App> app_;
    http::Router router_;
    std::unique_ptr<http::Server> server_;
    uint16_t port_ = 0;
};

}  // namespace korvex::testing
