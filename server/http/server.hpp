// The HTTP/1.1 listener: Asio network threads read and write; handlers run on
// a separate worker pool so a slow query never stalls other connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "http/router.hpp"

namespace korvex::http {

struct ServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 8710;  // 0 picks a free port
    unsigned networkThreads = 1;
    unsigned workerThreads = 4;
    size_t maxBodyBytes = 8 * 1024 * 1024;
    unsigned readTimeoutSeconds = 30;
    std::set<std::string> corsOrigins;  // origins allowed credentialed cross-origin calls
    std::string tlsCertFile;            // both set: HTTPS
    std::string tlsKeyFile;
    bool accessLog = true;
};

class Server {
  public:
    Server(ServerConfig config, const Router& router);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts listening; returns the bound port. Throws on failure.
    uint16_t start();
    // Blocks until stop() is called or SIGINT/SIGTERM arrives.
    void waitForShutdown();
    void stop();

    struct Impl;  // implementation detail, public only for the connection code

  private:
    std::unique_ptr<Impl> impl_;
};

// Adds the CORS headers for an allowed origin; answers preflights.
std::optional<Response> corsPreflight(const Request& req, const std::set<std::string>& allowed);
void applyCors(const Request& req, Response& res, const std::set<std::string>& allowed);

}  // namespace korvex::http
