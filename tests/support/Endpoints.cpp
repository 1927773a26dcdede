/*
 * Points the game's address settings at one base URL in three forms: command-line arguments,
 * nested JSON and overrides of the settings already loaded. One table of keys and paths feeds them
 * all, so an entry added there reaches each form. When no server is wanted, the base is a loopback
 * port bound once per process. WithClosedLoopbackEndpoints prepares the arguments of a game run as
 * its own process, UseClosedLoopbackEndpoints the settings inside the test process.
 */
#include "tests/support/Endpoints.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/platform/Settings.h"

namespace testing_support {
namespace {

constexpr EndpointSetting kEndpoints[] = {
    {"endpoints.consent_document", "/gdpr_consent_games_2/gdpr_game_data_qvx.json"},
    {"endpoints.consent_document_varrow", "/docs/gdpr_consent.json"},
    {"endpoints.stats_base", "/games/"},
    {"endpoints.vpn_check", "/c/s"},
    {"endpoints.graph_picture", "/graph"},
    {"sdk.firebase.remote_config_url", "/firebase/remote_config.json"},
    {"shell.remote_text_url", "/games/sudoku_analytic.txt"},
};

// The device's interfaces as the tests see them: none is a VPN's, whatever this machine runs,
// so the start-up check passes at once unless a test says otherwise.
constexpr const char* kInterfacesKey = "device.network_interfaces";
// UseClosedLoopbackEndpoints spells the same two names as a JSON array; change both together.
constexpr const char* kInterfacesWithoutVpn = "lo,eth0";

// The port in the address stays zero, so bind() picks a free one and getsockname() reads back
// which.
int BindClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Without it a test could reach whatever the settings name: stop rather than risk it.
        std::perror("tests: cannot reserve a closed loopback port");
        std::abort();
    }
    return ntohs(address.sin_port);  // the socket stays open, unlistened, for the process
}

}  // namespace

std::span<const EndpointSetting> EndpointSettings() {
    return kEndpoints;
}

std::vector<std::string> EndpointSetArgs(std::string_view base) {
    std::vector<std::string> args;
    for (const EndpointSetting& e : kEndpoints) {
        args.push_back("--set");
        args.push_back(std::string(e.key) + "=" + std::string(base) + std::string(e.path));
    }
    return args;
}

nlohmann::json EndpointSettingsJson(std::string_view base) {
    nlohmann::json root = nlohmann::json::object();
    for (const EndpointSetting& e : kEndpoints) {
        // Indexing by a JSON pointer creates the missing objects on the way, so keys with a common
        // first part land in one object.
        root[SettingPointer(e.key)] = std::string(base) + std::string(e.path);
    }
    return root;
}

// Stops at the first setting that is refused; the ones before it are not put back.
engine::Status OverrideEndpointSettings(std::string_view base) {
    for (const EndpointSetting& e : kEndpoints) {
        const std::string assignment =
            std::string(e.key) + "=" + std::string(base) + std::string(e.path);
        if (engine::Status status = engine::Settings::Override(assignment); !status.ok()) {
            return status;
        }
    }
    return engine::Status::Ok();
}

nlohmann::json::json_pointer SettingPointer(std::string_view key) {
    std::string pointer = "/" + std::string(key);
    for (char& c : pointer) c = c == '.' ? '/' : c;
    return nlohmann::json::json_pointer(pointer);
}

const std::string& ClosedLoopbackBase() {
    // Bound on the first call and kept, so later callers get the same port, also from other
    // threads.
    static const std::string base = "http://127.0.0.1:" + std::to_string(BindClosedPort());
    return base;
}

std::vector<std::string> WithClosedLoopbackEndpoints(const std::vector<std::string>& args) {
    // Both spellings count: "--set" followed by "key=value", and "--set=key=value" in one
    // argument. The "=" in the prefix keeps endpoints.consent_document from matching an argument
    // for endpoints.consent_document_varrow.
    auto setByArgs = [&](std::string_view key) {
        const std::string prefix = std::string(key) + "=";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--set" && i + 1 < args.size() && args[i + 1].starts_with(prefix)) {
                return true;
            }
            if (args[i].starts_with("--set=" + prefix)) return true;
        }
        return false;
    };
    std::vector<std::string> all;
    for (const EndpointSetting& e : kEndpoints) {
        if (setByArgs(e.key)) continue;
        all.push_back("--set");
        all.push_back(std::string(e.key) + "=" + ClosedLoopbackBase() + std::string(e.path));
    }
    if (!setByArgs(kInterfacesKey)) {
        all.push_back("--set");
        all.push_back(std::string(kInterfacesKey) + "=" + kInterfacesWithoutVpn);
    }
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

void UseClosedLoopbackEndpoints() {
    nlohmann::json settings = EndpointSettingsJson(ClosedLoopbackBase());
    settings["device"]["network_interfaces"] = {"lo", "eth0"};
    engine::Settings::LoadJson(std::move(settings));
}

}  // namespace testing_support
