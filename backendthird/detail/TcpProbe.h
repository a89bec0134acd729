#pragma once

#include "backendthird/detail/ProbeOptions.h"

#include <chrono>
#include <deque>
#include <memory>
#include <netdb.h>
#include <optional>
#include <string>

namespace backendthird::detail {

// One run of the TCP probe: resolves the host (or the proxy), connects to its first address of the
// allowed family count times, prints each outcome and the statistics on standard output, and answers
// the fastest connect time ("0.12ms") or the result code of the run (see DoWinsock_Single).
class TcpProbe {
public:
    explicit TcpProbe(ProbeOptions options);

    std::string Run();

private:
    // Error 0 for an open port, kNoResponse for a time-out, kNoAddress for a name that did not resolve,
    // else the socket error.
    struct Outcome {
        int error = 0;
        double milliseconds = 0;
        // The bind to the source address failed, with error as its reason.
        bool unbound = false;
        std::optional<int> httpStatus;
        std::size_t httpBytes = 0;
        double httpMilliseconds = 0;
    };
    static constexpr int kNoResponse = -1;
    static constexpr int kNoAddress = -2;
    using Clock = std::chrono::steady_clock;
    struct AddressListDeleter {
        void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
    };
    using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

    // Resolves the host, or the proxy, into target_; for a name resolved once, prints why it failed.
    bool ResolveTarget(bool once);
    Outcome Connect(const addrinfo& target) const;
    // The socket error of a non-blocking connection once it is decided, or kNoResponse when the
    // deadline passes first.
    static int AwaitConnection(int descriptor, Clock::time_point deadline);
    const addrinfo* SourceFor(int family) const;
    void Report(const Outcome& outcome);
    std::string Line(const Outcome& outcome);
    bool Finished(const Outcome& outcome) const;
    // Waits out the rest of the interval after a probe that took probeMilliseconds.
    void Pause(double probeMilliseconds) const;
    std::string Finish() const;

    ProbeOptions options_;
    bool proxy_;
    AddressList addresses_;
    const addrinfo* target_ = nullptr;
    AddressList sources_;
    std::string address_;
    int sent_ = 0;
    int successes_ = 0;
    int failuresInARow_ = 0;
    std::optional<bool> lastOpen_;
    double minimum_ = 0;
    double maximum_ = 0;
    double sum_ = 0;
    // The last successful times, oldest first, for the jitter of a window.
    std::deque<double> window_;
};

}  // namespace backendthird::detail
