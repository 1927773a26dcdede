#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// One address entry of a network interface, as getifaddrs reports it.
struct InterfaceAddress {
    std::string name;
    unsigned flags = 0;  // IFF_* bits
    int family = 0;      // AF_* of the address; 0 when the entry has none
};

// Reachability as "auto" judges it: some interface other than loopback that is up and
// running and has an IPv4 or IPv6 address means a local network.
NetworkReachability ReachabilityFromInterfaces(const std::vector<InterfaceAddress>& interfaces);

// The identifier derived from a machine id: the first 32 hex digits of
// SHA-256("ninefold-device:" + machineId + appIdentifier), so the raw id never leaves.
std::string DeriveDeviceIdentifier(std::string_view machineId, std::string_view appIdentifier);

class Device {
  public:
    // From --device-id; wins over the derived identifier. An empty id is ignored.
    static void SetUniqueIdentifier(std::string id);
    // Derived once from the machine id (/etc/machine-id, else /var/lib/dbus/machine-id), else a
    // random identifier kept in the data folder as `device-id`.
    static const std::string& uniqueIdentifier();

    // settings device.network_reachability: "none", "wifi", "carrier" or "auto".
    static NetworkReachability internetReachability();
    // settings device.network_interfaces when non-empty, else the system's interface names.
    static std::vector<std::string> networkInterfaceNames();

    // Forgets the identifier and restores the machine id files.
    static void ResetForTests();
    // Where the machine id is looked for, in order.
    static void SetMachineIdFilesForTests(std::vector<std::filesystem::path> files);
};

}  // namespace engine
