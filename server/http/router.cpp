/*
 * Matches a request path against the registered routes in registration order and runs the first
 * handler whose pattern and method both fit. Paths and patterns are split into non-empty segments,
 * so repeated or trailing slashes do not matter. dispatch turns a thrown HttpError or Refused into
 * its error response. Any other std::exception becomes a logged 500 with a fixed message.
 */
#include "http/router.hpp"

#include "common/log.hpp"
#include "http/refusal_status.hpp"

namespace korvex::http {

// Empty segments are dropped, e.g. "//a/b/" gives {"a", "b"} and "/" gives none.
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j;
    }
    return out;
}

void Router::add(Method method, const std::string& pattern, Handler handler) {
    routes_.push_back(Route{method, splitPath(pattern), std::move(handler)});
}

static bool matchRoute(const std::vector<std::string>& pattern,
                       const std::vector<std::string>& segs,
                       std::map<std::string, std::string>& params) {
    // The segment counts must match, so a "{name}" parameter stands for exactly one non-empty
    // segment.
    if (pattern.size() != segs.size()) return false;
    std::map<std::string, std::string> found;
    for (size_t i = 0; i < segs.size(); ++i) {
        const auto& p = pattern[i];
        if (p.size() >= 2 && p.front() == '{' && p.back() == '}') {
            found[p.substr(1, p.size() - 2)] = segs[i];
        } else if (p != segs[i]) {
            return false;
        }
    }
    // params is written only on a full match, so captures from a failed try never leak into the
    // request.
    params = std::move(found);
    return true;
}

Response Router::dispatch(Request& req) const {
    try {
        auto segs = splitPath(req.path);
        bool pathMatched = false;
        for (const auto& r : routes_) {
            std::map<std::string, std::string> params;
            if (!matchRoute(r.segments, segs, params)) continue;
            pathMatched = true;
            // A HEAD request is served by a GET route; the server later empties the body.
            if (r.method != req.method && !(req.method == Method::Head && r.method == Method::Get))
                continue;
            req.params = std::move(params);
            return r.handler(req);
        }
        // The path fit some route but no method did, so the answer is 405. The fallback runs only
        // when no pattern fits the path.
        if (pathMatched) return Response::error(405, "Method Not Allowed");
        if (fallback_) return fallback_(req);
        return Response::error(404, "Not Found");
    } catch (const HttpError& e) {
        return e.toResponse();
    } catch (const Refused& e) {
        return httpErrorOf(e.refusal()).toResponse();
    } catch (const std::exception& e) {
        // The exception text goes only to the log. The client gets a fixed message with no
        // internal detail.
        log::error("unhandled error on ", methodName(req.method), " ", req.path, ": ", e.what());
        return Response::error(500, "服务器内部错误");
    }
}

}  // namespace korvex::http
