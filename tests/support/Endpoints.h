#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Result.h"

namespace testing_support {

// A setting that names an address the game may request, and the path the dev server answers
// it on (the base URL is put before it).
struct EndpointSetting {
    std::string_view key;
    std::string_view path;
};

// Every one of them: the five endpoints.*, sdk.firebase.remote_config_url and
// shell.remote_text_url.
std::span<const EndpointSetting> EndpointSettings();

// "--set", "key=<base><path>", ... for each endpoint setting; `base` is "http://127.0.0.1:PORT".
std::vector<std::string> EndpointSetArgs(std::string_view base);
// The same as nested settings, for engine::Settings::LoadJson in in-process tests.
nlohmann::json EndpointSettingsJson(std::string_view base);
// Points every endpoint setting of the settings loaded now at `base`, keeping the rest.
engine::Status OverrideEndpointSettings(std::string_view base);

// Where a setting sits in a settings document: "endpoints.vpn_check" -> /endpoints/vpn_check.
nlohmann::json::json_pointer SettingPointer(std::string_view key);

// "http://127.0.0.1:PORT" of a port that refuses every connection at once: bound for the whole
// test process and never listening, so no other program can take it meanwhile.
const std::string& ClosedLoopbackBase();

// `args` for the game binary, after "--set" arguments that put every endpoint setting the
// arguments leave alone on ClosedLoopbackBase(), and the device's network interfaces, unless
// the arguments name them, on "lo,eth0" (no VPN, whatever this machine runs).
std::vector<std::string> WithClosedLoopbackEndpoints(const std::vector<std::string>& args);

// For in-process scene tests: loads settings that hold only the endpoint settings, each on
// ClosedLoopbackBase(), so nothing the scene starts can reach a host outside, and the device's
// network interfaces "lo" and "eth0".
void UseClosedLoopbackEndpoints();

}  // namespace testing_support
