// Serves the built client from a directory. Paths under /api/ are never
// served from here; any other path that names no file gets index.html so that
// client routes such as /funds/journal load the page (but a missing file
// under /assets/ or /locales/ is a 404).
#pragma once

#include <string>

#include "http/router.hpp"

namespace korvex::http {

Handler staticFiles(const std::string& root);
std::string contentTypeFor(const std::string& path);

}  // namespace korvex::http
