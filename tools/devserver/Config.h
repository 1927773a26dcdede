#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace devserver {

// The endpoints that can be told to fail, by their section name in config.json.
inline constexpr std::array<std::string_view, 6> kEndpoints = {
    "consent", "remote_config", "remote_text", "stats", "vpn", "graph"};

// What an endpoint answers instead of its normal reply: first `failNext` requests get 503,
// then every request gets `status` when it is not 200.
struct Faults {
    int failNext = 0;
    int status = 200;
};

// The VPN check's verdict: by advertising id first, then by the "vd" header ("true" or
// "false"), else `fallback`.
struct VpnVerdicts {
    bool fallback = true;
    std::map<std::string, bool> byGaid;
    std::map<std::string, bool> byVd;

    bool Verdict(const std::string& gaid, const std::optional<std::string>& vd) const;
};

struct Config {
    std::map<std::string, Faults, std::less<>> faults;  // one entry per kEndpoints name
    VpnVerdicts vpn;

    Config();
    Faults& FaultsOf(std::string_view endpoint);
    const Faults& FaultsOf(std::string_view endpoint) const;
};

// Reads a configuration strictly: an unknown section or key, a value of the wrong type or out
// of range is an error naming where it is. Missing sections and keys keep their defaults.
std::optional<Config> ParseConfig(const nlohmann::json& json, std::string& error);
// The whole configuration, every key written out.
nlohmann::json ToJson(const Config& config);

}  // namespace devserver
