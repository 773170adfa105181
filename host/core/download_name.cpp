/*
 * Turns an arbitrary proposed download name into one file name. It strips directories, replaces
 * forbidden bytes, trims blanks and trailing dots, shortens long names at a UTF-8 boundary while
 * keeping a short extension, and then prefixes reserved Windows device names. numberedFileName
 * builds " (n)" variants around the same extension-dot rule.
 */
#include "download_name.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace korvex::host {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

// Bytes 0x80 and above pass through, so multi-byte UTF-8 names stay intact.
bool isForbidden(unsigned char c) {
    if (c < 0x20 || c == 0x7f) return true;
    static constexpr std::string_view kForbidden = "/\\:*?\"<>|";
    return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Position of the extension's dot, or npos; a leading dot does not count.
std::size_t extensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return (dot == std::string_view::npos || dot == 0) ? std::string_view::npos : dot;
}

// Only the part before the first dot counts, with trailing spaces dropped and case folded.
// "nul.xlsx" gives stem NUL, which is reserved; "CONSOLE.xlsx" does not; "COM0" does not, because
// the digit must be 1 to 9.
bool isReservedOnWindows(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence.
std::string_view utf8Prefix(std::string_view s, std::size_t n) {
    if (s.size() <= n) return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

}  // namespace

std::string safeFileName(std::string_view proposed) {
    // Only the last component survives: "../../etc/passwd" gives "passwd", and "dir/" gives an
    // empty name, which becomes "download".
    const std::size_t slash = proposed.find_last_of("/\\");
    if (slash != std::string_view::npos) proposed = proposed.substr(slash + 1);

    std::string name;
    name.reserve(proposed.size());
    for (char c : proposed) name += isForbidden(static_cast<unsigned char>(c)) ? '_' : c;

    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && (isBlank(name.back()) || name.back() == '.')) name.pop_back();
    const auto firstKept = std::find_if_not(name.begin(), name.end(), isBlank);
    name.erase(name.begin(), firstKept);
    if (name.empty()) return "download";

    // The extension is kept only if it is at most 16 bytes including its dot. Example: 250 'a' +
    // ".xlsx" is 255 bytes; the extension is 5 bytes, so the stem is cut to 195, giving 200.
    if (name.size() > kMaxNameBytes) {
        const std::size_t dot = extensionDot(name);
        const std::string ext = (dot != std::string::npos && name.size() - dot <= 16)
                                    ? name.substr(dot)
                                    : std::string();
        const std::string_view stem = std::string_view(name).substr(0, name.size() - ext.size());
        name = std::string(utf8Prefix(stem, kMaxNameBytes - ext.size())) + ext;
    }
    // The reserved-name check runs on the final, possibly shortened name.
    if (isReservedOnWindows(name)) name.insert(0, "_");
    return name;
}

std::string numberedFileName(std::string_view name, int n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The last dot counts, so ("report.v2.xlsx", 12) gives "report.v2 (12).xlsx".
    const std::size_t dot = extensionDot(name);
    if (dot == std::string_view::npos) return std::string(name) + suffix;
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

}  // namespace korvex::host
