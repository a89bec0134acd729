#pragma once

#include <atomic>
#include <functional>
#include <string>

struct addrinfo;

// The probe's functions keep the C linkage and names their callers look up, with a C++ result.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

// Measures how long TCP connections to host and port take: count probes (-1: until the caller's
// backendthird::ProbeStop asks them to end), each allowed timeout milliseconds, started interval seconds
// apart, reported line by line on standard output. Answers the fastest connect time as "12.35ms", "1"
// when no probe connected and "3" when the host does not resolve (then nothing is probed).
std::string Tcping(const char* host, int port, int count, int timeout, double interval);

// The general probe behind Tcping, which switches every further mode off. timestamp, markerStyle (1
// rings the bell on failures, 2 on successes, 3 on both, 4 on a change), showName, jitter (against the
// average of the last jitterWindow successes, 0: of all) and colourMode (1 escape sequences, 2 the same
// only on a terminal) shape the probe lines; changesOnly prints a line only when the outcome changes.
// resolveInterval n other than -1 resolves the host again before every n-th probe, a failure then
// counting as a failed probe. stopOnSuccess, stopOnFailure and failureLimit (failures in a row) end the
// run early. sendOneByte sends "." once connected; blockingConnect connects in blocking mode. httpMode
// sends a request (httpMethod 0 GET, 1 HEAD, 2 POST, of "/" + httpPath) once connected and reads the
// start of the answer; a non-empty proxyServer sends it through that proxy at proxyPort, with
// credentials ("user:password") when proxyCredentials is 1; showPage prints the page's address first.
// addressFamily 4 or 6 takes only addresses of that version. sourceAddressOn binds every probe to
// sourceAddress. Answers as Tcping, or with shortResult "0" when some probe connected and fewer than 2
// failed, "2" with 2 or more failures and "1" without a connection; "4" when the source address does not
// resolve and "5" when binding to it fails. reserved and reservedSize are not read.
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

namespace backendthird {

// Lets a caller end the probes it runs: while it lives, a probe on the thread that made it stops before
// its next connection (a pause ends at once) once Request was called, from any thread, and answers what
// it measured so far. The way to end a count of -1.
class ProbeStop {
public:
    ProbeStop();
    ~ProbeStop();
    ProbeStop(const ProbeStop&) = delete;
    ProbeStop& operator=(const ProbeStop&) = delete;

    void Request() { requested_ = true; }
    // Whether the innermost ProbeStop of the calling thread was asked to stop.
    static bool Requested();

private:
    std::atomic<bool> requested_{false};
    ProbeStop* outer_;
};

}  // namespace backendthird

namespace backendthird::testing {

// getaddrinfo's signature; what it answers is released with freeaddrinfo.
using Resolver = std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** result)>;

// Replaces the probe's name resolution, so that tests never ask a name server; an empty function
// goes back to getaddrinfo.
void SetResolver(Resolver resolver);

}  // namespace backendthird::testing
