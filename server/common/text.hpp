#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace korvex {

// The text without white space at either end.
inline std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The text with LIKE's wildcards and the escape character escaped by a
// backslash (used with ESCAPE '\'), so that it matches only itself.
inline std::string likeEscape(std::string_view s) {
    std::string out;
    for (char ch : s) {
        if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
        out += ch;
    }
    return out;
}

// A LIKE pattern for "contains the text", wildcards in it taken literally.
inline std::string likeContains(std::string_view s) {
    return "%" + likeEscape(s) + "%";
}

}  // namespace korvex
