#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/platform/Crypto.h"
#include "engine/platform/Result.h"

namespace kit {

// A second front to the data store's cipher (same format as CryptographyManager, so files
// written by one are read by the other under the same password) that keeps the derived key
// of every password it has seen. Main thread only.
//
// The default pass phrase is not built in: it comes from settings "kit.crypto.passphrase"
// (33 printable ASCII characters). Without one, the default-phrase calls fail.
class CryptographyHelper {
  public:
    static engine::Result<std::string> EncryptString(std::string_view plainText,
                                                     std::string_view password);
    static engine::Result<std::string> DecryptString(std::string_view cipherText,
                                                     std::string_view password);

    static engine::Result<std::string> EncryptString(std::string_view plainText);
    static engine::Result<std::string> DecryptString(std::string_view cipherText);
    static engine::Result<std::string> Encrypt(std::string_view s) { return EncryptString(s); }
    static engine::Result<std::string> Decrypt(std::string_view s) { return DecryptString(s); }

    static std::string ToBase64(std::string_view str);
    static std::string CalculateMD5Hash(std::string_view input);
    static std::string StringComposer(const engine::crypto::Bytes& bytes);

    static constexpr std::size_t kPassPhraseLength = 33;

    // A prepared cipher: the key and the zero IV for one password.
    struct Encryptor {
        engine::crypto::Bytes key;
        engine::crypto::Bytes iv;
    };

    static const Encryptor& _GetEncryptor(std::string_view password);
    static const Encryptor& _AddEncryptor(std::string_view password);
    // How many passwords are cached (the cache is never emptied).
    static std::size_t _CachedCount();

  private:
    static engine::Result<std::string> _DefaultPassPhrase();
    static inline std::map<std::string, Encryptor, std::less<>> encryptors;
};

}  // namespace kit
