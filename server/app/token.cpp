/*
 * Implements HS256 JSON Web Tokens and the byte helpers they need: base64url without padding,
 * HMAC-SHA256, SHA-256 hex and an equal-time comparison. sign joins a fixed header and the
 * serialized claims as "head.body" and appends the HMAC of that text. verify recomputes that HMAC
 * before parsing anything, then checks the header's alg and the claims' exp.
 */
#include "app/token.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace korvex::token {

namespace json = boost::json;

std::string base64UrlEncode(std::string_view in) {
    static const char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each full group of 3 bytes gives 4 characters; a remainder of 1 byte gives 2 and of 2 bytes
    // gives 3, with no padding. A 32-byte HMAC thus becomes 43 characters.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += tbl[n >> 18];
        out += tbl[(n >> 12) & 63];
        out += tbl[(n >> 6) & 63];
        out += tbl[n & 63];
    }
    if (i + 1 == in.size()) {
        uint32_t n = uint8_t(in[i]) << 16;
        out += tbl[n >> 18];
        out += tbl[(n >> 12) & 63];
    } else if (i + 2 == in.size()) {
        uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += tbl[n >> 18];
        out += tbl[(n >> 12) & 63];
        out += tbl[(n >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64UrlDecode(std::string_view in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    // A length of 1 mod 4 cannot come from any byte count. '=' padding and any character outside
    // the alphabet are refused, and leftover bits under 8 are dropped.
    if (in.size() % 4 == 1) return std::nullopt;
    std::string out;
    uint32_t buf = 0;
    int bits = 0;
    for (char c : in) {
        int v = val(c);
        if (v < 0) return std::nullopt;
        buf = (buf << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buf >> bits) & 0xff));
        }
    }
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
    // Raw 32 bytes, not hex.
    return std::string(reinterpret_cast<char*>(out), len);
}

std::string sha256Hex(std::string_view data) {
    unsigned char out[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : out) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Lengths are compared first; only equal-length contents are compared in equal time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string sign(const json::object& claims, std::string_view key) {
    std::string head = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    std::string body = base64UrlEncode(json::serialize(claims));
    std::string input = head + "." + body;
    return input + "." + base64UrlEncode(hmacSha256(key, input));
}

std::optional<json::object> verify(std::string_view tok, std::string_view key, int64_t nowSeconds) {
    auto d1 = tok.find('.');
    if (d1 == std::string_view::npos) return std::nullopt;
    auto d2 = tok.find('.', d1 + 1);
    // Exactly two dots, i.e. three segments, or the token is refused.
    if (d2 == std::string_view::npos || tok.find('.', d2 + 1) != std::string_view::npos)
        return std::nullopt;
    auto input = tok.substr(0, d2);
    auto sig = base64UrlDecode(tok.substr(d2 + 1));
    // The signature is checked before the header and body are decoded or parsed.
    if (!sig || !constantTimeEquals(*sig, hmacSha256(key, input))) return std::nullopt;
    auto head = base64UrlDecode(tok.substr(0, d1));
    auto body = base64UrlDecode(tok.substr(d1 + 1, d2 - d1 - 1));
    if (!head || !body) return std::nullopt;
    boost::system::error_code ec;
    auto h = json::parse(*head, ec);
    if (ec || !h.is_object()) return std::nullopt;
    auto alg = h.as_object().if_contains("alg");
    if (!alg || !alg->is_string() || alg->as_string() != "HS256") return std::nullopt;
    auto c = json::parse(*body, ec);
    if (ec || !c.is_object()) return std::nullopt;
    auto exp = c.as_object().if_contains("exp");
    // exp must be a whole number held as int64 and strictly later than now; exp equal to now is
    // already expired.
    if (!exp || !exp->is_int64() || exp->as_int64() <= nowSeconds) return std::nullopt;
    return c.as_object();
}

}  // namespace korvex::token
