// Routes (method + path pattern) to handlers. Patterns are literal segments
// and "{name}" parameters, e.g. "/api/v1/platform/products/{id}/access".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http/request.hpp"

namespace korvex::http {

using Handler = std::function<Response(Request&)>;

class Router {
  public:
    void add(Method method, const std::string& pattern, Handler handler);
    void get(const std::string& pattern, Handler h) { add(Method::Get, pattern, std::move(h)); }
    void post(const std::string& pattern, Handler h) { add(Method::Post, pattern, std::move(h)); }
    void put(const std::string& pattern, Handler h) { add(Method::Put, pattern, std::move(h)); }
    void del(const std::string& pattern, Handler h) { add(Method::Delete, pattern, std::move(h)); }

    // Fallback for paths no route matches (e.g. the client's static files).
    void setFallback(Handler h) { fallback_ = std::move(h); }

    // Never throws: refusals and internal failures become error responses.
    Response dispatch(Request& req) const;

  private:
    struct Route {
        Method method;
        std::vector<std::string> segments;
        Handler handler;
    };
    std::vector<Route> routes_;
    Handler fallback_;
};

std::vector<std::string> splitPath(std::string_view path);

}  // namespace korvex::http
