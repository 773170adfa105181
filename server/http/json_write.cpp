/*
 * Serializes Boost.JSON trees by hand so that strings made by exactNumber come out as bare
 * numbers. write walks the tree recursively, sends strings through exactDigits first, and hands
 * everything else to a plain writer. plainDecimal guards both ends: exactNumber refuses bad
 * digits, and exactDigits refuses a marked string whose tail is not a plain decimal, so that
 * string is written as an ordinary quoted string.
 */
#include "http/json_write.hpp"

#include <charconv>
#include <stdexcept>

namespace korvex::http {

namespace {

// Two bytes that never occur in UTF-8 text, so no text from a user or the
// database can pose as an exact number.
constexpr std::string_view kMark = "\xFF\xFE";

// Accepts an optional minus, then digits, then an optional dot followed by digits. "-12" and
// "0.50" pass; "", "-", "1.", ".5", "+1" and "1e3" fail.
bool plainDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (digits == 0) return false;
    if (i == s.size()) return true;
    if (s[i] != '.') return false;
    ++i;
    digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    return digits > 0 && i == s.size();
}

void writeString(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Unescaped bytes are appended in runs rather than one at a time. Bytes 0x80 and above pass
    // through, so UTF-8 stays raw.
    size_t run = 0;  // start of the stretch that needs no escape
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

template <class N>
void writeInteger(std::string& out, N n) {
    // 24 bytes fit any 64-bit integer, which needs at most 20 digits plus a sign.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

void write(std::string& out, const json::value& v) {
    switch (v.kind()) {
        case json::kind::null:
            out += "null";
            return;
        case json::kind::bool_:
            out += v.get_bool() ? "true" : "false";
            return;
        case json::kind::int64:
            writeInteger(out, v.get_int64());
            return;
        case json::kind::uint64:
            writeInteger(out, v.get_uint64());
            return;
        case json::kind::double_:
            // Doubles keep Boost.JSON's own form.
            out += json::serialize(v);
            return;
        case json::kind::string: {
            std::string_view s = v.get_string();
            if (auto digits = exactDigits(v); !digits.empty())
                out += digits;
            else
                writeString(out, s);
            return;
        }
        case json::kind::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v.get_array()) {
                if (!first) out += ',';
                first = false;
                write(out, e);
            }
            out += ']';
            return;
        }
        case json::kind::object: {
            out += '{';
            bool first = true;
            for (const auto& kv : v.get_object()) {
                if (!first) out += ',';
                first = false;
                // Keys are always written as strings, never as exact numbers.
                writeString(out, kv.key());
                out += ':';
                write(out, kv.value());
            }
            out += '}';
            return;
        }
    }
}

}  // namespace

// The mark prefix is what exactDigits and write later look for; without it, the digits would be
// written as a quoted string.
json::value exactNumber(std::string_view digits) {
    if (!plainDecimal(digits))
        throw std::invalid_argument("not a plain decimal: " + std::string(digits));
    std::string s;
    s.reserve(kMark.size() + digits.size());
    s += kMark;
    s += digits;
    return json::value(s);
}

std::string_view exactDigits(const json::value& v) {
    const json::string* s = v.if_string();
    // Requiring more than the mark keeps a bare mark from counting as an empty number.
    if (!s || s->size() <= kMark.size()) return {};
    std::string_view text = *s;
    if (text.substr(0, kMark.size()) != kMark) return {};
    text.remove_prefix(kMark.size());
    return plainDecimal(text) ? text : std::string_view();
}

std::string writeJson(const json::value& v) {
    std::string out;
    // This only sets an initial capacity; the string grows as needed.
    out.reserve(256);
    write(out, v);
    return out;
}

}  // namespace korvex::http
