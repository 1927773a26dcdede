/*
 * Turns a JSON configuration into per-endpoint faults and VPN verdicts, and back. ParseConfig
 * starts from a default Config, whose constructor makes one Faults entry per endpoint, and
 * overwrites only what the JSON mentions. The small readers throw Bad with the path of the
 * offending key; ParseConfig catches it and returns the text through `error`. ToJson writes the
 * same keys ParseConfig accepts, so a key added to one belongs in the other.
 */
#include "tools/devserver/Config.h"

#include <algorithm>
#include <stdexcept>

namespace devserver {
namespace {

// The first fault found ends the read; the message names the key's path.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Also checks that the value is an object, so callers can look keys up in it afterwards. The
// message lists the allowed keys.
void OnlyKeys(const nlohmann::json& object, const std::string& where,
              std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) throw Bad(where + " must be an object");
    for (const auto& [key, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            std::string known;
            for (std::string_view name : allowed) {
                known += (known.empty() ? "" : ", ") + std::string(name);
            }
            throw Bad(where + ": unknown key \"" + key + "\" (known: " + known + ")");
        }
    }
}

int ReadInt(const nlohmann::json& value, const std::string& where, int low, int high) {
    // A number written with a fraction, such as 3.0, is refused as well.
    if (!value.is_number_integer()) throw Bad(where + " must be a whole number");
    // The range is checked on the wide type before narrowing: 5000000000 is reported as out of
    // range instead of being cut down to some other int.
    const auto n = value.get<long long>();
    if (n < low || n > high) {
        throw Bad(where + " must be from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(n);
}

bool ReadBool(const nlohmann::json& value, const std::string& where) {
    if (!value.is_boolean()) throw Bad(where + " must be true or false");
    return value.get<bool>();
}

std::map<std::string, bool> ReadVerdicts(const nlohmann::json& value, const std::string& where) {
    if (!value.is_object()) throw Bad(where + " must be an object of name: true/false");
    std::map<std::string, bool> verdicts;
    for (const auto& [key, verdict] : value.items()) {
        verdicts[key] = ReadBool(verdict, where + "." + key);
    }
    return verdicts;
}

}  // namespace

// An id listed in byGaid decides even when the header says otherwise. A missing header, or one
// whose value has no entry in byVd, ends at `fallback`.
bool VpnVerdicts::Verdict(const std::string& gaid, const std::optional<std::string>& vd) const {
    if (auto it = byGaid.find(gaid); it != byGaid.end()) return it->second;
    if (vd) {
        if (auto it = byVd.find(*vd); it != byVd.end()) return it->second;
    }
    return fallback;
}

Config::Config() {
    // FaultsOf relies on these entries being there, since it uses the result of find without
    // checking it.
    for (std::string_view name : kEndpoints) faults.emplace(std::string(name), Faults{});
}

// `endpoint` must be one of the kEndpoints names. The map's std::less<> lets it be looked up as a
// string_view without building a string.
Faults& Config::FaultsOf(std::string_view endpoint) {
    return faults.find(endpoint)->second;
}

const Faults& Config::FaultsOf(std::string_view endpoint) const {
    return faults.find(endpoint)->second;
}

std::optional<Config> ParseConfig(const nlohmann::json& json, std::string& error) {
    try {
        Config config;
        if (!json.is_object()) throw Bad("the configuration must be a JSON object");
        for (const auto& [section, body] : json.items()) {
            // This check must come before FaultsOf below, which needs a known name.
            if (std::find(kEndpoints.begin(), kEndpoints.end(), section) == kEndpoints.end()) {
                std::string known;
                for (std::string_view name : kEndpoints) {
                    known += (known.empty() ? "" : ", ") + std::string(name);
                }
                throw Bad("unknown section \"" + section + "\" (known: " + known + ")");
            }
            // Only the vpn section has verdict keys; elsewhere "default", "gaid" and "vd" count as
            // unknown.
            if (section == "vpn") {
                OnlyKeys(body, section, {"fail_next", "status", "default", "gaid", "vd"});
            } else {
                OnlyKeys(body, section, {"fail_next", "status"});
            }
            Faults& faults = config.FaultsOf(section);
            if (body.contains("fail_next")) {
                faults.failNext = ReadInt(body["fail_next"], section + ".fail_next", 0, 1000000);
            }
            if (body.contains("status")) {
                faults.status = ReadInt(body["status"], section + ".status", 100, 599);
            }
            if (section != "vpn") continue;
            if (body.contains("default")) {
                config.vpn.fallback = ReadBool(body["default"], "vpn.default");
            }
            if (body.contains("gaid")) config.vpn.byGaid = ReadVerdicts(body["gaid"], "vpn.gaid");
            if (body.contains("vd")) {
                config.vpn.byVd = ReadVerdicts(body["vd"], "vpn.vd");
                // byVd is matched against the header's text, so keys other than these two strings
                // are refused. The verdict itself is the boolean beside them: {"true": false}
                // gives false for the header "true".
                for (const auto& [value, verdict] : config.vpn.byVd) {
                    if (value != "true" && value != "false") {
                        throw Bad("vpn.vd: the header is \"true\" or \"false\", not \"" + value +
                                  "\"");
                    }
                }
            }
        }
        return config;
    } catch (const Bad& bad) {
        // Only Bad becomes an error text; other exceptions pass through to the caller. The partly
        // filled Config is dropped, so a caller gets a whole configuration or none.
        error = bad.what();
        return std::nullopt;
    }
}

nlohmann::json ToJson(const Config& config) {
    nlohmann::json json = nlohmann::json::object();
    for (std::string_view name : kEndpoints) {
        const Faults& faults = config.FaultsOf(name);
        nlohmann::json& section = json[std::string(name)];
        section["fail_next"] = faults.failNext;
        section["status"] = faults.status;
    }
    // "vpn" is itself an endpoint name, so the loop has already made this section and these lines
    // add to it. Empty verdict maps come out as {}.
    json["vpn"]["default"] = config.vpn.fallback;
    json["vpn"]["gaid"] = config.vpn.byGaid;
    json["vpn"]["vd"] = config.vpn.byVd;
    return json;
}

}  // namespace devserver
