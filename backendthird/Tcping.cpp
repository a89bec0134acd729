#include "backendthird/Tcping.h"

#include "backendthird/detail/TcpProbe.h"

#include <cstdio>

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

namespace {

// Whether a mode is switched on, and its name for the line that refuses it.
struct Mode {
    bool on;
    const char* name;
};

}  // namespace

extern "C" std::string Tcping(const char* host, int port, int count, int timeout, double interval)
{
    char reserved[1] = "";
    char credentials[1] = "";
    return DoWinsock_Single(host, port, count, interval, 0, 0, timeout, -1, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, reserved, 0,
                            0, "", 3128, 0, credentials, 0, 0, 0, 0, host, false, 0, 0);
}

extern "C" std::string DoWinsock_Single(const char* host, int port, int count, double interval, int timestamp,
                                        int markerStyle, int timeout, int resolveInterval, int stopOnSuccess,
                                        int stopOnFailure, int sendOneByte, int showPage, int httpMode,
                                        const char* /*httpPath*/, int /*httpMethod*/, int jitter, int /*jitterWindow*/,
                                        char* /*reserved*/, int /*reservedSize*/, int addressFamily,
                                        const char* proxyServer, int /*proxyPort*/, int proxyCredentials,
                                        const char* /*credentials*/, int changesOnly, int shortResult,
                                        int failureLimit, int sourceAddressOn, const char* /*sourceAddress*/,
                                        bool blockingConnect, int showName, int colourMode)
{
    const Mode modes[] = {
        {timestamp != 0, "timestamp"},
        {markerStyle != 0, "console marker"},
        {resolveInterval != -1, "repeated name resolution"},
        {stopOnSuccess != 0, "stop-on-success"},
        {stopOnFailure != 0, "stop-on-failure"},
        {sendOneByte != 0, "one-byte send"},
        {showPage != 0, "page address"},
        {httpMode != 0, "HTTP"},
        {jitter != 0, "jitter"},
        {addressFamily != 0, "address family"},
        {proxyServer != nullptr && *proxyServer != '\0', "proxy"},
        {proxyCredentials != 0, "proxy credentials"},
        {changesOnly != 0, "changes-only"},
        {shortResult != 0, "short result"},
        {failureLimit != 0, "failure limit"},
        {sourceAddressOn != 0, "source address"},
        {blockingConnect, "blocking connect"},
        {showName != 0, "host name display"},
        {colourMode != 0, "colour"},
    };
    for (const Mode& mode : modes) {
        if (mode.on) {
            std::fprintf(stderr, "DoWinsock_Single: the %s mode is not supported; nothing was probed\n", mode.name);
            return "1";
        }
    }
    const std::string result = backendthird::detail::TcpProbe(host, port, count, timeout, interval).Run();
    std::fflush(stdout);
    return result;
}
