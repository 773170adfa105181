/*
 * Splits a multipart/form-data body into its parts. The boundary comes from the Content-Type
 * header. Each part's header lines are scanned for the disposition name, the filename and the
 * content type. The part's data runs up to the CRLF that comes before the next delimiter. Any
 * structural fault, from a missing boundary to an unterminated part, makes the whole call yield
 * nullopt and never a partial list.
 */
#include "http/multipart.hpp"

#include <algorithm>
#include <cctype>

namespace korvex::http {

namespace {

// Only ASCII letters change. Each byte goes through unsigned char so that bytes above 127 reach
// tolower as non-negative values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Value of a parameter (name="x" or name=x) in a header value.
std::optional<std::string> headerParam(const std::string& value, const std::string& param) {
    // The search runs on a lowercased copy, so "BOUNDARY=" matches too. The value is then cut from
    // the original text, which has the same length, so its case is kept.
    std::string lv = lower(value);
    size_t pos = 0;
    while ((pos = lv.find(param + "=", pos)) != std::string::npos) {
        // A hit counts only at the start of the value or after ';' or ' ', so a search for name=
        // does not stop inside filename=. E.g. in `form-data; filename="a"; name="b"` the first
        // hit follows 'e' and is skipped; the second follows ' ' and yields b.
        bool boundaryOk = pos == 0 || lv[pos - 1] == ';' || lv[pos - 1] == ' ';
        size_t start = pos + param.size() + 1;
        if (!boundaryOk) {
            pos = start;
            continue;
        }
        if (start < value.size() && value[start] == '"') {
            size_t end = value.find('"', start + 1);
            // An opening quote with no closing quote yields nullopt. For boundary this refuses the
            // body; for name and filename the caller turns it into an empty string.
            if (end == std::string::npos) return std::nullopt;
            return value.substr(start + 1, end - start - 1);
        }
        size_t end = value.find(';', start);
        std::string v =
            value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<FormPart>> parseMultipart(const std::string& contentType,
                                                    const std::string& body) {
    // rfind with position 0 is a prefix test, so parameters may follow the media type.
    if (lower(contentType).rfind("multipart/form-data", 0) != 0) return std::nullopt;
    auto boundary = headerParam(contentType, "boundary");
    // An empty boundary or one longer than 200 bytes is refused before any search of the body.
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
    const std::string delim = "--" + *boundary;
    std::vector<FormPart> parts;
    size_t pos = body.find(delim);
    if (pos == std::string::npos) return std::nullopt;
    for (;;) {
        pos += delim.size();
        // After every delimiter, either "--" must follow (the closing delimiter, which returns the
        // parts gathered so far, possibly none) or CRLF must follow (another part). Anything else
        // is malformed.
        if (body.compare(pos, 2, "--") == 0) return parts;  // closing delimiter
        if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
        pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) return std::nullopt;
        FormPart part;
        size_t line = pos;
        while (line < headEnd) {
            size_t eol = body.find("\r\n", line);
            // The last header line has no CRLF of its own before headEnd, so it is cut at headEnd.
            if (eol == std::string::npos || eol > headEnd) eol = headEnd;
            std::string h = body.substr(line, eol - line);
            auto colon = h.find(':');
            if (colon != std::string::npos) {
                std::string name = lower(h.substr(0, colon));
                std::string value = h.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                if (name == "content-disposition") {
                    part.name = headerParam(value, "name").value_or("");
                    part.filename = headerParam(value, "filename").value_or("");
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            // Steps over the CRLF. After the last line this lands at headEnd + 2, which ends the
            // loop.
            line = eol + 2;
        }
        size_t dataStart = headEnd + 4;
        // The CRLF before the next delimiter belongs to that delimiter, so it is left out of the
        // part's data.
        size_t next = body.find("\r\n" + delim, dataStart);
        if (next == std::string::npos) return std::nullopt;
        part.data = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // pos now points at the delimiter itself, so the loop's first step skips past it.
        pos = next + 2;
    }
}

}  // namespace korvex::http
