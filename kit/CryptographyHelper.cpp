/*
 * Encrypts text to Base64 and back under a password, and keeps one prepared key and IV per
 * password in a static map that all calls share. Encryption and decryption both fetch their entry
 * through _GetEncryptor, which fills the map on first use. The overloads without a password read
 * the pass phrase from the settings and then call the others. Failures come back as error results.
 * The map has no lock, so calls must stay on one thread.
 */
#include "kit/CryptographyHelper.h"

#include "engine/platform/Settings.h"
#include "kit/CryptographyManager.h"

namespace kit {
namespace {

namespace crypto = engine::crypto;

}  // namespace

// The key is derived before try_emplace looks for the password, so calling this for a known one
// repeats the work and keeps the old entry. _GetEncryptor avoids that by searching first.
const CryptographyHelper::Encryptor& CryptographyHelper::_AddEncryptor(std::string_view password) {
    auto [it, added] = encryptors.try_emplace(
        std::string(password),
        Encryptor{CryptographyManager::KeyFor(password), CryptographyManager::ZeroIv()});
    // The reference stays valid when more passwords are added, because std::map does not move its
    // elements and no entry is erased.
    return it->second;
}

const CryptographyHelper::Encryptor& CryptographyHelper::_GetEncryptor(std::string_view password) {
    if (auto it = encryptors.find(password); it != encryptors.end()) return it->second;
    return _AddEncryptor(password);
}

std::size_t CryptographyHelper::_CachedCount() {
    return encryptors.size();
}

engine::Result<std::string> CryptographyHelper::EncryptString(std::string_view plainText,
                                                              std::string_view password) {
    const Encryptor& e = _GetEncryptor(password);
    engine::Result<crypto::Bytes> cipher =
        crypto::Aes256CbcEncrypt(e.key, e.iv, crypto::ToBytes(plainText));
    if (!cipher) return engine::Error{"encryption failed: " + cipher.error()};
    return crypto::Base64Encode(*cipher);
}

engine::Result<std::string> CryptographyHelper::DecryptString(std::string_view cipherText,
                                                              std::string_view password) {
    // Decoding comes first, so malformed input fails before a key is derived and cached.
    engine::Result<crypto::Bytes> raw = crypto::Base64Decode(cipherText);
    if (!raw) return engine::Error{"not Base64: " + raw.error()};
    const Encryptor& e = _GetEncryptor(password);
    engine::Result<crypto::Bytes> plain = crypto::Aes256CbcDecrypt(e.key, e.iv, *raw);
    if (!plain) return engine::Error{"does not decrypt (wrong key or damaged data)"};
    std::string text = crypto::ToText(*plain);
    // A wrong key can by chance pass decryption, and this check catches most such results.
    // EncryptString does not test its input, so text that is not UTF-8 encrypts but fails here.
    if (!IsValidUtf8(text)) return engine::Error{"decrypts to bytes that are not UTF-8"};
    return text;
}

engine::Result<std::string> CryptographyHelper::_DefaultPassPhrase() {
    std::string phrase = engine::Settings::GetString("kit.crypto.passphrase", "");
    bool printable = true;
    // Bytes above 0x7E fail whether char is signed or not: as negative values they miss the lower
    // bound.
    for (char c : phrase) printable = printable && c >= 0x20 && c <= 0x7E;
    if (phrase.size() != kPassPhraseLength || !printable) {
        return engine::Error{"settings kit.crypto.passphrase is not 33 printable characters"};
    }
    return phrase;
}

engine::Result<std::string> CryptographyHelper::EncryptString(std::string_view plainText) {
    engine::Result<std::string> phrase = _DefaultPassPhrase();
    if (!phrase) return engine::Error{phrase.error()};
    return EncryptString(plainText, *phrase);
}

engine::Result<std::string> CryptographyHelper::DecryptString(std::string_view cipherText) {
    engine::Result<std::string> phrase = _DefaultPassPhrase();
    if (!phrase) return engine::Error{phrase.error()};
    return DecryptString(cipherText, *phrase);
}

std::string CryptographyHelper::ToBase64(std::string_view str) {
    return CryptographyManager::ToBase64(str);
}

std::string CryptographyHelper::CalculateMD5Hash(std::string_view input) {
    return CryptographyManager::CalculateMD5Hash(input);
}

std::string CryptographyHelper::StringComposer(const crypto::Bytes& bytes) {
    return CryptographyManager::StringComposer(bytes);
}

}  // namespace kit
