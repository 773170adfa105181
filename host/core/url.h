// URL parsing after the WHATWG URL Standard, for absolute URLs (no base URL).
//
// Covers what the host needs from links and arguments: the scheme (lower
// case), the host (opaque hosts of non-special schemes keep their case;
// domains of special schemes are lower-cased, IPv4 and IPv6 hosts are
// normalised), the path with dot segments resolved, the query and fragment
// with their percent-encoding, and the serialisation (href).
//
// Known gap: internationalised domain names of special schemes (http, https,
// ws, wss, ftp, file) get ASCII lower-casing, simple case folding of Latin-1,
// Greek and Cyrillic letters, full-width ASCII and ideographic full stops, and
// Punycode; the rest of UTS #46 mapping and validation is not applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvex::host {

struct Url {
    std::string scheme;  // without ":"
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised; IPv6 in brackets; may be ""
    std::optional<uint16_t> port;     // none when absent or the scheme's default
    bool hasOpaquePath = false;
    std::string opaquePath;               // when hasOpaquePath
    std::vector<std::string> path;        // segments otherwise
    std::optional<std::string> query;     // without "?", percent-encoded
    std::optional<std::string> fragment;  // without "#"

    bool isSpecial() const;
    std::string pathname() const;  // "/a/b" or the opaque path
    std::string href() const;
};

// Parses an absolute URL; none when the text is not one. The text is UTF-8;
// invalid sequences count as U+FFFD.
std::optional<Url> parseUrl(std::string_view input);

// application/x-www-form-urlencoded parsing of a query (without "?"): name
// and value pairs in order, "+" as space, percent-decoded, UTF-8 with
// replacement characters.
std::vector<std::pair<std::string, std::string>> parseFormEncoded(std::string_view query);

}  // namespace korvex::host
