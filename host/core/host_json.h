// JSON as the host speaks it: nlohmann's ordered flavour, so that objects keep
// the key order in which they are built.
#pragma once

#include <nlohmann/json.hpp>

namespace korvex::host {
using Json = nlohmann::ordered_json;
}
