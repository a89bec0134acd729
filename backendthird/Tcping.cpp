/*
 * Offers a TCP probe through two functions with C linkage. Tcping takes the five usual values and
 * fills in the rest; DoWinsock_Single packs its long argument list into one ProbeOptions, runs a
 * TcpProbe with it and returns the resulting text. Null texts become empty on the way.
 */
#include "backendthird/Tcping.h"

#include "backendthird/detail/TcpProbe.h"

#include <cstdio>
#include <utility>

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" std::string Tcping(const char* host, int port, int count, int timeout, double interval)
{
    // An array, because the parameter is a pointer to writable characters, to which a string
    // literal does not convert.
    char reserved[1] = "";
    char credentials[1] = "";
    // The arguments go by position and the order differs: interval comes fourth here and timeout
    // seventh, after two switches, while Tcping itself takes timeout before interval. The host is
    // also handed over as the source address, with the switch for that address at 0.
    return DoWinsock_Single(host, port, count, interval, 0, 0, timeout, -1, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, reserved, 0,
                            0, "", 3128, 0, credentials, 0, 0, 0, 0, host, false, 0, 0);
}

extern "C" std::string DoWinsock_Single(const char* host, int port, int count, double interval, int timestamp,
                                        int markerStyle, int timeout, int resolveInterval, int stopOnSuccess,
                                        int stopOnFailure, int sendOneByte, int showPage, int httpMode,
                                        const char* httpPath, int httpMethod, int jitter, int jitterWindow,
                                        char* /*reserved*/, int /*reservedSize*/, int addressFamily,
                                        const char* proxyServer, int proxyPort, int proxyCredentials,
                                        const char* credentials, int changesOnly, int shortResult, int failureLimit,
                                        int sourceAddressOn, const char* sourceAddress, bool blockingConnect,
                                        int showName, int colourMode)
{
    // Building a std::string from a null pointer is undefined, and Tcping itself passes null for
    // the path.
    const auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    backendthird::detail::ProbeOptions options;
    options.host = text(host);
    options.port = port;
    options.count = count;
    options.interval = interval;
    options.timeout = timeout;
    // The integer switches follow two rules that callers can notice. Those compared with 1 are on
    // for exactly that value, so a 2 here means off; those compared with 0, such as stopOnFailure,
    // are on for any other value, so a 2 there means on.
    options.timestamp = timestamp == 1;
    options.markerStyle = markerStyle;
    options.resolveInterval = resolveInterval;
    options.stopOnSuccess = stopOnSuccess == 1;
    options.stopOnFailure = stopOnFailure != 0;
    options.sendOneByte = sendOneByte == 1;
    options.showPage = showPage != 0;
    options.http = httpMode != 0;
    options.httpPath = text(httpPath);
    // The path is given after its "/".
    if (options.httpPath.starts_with('/')) {
        // Only one slash is taken off: "/a/b" becomes "a/b" and "//a" becomes "/a".
        options.httpPath.erase(0, 1);
    }
    options.httpMethod = httpMethod;
    options.jitter = jitter == 1;
    options.jitterWindow = jitterWindow;
    options.addressFamily = addressFamily;
    options.proxyServer = text(proxyServer);
    options.proxyPort = proxyPort;
    options.proxyCredentials = proxyCredentials == 1;
    options.credentials = text(credentials);
    options.changesOnly = changesOnly == 1;
    options.shortResult = shortResult == 1;
    options.failureLimit = failureLimit;
    options.sourceAddressOn = sourceAddressOn == 1;
    options.sourceAddress = text(sourceAddress);
    options.blockingConnect = blockingConnect;
    options.showName = showName == 1;
    options.colourMode = colourMode;
    const std::string result = backendthird::detail::TcpProbe(std::move(options)).Run();
    // Output still held in the stdout buffer is pushed out, so that it appears before the caller
    // goes on with the result.
    std::fflush(stdout);
    return result;
}
