// The signed-in user's profile and picture.
#include "app/context.hpp"
#include "app/token.hpp"
#include "common/time.hpp"
#include "http/body.hpp"
#include "http/multipart.hpp"
#include "modules/auth/password.hpp"

namespace korvex::platform {

namespace json = boost::json;
using http::HttpError;

namespace {

// 2 MiB, that is 2,097,152 bytes, measured on the uploaded file part.
constexpr size_t kMaxAvatarBytes = 2 * 1024 * 1024;

// The kind of image by its first bytes; the declared type is not trusted.
std::optional<std::string> imageType(const std::string& data) {
    // Checks the standard PNG signature, then the JPEG start-of-image marker; anything else,
    // including GIF or SVG, gives nullopt.
    if (data.size() >= 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
    if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF)
        return "image/jpeg";
    return std::nullopt;
}

// Maps the URL-safe alphabet to the standard one and pads to a multiple of 4; one input byte gives
// "AA" then "AA==".
std::string base64Encode(const std::string& in) {
    std::string url = token::base64UrlEncode(in);
    for (auto& c : url) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (url.size() % 4) url += '=';
    return url;
}

// The inverse: strips the padding and restores the URL-safe alphabet, returning whatever
// token::base64UrlDecode returns.
std::optional<std::string> base64Decode(std::string in) {
    while (!in.empty() && in.back() == '=') in.pop_back();
    for (auto& c : in) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return token::base64UrlDecode(in);
}

// Uploaded pictures are stored as "upload:<id>" and served from this server;
// the address is built from the request's own origin.
std::string avatarAddress(const std::optional<std::string>& stored, const http::Request& req,
                          const App& app) {
    // A null or empty stored value yields an empty address.
    if (!stored || stored->empty()) return {};
    // Anything not starting with "upload:", such as a preset path, is returned as stored.
    if (stored->rfind("upload:", 0) != 0) return *stored;
    std::string host = req.header("Host").value_or("127.0.0.1");
    std::string scheme = app.settings.secureCookies ? "https" : "http";
    // substr(7) drops the 7-character "upload:" prefix, so "upload:ab12" becomes
    // ".../api/v1/users/avatars/ab12"; a missing Host falls back to 127.0.0.1.
    return scheme + "://" + host + "/api/v1/users/avatars/" + stored->substr(7);
}

bool acceptablePreset(const std::string& url) {
    // Length must be 1 to 2000, with no control characters, quotes, angle brackets, backslashes or
    // spaces.
    if (url.empty() || url.size() > 2000) return false;
    // "//evil.example/a.png" starts with "//" and "javascript:..." matches no allowed prefix, so
    // both are refused.
    for (unsigned char c : url)
        if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '\\' || c == ' ') return false;
    // Images of the client itself ("/avatars/...") or of the web.
    return (url[0] == '/' && url.rfind("//", 0) != 0) || url.rfind("https://", 0) == 0 ||
           url.rfind("http://", 0) == 0;
}

}  // namespace

void registerUserRoutes(http::Router& router, App& app) {
    router.get("/api/v1/users/me", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        auto r = app.db.query(
            "SELECT id, username, display_name, email, avatar_url FROM users WHERE id = ?",
            {ctx.userId});
        // A valid token whose user row is gone is treated as an expired sign-in.
        if (r.rows.empty()) throw HttpError(401, kSignInExpired);
        const auto& u = r.rows[0];
        json::object o{{"id", u.getString(0)},
                       {"username", u.getString(1)},
                       {"displayName", u.getString(2)},
                       {"email", u.isNull(3) ? json::value(nullptr) : json::value(u.getString(3))},
                       {"avatarUrl", avatarAddress(u.optString(4), req, app)}};
        return http::Response::json(o);
    });

    router.post("/api/v1/users/me/avatar/preset", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        auto body = http::requireObject(req.jsonBody());
        std::string url = http::requireString(body, "presetUrl");
        // The accepted URL is stored exactly as sent.
        if (!acceptablePreset(url)) throw HttpError(400, "presetUrl 不是有效的图片地址");
        app.db.exec("UPDATE users SET avatar_url = ? WHERE id = ?", {url, ctx.userId});
        return http::Response::json(json::object{{"avatarUrl", url}});
    });

    router.post("/api/v1/users/me/avatar", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        // A body that cannot be parsed as multipart, for example "not multipart at all", gives
        // 400.
        auto parts = http::parseMultipart(req.header("Content-Type").value_or(""), req.body);
        if (!parts) throw HttpError(400, "请以 multipart/form-data 上传头像");
        const http::FormPart* file = nullptr;
        // If several parts are named "file", the last one wins.
        for (const auto& p : *parts)
            if (p.name == "file") file = &p;
        if (!file) throw HttpError(400, "file 不能为空");
        // Size is checked before type, so an oversized JPEG gives 413 rather than being sniffed.
        if (file->data.size() > kMaxAvatarBytes) throw HttpError(413, "头像不能超过 2 MB");
        auto type = imageType(file->data);
        if (!type) throw HttpError(415, "头像只支持 PNG 或 JPEG 图片");
        // The random id is both the row key and the public address of the picture.
        std::string id = auth::randomHex(16);
        // In one transaction the new image is inserted, the user's older images are deleted and
        // the user is pointed at the new one. Any failure leaves the previous picture in place,
        // and success leaves one image for the user.
        app.db.transaction([&](db::Connection& c) {
            c.exec(
                "INSERT INTO avatar_images (id, user_id, content_type, data_base64, created_at) "
                "VALUES (?, ?, ?, ?, ?)",
                {id, ctx.userId, *type, base64Encode(file->data), nowMillis()});
            c.exec("DELETE FROM avatar_images WHERE user_id = ? AND id <> ?", {ctx.userId, id});
            c.exec("UPDATE users SET avatar_url = ? WHERE id = ?", {"upload:" + id, ctx.userId});
        });
        return http::Response::json(
            json::object{{"avatarUrl", avatarAddress("upload:" + id, req, app)}});
    });

    // Pictures are served without sign-in (an <img> cannot send a token); the
    // address is an unguessable id.
    router.get("/api/v1/users/avatars/{id}", [&app](http::Request& req) {
        // No sign-in is required here; the id alone selects the picture.
        auto r = app.db.query("SELECT content_type, data_base64 FROM avatar_images WHERE id = ?",
                              {req.params.at("id")});
        if (r.rows.empty()) throw HttpError(404, "Not Found");
        auto data = base64Decode(r.rows[0].getString(1));
        // Stored data that fails to decode is answered as not found.
        if (!data) throw HttpError(404, "Not Found");
        auto res = http::Response::text(std::move(*data), 200, r.rows[0].getString(0));
        // The id changes with every upload, so the same address always serves the same bytes and
        // can be cached for a day.
        res.headers.emplace_back("Cache-Control", "public, max-age=86400");
        return res;
    });
}

}  // namespace korvex::platform
