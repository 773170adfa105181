/*
 * Implements the request and response helpers that handlers use: header and query lookup, JSON
 * body parsing, the Response factories and percent-decoding of URL parts. Errors are JSON objects
 * with a message and a statusCode, and several messages travel as an array; HttpError::toResponse
 * picks between the two shapes. parseQuery depends on percentDecode and drops any pair whose
 * escapes are malformed.
 */
#include "http/request.hpp"

#include <algorithm>
#include <cctype>

#include "http/json_write.hpp"

namespace korvex::http {

std::string_view methodName(Method m) {
    switch (m) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Delete:
            return "DELETE";
        case Method::Patch:
            return "PATCH";
        case Method::Options:
            return "OPTIONS";
        case Method::Head:
            return "HEAD";
        case Method::Other:
            return "OTHER";
    }
    // Reached only for a value outside the enumerators.
    return "OTHER";
}

bool HeaderLess::operator()(const std::string& a, const std::string& b) const {
    // Compares byte by byte after ASCII lowercasing. So "Content-Type" and "content-type" are the
    // same key in Headers, and a lookup by either spelling finds the same entry.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> Request::header(const std::string& name) const {
    // The map's comparator makes this lookup case-insensitive.
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Request::queryParam(const std::string& name) const {
    // query is a multimap. With a repeated key, find returns an iterator to one element with that
    // key, and which one is not specified.
    auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

json::value Request::jsonBody() const {
    // An empty body reads as an empty object, so handlers can look up optional fields without a
    // special case.
    if (body.empty()) return json::object();
    boost::system::error_code ec;
    json::value v = json::parse(body, ec);
    if (ec) throw HttpError(400, "请求体不是有效的 JSON");
    return v;
}

Response Response::json(const json::value& v, unsigned status) {
    Response r;
    r.status = status;
    r.body = writeJson(v);
    return r;
}

Response Response::eventStream(std::function<void(std::shared_ptr<StreamSink>)> onOpen) {
    Response r;
    r.contentType = "text/event-stream";
    r.onStream = std::move(onOpen);
    return r;
}

Response Response::noContent() {
    Response r;
    r.status = 204;
    // A 204 carries no body. The JSON default type is cleared, so the server writes no
    // Content-Type header.
    r.contentType.clear();
    return r;
}

Response Response::text(std::string body, unsigned status, std::string contentType) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Response Response::error(unsigned status, const std::string& message) {
    json::object o;
    o["message"] = message;
    o["statusCode"] = status;
    return json(o, status);
}

Response Response::errors(unsigned status, const std::vector<std::string>& messages) {
    json::object o;
    json::array arr;
    for (const auto& m : messages) arr.emplace_back(m);
    o["message"] = std::move(arr);
    o["statusCode"] = status;
    return json(o, status);
}

Response HttpError::toResponse() const {
    // The array form is used only for two or more messages. With one or no message the answer uses
    // what(), which the vector constructor set to the first message or to empty text.
    if (messages_.size() > 1) return Response::errors(status_, messages_);
    return Response::error(status_, what());
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view in, bool plusIsSpace) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // An escape needs two more characters. With i at '%' and size n, i + 2 must be below
            // n; e.g. "abc%4" has n = 5 and i = 3, and 5 >= 5, so it is refused.
            if (i + 2 >= in.size()) return std::nullopt;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // Two hex digits form one byte, e.g. "%E4" gives 14 * 16 + 4 = 228. Multi-byte UTF-8
            // is rebuilt one byte at a time.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::multimap<std::string, std::string> parseQuery(std::string_view query) {
    std::multimap<std::string, std::string> out;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        // The last pair, with no '&' after it, takes the rest of the text and ends the loop.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty segments from "&&" or from a leading or trailing '&' are skipped.
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        auto key = percentDecode(pair.substr(0, eq), true);
        // A key with no '=' gets an empty value, e.g. "c" gives c = "".
        auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                  : percentDecode(pair.substr(eq + 1), true);
        if (!key || !value) continue;  // malformed escapes: the pair is dropped
        out.emplace(std::move(*key), std::move(*value));
    }
    return out;
}

}  // namespace korvex::http
