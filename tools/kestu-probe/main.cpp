// Prints what the utilities library finds out about this machine: the identity texts the login
// request carries and the interface map, physical interfaces first.
// Usage: kestu-probe [local address]   (the interface holding it stands first in its list)

#include <kestu/MachineIdentity.h>
#include <kestu/Network.h>

#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [local address]\n";
        return 2;
    }
    const std::pair<const char*, std::string> identities[] = {
        {"cpuid", kestu::getCpuId(true)},
        {"cpuidex", kestu::getCpuIdEx()},
        {"biosid", kestu::getBiosId(false)},
        {"diskid", kestu::getDiskId()},
        {"diskname", kestu::getDiskName()},
        {"diskserialnumber", kestu::getDiskVolumeSerialNumber()},
        {"diskinfo", kestu::getDiskInfo()},
        {"guid", kestu::getGuid()},
        {"hostname", kestu::getUserName()},
    };
    for (const auto& [name, value] : identities) {
        std::cout << name << ": " << value << '\n';
    }
    const kestu::IpMacMap map = kestu::getLocalIpMacMap(argc == 2 ? argv[1] : "", "", false);
    for (const char* kind : {"physical", "virtual"}) {
        std::cout << kind << ":\n";
        for (const auto& [ip, mac] : map.at(kind)) {
            std::cout << "  " << ip << ' ' << mac << '\n';
        }
    }
    return 0;
}
