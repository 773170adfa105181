/*
 * Hashes and checks passwords with argon2id, and makes random passwords and hex strings from
 * OpenSSL's random generator. Every random draw goes through one helper that throws rather than
 * hand back unfilled bytes.
 */
#include "modules/auth/password.hpp"

#include <argon2.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace korvex::auth {

namespace {
constexpr uint32_t kTimeCost = 2;
// The memory cost is in KiB, so 19 * 1024 is 19456 KiB, which is 19 MiB.
constexpr uint32_t kMemoryKiB = 19 * 1024;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

void randomBytes(unsigned char* out, size_t n) {
    // RAND_bytes returns 1 on success; any other result throws, so callers never get a buffer it
    // failed to fill.
    if (RAND_bytes(out, static_cast<int>(n)) != 1)
        throw std::runtime_error("no randomness available");
}
}  // namespace

std::string hashPassword(const std::string& password) {
    unsigned char salt[kSaltBytes];
    randomBytes(salt, sizeof salt);
    size_t len =
        argon2_encodedlen(kTimeCost, kMemoryKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id);
    std::vector<char> encoded(len);
    int rc = argon2id_hash_encoded(kTimeCost, kMemoryKiB, kLanes, password.data(), password.size(),
                                   salt, sizeof salt, kHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("argon2: ") + argon2_error_message(rc));
    // The length from argon2_encodedlen includes the terminating NUL, so the string is built up to
    // that NUL and not to the end of the buffer.
    return std::string(encoded.data());
}

bool verifyPassword(const std::string& encoded, const std::string& password) {
    // A prefix test at position 0: any stored text without the argon2id prefix is refused without
    // calling the library.
    if (encoded.rfind("$argon2id$", 0) != 0) return false;
    return argon2id_verify(encoded.c_str(), password.data(), password.size()) == ARGON2_OK;
}

std::string randomPassword(size_t length) {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr size_t n = sizeof alphabet - 1;
    std::string out;
    while (out.size() < length) {
        unsigned char b;
        randomBytes(&b, 1);
        // The alphabet leaves out look-alike characters, which gives n = 56. Since 256 % 56 is 32,
        // bytes 224 to 255 are drawn again, and each character then gets exactly 4 of the 224
        // accepted values.
        if (b >= 256 - 256 % n) continue;  // no modulo bias
        out.push_back(alphabet[b % n]);
    }
    return out;
}

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    randomBytes(buf.data(), bytes);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (auto b : buf) {
        // The high nibble comes first, so byte 0xA3 gives "a3", and n bytes give 2n lowercase
        // characters.
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

}  // namespace korvex::auth
