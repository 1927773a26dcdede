#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Crypto.h"
#include "engine/platform/Result.h"

namespace kit {

// The data store's cipher and file-name encoding. The format is fixed because stored files
// depend on it: AES-256-CBC with PKCS#7 padding, key = SHA-256 of the UTF-8 password, IV = 16
// zero bytes, output = standard padded Base64 of the ciphertext alone. There is no MAC, so a
// wrong key "decrypts" with valid padding about once in 256 tries; DecryptString therefore also
// rejects bytes that are not UTF-8, and callers must parse what they get before trusting it.
class CryptographyManager {
  public:
    static CryptographyManager& instance();

    engine::Result<std::string> EncryptString(std::string_view plainText,
                                              std::string_view password) const;
    // Fails on text that is not Base64, bad padding (a wrong key, damaged data) or plaintext
    // that is not valid UTF-8. The message never holds the key or any decrypted byte.
    engine::Result<std::string> DecryptString(std::string_view cipherText,
                                              std::string_view password) const;

    // Base64 of the UTF-8 bytes with every "/" replaced by "-": the file-name encoding.
    static std::string ToBase64(std::string_view str);
    // MD5 of the text's ASCII bytes (each non-ASCII character counts as '?') as 32 upper-case
    // hexadecimal digits.
    static std::string CalculateMD5Hash(std::string_view input);
    // Each byte as two upper-case hexadecimal digits.
    static std::string StringComposer(const engine::crypto::Bytes& bytes);

    // CalculateMD5Hash(data + salt); the salt is settings "kit.crypto.salt" (7 characters).
    std::string PassCryptography(std::string_view data) const;
    // 8 characters drawn uniformly from 61 letters and digits, from the secure generator.
    std::string GeneratePassword() const;
    // Settings "kit.crypto.solt" (4 characters).
    std::string GetSolt() const;

    // The cipher's key for a password: SHA-256 of its UTF-8 bytes.
    static engine::crypto::Bytes KeyFor(std::string_view password);
    static const engine::crypto::Bytes& ZeroIv();

    static constexpr std::string_view kPasswordAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz012345678";

  private:
    CryptographyManager() = default;
};

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace kit
