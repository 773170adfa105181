/*
 * Seals and opens settings secrets with AES-256-GCM under a key derived from the signing key. A
 * sealed value is base64url text of a 12-byte random nonce, then the ciphertext, then the 16-byte
 * tag, and openSecret splits it in that order. Because the key derives from the signing key,
 * changing that key leaves existing sealed values unopenable.
 */
#include "app/secret_box.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "app/token.hpp"

namespace korvex {

namespace {
// HMAC-SHA256 over a fixed label gives 32 bytes, exactly the AES-256 key length, and keeps this
// key apart from the one used to sign tokens.
std::string deriveKey(const std::string& signingKey) {
    return token::hmacSha256(signingKey, "korvex settings secrets v1");
}
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
}  // namespace

std::string sealSecret(const std::string& plain, const std::string& signingKey) {
    std::string key = deriveKey(signingKey);
    // A fresh nonce each time, so sealing the same text twice gives different output.
    unsigned char iv[12];
    if (RAND_bytes(iv, sizeof iv) != 1) throw std::runtime_error("no randomness available");
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string out(reinterpret_cast<char*>(iv), sizeof iv);
    // GCM output is as long as its input; the extra 16 bytes are margin, trimmed by the resize
    // below.
    std::string cipher(plain.size() + 16, '\0');
    int len = 0, total = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          int(plain.size())) != 1)
        throw std::runtime_error("encryption failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total,
                            &len) != 1)
        throw std::runtime_error("encryption failed");
    total += len;
    cipher.resize(total);
    unsigned char tag[16];
    // The tag exists only after the final step, so it is read here.
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag);
    out += cipher;
    out.append(reinterpret_cast<char*>(tag), 16);
    return token::base64UrlEncode(out);
}

std::optional<std::string> openSecret(const std::string& sealed, const std::string& signingKey) {
    auto raw = token::base64UrlDecode(sealed);
    // 28 is 12 nonce bytes plus 16 tag bytes, the size of an empty secret. A 5-byte secret makes
    // 33 bytes, i.e. 44 characters.
    if (!raw || raw->size() < 28) return std::nullopt;
    std::string key = deriveKey(signingKey);
    const auto* iv = reinterpret_cast<const unsigned char*>(raw->data());
    std::string cipher = raw->substr(12, raw->size() - 28);
    std::string tag = raw->substr(raw->size() - 16);
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(cipher.size() + 16, '\0');
    int len = 0, total = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          int(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    // The expected tag must be set before the final step, which fails on a mismatch (another key,
    // altered bytes) and yields nullopt.
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total,
                            &len) != 1)
        return std::nullopt;
    total += len;
    plain.resize(total);
    return plain;
}

}  // namespace korvex
