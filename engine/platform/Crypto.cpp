/*
 * Wraps OpenSSL's EVP digests, AES-256-CBC, Base64 and random generator in calls that take and
 * return byte vectors or strings. Both AES directions share AesCbc, both digests share Digest and
 * both encoders share Encode, so size checks and error handling sit in one place. AES and decoding
 * report failure through Result, while digests, encoding and random bytes log it and return an
 * empty value. Lengths are checked before they are narrowed to the int that OpenSSL takes.
 */
#include "engine/platform/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/platform/Log.h"

namespace engine::crypto {
namespace {

constexpr size_t kAesKeySize = 32;
constexpr size_t kAesBlockSize = 16;
// EVP calls take int lengths; leave room for a padding block.
constexpr size_t kMaxInput = INT_MAX - 2 * kAesBlockSize;

// OpenSSL queues errors per thread. The oldest entry gives the reason, and the rest are cleared so
// a later failure does not report a stale one.
std::string OpenSslError(std::string_view what) {
    std::string text(what);
    unsigned long code = ERR_get_error();
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

// Empty output can only mean failure, since a real digest has a fixed size even for empty data: 32
// bytes for SHA-256, 16 for MD5.
Bytes Digest(const EVP_MD* md, std::string_view data, const char* name) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (md == nullptr || EVP_Digest(data.data(), data.size(), out, &size, md, nullptr) != 1) {
        LogError(OpenSslError(std::string("crypto: ") + name + " failed"));
        return {};
    }
    return Bytes(out, out + size);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Encryption always adds 1 to 16 bytes of padding, so 20 bytes of plaintext become 32, 16 also
// become 32, and none become 16.
Result<Bytes> AesCbc(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& input) {
    const char* op = encrypt ? "AES-256-CBC encrypt" : "AES-256-CBC decrypt";
    if (key.size() != kAesKeySize) {
        return Error{std::string(op) + ": key must be 32 bytes, got " + std::to_string(key.size())};
    }
    if (iv.size() != kAesBlockSize) {
        return Error{std::string(op) + ": IV must be 16 bytes, got " + std::to_string(iv.size())};
    }
    if (input.size() > kMaxInput) return Error{std::string(op) + ": input too large"};
    // Because of that padding the shortest valid ciphertext is one block, so empty input is
    // refused too.
    if (!encrypt && (input.empty() || input.size() % kAesBlockSize != 0)) {
        return Error{std::string(op) + ": ciphertext of " + std::to_string(input.size()) +
                     " bytes is not a whole number of blocks"};
    }

    // The smart pointer frees the context on every return below.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return Error{OpenSslError(std::string(op) + ": no cipher context")};
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1) {
        return Error{OpenSslError(std::string(op) + ": init failed")};
    }
    // One spare block holds what the final call adds. For 20 plaintext bytes the buffer is 36: the
    // update writes 16, the final call another 16, and the resize at the end trims it to 32.
    Bytes out(input.size() + kAesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1) {
        return Error{OpenSslError(std::string(op) + " failed")};
    }
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        if (!encrypt) {
            // The message does not use the queued OpenSSL error, so it is discarded here to keep
            // it out of the next report.
            ERR_clear_error();
            return Error{std::string(op) + ": bad padding (wrong key or damaged data)"};
        }
        return Error{OpenSslError(std::string(op) + " failed")};
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode(const unsigned char* data, size_t size) {
    // Base64 grows data by a third, so the limit is three quarters of kMaxInput to keep the output
    // length within int as well.
    if (size > kMaxInput / 4 * 3) {
        LogError("crypto: Base64 input too large");
        return {};
    }
    // Every started group of 3 bytes gives 4 characters: 5 bytes make (5 + 2) / 3 = 2 groups, 8
    // characters plus the NUL. The returned count leaves the NUL out, so the resize drops it.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');  // EVP_EncodeBlock writes a NUL
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string ToHex(const Bytes& bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The high half of each byte comes first, so 0xAF gives "af".
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

Bytes Sha256(std::string_view data) {
    return Digest(EVP_sha256(), data, "SHA-256");
}

Bytes Md5(std::string_view data) {
    return Digest(EVP_md5(), data, "MD5");
}

Result<Bytes> Aes256CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext) {
    return AesCbc(true, key, iv, plaintext);
}

Result<Bytes> Aes256CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& ciphertext) {
    return AesCbc(false, key, iv, ciphertext);
}

std::string Base64Encode(const Bytes& data) {
    return Encode(data.data(), data.size());
}

std::string Base64Encode(std::string_view data) {
    return Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

Result<Bytes> Base64Decode(std::string_view text) {
    // EVP_DecodeBlock skips surrounding whitespace and counts padding as data, so the
    // shape is checked here first.
    if (text.size() % 4 != 0) {
        return Error{"Base64: length " + std::to_string(text.size()) + " is not a multiple of 4"};
    }
    if (text.size() > kMaxInput) return Error{"Base64: input too large"};
    // At most two '=' count as padding. Any other, as in "A===" or in mid-text, is left for the
    // alphabet check to reject.
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (kAlphabet.find(text[i]) == std::string_view::npos) {
            return Error{"Base64: invalid character at offset " + std::to_string(i)};
        }
    }
    if (text.empty()) return Bytes{};

    // Four characters make three bytes, padding included: "QQ==" first decodes to 3 bytes, and
    // removing 2 leaves the single byte "A".
    Bytes out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) != out.size()) return Error{"Base64: cannot decode"};
    out.resize(out.size() - padding);
    // Unused bits before the padding must be zero, or two texts would decode alike.
    if (padding > 0 && Base64Encode(out) != text) {
        // "QR==" also yields "A", but that encodes back to "QQ==", so it is refused.
        return Error{"Base64: non-zero bits before the padding"};
    }
    return out;
}

// An empty result for a non-zero count means failure, and partial output is never returned.
Bytes RandomBytes(std::size_t count) {
    Bytes out(count);
    size_t done = 0;
    while (done < count) {
        // RAND_bytes takes an int length, so large requests go in pieces of at most 1 MiB; 2.5 MiB
        // takes three calls.
        int chunk = static_cast<int>(std::min<size_t>(count - done, 1 << 20));
        if (RAND_bytes(out.data() + done, chunk) != 1) {
            // Returning predictable bytes would be worse than none: callers see the size.
            LogError(OpenSslError("crypto: the secure random generator failed"));
            return {};
        }
        done += static_cast<size_t>(chunk);
    }
    return out;
}

}  // namespace engine::crypto
