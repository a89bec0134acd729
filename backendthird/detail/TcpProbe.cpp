#include "backendthird/detail/TcpProbe.h"

#include "backendthird/Tcping.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace backendthird {

namespace {

std::mutex resolverLock;
testing::Resolver resolver;

int Resolve(const char* host, const char* port, const addrinfo* hints, addrinfo** result)
{
    testing::Resolver current;
    {
        std::lock_guard lock(resolverLock);
        current = resolver;
    }
    return current ? current(host, port, hints, result) : ::getaddrinfo(host, port, hints, result);
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

namespace testing {

void SetResolver(Resolver replacement)
{
    std::lock_guard lock(resolverLock);
    resolver = std::move(replacement);
}

}  // namespace testing

namespace detail {

TcpProbe::TcpProbe(const char* host, int port, int count, int timeout, double interval)
    : host_(host != nullptr ? host : ""), port_(port), count_(count), timeout_(timeout), interval_(interval)
{
}

std::string TcpProbe::Run()
{
    // No host and no port would let the resolver answer this machine or a port cut to 16 bits.
    if (host_.empty()) {
        std::printf("DNS: Could not find host - %s, aborting\n", host_.c_str());
        return "3";
    }
    if (port_ < 0 || port_ > 65535) {
        std::printf("Port out of range - %d, aborting\n", port_);
        return "3";
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (Resolve(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0) {
        std::printf("DNS: Could not find host - %s, aborting\n", host_.c_str());
        return "3";
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);
    const addrinfo* target = found;
    while (target != nullptr && target->ai_family != AF_INET && target->ai_family != AF_INET6) {
        target = target->ai_next;
    }
    if (target == nullptr) {
        std::printf("DNS: No valid host found in AddrInfo for that type\n");
        return "3";
    }
    char text[NI_MAXHOST] = "";
    ::getnameinfo(target->ai_addr, target->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    address_ = text;

    while (count_ == -1 || sent_ < count_) {
        const Outcome outcome = Connect(target->ai_addr, target->ai_addrlen, target->ai_family);
        Report(outcome);
        if (count_ == -1 || sent_ < count_) {
            Pause(outcome.milliseconds);
        }
    }
    return Finish();
}

TcpProbe::Outcome TcpProbe::Connect(const sockaddr* address, socklen_t length, int family) const
{
    const Clock::time_point start = Clock::now();
    const int descriptor = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) {
        return {errno, MillisecondsSince(start)};
    }
    int error = 0;
    if (::connect(descriptor, address, length) != 0) {
        error = errno == EINPROGRESS
                    ? AwaitConnection(descriptor, start + std::chrono::milliseconds(timeout_))
                    : errno;
    }
    const double milliseconds = MillisecondsSince(start);
    ::close(descriptor);
    return {error, milliseconds};
}

int TcpProbe::AwaitConnection(int descriptor, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd watched{descriptor, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return errno;
        }
        if (ready == 0) {
            if (Clock::now() < deadline) {
                continue;
            }
            return kNoResponse;
        }
        int error = 0;
        socklen_t length = sizeof error;
        return ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
    }
}

void TcpProbe::Report(const Outcome& outcome)
{
    ++sent_;
    std::string result = "Port is open";
    if (outcome.error == kNoResponse) {
        result = "No response";
    } else if (outcome.error != 0) {
        result = std::system_category().message(outcome.error) + " (" + std::to_string(outcome.error) + ")";
    }
    std::printf("Probing %s:%d/tcp - %s - time=%.3fms \n", address_.c_str(), port_, result.c_str(), outcome.milliseconds);
    if (outcome.error != 0) {
        return;
    }
    minimum_ = successes_ == 0 ? outcome.milliseconds : std::min(minimum_, outcome.milliseconds);
    maximum_ = std::max(maximum_, outcome.milliseconds);
    sum_ += outcome.milliseconds;
    ++successes_;
}

void TcpProbe::Pause(double probeMilliseconds) const
{
    const double wait = interval_ * 1000 - probeMilliseconds;
    for (double slept = 0; slept < wait; slept += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string TcpProbe::Finish() const
{
    const int failures = sent_ - successes_;
    std::printf("\nPing statistics for %s:%d\n", address_.c_str(), port_);
    std::printf("     %d probes sent.\n", sent_);
    std::printf("     %d successful, %d failed.  (%.2f%% fail)\n", successes_, failures,
                sent_ == 0 ? 0.0 : 100.0 * failures / sent_);
    if (successes_ == 0) {
        std::printf("Was unable to connect, cannot provide trip statistics.\n");
        return "1";
    }
    std::printf("Approximate trip times in milli-seconds:\n");
    std::printf("     Minimum = %.3fms, Maximum = %.3fms, Average = %.3fms\n", minimum_, maximum_, sum_ / successes_);
    char fastest[32];
    std::snprintf(fastest, sizeof fastest, "%.2fms", minimum_);
    return fastest;
}

}  // namespace detail

}  // namespace backendthird
