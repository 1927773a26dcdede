// The encrypted store's two table files, as a damaged or edited disk could hold them. The
// first byte picks the table (bit 0: integers, else strings) and whether the rest is the
// file's plain text, encrypted here with the device's key, or the file's bytes as they are
// (bit 1). Then:
// - a read never changes the file;
// - the table as the getters see it is the table as the store loads it;
// - a write of a new entry keeps every entry that was read, and an unreadable file is set
//   aside byte for byte before it is replaced: nothing stored is lost.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "fuzz/Support.h"
#include "kit/CryptographyManager.h"
#include "kit/DataManager.h"

namespace {

namespace fs = std::filesystem;
using kit::DataManager;

// The tables' file names in the store.
constexpr const char* kIntTable = "_dictInt";
constexpr const char* kStringTable = "_dictStr";
// A key no stored table is expected to hold, with a byte outside plain text.
constexpr const char* kNewKey = "fuzz\x01new";

std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

template <class V>
void Run(const char* table, const std::string& fileBytes, V newValue) {
    DataManager::Dispose();
    const fs::path dir = DataManager::instance().DataDirectory();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = DataManager::instance().FilePath(table);
    fuzz::Spit(file, fileBytes);

    const std::map<std::string, V> loaded =
        DataManager::instance().LoadDictionary<std::string, V>(table);
    for (const auto& [key, value] : loaded) {
        if constexpr (std::is_same_v<V, int>) {
            FUZZ_CHECK(DataManager::instance().GetInt(key, value + 1) == value,
                       "an integer entry reads differently through the getter");
        } else {
            FUZZ_CHECK(DataManager::instance().GetString(key, value + "?") == value,
                       "a string entry reads differently through the getter");
        }
    }
    FUZZ_CHECK(fuzz::Slurp(file) == fileBytes, "a read changed the table file");

    engine::Status written = engine::Status::Ok();
    if constexpr (std::is_same_v<V, int>) {
        written = DataManager::instance().SetInt(kNewKey, newValue);
    } else {
        written = DataManager::instance().SetString(kNewKey, newValue);
    }
    FUZZ_CHECK(written.ok(), "the write of a new entry failed");

    const std::vector<fs::path> aside = SetAside(dir);
    FUZZ_CHECK(aside.size() <= 1, "more than one file set aside");
    std::map<std::string, V> expected = loaded;
    if (aside.size() == 1) {
        FUZZ_CHECK(fuzz::Slurp(aside[0]) == fileBytes,
                   "the file set aside is not the unreadable file byte for byte");
        FUZZ_CHECK(loaded.empty(), "a table that was read was set aside");
        expected.clear();
    }
    expected[kNewKey] = newValue;

    DataManager::Dispose();
    const std::map<std::string, V> reread =
        DataManager::instance().LoadDictionary<std::string, V>(table);
    FUZZ_CHECK(reread == expected, "the table written back lost or changed an entry");
    DataManager::Dispose();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetQuiet(true);
    engine::Device::SetUniqueIdentifier("fuzz-device-0123456789");
    if (!engine::Application::UseDataFolder(fuzz::ScratchDir() / "data")) {
        fuzz::Fail(__FILE__, __LINE__, "no data folder");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string rest(fuzz::Bytes(data + 1, size - 1));
    std::string fileBytes = rest;
    if ((mode & 2) == 0) {
        engine::Result<std::string> cipher = kit::CryptographyManager::instance().EncryptString(
            rest, engine::Device::uniqueIdentifier());
        FUZZ_CHECK(cipher.ok(), "encryption failed");
        fileBytes = std::move(cipher).value();
    }
    if (mode & 1) {
        Run<int>(kIntTable, fileBytes, 42);
    } else {
        Run<std::string>(kStringTable, fileBytes, std::string("forty-two"));
    }
    return 0;
}
