/*
 * Sends one blocking HTTP/1.1 request per fetch call. parseUrl splits the address, fetch resolves
 * the host and connects over plain TCP or verified TLS, and exchange writes the request and reads
 * one reply of at most 4 MiB. Each call uses its own io_context and connection, and nothing is
 * shared between calls. urlEncode and formEncode build query strings and form bodies.
 */
#include "http/client.hpp"

#include <openssl/ssl.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <stdexcept>

namespace korvex::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

std::string urlEncode(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Only RFC 3986 unreserved characters pass unchanged. Everything else, space included,
        // becomes %XX, so a space is %20 rather than +.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// std::map yields the fields sorted by key, so the same fields always encode to the same text.
std::string formEncode(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += urlEncode(k) + "=" + urlEncode(v);
    }
    return out;
}

namespace {

struct Target {
    bool tls = false;
    std::string host, port, path;
};

Target parseUrl(const std::string& url) {
    Target t;
    std::string rest;
    if (url.rfind("https://", 0) == 0) {
        t.tls = true;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        throw std::runtime_error("unsupported address: " + url);
    }
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    // Everything from the first slash on, query included, is sent as the request target; an
    // address with no slash gives "/".
    t.path = slash == std::string::npos ? "/" : rest.substr(slash);
    // User info before an @ is refused, as is an empty host.
    if (authority.find('@') != std::string::npos || authority.empty())
        throw std::runtime_error("bad address: " + url);
    auto colon = authority.rfind(':');
    // The last colon splits off the port, except in a bracketed IPv6 literal, where the whole
    // authority becomes the host and the default port applies. "host:8443" gives port 8443, while
    // "host" gives 443 or 80.
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        t.host = authority.substr(0, colon);
        t.port = authority.substr(colon + 1);
    } else {
        t.host = authority;
        t.port = t.tls ? "443" : "80";
    }
    return t;
}

template <class Stream>
ClientReply exchange(Stream& stream, const Target& t, const std::string& method,
                     const std::string& body, const std::map<std::string, std::string>& headers) {
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(method), t.path, 11};
    req.set(bhttp::field::host, t.host);
    req.set(bhttp::field::user_agent, "korvex-server");
    req.set(bhttp::field::accept, "application/json");
    // set replaces an existing field, so caller headers can override Host, User-Agent and Accept.
    for (const auto& [k, v] : headers) req.set(k, v);
    req.body() = body;
    // Sets Content-Length from the body.
    req.prepare_payload();
    bhttp::write(stream, req);
    beast::flat_buffer buf;
    bhttp::response_parser<bhttp::string_body> parser;
    // A reply body over 4 MiB makes read throw.
    parser.body_limit(4 * 1024 * 1024);
    bhttp::read(stream, buf, parser);
    auto res = parser.release();
    return {res.result_int(), res.body(), std::string(res[bhttp::field::content_type]),
            std::string(res[bhttp::field::location])};
}

}  // namespace

ClientReply fetch(const std::string& method, const std::string& url, const std::string& body,
                  const std::map<std::string, std::string>& headers, std::chrono::seconds timeout) {
    Target t = parseUrl(url);
    net::io_context ioc;
    tcp::resolver resolver(ioc);
    auto endpoints = resolver.resolve(t.host, t.port);
    if (!t.tls) {
        beast::tcp_stream stream(ioc);
        stream.expires_after(timeout);
        stream.connect(endpoints);
        return exchange(stream, t, method, body, headers);
    }
    net::ssl::context ctx(net::ssl::context::tls_client);
    ctx.set_default_verify_paths();
    ctx.set_verify_mode(net::ssl::verify_peer);
    beast::ssl_stream<beast::tcp_stream> stream(ioc, ctx);
    // SNI must be set before the handshake so the server can present the certificate for this
    // host.
    if (!SSL_set_tlsext_host_name(stream.native_handle(), t.host.c_str()))
        throw std::runtime_error("TLS setup failed");
    // Besides the chain check against the default trust store, the certificate must name t.host.
    stream.set_verify_callback(net::ssl::host_name_verification(t.host));
    beast::get_lowest_layer(stream).expires_after(timeout);
    beast::get_lowest_layer(stream).connect(endpoints);
    stream.handshake(net::ssl::stream_base::client);
    return exchange(stream, t, method, body, headers);
}

}  // namespace korvex::http
