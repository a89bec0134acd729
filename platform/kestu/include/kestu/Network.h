#pragma once
// The machine's network interfaces with their addresses and MAC addresses, for the login request.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestu {

// (IP address, MAC address) pairs.
using IpMacList = std::vector<std::pair<std::string, std::string>>;
// "physical" (interfaces backed by a device: a device/ folder under class/net/<name> of the sysfs
// root) and "virtual" (the others), both always present; loopback interfaces are left out.
using IpMacMap = std::map<std::string, IpMacList>;

struct InterfaceAddress {
    std::string interfaceName;
    std::string ip;
    bool ipv6 = false;
    bool loopback = false;
};

// Every address of every interface, from getifaddrs, in its order.
std::vector<InterfaceAddress> listInterfaceAddresses();

// Makes listInterfaceAddresses return addresses, so that tests choose among interfaces of their own;
// no list gives back the machine's own.
void overrideInterfaceAddresses(std::optional<std::vector<InterfaceAddress>> addresses);

// The addresses sorted into the map, MAC addresses read from the sysfs root (MachineIdentity.h).
// The pairs of the interface that holds localAddress stand first in their list. interfaceName
// keeps only that interface (empty: all); ipv4Only leaves out IPv6 addresses.
IpMacMap mapInterfaceAddresses(const std::vector<InterfaceAddress>& addresses, const std::string& localAddress,
                               const std::string& interfaceName, bool ipv4Only);

// mapInterfaceAddresses over this machine's addresses.
IpMacMap getLocalIpMacMap(const std::string& localAddress, const std::string& interfaceName, bool ipv4Only);

}  // namespace kestu
