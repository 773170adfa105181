// Signed access and identity tokens (JWT, HS256). Issued by the auth module,
// verified for every request by the request context.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::token {

std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256Hex(std::string_view data);
// Equal-time comparison of two byte strings.
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string sign(const boost::json::object& claims, std::string_view key);

// The claims of a token whose signature is valid and whose "exp" (seconds) is
// not past at nowSeconds; nullopt otherwise. Only HS256 is accepted.
std::optional<boost::json::object> verify(std::string_view token, std::string_view key,
                                          int64_t nowSeconds);

}  // namespace korvex::token
