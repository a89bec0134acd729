#pragma once

#include <string>

namespace backendthird::detail {

// What one probe run is asked to do; the defaults are the modes Tcping leaves off.
struct ProbeOptions {
    std::string host;
    int port = 0;
    // -1: until the caller's ProbeStop asks the run to end.
    int count = 0;
    double interval = 0;
    int timeout = 0;
    bool timestamp = false;
    // 1 rings on failures, 2 on successes, 3 on both, 4 when the outcome changes; 0 prints no marker.
    int markerStyle = 0;
    // -1 resolves once; n re-resolves before every n-th probe (every probe for n < 1).
    int resolveInterval = -1;
    bool stopOnSuccess = false;
    bool stopOnFailure = false;
    bool sendOneByte = false;
    bool showPage = false;
    bool http = false;
    // Without its leading "/"; empty asks for "/".
    std::string httpPath;
    int httpMethod = 0;
    bool jitter = false;
    // Past successes the jitter compares with; 0 compares with all of them.
    int jitterWindow = 0;
    // 4 or 6 takes only addresses of that IP version.
    int addressFamily = 0;
    // Non-empty: the probes connect to this HTTP proxy and ask it for the page.
    std::string proxyServer;
    int proxyPort = 3128;
    bool proxyCredentials = false;
    // "user:password" for the proxy.
    std::string credentials;
    bool changesOnly = false;
    bool shortResult = false;
    int failureLimit = 0;
    bool sourceAddressOn = false;
    std::string sourceAddress;
    bool blockingConnect = false;
    bool showName = false;
    // 1 always colours failures, 2 only on a terminal.
    int colourMode = 0;
};

}  // namespace backendthird::detail
