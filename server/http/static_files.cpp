/*
 * Serves a built client from a root directory through the handler that staticFiles returns, with
 * contentTypeFor choosing the Content-Type from the extension and readFile loading a whole file.
 * The handler refuses /api paths and any method but GET or HEAD. It then builds a relative path
 * from checked segments and requires that the canonical file still lies under the canonical root.
 * Any other path falls back to index.html, except under /assets/ and /locales/. Real files under
 * /assets/ are cached for a year as immutable; everything else, including the fallback page, gets
 * no-cache.
 */
#include "http/static_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvex::http {

namespace fs = std::filesystem;

// The extension is matched exactly and case-sensitively, so "logo.PNG" or a name without an
// extension gets application/octet-stream.
std::string contentTypeFor(const std::string& path) {
    auto ext = fs::path(path).extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".woff") return "font/woff";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

static std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Handler staticFiles(const std::string& rootDir) {
    // The root is canonicalised once, when the handler is built, so the prefix check below
    // compares two canonical paths.
    fs::path root = fs::weakly_canonical(fs::absolute(rootDir));
    return [root](Request& req) -> Response {
        // Only "/api" itself and paths starting with "/api/" are refused here; "/apix" falls
        // through to the file lookup.
        if (req.path.rfind("/api/", 0) == 0 || req.path == "/api")
            return Response::error(404, "Not Found");
        if (req.method != Method::Get && req.method != Method::Head)
            return Response::error(405, "Method Not Allowed");
        // Only plain relative segments: no "..", no backslashes, no drive names.
        fs::path rel;
        bool clean = true;
        for (const auto& seg : splitPath(req.path)) {
            if (seg == "." || seg == ".." || seg.find('\\') != std::string::npos ||
                seg.find(':') != std::string::npos) {
                clean = false;
                break;
            }
            rel /= seg;
        }
        fs::path file = root / rel;
        std::error_code ec;
        // An empty relative path (a request for "/"), a rejected segment or a name that is not a
        // regular file all lead to the index fallback.
        bool found = clean && !rel.empty() && fs::is_regular_file(file, ec);
        if (found) {
            auto canon = fs::weakly_canonical(file, ec);
            // Walks the root's components against the resolved file's; reaching root.end() means
            // the file sits under the root, so a symlink that resolves outside it is treated as
            // not found.
            auto [r, _] = std::mismatch(root.begin(), root.end(), canon.begin(), canon.end());
            found = !ec && r == root.end();
        }
        bool isIndex = !found;
        // A missing script, style sheet or text table is a 404, not the start page.
        if (isIndex && (req.path.rfind("/assets/", 0) == 0 || req.path.rfind("/locales/", 0) == 0))
            return Response::error(404, "Not Found");
        if (isIndex) file = root / "index.html";
        auto body = readFile(file);
        // Also covers a root with no index.html, which yields 404 rather than an empty page.
        if (!body) return Response::error(404, "Not Found");
        Response res = Response::text(std::move(*body), 200, contentTypeFor(file.string()));
        // Only a file actually found under /assets/ gets the long cache, never the index fallback.
        bool hashedAsset = !isIndex && req.path.rfind("/assets/", 0) == 0;
        res.headers.emplace_back("Cache-Control",
                                 hashedAsset ? "public, max-age=31536000, immutable" : "no-cache");
        return res;
    };
}

}  // namespace korvex::http
