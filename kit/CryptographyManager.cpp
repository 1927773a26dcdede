/*
 * Provides the store's encryption, file-name encoding, hashing and password generation on top of
 * engine::crypto. EncryptString and DecryptString mirror each other: both rebuild the key with
 * KeyFor and use the constant ZeroIv, so neither is stored with the text, and DecryptString puts
 * its result through IsValidUtf8 before returning it. CalculateMD5Hash uses the same UTF-8 check
 * to find character boundaries. The single object holds no data, so calls need no particular
 * order, but PassCryptography and GetSolt depend on the current settings.
 */
#include "kit/CryptographyManager.h"

#include "engine/platform/Settings.h"

namespace kit {
namespace {

namespace crypto = engine::crypto;

// GeneratePassword derives its rejection limit from this length, and 61 gives the 244 named there.
static_assert(CryptographyManager::kPasswordAlphabet.size() == 61);

constexpr std::string_view kDefaultSalt = "n1nE#fd";
constexpr std::string_view kDefaultSolt = "9fQx";

}  // namespace

// Steps one sequence at a time: the lead byte gives the length, its payload bits and the smallest
// value that length may encode.
bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // A sequence needs extra + 1 bytes. E2 82 at the end has 2 left with extra = 2, so it
        // fails before bytes[i + k] could run past the view.
        if (bytes.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The bit patterns alone admit bad values: C1 BF decodes to 0x7F, below the 0x80 minimum
        // for two bytes, and F4 90 80 80 decodes to 0x110000.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

CryptographyManager& CryptographyManager::instance() {
    static CryptographyManager manager;
    return manager;
}

crypto::Bytes CryptographyManager::KeyFor(std::string_view password) {
    return crypto::Sha256(password);
}

const crypto::Bytes& CryptographyManager::ZeroIv() {
    static const crypto::Bytes iv(16, 0);
    return iv;
}

// Padding adds at least one byte, so even an empty text becomes a 16-byte block, or 24 Base64
// characters.
engine::Result<std::string> CryptographyManager::EncryptString(std::string_view plainText,
                                                               std::string_view password) const {
    engine::Result<crypto::Bytes> cipher =
        crypto::Aes256CbcEncrypt(KeyFor(password), ZeroIv(), crypto::ToBytes(plainText));
    if (!cipher) return engine::Error{"encryption failed: " + cipher.error()};
    return crypto::Base64Encode(*cipher);
}

engine::Result<std::string> CryptographyManager::DecryptString(std::string_view cipherText,
                                                               std::string_view password) const {
    engine::Result<crypto::Bytes> raw = crypto::Base64Decode(cipherText);
    if (!raw) return engine::Error{"not Base64: " + raw.error()};
    engine::Result<crypto::Bytes> plain =
        crypto::Aes256CbcDecrypt(KeyFor(password), ZeroIv(), *raw);
    if (!plain) return engine::Error{"does not decrypt (wrong key or damaged data)"};
    std::string text = crypto::ToText(*plain);
    // Without a MAC a wrong key passes the padding check about once in 256 tries.
    if (!IsValidUtf8(text)) return engine::Error{"decrypts to bytes that are not UTF-8"};
    return text;
}

std::string CryptographyManager::ToBase64(std::string_view str) {
    std::string encoded = crypto::Base64Encode(str);
    for (char& c : encoded) {
        if (c == '/') c = '-';
    }
    return encoded;
}

std::string CryptographyManager::StringComposer(const crypto::Bytes& bytes) {
    return crypto::ToHex(bytes, /*upperCase=*/true);
}

std::string CryptographyManager::CalculateMD5Hash(std::string_view input) {
    // ASCII encoding: every character outside it becomes one '?'.
    std::string ascii;
    ascii.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        const auto b = static_cast<unsigned char>(input[i]);
        if (b < 0x80) {
            ascii += static_cast<char>(b);
            ++i;
            continue;
        }
        size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        if (len > input.size() - i || !IsValidUtf8(input.substr(i, len))) len = 1;
        ascii += '?';
        i += len;
    }
    return StringComposer(crypto::Md5(ascii));
}

std::string CryptographyManager::PassCryptography(std::string_view data) const {
    std::string salted(data);
    salted += engine::Settings::GetString("kit.crypto.salt", kDefaultSalt);
    return CalculateMD5Hash(salted);
}

std::string CryptographyManager::GeneratePassword() const {
    constexpr size_t kLength = 8;
    constexpr unsigned kAlphabet = kPasswordAlphabet.size();
    // Bytes of 244 and above are dropped so each of the 61 characters is equally likely.
    constexpr unsigned kLimit = 256 - 256 % kAlphabet;
    std::string password;
    while (password.size() < kLength) {
        for (std::uint8_t b : crypto::RandomBytes(16)) {
            // 256 is 4 * 61 + 12, so without the limit the first 12 characters would come up more
            // often. A byte of 130 gives index 8, 'I'. The size test discards what is left of the
            // batch after the eighth character.
            if (b >= kLimit || password.size() == kLength) continue;
            password += kPasswordAlphabet[b % kAlphabet];
        }
    }
    return password;
}

std::string CryptographyManager::GetSolt() const {
    return engine::Settings::GetString("kit.crypto.solt", kDefaultSolt);
}

}  // namespace kit
