/*
 * Checks how the device identifier, the network reachability and the interface names are worked
 * out from settings, machine id files, the data folder and the kernel. Device, Settings and the
 * data folder are process-wide, so the fixture resets them around each test and loads a small JSON
 * configuration first. Tests then point Device at files in a temporary folder or override a single
 * setting, call the getter, and compare its result, and in places the captured log lines. The
 * identifier is kept once worked out, so the machine id list has to be set before the first read.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Noted before a test can move the folder with UseDataFolder, so that TearDown can put it
        // back; an empty path means there was none to restore.
        previousDataFolder_ = Application::persistentDataPath();
        Device::ResetForTests();
        UseSettings(R"({"app": {"identifier": "org.example.test"},
                        "device": {"network_reachability": "auto", "network_interfaces": []}})");
    }
    void TearDown() override {
        Device::ResetForTests();
        Settings::Reset();
        if (!previousDataFolder_.empty()) (void)Application::UseDataFolder(previousDataFolder_);
    }

    static void UseSettings(const char* text) { Settings::LoadJson(nlohmann::json::parse(text)); }

    fs::path WriteFile(const std::string& name, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. No folder is created, so "data/device-id" works
        // only once "data" exists.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    static std::string ReadFile(const fs::path& file) {
        std::string text;
        std::getline(std::ifstream(file), text);
        return text;
    }

    testing_support::TempDir dir_;
    fs::path previousDataFolder_;
};

// A SHA-256 digest is 64 hex digits and the expected values have 32, so half of it is kept. The
// application identifier goes into the digest too, which gives two applications on one machine
// different values.
TEST_F(DeviceTest, DerivedIdentifierIsATruncatedDigestNotTheMachineId) {
    // Expected values from coreutils sha256sum over "ninefold-device:" + id + app identifier.
    EXPECT_EQ(DeriveDeviceIdentifier("abc123", "org.example.test"),
              "10b72875cbdeb546f8f93819a73a89c9");
    EXPECT_EQ(DeriveDeviceIdentifier("3d1219c7c4c5404aaa1f6d2a48adfda4", "com.ninefold.sudoku"),
              "d45163c499434a293be72e25b4436417");
    EXPECT_NE(DeriveDeviceIdentifier("abc123", "org.example.other"),
              DeriveDeviceIdentifier("abc123", "org.example.test"));
}

TEST_F(DeviceTest, IdentifierComesFromTheFirstReadableMachineId) {
    fs::path empty = WriteFile("empty-machine-id", "\n");
    fs::path real = WriteFile("machine-id", "abc123\n");
    // The order matters: the first path does not exist and the second holds just a newline, which
    // counts as no id, so the third is used.
    Device::SetMachineIdFilesForTests({dir_ / "missing", empty, real});

    log::Capture capture;
    const std::string& id = Device::uniqueIdentifier();
    EXPECT_EQ(id, DeriveDeviceIdentifier("abc123", "org.example.test"));
    EXPECT_EQ(id.find("abc123"), std::string::npos);
    EXPECT_TRUE(capture.Contains("derived from " + real.string()));

    // Worked out once: later changes to the file do not move it.
    WriteFile("machine-id", "other\n");
    EXPECT_EQ(Device::uniqueIdentifier(), id);
}

TEST_F(DeviceTest, WithoutMachineIdARandomIdentifierIsKeptInTheDataFolder) {
    Device::SetMachineIdFilesForTests({dir_ / "missing"});
    ASSERT_TRUE(Application::UseDataFolder(dir_ / "data"));

    log::Capture capture;
    // A copy, so the comparisons further down are against this run's value whatever Device holds
    // by then.
    const std::string first = Device::uniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) { return std::isxdigit(c); }));
    EXPECT_EQ(ReadFile(dir_ / "data" / "device-id"), first);
    EXPECT_TRUE(capture.Contains("generated"));

    // A later run reads it back.
    Device::SetMachineIdFilesForTests({dir_ / "missing"});
    EXPECT_EQ(Device::uniqueIdentifier(), first);
    EXPECT_TRUE(capture.Contains("device id: from"));

    // A damaged file is replaced by a fresh, valid identifier.
    WriteFile("data/device-id", "not an id");
    // Setting the list again also has to drop the identifier already worked out; otherwise the
    // next call would return the kept value and not look at the damaged file.
    Device::SetMachineIdFilesForTests({dir_ / "missing"});
    const std::string replaced = Device::uniqueIdentifier();
    EXPECT_NE(replaced, first);
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_EQ(ReadFile(dir_ / "data" / "device-id"), replaced);
}

TEST_F(DeviceTest, CommandLineIdentifierWins) {
    Device::SetMachineIdFilesForTests({WriteFile("machine-id", "abc123")});
    Device::SetUniqueIdentifier("from-command-line");
    EXPECT_EQ(Device::uniqueIdentifier(), "from-command-line");
    // The capture starts after the accepted value, so the single line counted below belongs to the
    // refused empty one, which leaves the identifier as it was.
    log::Capture capture;
    Device::SetUniqueIdentifier("");
    EXPECT_EQ(Device::uniqueIdentifier(), "from-command-line");
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(DeviceTest, ReachabilityFromSettings) {
    const std::pair<const char*, NetworkReachability> cases[] = {
        {"none", NetworkReachability::NotReachable},
        {"wifi", NetworkReachability::ViaLocalAreaNetwork},
        {"carrier", NetworkReachability::ViaCarrierDataNetwork},
    };
    for (auto [mode, expected] : cases) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Settings::Override(std::string("device.network_reachability=") + mode));
        EXPECT_EQ(Device::internetReachability(), expected);
    }

    // An unknown mode is judged like "auto" and reported once, not on every poll.
    ASSERT_TRUE(Settings::Override("device.network_reachability=auto"));
    // What "auto" finds depends on the machine running the test, so the result is sampled here and
    // not written down as a constant.
    NetworkReachability automatic = Device::internetReachability();
    ASSERT_TRUE(Settings::Override("device.network_reachability=bluetooth"));
    log::Capture capture;
    EXPECT_EQ(Device::internetReachability(), automatic);
    EXPECT_EQ(Device::internetReachability(), automatic);
    EXPECT_EQ(capture.Count("'bluetooth'"), 1u);
}

TEST_F(DeviceTest, AutoReachabilityNeedsALiveNonLoopbackAddress) {
    const unsigned live = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* name;
        std::vector<InterfaceAddress> interfaces;
        NetworkReachability expected;
    };
    // There is one entry per address, so "lo" appears twice when it has both IPv4 and IPv6. In the
    // "ipv4" case "lo" is up and running but ruled out by its loopback flag, and eth0 then decides
    // the result. AF_PACKET and 0 stand for entries without an IP address, which do not count
    // however live the link is.
    const Case cases[] = {
        {"none", {}, NetworkReachability::NotReachable},
        {"loopback only",
         {{"lo", live | IFF_LOOPBACK, AF_INET}, {"lo", live | IFF_LOOPBACK, AF_INET6}},
         NetworkReachability::NotReachable},
        {"up, not running", {{"eth0", IFF_UP, AF_INET}}, NetworkReachability::NotReachable},
        {"running, not up", {{"eth0", IFF_RUNNING, AF_INET}}, NetworkReachability::NotReachable},
        {"link without address",
         {{"eth0", live, AF_PACKET}, {"eth0", live, 0}},
         NetworkReachability::NotReachable},
        {"ipv4",
         {{"lo", live | IFF_LOOPBACK, AF_INET}, {"eth0", live, AF_INET}},
         NetworkReachability::ViaLocalAreaNetwork},
        {"ipv6", {{"wlan0", live, AF_INET6}}, NetworkReachability::ViaLocalAreaNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReachabilityFromInterfaces(c.interfaces), c.expected);
    }
}

TEST_F(DeviceTest, InterfaceNamesFromSettingsElseTheSystem) {
    ASSERT_TRUE(Settings::Override("device.network_interfaces=wlan0,eth9"));
    EXPECT_EQ(Device::networkInterfaceNames(), (std::vector<std::string>{"wlan0", "eth9"}));

    // An empty value falls back to the system's own list. An interface can have several addresses
    // there, hence the check that no name comes twice.
    ASSERT_TRUE(Settings::Override("device.network_interfaces="));
    std::vector<std::string> names = Device::networkInterfaceNames();
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    // Every interface the kernel indexes is listed.
    struct if_nameindex* kernel = if_nameindex();
    ASSERT_NE(kernel, nullptr);
    // The array from if_nameindex ends with an entry whose index is 0, and if_freenameindex has to
    // release it. The check runs one way: names may hold more than the kernel's index does.
    for (struct if_nameindex* i = kernel; i->if_index != 0; ++i) {
        EXPECT_TRUE(unique.count(i->if_name)) << i->if_name;
    }
    if_freenameindex(kernel);
}

}  // namespace
}  // namespace engine
