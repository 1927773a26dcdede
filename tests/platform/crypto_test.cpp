/*
 * Checks the hashing, AES-256-CBC, Base64, hex and random-byte helpers. Known answers come from a
 * JSON file, so results are compared with fixed data and not just with the code's own inverse.
 * Other tests feed in damaged or wrongly sized input and expect an error result, not an exception
 * or partial data.
 */
#include "engine/platform/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using namespace engine::crypto;

nlohmann::json Vectors() {
    std::ifstream in(std::string(NINEFOLD_TEST_VECTORS) + "/store-crypto.json");
    // If the file is missing, parsing the unopened stream throws, so the test fails instead of
    // passing with no cases.
    return nlohmann::json::parse(in);
}

const Bytes kZeroIv(16, 0);

TEST(CryptoTest, CipherVectors) {
    nlohmann::json cases = Vectors().at("cipher");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        std::string plaintext = c.at("plaintext");
        SCOPED_TRACE(plaintext);
        // The key is the SHA-256 of the password, whose 32 bytes are just the length AES-256
        // needs.
        Bytes key = Sha256(c.at("password").get<std::string>());
        EXPECT_EQ(ToHex(key), c.at("key_sha256_hex").get<std::string>());

        auto encrypted = Aes256CbcEncrypt(key, kZeroIv, ToBytes(plaintext));
        ASSERT_TRUE(encrypted.ok()) << encrypted.error();
        EXPECT_EQ(Base64Encode(*encrypted), c.at("ciphertext_base64").get<std::string>());

        // Decryption starts from the vector's own text, so a fault shared by both directions
        // cannot cancel itself out.
        auto ciphertext = Base64Decode(c.at("ciphertext_base64").get<std::string>());
        ASSERT_TRUE(ciphertext.ok()) << ciphertext.error();
        auto decrypted = Aes256CbcDecrypt(key, kZeroIv, *ciphertext);
        ASSERT_TRUE(decrypted.ok()) << decrypted.error();
        EXPECT_EQ(ToText(*decrypted), plaintext);
    }
}

TEST(CryptoTest, FileNameAndMd5Vectors) {
    nlohmann::json vectors = Vectors();
    for (const auto& c : vectors.at("file_names")) {
        std::string name = Base64Encode(c.at("name").get<std::string>());
        std::replace(name.begin(), name.end(), '/', '-');
        EXPECT_EQ(name, c.at("file_name").get<std::string>());
    }
    for (const auto& c : vectors.at("md5")) {
        EXPECT_EQ(ToHex(Md5(c.at("input").get<std::string>()), true),
                  c.at("md5_upper_hex").get<std::string>());
    }
}

TEST(CryptoTest, DecryptRejectsWrongKeyAndMalformedInput) {
    Bytes key = Sha256("device-123");
    auto ciphertext = Aes256CbcEncrypt(key, kZeroIv, ToBytes("{\"value\":5}"));
    ASSERT_TRUE(ciphertext.ok());

    // CBC does not authenticate its data, so a wrong key shows only as bad padding, and a few
    // wrong keys would pass by chance. Fixed inputs keep this result the same on each run.
    auto wrongKey = Aes256CbcDecrypt(Sha256("device-124"), kZeroIv, *ciphertext);
    EXPECT_FALSE(wrongKey.ok());
    EXPECT_NE(wrongKey.error().find("padding"), std::string::npos) << wrongKey.error();

    // The 11-byte text fills one 16-byte block after padding, so this leaves 15 bytes, which is
    // not a whole block.
    Bytes cut(ciphertext->begin(), ciphertext->end() - 1);
    EXPECT_FALSE(Aes256CbcDecrypt(key, kZeroIv, cut).ok());
    EXPECT_FALSE(Aes256CbcDecrypt(key, kZeroIv, {}).ok());
    // Keys must be 32 bytes and IVs 16. A 16-byte key, valid for AES-128, is refused as well.
    EXPECT_FALSE(Aes256CbcDecrypt(Bytes(31, 1), kZeroIv, *ciphertext).ok());
    EXPECT_FALSE(Aes256CbcDecrypt(key, Bytes(15, 0), *ciphertext).ok());
    EXPECT_FALSE(Aes256CbcEncrypt(Bytes(16, 1), kZeroIv, ToBytes("x")).ok());
}

TEST(CryptoTest, Base64DecodesStrictly) {
    const std::pair<const char*, const char*> valid[] = {
        {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Pz8/", "???"}};
    for (const auto& [text, bytes] : valid) {
        auto decoded = Base64Decode(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error();
        EXPECT_EQ(ToText(*decoded), bytes) << text;
    }
    const char* junk[] = {
        "Zm9",       // length
        "Zm9v\n",    // line break
        " Zm9v",     // leading space
        "Zm-v",      // URL-safe alphabet
        "Zg=a",      // padding before data
        "Z===",      // too much padding
        "Zg==Zg==",  // padding mid-text
        "Zh==",      // non-zero bits under the padding
        "Zm9=",      // same, one pad
        "Zm\0v",     // NUL (size 3, so also length)
    };
    for (const char* text : junk) EXPECT_FALSE(Base64Decode(text).ok()) << text;
    // With an explicit length the NUL really reaches the decoder. The length of 4 is valid, so
    // only the character itself can be the reason for refusal.
    EXPECT_FALSE(Base64Decode(std::string_view("Zm\0v", 4)).ok());

    Bytes all(256);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    // 37 leaves remainder 1 when divided by 3, so lengths 0, 37, 74 and so on pass through all
    // three padding forms.
    for (size_t n = 0; n <= all.size(); n += 37) {
        Bytes part(all.begin(), all.begin() + static_cast<long>(n));
        auto back = Base64Decode(Base64Encode(part));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, part);
    }
}

TEST(CryptoTest, HexAndRandomBytes) {
    // Small bytes keep their leading zero, so 4 bytes always give 8 digits.
    EXPECT_EQ(ToHex({0x00, 0x9f, 0xa0, 0xff}), "009fa0ff");
    EXPECT_EQ(ToHex({0x00, 0x9f, 0xa0, 0xff}, true), "009FA0FF");

    EXPECT_TRUE(RandomBytes(0).empty());
    Bytes a = RandomBytes(32);
    Bytes b = RandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(b.size(), 32u);
    EXPECT_NE(a, b);
    // System sources may limit how much one call delivers, so a large request must still come back
    // at full length.
    EXPECT_EQ(RandomBytes(100000).size(), 100000u);
}

}  // namespace
