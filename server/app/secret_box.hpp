// Enciphering settings that must be usable later (e.g. a provider's client
// secret): AES-256-GCM under a key derived from the server's signing key.
#pragma once

#include <optional>
#include <string>

namespace korvex {

std::string sealSecret(const std::string& plain, const std::string& signingKey);
std::optional<std::string> openSecret(const std::string& sealed, const std::string& signingKey);

}  // namespace korvex
