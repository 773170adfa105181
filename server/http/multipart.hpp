// multipart/form-data bodies (RFC 7578).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvex::http {

struct FormPart {
    std::string name;
    std::string filename;  // empty for plain fields
    std::string contentType;
    std::string data;
};

// Parses a body given its Content-Type header; nullopt when the header is not
// multipart/form-data with a boundary, or the body is malformed.
std::optional<std::vector<FormPart>> parseMultipart(const std::string& contentType,
                                                    const std::string& body);

}  // namespace korvex::http
