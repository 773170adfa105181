// Password hashing with argon2id (encoded form carries its own salt and
// parameters, so they can be raised later without breaking old hashes).
#pragma once

#include <string>

namespace korvex::auth {

std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& encoded, const std::string& password);
// A random password of letters and digits for generated accounts.
std::string randomPassword(size_t length = 16);
// Hex text of n random bytes from the system's CSPRNG.
std::string randomHex(size_t bytes);

}  // namespace korvex::auth
