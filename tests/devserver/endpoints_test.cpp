// What keeps the tests' own runs of the game on this machine: the endpoint settings and the
// closed loopback port they default to.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/Settings.h"
#include "tests/support/Endpoints.h"
#include "tests/support/ShippedSettings.h"

namespace {

using testing_support::ClosedLoopbackBase;
using testing_support::EndpointSettings;
using testing_support::WithClosedLoopbackEndpoints;

// Every endpoint setting exists in the deployment file (so --set takes it), and its shipped
// value is the maker's https address or, for remote config, none at all.
TEST(Endpoints, EverySettingIsADeploymentSettingThatDefaultsOffThisMachine) {
    const nlohmann::json shipped = testing_support::ShippedSettingsJson();
    ASSERT_EQ(EndpointSettings().size(), 7u);
    for (const auto& e : EndpointSettings()) {
        const nlohmann::json::json_pointer at = testing_support::SettingPointer(e.key);
        ASSERT_TRUE(shipped.contains(at)) << e.key;
        const std::string value = shipped.at(at).get<std::string>();
        EXPECT_TRUE(value.empty() || value.starts_with("https://")) << e.key << " = " << value;
        EXPECT_EQ(value.find("127.0.0.1"), std::string::npos) << e.key;
    }
}

TEST(Endpoints, TheClosedPortRefusesConnections) {
    const std::string base = ClosedLoopbackBase();
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
    EXPECT_EQ(base, ClosedLoopbackBase()) << "one port for the whole process";
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    EXPECT_EQ(connected, -1);
    EXPECT_EQ(error, ECONNREFUSED);
}

// The game's arguments get one --set per endpoint, except for those the test sets itself,
// which keep the test's value wherever it stands.
TEST(Endpoints, ARunKeepsTheTestsOwnAddresses) {
    const std::vector<std::string> own = {"--headless", "--set",
                                          "shell.remote_text_url=http://127.0.0.1:1/mine",
                                          "--set=endpoints.vpn_check=http://127.0.0.1:1/c/s"};
    const std::vector<std::string> args = WithClosedLoopbackEndpoints(own);
    std::set<std::string> closedKeys;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--set" || args[i + 1].find(ClosedLoopbackBase()) == std::string::npos)
            continue;
        closedKeys.insert(args[i + 1].substr(0, args[i + 1].find('=')));
    }
    EXPECT_EQ(closedKeys,
              (std::set<std::string>{"endpoints.consent_document",
                                     "endpoints.consent_document_varrow", "endpoints.stats_base",
                                     "endpoints.graph_picture", "sdk.firebase.remote_config_url"}));
    ASSERT_GE(args.size(), own.size());
    EXPECT_TRUE(std::equal(own.begin(), own.end(), args.end() - own.size()))
        << "the test's own arguments come last, unchanged";
}

TEST(Endpoints, InProcessTestsGetTheSameAddresses) {
    testing_support::UseClosedLoopbackEndpoints();
    EXPECT_EQ(engine::Settings::GetString("endpoints.stats_base", ""),
              ClosedLoopbackBase() + "/games/");
    EXPECT_EQ(engine::Settings::GetString("endpoints.graph_picture", ""),
              ClosedLoopbackBase() + "/graph");
    EXPECT_EQ(engine::Settings::GetString("sdk.firebase.remote_config_url", ""),
              ClosedLoopbackBase() + "/firebase/remote_config.json");
    EXPECT_EQ(engine::Settings::GetString("shell.remote_text_url", ""),
              ClosedLoopbackBase() + "/games/sudoku_analytic.txt");
    engine::Settings::Reset();
}

// Whatever interfaces this machine has, a run sees none of a VPN's unless the test names them.
TEST(Endpoints, RunsSeeNoVpnInterfaceUnlessATestNamesOne) {
    auto interfaces = [](const std::vector<std::string>& args) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "--set" && args[i + 1].starts_with("device.network_interfaces="))
                values.push_back(args[i + 1]);
        }
        return values;
    };
    EXPECT_EQ(interfaces(WithClosedLoopbackEndpoints({"--headless"})),
              std::vector<std::string>{"device.network_interfaces=lo,eth0"});
    EXPECT_EQ(
        interfaces(WithClosedLoopbackEndpoints({"--set", "device.network_interfaces=wlan0,tun0"})),
        std::vector<std::string>{"device.network_interfaces=wlan0,tun0"});

    testing_support::UseClosedLoopbackEndpoints();
    EXPECT_EQ(engine::Settings::GetStringList("device.network_interfaces"),
              (std::vector<std::string>{"lo", "eth0"}));
    engine::Settings::Reset();
}

}  // namespace
