// A small blocking HTTP/1.1 client for calls to outside services (single
// sign-on providers). HTTPS verifies the peer's certificate and host name.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace korvex::http {

struct ClientReply {
    unsigned status = 0;
    std::string body;
    std::string contentType;
    std::string location;  // of a redirect (not followed)
};

// method "GET" or "POST"; url "http(s)://host[:port]/path?query".
// Throws std::runtime_error on network failure, bad URL or timeout.
ClientReply fetch(const std::string& method, const std::string& url, const std::string& body = "",
                  const std::map<std::string, std::string>& headers = {},
                  std::chrono::seconds timeout = std::chrono::seconds(10));

std::string formEncode(const std::map<std::string, std::string>& fields);
std::string urlEncode(const std::string& s);

}  // namespace korvex::http
