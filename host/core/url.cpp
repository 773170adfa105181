/*
 * Parses URL strings into Url values and provides the UTF-8, percent-encoding, host and
 * form-decoding helpers that parsing needs. parseUrl decodes the text to code points, trims it,
 * and runs a state machine in which each state fills Url fields and hands control on, sometimes
 * stepping back so that the next state reads the same code point again. Hosts go through
 * parseHost, which picks IPv6, opaque, IPv4 or domain handling; domains are mapped and
 * Punycode-encoded label by label. No base URL is used, so input without a scheme fails. href and
 * pathname rebuild text from the filled fields.
 */
#include "url.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace korvex::host {

namespace {

// Read for any position outside the input; it lies above every Unicode code point, so it never
// matches real text.
constexpr char32_t kEof = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;

// ---- UTF-8 ------------------------------------------------------------------

std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    // needed is how many continuation bytes the current sequence still requires and seen is how
    // many have arrived. lower and upper bound the next byte; they are narrowed only for the first
    // continuation byte, which rejects overlong forms, surrogates and values past U+10FFFF.
    int needed = 0, seen = 0;
    unsigned lower = 0x80, upper = 0xBF;
    char32_t cp = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (b <= 0x7F) {
                out += static_cast<char32_t>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                cp = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                // E0 must be followed by A0–BF and ED by 80–9F, which excludes three-byte overlong
                // encodings and the surrogate range.
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                cp = b & 0xF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                // F0 requires 90–BF and F4 requires 80–8F, so four-byte sequences stay between
                // U+10000 and U+10FFFF.
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                cp = b & 0x7;
            } else {
                // Bytes 80–C1 and F5–FF never start a sequence, and each one becomes a single
                // replacement character.
                out += kReplacement;
            }
            continue;
        }
        // A byte outside the allowed range ends the broken sequence with one U+FFFD. Stepping i
        // back makes the same byte be read again as a possible lead byte, so E0 80 gives two
        // U+FFFD: one for the cut-off sequence and one for the stray 80.
        if (b < lower || b > upper) {
            cp = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out += kReplacement;
            --i;  // the byte starts over
            continue;
        }
        // After the first continuation byte, the range returns to the normal 80–BF.
        lower = 0x80;
        upper = 0xBF;
        // Six payload bits per continuation byte: for C3 A9, cp starts at 0x03 and becomes (0x03
        // << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
        if (++seen == needed) {
            out += cp;
            cp = 0;
            needed = seen = 0;
        }
    }
    // Input that ends mid-sequence yields a single U+FFFD, however many bytes were missing.
    if (needed != 0) out += kReplacement;
    return out;
}

// Writes c as one to four UTF-8 bytes, chosen by its magnitude; U+00E9 falls in the two-byte case
// and gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

// ---- percent-encoding ---------------------------------------------------------

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// Bytes below 0x20 or above 0x7E belong to every set, so every non-ASCII UTF-8 byte is escaped.
// The named sets nest: Userinfo contains Path, Path contains Query, and SpecialQuery is Query plus
// the apostrophe.
bool inEncodeSet(unsigned char b, EncodeSet set) {
    if (b < 0x20 || b > 0x7E) return true;
    switch (set) {
        case EncodeSet::C0Control:
            return false;
        case EncodeSet::Fragment:
            return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
        case EncodeSet::Query:
            return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
        case EncodeSet::SpecialQuery:
            return inEncodeSet(b, EncodeSet::Query) || b == '\'';
        case EncodeSet::Path:
            return inEncodeSet(b, EncodeSet::Query) || b == '?' || b == '`' || b == '{' || b == '}';
        case EncodeSet::Userinfo:
            // The range '[' through '^' covers '[', '\', ']' and '^'.
            return inEncodeSet(b, EncodeSet::Path) || b == '/' || b == ':' || b == ';' ||
                   b == '=' || b == '@' || (b >= '[' && b <= '^') || b == '|';
    }
    return false;
}

void percentEncodeBytes(std::string& out, std::string_view bytes, EncodeSet set) {
    // Escapes use upper-case hex, so byte 0xC3 becomes %C3.
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char b : bytes) {
        if (inEncodeSet(b, set)) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += static_cast<char>(b);
        }
    }
}

// The code point is turned into UTF-8 first and each resulting byte is judged on its own, so é
// becomes %C3%A9 in every set.
void percentEncode(std::string& out, char32_t c, EncodeSet set) {
    std::string bytes;
    appendUtf8(bytes, c);
    percentEncodeBytes(out, bytes, set);
}

// -1 marks a character that is not a hex digit; callers test for it before using the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        // A '%' is decoded only when two hex digits follow; anything else, such as %zz, is copied
        // as it stands. The output is raw bytes and need not be valid UTF-8.
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 &&
            hexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// ---- character classes ---------------------------------------------------------

bool isAsciiAlpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isAsciiHexDigit(char32_t c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char32_t asciiLower(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// These code points may never appear in a host, opaque or not; the domain check below adds C0
// controls, '%' and 0x7F.
bool isForbiddenHostCodePoint(char32_t c) {
    switch (c) {
        case 0x00:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

bool isForbiddenDomainCodePoint(char32_t c) {
    return isForbiddenHostCodePoint(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Returns -1 for file and for non-special schemes. No parsed port (0 to 65535) can equal -1, so
// only these schemes drop a default port.
int specialDefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

bool isSpecialScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}

// Matches an ASCII letter followed by ':' or, unless normalizedOnly is set, by '|'; "C|" matches
// only when normalizedOnly is false.
bool isWindowsDriveLetter(std::u32string_view s, bool normalizedOnly = false) {
    return s.size() == 2 && isAsciiAlpha(s[0]) && (s[1] == ':' || (!normalizedOnly && s[1] == '|'));
}

// Byte-string form of the overload above, used on segments that are already encoded.
bool isWindowsDriveLetter(std::string_view s, bool normalizedOnly = false) {
    return s.size() == 2 && isAsciiAlpha(static_cast<unsigned char>(s[0])) &&
           (s[1] == ':' || (!normalizedOnly && s[1] == '|'));
}

std::string lowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(asciiLower(static_cast<unsigned char>(c)));
    return s;
}

// Dot segments are also recognised in percent-encoded spellings, compared case-insensitively,
// because Path encoding leaves a literal "%2e" untouched.
bool isSingleDot(std::string_view s) {
    return s == "." || lowerAscii(std::string(s)) == "%2e";
}

bool isDoubleDot(std::string_view s) {
    const std::string l = lowerAscii(std::string(s));
    // For example, ".%2E" lowers to ".%2e" and counts as "..".
    return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// ---- Punycode (RFC 3492) ------------------------------------------------------------

constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72,
                   kInitialN = 128;

// Bias adaptation: delta is damped by kDamp on the first call and halved on later ones, then grown
// by delta/numPoints. It is then divided by 35 until small enough, and each division adds kBase to
// the result.
uint32_t adapt(uint32_t delta, uint32_t numPoints, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / numPoints;
    uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Maps digit values 0–25 to 'a'–'z' and 26–35 to '0'–'9'.
char encodeDigit(uint32_t d) {
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

std::optional<std::string> punycodeEncode(std::u32string_view input) {
    std::string out;
    // The ASCII code points are copied first, in their original order; the '-' separator is added
    // only when at least one was copied.
    for (char32_t c : input) {
        if (c < 0x80) out += static_cast<char>(c);
    }
    const uint32_t basic = static_cast<uint32_t>(out.size());
    uint32_t h = basic;
    if (basic > 0) out += '-';
    uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
    // Each pass handles the smallest code point m not yet encoded, and delta counts the insertion
    // steps passed. For "bücher" the output starts "bcher-" with h = 5 and m = 0xFC, so delta =
    // (0xFC - 0x80) * 6 = 744; the 'b' before ü adds 1, giving 745.
    while (h < input.size()) {
        uint32_t m = UINT32_MAX;
        for (char32_t c : input) {
            if (c >= n && c < m) m = c;
        }
        // An overflow of delta is reported as failure instead of wrapping.
        if (uint64_t{m - n} * (h + 1) + delta > UINT32_MAX) return std::nullopt;
        delta += (m - n) * (h + 1);
        n = m;
        for (char32_t c : input) {
            if (c < n && ++delta == 0) return std::nullopt;
            if (c == n) {
                uint32_t q = delta;
                // Writes delta as a variable-length number whose thresholds t come from the bias.
                // With 745 and bias 72 this writes 10 ('k'), then 21 ('v'), then the final digit 0
                // ('a'), giving "bcher-kva".
                for (uint32_t k = kBase;; k += kBase) {
                    uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
                    if (q < t) break;
                    out += encodeDigit(t + (q - t) % (kBase - t));
                    q = (q - t) / (kBase - t);
                }
                out += encodeDigit(q);
                // The first adaptation after the basic code points uses the damped form.
                bias = adapt(delta, h + 1, h == basic);
                delta = 0;
                ++h;
            }
        }
        // Steps past the code point just handled, so the next pass looks for a larger one.
        ++delta;
        ++n;
    }
    return out;
}

std::optional<std::u32string> punycodeDecode(std::string_view input) {
    std::u32string out;
    // Everything before the last '-' is literal ASCII; without a '-', the whole input is encoded
    // digits.
    size_t b = input.rfind('-');
    if (b == std::string_view::npos) b = 0;
    for (size_t j = 0; j < b; ++j) {
        if (static_cast<unsigned char>(input[j]) >= 0x80) return std::nullopt;
        out += static_cast<char32_t>(input[j]);
    }
    uint32_t n = kInitialN, i = 0, bias = kInitialBias;
    // Each outer pass reads one variable-length number and turns it into one inserted code point.
    for (size_t in = b > 0 ? b + 1 : 0; in < input.size();) {
        uint32_t oldi = i, w = 1;
        for (uint32_t k = kBase;; k += kBase) {
            if (in >= input.size()) return std::nullopt;
            char c = input[in++];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = c - '0' + 26;
            else if (c >= 'a' && c <= 'z')
                digit = c - 'a';
            else if (c >= 'A' && c <= 'Z')
                digit = c - 'A';
            else
                return std::nullopt;
            // Overflow checks on both i and w make oversized input fail instead of wrapping.
            if (digit > (UINT32_MAX - i) / w) return std::nullopt;
            i += digit * w;
            uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
            if (digit < t) break;
            if (w > UINT32_MAX / (kBase - t)) return std::nullopt;
            w *= kBase - t;
        }
        // len counts the output positions, including the one being filled: i / len advances n and
        // i % len picks the position. For "bcher-kva", i = 745 and len = 6, so n = 128 + 124 =
        // 0xFC, which is inserted at index 1 to give "bücher".
        const uint32_t len = static_cast<uint32_t>(out.size()) + 1;
        bias = adapt(i - oldi, len, oldi == 0);
        if (i / len > UINT32_MAX - n) return std::nullopt;
        n += i / len;
        i %= len;
        // Results past U+10FFFF or in the surrogate range fail.
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
        out.insert(out.begin() + i, static_cast<char32_t>(n));
        ++i;
    }
    return out;
}

// ---- hosts -----------------------------------------------------------------------------

// The part of UTS #46 mapping that this parser applies (see url.h).
char32_t mapDomainCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // These three code points become '.', so they separate labels like an ASCII dot.
    if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) return '.';
    // Full-width forms U+FF01–U+FF5E shift to ASCII 0x21–0x7E and are then lowered, so U+FF21
    // becomes 'A' and then 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) return asciiLower(c - 0xFF01 + 0x21);
    // These ranges shift by a fixed offset (0x20, or 0x50 for U+0400–U+040F), with U+00D7 and
    // U+03A2 left unchanged.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Maps the domain, then handles one label per dot. ASCII labels are kept, and those starting with
// "xn--" must also decode to a valid label; other labels are Punycode-encoded behind "xn--". For
// example, "bücher.example" becomes "xn--bcher-kva.example".
std::optional<std::string> domainToAscii(std::u32string_view domain) {
    std::u32string mapped;
    for (char32_t c : domain) {
        if (c == 0xAD || c == 0x200B) continue;  // soft hyphen and zero width space map to nothing
        mapped += mapDomainCodePoint(c);
    }
    std::string out;
    size_t start = 0;
    while (true) {
        size_t dot = mapped.find(U'.', start);
        std::u32string_view label = std::u32string_view(mapped).substr(
            start, dot == std::u32string::npos ? dot : dot - start);
        const bool ascii =
            std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; });
        if (ascii) {
            std::string l = encodeUtf8(label);
            // Mapping has already lowered A–Z, so this test also catches a prefix written as
            // "XN--".
            if (l.size() >= 4 && l.compare(0, 4, "xn--") == 0) {
                auto decoded = punycodeDecode(std::string_view(l).substr(4));
                // An "xn--" label is rejected if it fails to decode, decodes to nothing, holds
                // only ASCII, or holds upper case, U+0080–U+009F or any code point the mapping
                // would still change.
                if (!decoded || decoded->empty() ||
                    std::all_of(decoded->begin(), decoded->end(),
                                [](char32_t c) { return c < 0x80; }) ||
                    std::any_of(decoded->begin(), decoded->end(), [](char32_t c) {
                        return (c >= 'A' && c <= 'Z') || (c >= 0x80 && c < 0xA0) ||
                               mapDomainCodePoint(c) != c;
                    })) {
                    return std::nullopt;
                }
            }
            out += l;
        } else {
            auto encoded = punycodeEncode(label);
            if (!encoded) return std::nullopt;
            out += "xn--" + *encoded;
        }
        if (dot == std::u32string::npos) break;
        out += '.';
        start = dot + 1;
    }
    // An empty domain ends up here as an empty result and fails.
    if (out.empty()) return std::nullopt;
    // The check runs on the final ASCII form, so a forbidden character in any label fails here.
    for (unsigned char c : out) {
        if (isForbiddenDomainCodePoint(c)) return std::nullopt;
    }
    return out;
}

// IPv4 number: decimal, 0x hex or 0-prefixed octal. Values beyond 2^32 are
// clamped above it (they fail the range checks anyway).
std::optional<uint64_t> parseIpv4Number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int radix = 10;
    // "0x" or "0X" selects hex, and any other string of two or more characters with a leading zero
    // selects octal: "0x7f" is 127 and "010" is 8, while "0" stays decimal.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        radix = 16;
    } else if (s.size() >= 2 && s[0] == '0') {
        s.remove_prefix(1);
        radix = 8;
    }
    // A bare prefix such as "0x" counts as 0.
    if (s.empty()) return 0;
    uint64_t v = 0;
    for (char c : s) {
        int d = hexValue(c);
        if (d < 0 || d >= radix || (radix == 10 && !isAsciiDigit(static_cast<unsigned char>(c)))) {
            return std::nullopt;
        }
        // Clamping at 2^40 keeps v * 16 within 64 bits; a value that large already exceeds every
        // limit in parseIpv4.
        v = std::min<uint64_t>(v * radix + d, uint64_t{1} << 40);
    }
    return v;
}

// Always returns at least one part; leading, doubled or trailing dots produce empty parts.
std::vector<std::string_view> splitDots(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

// Decides whether a host must be read as IPv4. One trailing empty label is ignored, then the last
// label counts if it is all digits or parses as a hex or octal number. "example.com" gives false,
// while "a.0x10" and "1.2.3.4." give true.
bool endsInNumber(std::string_view s) {
    auto parts = splitDots(s);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) {
            return isAsciiDigit(static_cast<unsigned char>(c));
        })) {
        return true;
    }
    return parseIpv4Number(last).has_value();
}

std::optional<std::string> parseIpv4(std::string_view s) {
    auto parts = splitDots(s);
    // A single trailing dot is dropped, as in endsInNumber.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<uint64_t> numbers;
    for (auto p : parts) {
        auto n = parseIpv4Number(p);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    // Every part but the last must fit in one byte; the last part fills the remaining 5 - count
    // bytes.
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;
    uint64_t ipv4 = numbers.back();
    for (size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((ipv4 >> shift) & 0xFF);
        if (shift) out += '.';
    }
    return out;
}

// Parses the text inside the brackets into eight 16-bit pieces and prints the canonical form.
// compress records the piece index where "::" stood; pieces parsed after it are moved to the end
// afterwards.
std::optional<std::string> parseIpv6(std::u32string_view input) {
    std::array<uint16_t, 8> address{};
    size_t pieceIndex = 0;
    std::optional<size_t> compress;
    size_t p = 0;
    auto at = [&](size_t i) -> char32_t { return i < input.size() ? input[i] : kEof; };
    // A leading ':' is valid only as part of "::".
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++pieceIndex;
    }
    while (at(p) != kEof) {
        // A ninth piece fails.
        if (pieceIndex == 8) return std::nullopt;
        if (at(p) == ':') {
            // A second "::" fails.
            if (compress) return std::nullopt;
            ++p;
            compress = ++pieceIndex;
            continue;
        }
        uint32_t value = 0;
        int length = 0;
        // A piece has at most four hex digits; a fifth digit is left as the current code point and
        // fails below.
        while (length < 4 && isAsciiHexDigit(at(p))) {
            value = value * 16 + hexValue(static_cast<char>(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            p -= length;
            if (pieceIndex > 6) return std::nullopt;
            int numbersSeen = 0;
            while (at(p) != kEof) {
                std::optional<uint32_t> ipv4Piece;
                if (numbersSeen > 0) {
                    if (at(p) == '.' && numbersSeen < 4)
                        ++p;
                    else
                        return std::nullopt;
                }
                if (!isAsciiDigit(at(p))) return std::nullopt;
                while (isAsciiDigit(at(p))) {
                    uint32_t number = at(p) - '0';
                    if (!ipv4Piece)
                        ipv4Piece = number;
                    else if (*ipv4Piece == 0)
                        return std::nullopt;
                    else
                        ipv4Piece = *ipv4Piece * 10 + number;
                    if (*ipv4Piece > 255) return std::nullopt;
                    ++p;
                }
                address[pieceIndex] =
                    static_cast<uint16_t>(address[pieceIndex] * 0x100 + *ipv4Piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
            }
            if (numbersSeen != 4) return std::nullopt;
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single ':' at the end of the address fails.
            if (at(p) == kEof) return std::nullopt;
        } else if (at(p) != kEof) {
            return std::nullopt;
        }
        address[pieceIndex] = static_cast<uint16_t>(value);
        ++pieceIndex;
    }
    // Moves the pieces after the compress position to the end of the array, last first. For "1::2"
    // the pieces are 1 and 2, with compress 1 and pieceIndex 2; one swap of address[7] with
    // address[1] gives 1:0:0:0:0:0:0:2.
    if (compress) {
        size_t swaps = pieceIndex - *compress;
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0) {
            std::swap(address[pieceIndex], address[*compress + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    } else if (pieceIndex != 8) {
        return std::nullopt;
    }
    // Serialise, compressing the first longest run of two or more zero pieces.
    int bestStart = -1, bestLen = 1;
    // bestLen starts at 1, so only runs of two or more zeros count, and the strict comparison
    // keeps the first of several equal runs.
    for (int i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > bestLen) {
            bestStart = i;
            bestLen = j - i;
        }
        i = j;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        // At the start of the run one ':' is added, or two at position 0 where no earlier piece
        // wrote one, and the following zeros are skipped; 1:0:0:0:0:0:0:2 prints "[1::2]".
        if (i == bestStart) {
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        char buf[8];
        // to_chars prints lower-case hex without leading zeros.
        auto r = std::to_chars(buf, buf + sizeof buf, address[i], 16);
        out.append(buf, r.ptr);
        if (i != 7) out += ':';
    }
    return out + "]";
}

// Picks the host kind: a leading '[' means IPv6, and isOpaque (set by callers for non-special
// schemes) percent-encodes the text in place. Otherwise the text is treated as a domain, and then
// as IPv4 if its last label is numeric.
std::optional<std::string> parseHost(std::u32string_view input, bool isOpaque) {
    if (!input.empty() && input[0] == '[') {
        if (input.back() != ']') return std::nullopt;
        return parseIpv6(input.substr(1, input.size() - 2));
    }
    if (isOpaque) {
        std::string out;
        for (char32_t c : input) {
            if (isForbiddenHostCodePoint(c)) return std::nullopt;
            percentEncode(out, c, EncodeSet::C0Control);
        }
        return out;
    }
    // Percent-decoding works on the UTF-8 bytes and the result is decoded again, so "%C3%BC" and a
    // literal ü give the same domain.
    const std::u32string domain = decodeUtf8(percentDecode(encodeUtf8(input)));
    auto ascii = domainToAscii(domain);
    if (!ascii) return std::nullopt;
    if (endsInNumber(*ascii)) return parseIpv4(*ascii);
    return ascii;
}

// ---- the basic URL parser ---------------------------------------------------------------

enum class State {
    SchemeStart,
    Scheme,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    PathOrAuthority,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// Drops the last path segment. A file URL whose only segment is a normalised drive letter such as
// "C:" keeps it, so ".." cannot climb above the drive.
void shortenPath(Url& url) {
    if (url.scheme == "file" && url.path.size() == 1 && isWindowsDriveLetter(url.path[0], true)) {
        return;
    }
    if (!url.path.empty()) url.path.pop_back();
}

}  // namespace

bool Url::isSpecial() const {
    return isSpecialScheme(scheme);
}

std::string Url::pathname() const {
    // An opaque path is returned as stored; otherwise each segment gets a leading '/', so an empty
    // path gives "".
    if (hasOpaquePath) return opaquePath;
    std::string out;
    for (const auto& seg : path) out += "/" + seg;
    return out;
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        // Userinfo is written only when one of its parts is non-empty; a password alone gives
        // ":pw@".
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    } else if (!hasOpaquePath && path.size() > 1 && path[0].empty()) {
        out += "/.";
    }
    out += pathname();
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::optional<Url> parseUrl(std::string_view text) {
    std::u32string input = decodeUtf8(text);
    {
        // Leading and trailing C0 controls and spaces are trimmed, and tabs and newlines are
        // removed everywhere, before any state runs.
        size_t b = 0, e = input.size();
        while (b < e && input[b] <= 0x20) ++b;
        while (e > b && input[e - 1] <= 0x20) --e;
        std::u32string trimmed;
        for (size_t i = b; i < e; ++i) {
            if (input[i] != 0x09 && input[i] != 0x0A && input[i] != 0x0D) trimmed += input[i];
        }
        input = std::move(trimmed);
    }

    Url url;
    State state = State::SchemeStart;
    std::u32string buffer;
    // atSignSeen and passwordTokenSeen carry userinfo progress across several '@' in the
    // authority; insideBrackets keeps IPv6 colons from being read as the port separator.
    bool atSignSeen = false, insideBrackets = false, passwordTokenSeen = false;
    const auto n = static_cast<std::ptrdiff_t>(input.size());
    // Positions outside the input, including -1 after a step back at p = 0, read as kEof.
    auto at = [&](std::ptrdiff_t i) -> char32_t { return i >= 0 && i < n ? input[i] : kEof; };
    auto remainingStartsWith = [&](std::ptrdiff_t p, char32_t c) { return at(p + 1) == c; };

    // A state that sets --p makes the next iteration reread the same code point in its new state.
    // The exit test comes after the switch, so kEof itself is processed, and again if a state
    // steps back from it.
    for (std::ptrdiff_t p = 0;; ++p) {
        const char32_t c = at(p);
        switch (state) {
            case State::SchemeStart:
                if (isAsciiAlpha(c)) {
                    buffer += asciiLower(c);
                    state = State::Scheme;
                } else {
                    return std::nullopt;  // no scheme and no base URL
                }
                break;
            case State::Scheme:
                if (isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.') {
                    buffer += asciiLower(c);
                } else if (c == ':') {
                    // The scheme is complete, and its kind picks the next state: file, another
                    // special scheme, a non-special scheme followed by '/', or an opaque path.
                    url.scheme = encodeUtf8(buffer);
                    buffer.clear();
                    if (url.scheme == "file") {
                        state = State::File;
                    } else if (url.isSpecial()) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (remainingStartsWith(p, '/')) {
                        state = State::PathOrAuthority;
                        // Consumes the '/' that was only peeked at.
                        ++p;
                    } else {
                        url.hasOpaquePath = true;
                        state = State::OpaquePath;
                    }
                } else {
                    // Any other code point, kEof included, fails, because input without a scheme
                    // has no fallback.
                    return std::nullopt;
                }
                break;
            case State::SpecialAuthoritySlashes:
                // Two slashes are consumed together; anything else is reread in the next state,
                // which skips any run of '/' and '\'.
                if (c == '/' && remainingStartsWith(p, '/')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++p;
                } else {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    --p;
                }
                break;
            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --p;
                }
                break;
            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --p;
                }
                break;
            case State::Authority:
                if (c == '@') {
                    if (atSignSeen) buffer.insert(0, U"%40");
                    atSignSeen = true;
                    for (char32_t bc : buffer) {
                        if (bc == ':' && !passwordTokenSeen) {
                            passwordTokenSeen = true;
                            continue;
                        }
                        percentEncode(passwordTokenSeen ? url.password : url.username, bc,
                                      EncodeSet::Userinfo);
                    }
                    buffer.clear();
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (url.isSpecial() && c == '\\')) {
                    if (atSignSeen && buffer.empty()) return std::nullopt;
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::Host;
                } else {
                    buffer += c;
                }
                break;
            case State::Host:
                // Outside brackets a ':' ends the host and starts the port; an empty host before
                // it fails.
                if (c == ':' && !insideBrackets) {
                    if (buffer.empty()) return std::nullopt;
                    auto host = parseHost(buffer, !url.isSpecial());
                    if (!host) return std::nullopt;
                    url.host = std::move(*host);
                    buffer.clear();
                    state = State::Port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (url.isSpecial() && c == '\\')) {
                    // Steps back so that PathStart sees the terminator. A special scheme needs a
                    // non-empty host, while a non-special one may have an empty host.
                    --p;
                    if (url.isSpecial() && buffer.empty()) return std::nullopt;
                    auto host = parseHost(buffer, !url.isSpecial());
                    if (!host) return std::nullopt;
                    url.host = std::move(*host);
                    buffer.clear();
                    state = State::PathStart;
                } else {
                    // Bracket tracking lets an IPv6 address keep its colons in the buffer.
                    if (c == '[') insideBrackets = true;
                    if (c == ']') insideBrackets = false;
                    buffer += c;
                }
                break;
            case State::Port:
                if (isAsciiDigit(c)) {
                    buffer += c;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (url.isSpecial() && c == '\\')) {
                    if (!buffer.empty()) {
                        uint32_t port = 0;
                        for (char32_t d : buffer) {
                            port = port * 10 + (d - '0');
                            if (port > 65535) return std::nullopt;
                        }
                        if (static_cast<int>(port) == specialDefaultPort(url.scheme)) {
                            url.port.reset();
                        } else {
                            url.port = static_cast<uint16_t>(port);
                        }
                        buffer.clear();
                    }
                    state = State::PathStart;
                    --p;
                } else {
                    // Any other non-digit fails.
                    return std::nullopt;
                }
                break;
            case State::File:
                url.scheme = "file";
                // Every file URL starts with an empty host, which FileHost may replace.
                url.host = "";
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else {
                    state = State::Path;
                    --p;
                }
                break;
            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    state = State::Path;
                    --p;
                }
                break;
            case State::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    // A buffered drive letter such as "C:" or "C|" is not a host; the step back
                    // and the untouched buffer make it the first path segment in the Path state.
                    if (isWindowsDriveLetter(buffer)) {
                        state = State::Path;  // the buffer becomes the first path segment
                    } else if (buffer.empty()) {
                        url.host = "";
                        state = State::PathStart;
                    } else {
                        auto host = parseHost(buffer, false);
                        if (!host) return std::nullopt;
                        // "localhost" is stored as an empty host.
                        if (*host == "localhost") host = "";
                        url.host = std::move(*host);
                        buffer.clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer += c;
                }
                break;
            case State::PathStart:
                // Special schemes always enter Path, consuming one leading slash or backslash.
                // Non-special schemes may start a query or fragment directly, and kEof leaves the
                // path empty.
                if (url.isSpecial()) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    url.query = "";
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::Fragment;
                } else if (c != kEof) {
                    state = State::Path;
                    if (c != '/') --p;
                }
                break;
            case State::Path:
                // A terminator ends the current segment: ".." removes the previous segment and "."
                // adds nothing. If the segment comes last, before a query, a fragment or the end,
                // both add an empty segment so the path ends in '/'. For http, "/a/b/../c" gives
                // ["a", "c"].
                if (c == kEof || c == '/' || (url.isSpecial() && c == '\\') || c == '?' ||
                    c == '#') {
                    const bool slash = c == '/' || (url.isSpecial() && c == '\\');
                    const std::string segment = encodeUtf8(buffer);
                    if (isDoubleDot(segment)) {
                        shortenPath(url);
                        if (!slash) url.path.emplace_back();
                    } else if (isSingleDot(segment) && !slash) {
                        url.path.emplace_back();
                    } else if (!isSingleDot(segment)) {
                        std::string seg = segment;
                        // The first segment of a file path is normalised from "C|" to "C:".
                        if (url.scheme == "file" && url.path.empty() && isWindowsDriveLetter(seg)) {
                            seg[1] = ':';
                        }
                        url.path.push_back(std::move(seg));
                    }
                    buffer.clear();
                    if (c == '?') {
                        url.query = "";
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    }
                } else {
                    // The buffer holds the already percent-encoded segment.
                    std::string enc;
                    // Each code point is encoded as it arrives, so the dot-segment tests see
                    // encoded text; a literal "%2e" passes through unchanged and still counts as a
                    // dot.
                    percentEncode(enc, c, EncodeSet::Path);
                    buffer += decodeUtf8(enc);
                }
                break;
            case State::OpaquePath:
                if (c == '?') {
                    url.query = "";
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::Fragment;
                } else if (c != kEof) {
                    // An opaque path escapes only controls and non-ASCII, leaving '/' and similar
                    // characters as they are.
                    percentEncode(url.opaquePath, c, EncodeSet::C0Control);
                }
                break;
            case State::Query:
                if (c == '#' || c == kEof) {
                    // The query is collected raw and encoded in one go at '#' or at the end;
                    // special schemes also escape the apostrophe.
                    percentEncodeBytes(
                        *url.query, encodeUtf8(buffer),
                        url.isSpecial() ? EncodeSet::SpecialQuery : EncodeSet::Query);
                    buffer.clear();
                    if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    }
                } else {
                    buffer += c;
                }
                break;
            case State::Fragment:
                // Fragment code points are encoded one at a time, and a further '#' is kept as it
                // is.
                if (c != kEof) percentEncode(*url.fragment, c, EncodeSet::Fragment);
                break;
        }
        if (p >= n) break;
    }
    return url;
}

// Splits form-encoded text into name/value pairs in order, keeping duplicate names. Sequences are
// split on '&' and empty ones are skipped; each sequence is split at its first '=', and a missing
// '=' gives an empty value. "a=1&&b&a=2" gives (a,1), (b,""), (a,2).
std::vector<std::pair<std::string, std::string>> parseFormEncoded(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    auto decode = [](std::string_view s) {
        std::string plus(s);
        // '+' becomes a space before percent-decoding, so "%2B" still decodes to '+'. The decode
        // and re-encode round trip turns invalid UTF-8 into U+FFFD.
        std::replace(plus.begin(), plus.end(), '+', ' ');
        return encodeUtf8(decodeUtf8(percentDecode(plus)));
    };
    size_t start = 0;
    // Using <= lets an empty query or a trailing '&' run once more, and the resulting empty
    // sequence is skipped.
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        std::string_view seq = query.substr(
            start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!seq.empty()) {
            size_t eq = seq.find('=');
            std::string_view name = seq.substr(0, eq);
            std::string_view value =
                eq == std::string_view::npos ? std::string_view{} : seq.substr(eq + 1);
            out.emplace_back(decode(name), decode(value));
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return out;
}

}  // namespace korvex::host
