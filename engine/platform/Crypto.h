#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Result.h"

// Cryptographic primitives over OpenSSL's libcrypto. Nothing here is hand-rolled.
namespace engine::crypto {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);
std::string ToHex(const Bytes& bytes, bool upperCase = false);

Bytes Sha256(std::string_view data);
Bytes Md5(std::string_view data);

// AES-256-CBC with PKCS#7 padding. The key must be 32 bytes and the IV 16.
Result<Bytes> Aes256CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext);
// Fails on a wrong key or IV size, a length that is not a whole number of blocks, or bad padding.
Result<Bytes> Aes256CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& ciphertext);

// Standard Base64 with padding, no line breaks.
std::string Base64Encode(const Bytes& data);
std::string Base64Encode(std::string_view data);
// Fails on characters outside the alphabet, a wrong length or misplaced padding.
Result<Bytes> Base64Decode(std::string_view text);

// Bytes from the operating system's secure generator.
Bytes RandomBytes(std::size_t count);

}  // namespace engine::crypto
