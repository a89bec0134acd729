#pragma once

#include <functional>
#include <string>

struct addrinfo;

// The probe's functions keep the C linkage and names their callers look up, with a C++ result.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

// Measures how long TCP connections to host and port take: count probes (-1: until the process is
// interrupted), each allowed timeout milliseconds, started interval seconds apart, reported line by line
// on standard output. Answers the fastest connect time as "12.35ms", "1" when no probe connected and
// "3" when the host does not resolve (then nothing is probed).
std::string Tcping(const char* host, int port, int count, int timeout, double interval);

// The general probe behind Tcping. Only Tcping's run is built: a mode that Tcping leaves off, switched on
// here, is named in one line on standard error and answers "1" without a probe. Parameters 14, 15, 17,
// 18, 19, 22, 24 and 29 serve only those modes and are not read.
std::string DoWinsock_Single(const char* host, int port, int count, double interval, int timestamp, int markerStyle,
                             int timeout, int resolveInterval, int stopOnSuccess, int stopOnFailure, int sendOneByte,
                             int showPage, int httpMode, const char* httpPath, int httpMethod, int jitter,
                             int jitterWindow, char* reserved, int reservedSize, int addressFamily,
                             const char* proxyServer, int proxyPort, int proxyCredentials, const char* credentials,
                             int changesOnly, int shortResult, int failureLimit, int sourceAddressOn,
                             const char* sourceAddress, bool blockingConnect, int showName, int colourMode);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace backendthird::testing {

// getaddrinfo's signature; what it answers is released with freeaddrinfo.
using Resolver = std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** result)>;

// Replaces the probe's name resolution, so that tests never ask a name server; an empty function
// goes back to getaddrinfo.
void SetResolver(Resolver resolver);

}  // namespace backendthird::testing
