// Request and response values that handlers see. Handlers are plain functions
// from a Request to a Response; they never touch a socket.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvex::http {

namespace json = boost::json;

enum class Method { Get, Post, Put, Delete, Patch, Options, Head, Other };

std::string_view methodName(Method m);

// Case-insensitive header map (header names are ASCII).
struct HeaderLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::map<std::string, std::string, HeaderLess>;

struct Request {
    Method method = Method::Get;
    std::string path;  // decoded path, without the query
    std::multimap<std::string, std::string> query;
    Headers headers;
    std::string body;
    std::string remoteAddress;
    std::map<std::string, std::string> params;  // path parameters of the matched route

    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> queryParam(const std::string& name) const;
    // Parses the body as JSON; throws HttpError 400 on malformed JSON.
    json::value jsonBody() const;
};

// The open end of a streamed answer (server-sent events). Thread-safe.
class StreamSink {
  public:
    virtual ~StreamSink() = default;
    // Queues bytes for the client; false once the connection is gone.
    virtual bool send(std::string data) = 0;
};

struct Response {
    unsigned status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set: the answer is an open event stream. Called on a worker thread with
    // the stream's sink once the response head is on its way.
    std::function<void(std::shared_ptr<StreamSink>)> onStream;

    static Response eventStream(std::function<void(std::shared_ptr<StreamSink>)> onOpen);
    static Response json(const json::value& v, unsigned status = 200);
    static Response noContent();
    static Response text(std::string body, unsigned status = 200,
                         std::string contentType = "text/plain; charset=utf-8");
    static Response error(unsigned status, const std::string& message);
    static Response errors(unsigned status, const std::vector<std::string>& messages);
};

// Thrown by handlers and helpers to refuse a request; becomes
// {"message": ..., "statusCode": ...} with the status.
class HttpError : public std::runtime_error {
  public:
    HttpError(unsigned status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    HttpError(unsigned status, std::vector<std::string> messages)
        : std::runtime_error(messages.empty() ? std::string() : messages.front()),
          status_(status),
          messages_(std::move(messages)) {}
    unsigned status() const { return status_; }
    const std::vector<std::string>& messages() const { return messages_; }
    Response toResponse() const;

  private:
    unsigned status_;
    std::vector<std::string> messages_;
};

// Percent-decoding of a URL component; '+' becomes a blank only in queries.
std::optional<std::string> percentDecode(std::string_view in, bool plusIsSpace);
std::multimap<std::string, std::string> parseQuery(std::string_view query);

}  // namespace korvex::http
