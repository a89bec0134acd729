/*
 * Judges whether the machine is online from its network interfaces alone, without contacting a
 * host; an environment variable can force the answer.
 */
#include "platform/win32/Internet.h"

#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>

namespace win32 {

bool HasInternetConnection()
{
    if (const char* forced = std::getenv("VARSELEX_INTERNET"); forced != nullptr) {
        // Values other than 1 and 0 fall through to the interface check.
        if (std::strcmp(forced, "1") == 0) {
            return true;
        }
        if (std::strcmp(forced, "0") == 0) {
            return false;
        }
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return false;
    }
    constexpr unsigned int kWanted = IFF_UP | IFF_RUNNING;
    bool online = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !online; entry = entry->ifa_next) {
        // Both wanted flags must be set, and loopback is excluded because it is up even on a
        // machine with no network.
        online = entry->ifa_addr != nullptr && (entry->ifa_flags & kWanted) == kWanted &&
                 (entry->ifa_flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(interfaces);
    return online;
}

}  // namespace win32
