#include "kestu/Network.h"

#include "kestu/MachineIdentity.h"
#include "kestu/Strings.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace kestu {

namespace {

std::mutex overrideMutex;
std::optional<std::vector<InterfaceAddress>> overriddenAddresses;

struct AddressListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

std::string macAddressOf(const std::filesystem::path& interface) {
    std::ifstream in(interface / "address");
    std::string mac;
    std::getline(in, mac);
    return trimWhiteSpaces(mac);
}

}  // namespace

std::vector<InterfaceAddress> listInterfaceAddresses() {
    {
        const std::lock_guard<std::mutex> lock(overrideMutex);
        if (overriddenAddresses) {
            return *overriddenAddresses;
        }
    }
    std::vector<InterfaceAddress> addresses;
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        return addresses;
    }
    const std::unique_ptr<ifaddrs, AddressListFree> list(first);
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6)) {
            continue;
        }
        const bool ipv6 = entry->ifa_addr->sa_family == AF_INET6;
        char host[NI_MAXHOST];
        const socklen_t length = ipv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        if (getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
            continue;
        }
        addresses.push_back({entry->ifa_name, host, ipv6, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    return addresses;
}

void overrideInterfaceAddresses(std::optional<std::vector<InterfaceAddress>> addresses) {
    const std::lock_guard<std::mutex> lock(overrideMutex);
    overriddenAddresses = std::move(addresses);
}

IpMacMap mapInterfaceAddresses(const std::vector<InterfaceAddress>& addresses, const std::string& localAddress,
                               const std::string& interfaceName, bool ipv4Only) {
    std::string holder;
    for (const InterfaceAddress& address : addresses) {
        if (address.ip == localAddress) {
            holder = address.interfaceName;
            break;
        }
    }
    const std::filesystem::path interfaces = std::filesystem::path(sysfsRoot()) / "class" / "net";
    IpMacMap map{{"physical", {}}, {"virtual", {}}};
    // The holder's addresses in the first pass, the others in the second, each in list order.
    for (const bool holderPass : {true, false}) {
        for (const InterfaceAddress& address : addresses) {
            const bool held = !holder.empty() && address.interfaceName == holder;
            if (held != holderPass || address.loopback || (ipv4Only && address.ipv6) ||
                (!interfaceName.empty() && address.interfaceName != interfaceName)) {
                continue;
            }
            const std::filesystem::path folder = interfaces / address.interfaceName;
            std::error_code error;
            const char* kind = std::filesystem::exists(folder / "device", error) ? "physical" : "virtual";
            map[kind].emplace_back(address.ip, macAddressOf(folder));
        }
    }
    return map;
}

IpMacMap getLocalIpMacMap(const std::string& localAddress, const std::string& interfaceName, bool ipv4Only) {
    return mapInterfaceAddresses(listInterfaceAddresses(), localAddress, interfaceName, ipv4Only);
}

}  // namespace kestu
