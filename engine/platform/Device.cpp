/*
 * Supplies a device identifier, a verdict on network reachability and a list of interface names.
 * The identifier is cached once known: one set explicitly wins, then a hash of a machine id file,
 * then a random id stored in the data folder. The cache, the list of machine id files and the last
 * setting warned about live in one state guarded by a mutex. Reachability and interface names are
 * not cached; each call reads the settings first and lists the system's interfaces only when they
 * don't decide the answer.
 */
#include "engine/platform/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/platform/Application.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr size_t kIdentifierLength = 32;
constexpr const char* kDeviceIdFile = "device-id";

std::vector<fs::path> DefaultMachineIdFiles() {
    return {"/etc/machine-id", "/var/lib/dbus/machine-id"};
}

// The mutex guards the other members. The identifier counts only while haveIdentifier is true;
// clearing that flag makes the next uniqueIdentifier call derive it again.
struct DeviceState {
    std::mutex mutex;
    std::string identifier;
    bool haveIdentifier = false;
    std::vector<fs::path> machineIdFiles = DefaultMachineIdFiles();
    std::string warnedReachability;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

std::string Trim(std::string text) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(), text.end());
    return text;
}

std::optional<std::string> ReadTrimmed(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    text = Trim(std::move(text));
    if (text.empty()) return std::nullopt;  // containers often ship an empty machine-id
    return text;
}

bool IsIdentifier(const std::string& text) {
    return text.size() == kIdentifierLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The random identifier kept in the data folder, created on first use.
std::string StoredIdentifier() {
    const fs::path& folder = Application::persistentDataPath();
    // Each byte becomes two hex digits, so 16 random bytes give the 32 characters. Every path
    // below returns this value except the one that finds a valid stored id.
    std::string fresh = crypto::ToHex(crypto::RandomBytes(kIdentifierLength / 2));
    if (folder.empty()) {
        LogError("device id: no machine id and no data folder; using a random id for this run");
        return fresh;
    }
    fs::path file = folder / kDeviceIdFile;
    if (std::optional<std::string> stored = ReadTrimmed(file)) {
        if (IsIdentifier(*stored)) {
            Log("device id: from " + file.string());
            return *stored;
        }
        LogError("device id: " + file.string() + " is malformed; replacing it");
    }
    // Write beside it and rename, so a crash never leaves a half-written id.
    fs::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << fresh << '\n';
        // Closing flushes the buffer, so a full disk shows in the stream state tested next, before
        // the rename can replace the old file.
        out.close();
        if (!out) {
            LogError("device id: cannot write " + temp.string() +
                     "; using a random id for this run");
            return fresh;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        LogError("device id: cannot write " + file.string() + "; using a random id for this run");
        return fresh;
    }
    Log("device id: generated and kept in " + file.string());
    return fresh;
}

std::string DerivedIdentifier(const std::vector<fs::path>& machineIdFiles) {
    for (const fs::path& file : machineIdFiles) {
        // The first file with non-blank text decides; missing, unreadable or blank ones are passed
        // over.
        if (std::optional<std::string> machineId = ReadTrimmed(file)) {
            Log("device id: derived from " + file.string());
            return DeriveDeviceIdentifier(*machineId, Application::identifier());
        }
    }
    return StoredIdentifier();
}

std::vector<InterfaceAddress> SystemInterfaces() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        LogError("cannot list the network interfaces");
        return result;
    }
    // The list has one entry per address, so an interface with both IPv4 and IPv6 appears more
    // than once under the same name. The name is copied because freeifaddrs releases the original.
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) continue;
        InterfaceAddress item;
        item.name = entry->ifa_name;
        item.flags = entry->ifa_flags;
        item.family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : 0;
        result.push_back(std::move(item));
    }
    freeifaddrs(list);
    return result;
}

}  // namespace

NetworkReachability ReachabilityFromInterfaces(const std::vector<InterfaceAddress>& interfaces) {
    for (const InterfaceAddress& entry : interfaces) {
        // All the tests must hold for the same entry: a running interface's link-layer entry
        // doesn't count, but its IPv4 entry does. The carrier result never comes from here, only
        // from the setting.
        bool live = (entry.flags & IFF_UP) != 0 && (entry.flags & IFF_RUNNING) != 0;
        bool loopback = (entry.flags & IFF_LOOPBACK) != 0;
        bool addressed = entry.family == AF_INET || entry.family == AF_INET6;
        if (live && !loopback && addressed) return NetworkReachability::ViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

std::string DeriveDeviceIdentifier(std::string_view machineId, std::string_view appIdentifier) {
    std::string input = "ninefold-device:";
    input += machineId;
    input += appIdentifier;
    // SHA-256 gives 64 hex digits, of which the first half is kept. Changing the prefix, the order
    // of the parts or the length would give devices identified this way a new identifier.
    return crypto::ToHex(crypto::Sha256(input)).substr(0, kIdentifierLength);
}

void Device::SetUniqueIdentifier(std::string id) {
    if (id.empty()) {
        LogError("device id: ignoring an empty --device-id");
        return;
    }
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.identifier = std::move(id);
    s.haveIdentifier = true;
}

const std::string& Device::uniqueIdentifier() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.haveIdentifier) {
        // Runs with the mutex held, so concurrent first callers derive the id once. Nothing called
        // from here may lock this mutex again, since it isn't recursive. A random id that could
        // not be saved is cached too, so later calls still agree.
        s.identifier = DerivedIdentifier(s.machineIdFiles);
        s.haveIdentifier = true;
    }
    return s.identifier;
}

NetworkReachability Device::internetReachability() {
    std::string mode = Settings::GetString("device.network_reachability", "auto");
    if (mode == "none") return NetworkReachability::NotReachable;
    if (mode == "wifi") return NetworkReachability::ViaLocalAreaNetwork;
    if (mode == "carrier") return NetworkReachability::ViaCarrierDataNetwork;
    if (mode != "auto") {
        // Polled every frame by some screens: say it once per bad value.
        DeviceState& s = State();
        std::lock_guard lock(s.mutex);
        // Only the latest bad value is remembered, so going from one bad value to another and back
        // logs three times.
        if (s.warnedReachability != mode) {
            s.warnedReachability = mode;
            LogError("setting 'device.network_reachability' has an unknown value '" + mode +
                     "' (expected auto, none, wifi or carrier); using auto");
        }
    }
    return ReachabilityFromInterfaces(SystemInterfaces());
}

std::vector<std::string> Device::networkInterfaceNames() {
    std::vector<std::string> configured = Settings::GetStringList("device.network_interfaces");
    if (!configured.empty()) return configured;
    std::vector<std::string> names;
    // Keeps first-seen order and drops repeats. Unlike the reachability test this applies no
    // filter, so loopback and interfaces that are down are listed as well.
    for (const InterfaceAddress& entry : SystemInterfaces()) {
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) {
            names.push_back(entry.name);
        }
    }
    return names;
}

void Device::ResetForTests() {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.identifier.clear();
    s.haveIdentifier = false;
    s.machineIdFiles = DefaultMachineIdFiles();
    s.warnedReachability.clear();
}

void Device::SetMachineIdFilesForTests(std::vector<fs::path> files) {
    DeviceState& s = State();
    std::lock_guard lock(s.mutex);
    s.machineIdFiles = std::move(files);
    // Without this a cached id would hide the new files. It also drops an id given through
    // SetUniqueIdentifier.
    s.identifier.clear();
    s.haveIdentifier = false;
}

}  // namespace engine
