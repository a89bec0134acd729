#pragma once

#include <chrono>
#include <string>
#include <sys/socket.h>

namespace backendthird::detail {

// One run of the TCP probe as Tcping asks for it: resolves the host once, connects to its first IPv4
// or IPv6 address count times, prints each outcome and the statistics on standard output, and answers
// the fastest connect time ("0.12ms"), "1" when no probe connected, or "3" when there is no address.
class TcpProbe {
public:
    TcpProbe(const char* host, int port, int count, int timeout, double interval);

    std::string Run();

private:
    // Error 0 for an open port, kNoResponse for a time-out, else the socket error.
    struct Outcome {
        int error;
        double milliseconds;
    };
    static constexpr int kNoResponse = -1;
    using Clock = std::chrono::steady_clock;

    Outcome Connect(const sockaddr* address, socklen_t length, int family) const;
    // The socket error of a non-blocking connection once it is decided, or kNoResponse when the
    // deadline passes first.
    static int AwaitConnection(int descriptor, Clock::time_point deadline);
    void Report(const Outcome& outcome);
    // Waits out the rest of the interval after a probe that took probeMilliseconds.
    void Pause(double probeMilliseconds) const;
    std::string Finish() const;

    std::string host_;
    int port_;
    int count_;
    int timeout_;
    double interval_;
    std::string address_;
    int sent_ = 0;
    int successes_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    double sum_ = 0;
};

}  // namespace backendthird::detail
