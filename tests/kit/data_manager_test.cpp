/*
 * Tests the store and the cipher code under it, first against stored vectors and then on real
 * files in a temporary folder. The DataStore fixture gives each test its own folder and the device
 * id "device-123", which is also the password its files are encrypted under. The store is a
 * process-wide instance that keeps its tables in memory, so a test must dispose of it and fetch it
 * again to prove that a value came from disk. The failure tests plant unreadable files, then check
 * the default returned, the log text and the bytes left on disk.
 */
#include "kit/DataManager.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Device.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "kit/CryptographyHelper.h"
#include "kit/CryptographyManager.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kit::CryptographyHelper;
using kit::CryptographyManager;
using kit::DataManager;
using kit::TimeSpan;

// Reads the vector file again on each call. If the file is missing or malformed, parse throws, so
// the test fails instead of looping over nothing.
nlohmann::json Vectors() {
    std::ifstream in(std::string(NINEFOLD_TEST_VECTORS) + "/store-crypto.json");
    return nlohmann::json::parse(in);
}

using testing_support::ReadFile;

// Writes bytes straight to disk, past the store's encryption. Binary mode keeps them unchanged on
// platforms that translate line ends, and the stream is closed on return, so the store can read
// the file at once.
void Spit(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lists the files the store has moved out of the way. The folder must exist, because
// directory_iterator throws otherwise, and the order is unspecified, so callers check that there
// is one entry before using the first.
std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// ---- cipher and names against vectors made with the openssl command line ----

TEST(CryptoVectors, BothFrontsMatchEveryCipherVector) {
    const nlohmann::json cases = Vectors().at("cipher");
    // An exact count keeps a shortened vector file from passing with fewer checks; adding a vector
    // means changing this number.
    ASSERT_EQ(cases.size(), 5u);
    for (const auto& c : cases) {
        const std::string password = c.at("password");
        const std::string plaintext = c.at("plaintext");
        const std::string expected = c.at("ciphertext_base64");
        SCOPED_TRACE(plaintext);
        EXPECT_EQ(engine::crypto::ToHex(CryptographyManager::KeyFor(password)),
                  c.at("key_sha256_hex").get<std::string>());

        // Ciphertext can be compared for equality only because nothing in it is random: the key
        // depends on the password alone and the IV is fixed.
        auto manager = CryptographyManager::instance().EncryptString(plaintext, password);
        ASSERT_TRUE(manager.ok()) << manager.error();
        EXPECT_EQ(*manager, expected);
        auto helper = CryptographyHelper::EncryptString(plaintext, password);
        ASSERT_TRUE(helper.ok()) << helper.error();
        EXPECT_EQ(*helper, expected);

        // Decrypts the stored vector, not the output from above, so an error shared by both
        // directions cannot cancel itself out.
        auto back = CryptographyManager::instance().DecryptString(expected, password);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(*back, plaintext);
        auto helperBack = CryptographyHelper::DecryptString(expected, password);
        ASSERT_TRUE(helperBack.ok()) << helperBack.error();
        EXPECT_EQ(*helperBack, plaintext);
    }
}

TEST(CryptoVectors, FileNamesAndMd5) {
    const nlohmann::json v = Vectors();
    testing_support::TempDir dir;
    // The expected paths lie in _Game_data below this folder, so it has to be set before FilePath
    // is asked.
    ASSERT_TRUE(engine::Application::UseDataFolder(dir.path()).ok());
    for (const auto& c : v.at("file_names")) {
        const std::string name = c.at("name");
        const std::string fileName = c.at("file_name");
        EXPECT_EQ(CryptographyManager::ToBase64(name), fileName) << name;
        EXPECT_EQ(CryptographyHelper::ToBase64(name), fileName) << name;
        EXPECT_EQ(DataManager::instance().FilePath(name), dir / "_Game_data" / fileName);
    }
    for (const auto& c : v.at("md5")) {
        const std::string input = c.at("input");
        EXPECT_EQ(CryptographyManager::CalculateMD5Hash(input), c.at("md5_upper_hex")) << input;
    }
    // ASCII encoding: each character outside it hashes as one '?'.
    EXPECT_EQ(CryptographyManager::CalculateMD5Hash("ü€x"),
              CryptographyManager::CalculateMD5Hash("??x"));
    // Drops the instance that was used with this temporary folder before the folder object goes
    // out of scope.
    DataManager::Dispose();
}

TEST(CryptoVectors, DecryptRejectsWhatIsNotOurCiphertext) {
    const auto& cm = CryptographyManager::instance();
    const std::string good = "L4bCQ+ZsR0fBB8FDhewYvA==";  // {"value":5} under device-123
    ASSERT_TRUE(cm.DecryptString(good, "device-123").ok());

    // Bytes that are valid padding but not UTF-8: what a wrong key yields once in 256 tries.
    auto notUtf8 = engine::crypto::Aes256CbcEncrypt(CryptographyManager::KeyFor("device-123"),
                                                    CryptographyManager::ZeroIv(),
                                                    engine::crypto::ToBytes("\xff\xfe{}"));
    ASSERT_TRUE(notUtf8.ok());
    struct Case {
        std::string cipher;
        std::string password;
        std::string reason;
    };
    // The reasons follow the order of the checks: Base64, then decryption, then UTF-8. Without its
    // two "=" signs the good text has 22 characters, which is not a multiple of four, so it
    // already fails as Base64. The 16-character text is valid Base64 but too short for a 16-byte
    // AES block, so it fails one step later.
    for (const Case& c : {
             Case{good, "device-124", "does not decrypt"},
             Case{"L4bCQ+ZsR0fBB8FDhewYvA", "device-123", "not Base64"},
             Case{"L4bCQ+ZsR0fBB8FD", "device-123", "does not decrypt"},  // 12 bytes, no block
             Case{"%%%%", "device-123", "not Base64"},
             Case{engine::crypto::Base64Encode(*notUtf8), "device-123", "not UTF-8"},
         }) {
        auto r = cm.DecryptString(c.cipher, c.password);
        ASSERT_FALSE(r.ok()) << c.cipher;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
        EXPECT_FALSE(CryptographyHelper::DecryptString(c.cipher, c.password).ok()) << c.cipher;
    }

    struct Utf8Case {
        std::string bytes;
        bool valid;
    };
    // The invalid cases are, in order: a lead byte with nothing after it, an overlong form of "/",
    // the surrogate U+D800, U+110000, which is one past the last code point, and a continuation
    // byte with no lead byte.
    for (const Utf8Case& c :
         {Utf8Case{"plain", true}, Utf8Case{"ünïcødé €𝄞", true}, Utf8Case{"\xc3", false},
          Utf8Case{"\xc0\xaf", false}, Utf8Case{"\xed\xa0\x80", false},
          Utf8Case{"\xf4\x90\x80\x80", false}, Utf8Case{"a\x80", false}}) {
        EXPECT_EQ(kit::IsValidUtf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(CryptoHelper, DefaultPassPhraseComesFromSettingsAndKeysAreCached) {
    engine::Settings::Reset();
    EXPECT_FALSE(CryptographyHelper::Encrypt("x").ok());  // nothing built in

    const std::string phrase = "0123456789abcdefghijklmnopqrstuvw";  // 33 characters
    engine::Settings::LoadJson({{"kit", {{"crypto", {{"passphrase", phrase}}}}}});
    auto sealed = CryptographyHelper::Encrypt("stats");
    ASSERT_TRUE(sealed.ok()) << sealed.error();
    // Same format as the other front: it reads what the helper wrote.
    auto opened = CryptographyManager::instance().DecryptString(*sealed, phrase);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(*opened, "stats");
    EXPECT_EQ(CryptographyHelper::Decrypt(*sealed).value_or(""), "stats");

    // The cache is static and may already hold entries from earlier tests, so the checks below
    // compare against this count instead of a fixed number.
    const std::size_t cached = CryptographyHelper::_CachedCount();
    // Compares addresses: both calls must return the same cached object. The count stays the same
    // afterwards because Encrypt has already cached this phrase.
    EXPECT_EQ(&CryptographyHelper::_GetEncryptor(phrase),
              &CryptographyHelper::_GetEncryptor(phrase));
    EXPECT_EQ(CryptographyHelper::_CachedCount(), cached);
    // Needs a password that nothing earlier in the process has used, or the count would not grow.
    CryptographyHelper::_GetEncryptor("another password");
    EXPECT_EQ(CryptographyHelper::_CachedCount(), cached + 1);

    engine::Settings::LoadJson({{"kit", {{"crypto", {{"passphrase", "too short"}}}}}});
    EXPECT_FALSE(CryptographyHelper::Decrypt(*sealed).ok());
    // Settings are global and outlive the test, so the phrase is cleared before another test can
    // pick it up.
    engine::Settings::Reset();
}

TEST(CryptoManager, PasswordsAndSalts) {
    const auto& cm = CryptographyManager::instance();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string p = cm.GeneratePassword();
        ASSERT_EQ(p.size(), 8u);
        for (char c : p) {
            ASSERT_NE(CryptographyManager::kPasswordAlphabet.find(c), std::string_view::npos) << p;
        }
        seen.insert(p);
    }
    // Random passwords may repeat, so the bound tolerates up to 9 duplicates in 200 while still
    // failing a generator that keeps returning the same few.
    EXPECT_GT(seen.size(), 190u);

    engine::Settings::Reset();
    // With no setting present, a value of four characters is still returned.
    EXPECT_EQ(cm.GetSolt().size(), 4u);
    // "salt" and "solt" are two separate settings. PassCryptography appends the first to its input
    // before hashing, "Sudoku" + "abcdefg", while GetSolt returns the second.
    engine::Settings::LoadJson({{"kit", {{"crypto", {{"salt", "abcdefg"}, {"solt", "wxyz"}}}}}});
    EXPECT_EQ(cm.PassCryptography("Sudoku"),
              CryptographyManager::CalculateMD5Hash("Sudokuabcdefg"));
    EXPECT_EQ(cm.GetSolt(), "wxyz");
    engine::Settings::Reset();
}

// ---- the store on real files ----

class DataStore : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // Only a path at first: SetUp does not create the folder, and the first test relies on it
    // being absent.
    fs::path data;

    // Dispose comes last, so the next call to instance() starts with the new folder and device id
    // in place and carries over no tables from an earlier test.
    void SetUp() override {
        ASSERT_TRUE(engine::Application::UseDataFolder(dir.path()).ok());
        engine::Device::SetUniqueIdentifier("device-123");
        DataManager::Dispose();
        data = dir / "_Game_data";
    }
    void TearDown() override {
        DataManager::Dispose();
        engine::Device::ResetForTests();
    }
    // A new process: the tables are read from disk again.
    DataManager& Restart() {
        DataManager::Dispose();
        return DataManager::instance();
    }
    // A file's name on disk is the Base64 form of its key, with no extension.
    fs::path FileOf(std::string_view name) const {
        return data / CryptographyManager::ToBase64(name);
    }
};

TEST_F(DataStore, FilesOnDiskMatchTheFixedFormat) {
    auto& store = DataManager::instance();
    EXPECT_FALSE(fs::exists(data));
    // A missing file counts as success with empty text. An error would yield "x" here, so the two
    // outcomes cannot be confused.
    EXPECT_EQ(store.ReadTextFile("never written").value_or("x"), "");
    EXPECT_TRUE(fs::is_directory(data));  // created by the first read
    EXPECT_FALSE(store.HasKey("never written"));

    // The number is wrapped as {"value":5} and encrypted under the device id, which gives the same
    // text as the good sample in DecryptRejectsWhatIsNotOurCiphertext.
    ASSERT_TRUE(store.Save(5, "five").ok());
    EXPECT_EQ(ReadFile(FileOf("five")), "L4bCQ+ZsR0fBB8FDhewYvA==");
    EXPECT_TRUE(store.HasKey("five"));

    // The integer table with a counter and a boolean is byte for byte the openssl vector.
    ASSERT_TRUE(store.SetInt("GamesCompleted", 3).ok());
    // Booleans share the integer table: this one is stored as 1 under "bool_GameCompleted", as the
    // read after the restart shows. The file is compared straight after the call, so each setter
    // has to write to disk itself.
    ASSERT_TRUE(store.SetBool("GameCompleted", true).ok());
    EXPECT_EQ(ReadFile(data / "X2RpY3RJbnQ="),
              "GQQZdnrBKXcFWol0cpebmPXFyvVBxw0M5uc5e2n12NeCWyMq1TvEhRfm3U+Kmmpm0oxi1kpJ4/"
              "Df54nJc2MjjIcFtmhqNXgovYIf0G4NEf4=");
    EXPECT_FALSE(store.HasKey("GamesCompleted"));  // a table entry, not a file
    EXPECT_TRUE(store.HasKey("_dictInt"));

    auto& again = Restart();
    EXPECT_EQ(again.GetInt("GamesCompleted", 0), 3);
    EXPECT_EQ(again.GetInt("bool_GameCompleted", 0), 1);
    EXPECT_TRUE(again.GetBool("GameCompleted", false));
    EXPECT_EQ(again.GetInt("missing", -7), -7);
    EXPECT_TRUE(again.GetBool("missing", true));

    ASSERT_TRUE(again.SetString("name", "Ninefold ünï").ok());
    // "-dict-" is also the divider between keys and values in a table file, so a value equal to it
    // must not confuse the reader.
    ASSERT_TRUE(again.SetString("other", "-dict-").ok());
    // From here on the code goes through instance(), because this restart disposes of the object
    // that "again" refers to.
    EXPECT_EQ(Restart().GetString("name", ""), "Ninefold ünï");
    EXPECT_EQ(DataManager::instance().GetString("other", ""), "-dict-");
    EXPECT_EQ(DataManager::instance().GetString("none", "dflt"), "dflt");
    // No temporary file may be left behind once the writes have succeeded.
    for (const auto& entry : fs::directory_iterator(data)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
}

struct Record {
    int row = 0;
    std::string label;
};
// Gives Record its JSON form, with the fields in the order listed here: {"row":4,"label":"four"}.
ENGINE_JSON_RECORD(Record, row, label)

TEST_F(DataStore, EveryTypedSaveReadsBackAfterARestartInItsStoredForm) {
    auto& store = DataManager::instance();
    const auto date = engine::DateTime::ParseInvariant("12/31/2026 23:59:59").value();
    // Ticks are 100 nanoseconds, so 10,000,000 make a second. 26 h 3 min 4 s plus 5,000,000 ticks
    // is one day and a bit, written as "1.02:03:04.5".
    const TimeSpan span = TimeSpan(((26LL * 60 + 3) * 60 + 4) * 10'000'000 + 5'000'000);
    // The first key contains the divider, so a reader that simply cut the text at the first
    // "-dict-" would split inside the key.
    const std::map<std::string, int> dict{{"a-dict-b", 1}, {"z", 2}};

    ASSERT_TRUE(store.Save(42, "int").ok());
    ASSERT_TRUE(store.Save(true, "bool").ok());
    ASSERT_TRUE(store.Save(std::string("text \"q\""), "string").ok());
    ASSERT_TRUE(store.Save(2.5f, "float").ok());
    ASSERT_TRUE(store.Save(0.1, "double").ok());
    ASSERT_TRUE(store.Save(12345.678L, "decimal").ok());
    ASSERT_TRUE(store.Save(date, "date").ok());
    ASSERT_TRUE(store.Save(span, "span").ok());
    ASSERT_TRUE(store.SaveList(std::vector<int>{3, 1, 2}, "list").ok());
    ASSERT_TRUE(store.Save(std::array<std::string, 2>{"x", "y"}, "array").ok());
    // A single object given to SaveArray is written as its own JSON, with no "value" or "array"
    // around it.
    ASSERT_TRUE(store.SaveArray(Record{4, "four"}, "record").ok());
    ASSERT_TRUE(store.SaveDictionary(dict, "dict").ok());

    auto& s = Restart();
    EXPECT_EQ(s.Load<int>("int"), 42);
    EXPECT_EQ(s.Load<bool>("bool"), true);
    EXPECT_EQ(s.Load<std::string>("string"), "text \"q\"");
    EXPECT_EQ(s.Load<float>("float"), 2.5f);
    // Exact equality is intended: the stored text must carry enough digits to restore the same
    // double, and for 0.1 the text "0.1" does.
    EXPECT_EQ(s.Load<double>("double"), 0.1);
    EXPECT_EQ(s.LoadDecimal("decimal"), 12345.678L);
    EXPECT_EQ(s.Load<engine::DateTime>("date"), date);
    EXPECT_EQ(s.LoadTimeSpan("span"), span);
    EXPECT_EQ(s.LoadList<int>("list"), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(s.LoadArray<std::string>("array"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(s.Load<Record>("record").row, 0);  // its own JSON, not a wrapped value
    auto record = engine::json::FromText<Record>(s.ReadTextFile("record").value());
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->label, "four");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((s.LoadDictionary<std::string, int>("dict")), dict);

    struct Form {
        const char* name;
        const char* text;
    };
    // Most values are wrapped in "value" and sequences in "array", but double and decimal are bare
    // text. A dictionary is two arrays joined by the divider and matched by position: "a-dict-b"
    // goes with 1 and "z" with 2.
    for (const Form& f :
         {Form{"int", R"({"value":42})"}, Form{"bool", R"({"value":true})"}, Form{"double", "0.1"},
          Form{"decimal", "12345.678"}, Form{"date", R"({"value":"12/31/2026 23:59:59"})"},
          Form{"span", R"({"value":"1.02:03:04.5"})"}, Form{"list", R"({"array":[3,1,2]})"},
          Form{"record", R"({"row":4,"label":"four"})"},
          Form{"dict", R"({"array":["a-dict-b","z"]}-dict-{"array":[1,2]})"}}) {
        EXPECT_EQ(s.ReadTextFile(f.name).value_or("?"), f.text) << f.name;
    }

    // Never written: the defaults, and nothing is logged as a failure.
    engine::log::Capture log;
    EXPECT_EQ(s.Load<int>("none"), 0);
    EXPECT_EQ(s.LoadDouble("none"), 0.0);
    EXPECT_EQ(s.LoadDecimal("none"), 0.0L);
    EXPECT_EQ(s.LoadDateTime("none").ticks, 0);
    EXPECT_EQ(s.LoadTimeSpan("none"), TimeSpan::zero());
    EXPECT_TRUE(s.LoadList<int>("none").empty());
    EXPECT_TRUE((s.LoadDictionary<std::string, int>("none").empty()));
    EXPECT_FALSE(log.Contains("cannot read"));
}

TEST(DataTimeSpanText, WritesAndReadsTheFixedForm) {
    constexpr std::int64_t kSecond = 10'000'000;
    struct Case {
        std::int64_t ticks;
        const char* text;
    };
    // Days appear only when they are not zero, and so does the fraction. INT64_MIN has a magnitude
    // one greater than INT64_MAX, so neither writing nor reading may pass through a positive
    // 64-bit value.
    for (const Case& c :
         {Case{0, "00:00:00"}, Case{59 * kSecond, "00:00:59"},
          Case{-(3600 * kSecond + 1), "-01:00:00.0000001"}, Case{86'400 * kSecond, "1.00:00:00"},
          Case{INT64_MAX, "10675199.02:48:05.4775807"},
          Case{INT64_MIN, "-10675199.02:48:05.4775808"}}) {
        EXPECT_EQ(kit::TimeSpanText(TimeSpan(c.ticks)), c.text);
        auto parsed = kit::ParseTimeSpan(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed->count(), c.ticks) << c.text;
    }
    // Hours stop at 23 because a full day belongs in the day field, and a fraction has at most
    // seven digits. "10675199.02:48:05.4775808" is one tick above INT64_MAX and is valid only with
    // a minus sign.
    for (const char* bad :
         {"", "1:2:3", "24:00:00", "00:60:00", "00:00:00.", "00:00:00.12345678", "x.00:00:00",
          "00:00:00 ", "10675199.02:48:05.4775808", "99999999.00:00:00", "--00:00:00"}) {
        EXPECT_FALSE(kit::ParseTimeSpan(bad).ok()) << bad;
    }
}

// ---- failures: never a crash, never a lost file ----

TEST_F(DataStore, AnotherDeviceReadsDefaultsAndKeepsTheFiles) {
    auto& store = DataManager::instance();
    ASSERT_TRUE(store.SetInt("GamesCompleted", 9).ok());
    ASSERT_TRUE(store.Save(7, "seven").ok());
    const std::string table = ReadFile(data / "X2RpY3RJbnQ=");
    const std::string seven = ReadFile(FileOf("seven"));

    // The device id is the password, so changing it makes the existing files undecryptable. The
    // restart matters too, since tables already in memory would still answer.
    engine::Device::SetUniqueIdentifier("another-device");
    engine::log::Capture log;
    auto& other = Restart();
    EXPECT_EQ(other.GetInt("GamesCompleted", 0), 0);
    EXPECT_EQ(other.Load<int>("seven"), 0);
    // A file that exists but cannot be decrypted counts as absent.
    EXPECT_FALSE(other.HasKey("seven"));
    EXPECT_TRUE(log.Contains("cannot read \"_dictInt\""));
    EXPECT_TRUE(log.Contains("cannot read \"seven\""));
    // Failed reads must leave the files untouched, which is what lets the original device read its
    // values again below.
    EXPECT_EQ(ReadFile(data / "X2RpY3RJbnQ="), table);
    EXPECT_EQ(ReadFile(FileOf("seven")), seven);

    engine::Device::SetUniqueIdentifier("device-123");
    EXPECT_EQ(Restart().GetInt("GamesCompleted", 0), 9);
    EXPECT_EQ(DataManager::instance().Load<int>("seven"), 7);
}

TEST_F(DataStore, DamagedFilesReadAsDefaultsAndAreSetAsideBeforeTheyAreReplaced) {
    // Each a way a file goes bad; the text that decrypts but does not parse holds a marker
    // that must never reach the log.
    auto sealed = [](std::string_view text) {
        return CryptographyManager::instance().EncryptString(text, "device-123").value();
    };
    const std::string full = sealed(R"({"value":"secret-marker"})");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases fail at successive stages. The truncated one loses 6 of its 44 characters, and 38
    // is no longer valid Base64; the last three decrypt properly and fail only as JSON, as an int,
    // or for lack of an object.
    for (const Case& c : {Case{"garbage", "\x01\x02 not base64 at all"},
                          Case{"truncated", full.substr(0, full.size() - 6)},
                          Case{"not json", sealed("secret-marker {")},
                          Case{"wrong type", sealed(R"({"value":"secret-marker"})")},
                          Case{"not an object", sealed("[1]")}}) {
        SCOPED_TRACE(c.what);
        auto& store = Restart();
        fs::create_directories(data);
        // All cases share one folder, so leftovers from the previous case are removed to keep the
        // counts below at one. SetAside returns a finished list, so nothing is deleted during the
        // directory scan.
        for (const auto& p : SetAside(data)) fs::remove(p);
        Spit(FileOf("count"), c.bytes);

        engine::log::Capture log;
        EXPECT_EQ(store.Load<int>("count"), 0);
        EXPECT_EQ(store.Load<int>("count"), 0);  // nothing cached: read, and logged, again
        EXPECT_EQ(log.Count("cannot read \"count\""), 2u);
        EXPECT_FALSE(log.Contains("secret-marker"));
        EXPECT_EQ(ReadFile(FileOf("count")), c.bytes);
        EXPECT_TRUE(SetAside(data).empty());

        // Saving over an unreadable file first moves the old bytes aside, so that they survive the
        // replacement.
        ASSERT_TRUE(store.Save(3, "count").ok());
        const auto aside = SetAside(data);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.bytes);
        // rfind with position 0 is a prefix test: the name of the file set aside starts with the
        // original name.
        EXPECT_EQ(aside[0].filename().string().rfind(FileOf("count").filename().string(), 0), 0u);
        EXPECT_EQ(store.Load<int>("count"), 3);

        ASSERT_TRUE(store.Save(4, "count").ok());  // a good file is simply replaced
        EXPECT_EQ(SetAside(data).size(), 1u);
    }
}

TEST_F(DataStore, DamagedTablesStartEmptyAndKeepTheOldFile) {
    struct Case {
        const char* what;
        std::string text;
    };
    // One bad entry rejects the whole table. 1.5 must not be cut to 1, 4294967296 is 2^32 and must
    // not wrap to 0 in a 32-bit int, and with a repeated key neither value wins.
    for (const Case& c : {Case{"lengths differ", R"({"array":["a","b"]}-dict-{"array":[1]})"},
                          Case{"no divider", R"({"array":["a"]})"},
                          Case{"not a whole number", R"({"array":["a"]}-dict-{"array":[1.5]})"},
                          Case{"too large", R"({"array":["a"]}-dict-{"array":[4294967296]})"},
                          Case{"repeated key", R"({"array":["a","a"]}-dict-{"array":[1,2]})"}}) {
        SCOPED_TRACE(c.what);
        auto& store = Restart();
        fs::create_directories(data);
        for (const auto& p : SetAside(data)) fs::remove(p);
        // WriteFile encrypts the text as given, so the file decrypts properly and only parsing the
        // table fails.
        ASSERT_TRUE(store.WriteFile(c.text, "_dictInt").ok());
        const std::string before = ReadFile(data / "X2RpY3RJbnQ=");

        engine::log::Capture log;
        // In the first case "a" does have the value 1 beside it, yet the default is returned:
        // nothing is salvaged from a rejected table.
        EXPECT_EQ(store.GetInt("a", -1), -1);
        EXPECT_TRUE(log.Contains("cannot read \"_dictInt\""));
        EXPECT_TRUE((store.LoadDictionary<std::string, int>("_dictInt").empty()));

        ASSERT_TRUE(store.SetInt("b", 2).ok());
        const auto aside = SetAside(data);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), before);
        EXPECT_EQ(Restart().GetInt("b", 0), 2);
        EXPECT_EQ(DataManager::instance().GetInt("a", -1), -1);
    }
}

TEST_F(DataStore, NumbersAndDatesThatDoNotParseReadAsZero) {
    auto& store = DataManager::instance();
    // Doubles are stored without a wrapper, so bare text is enough to reach the number parser.
    ASSERT_TRUE(store.WriteFile("secret-marker", "d").ok());
    // Day first with dots, where the stored form is month/day/year with slashes.
    ASSERT_TRUE(store.WriteFile(R"({"value":"31.12.2026 secret-marker"})", "date").ok());
    ASSERT_TRUE(store.WriteFile(R"({"value":"25:00:00"})", "span").ok());
    engine::log::Capture log;
    EXPECT_EQ(store.LoadDouble("d"), 0.0);
    EXPECT_TRUE(log.Contains("Can't parse to double: "));
    EXPECT_EQ(store.LoadDecimal("d"), 0.0L);
    EXPECT_TRUE(log.Contains("Can't parse to decimal: "));
    EXPECT_EQ(store.LoadDateTime("date").ticks, 0);
    EXPECT_EQ(store.LoadTimeSpan("span"), TimeSpan::zero());
    EXPECT_TRUE(log.Contains("cannot read \"date\""));
    EXPECT_TRUE(log.Contains("cannot read \"span\""));
    // The messages name the entry or the target type but must not quote the stored content.
    EXPECT_FALSE(log.Contains("secret-marker"));
}

}  // namespace
