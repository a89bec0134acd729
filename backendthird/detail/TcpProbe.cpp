/*
 * Runs a series of TCP connection probes, prints their outcomes and condenses them into a short
 * answer string. Run checks the options, finds the target address, then repeats Connect, Report,
 * Finished and Pause until the count, a stop condition or a stop request ends the loop; Finish
 * turns the tallies into the answer. Report has to come before Finished, which reads the failure
 * streak that Report updates. Two pieces of state live outside the probe object: the replaceable
 * resolver, shared by the process under a mutex, and a chain of ProbeStop objects for each thread.
 */
#include "backendthird/detail/TcpProbe.h"

#include "backendthird/Tcping.h"
#include "backendthird/detail/HttpExchange.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <numeric>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace backendthird {

namespace {

// Guards resolver, which SetResolver may replace while a probe on another thread is about to use
// it.
std::mutex resolverLock;
testing::Resolver resolver;

// Head of a list linked through outer_; being thread-local, it shows a probe just the stops made
// on its own thread.
thread_local ProbeStop* innermostStop = nullptr;

int Resolve(const char* host, const char* port, const addrinfo* hints, addrinfo** result)
{
    // The copy is taken under the lock but called outside it, so a slow lookup holds up no other
    // thread and the function outlives its own replacement.
    testing::Resolver current;
    {
        std::lock_guard lock(resolverLock);
        current = resolver;
    }
    return current ? current(host, port, hints, result) : ::getaddrinfo(host, port, hints, result);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A name that goes into a request line or header must not carry anything but a host's characters.
bool IsHostText(const std::string& host)
{
    // An empty text passes this test; Run turns an empty host away separately.
    return std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_' || c == ':';
    });
}

bool Allowed(int family, int addressFamily)
{
    if (addressFamily == 4) {
        return family == AF_INET;
    }
    if (addressFamily == 6) {
        return family == AF_INET6;
    }
    // A value other than 4 or 6 admits both IP versions, but still no other address family.
    return family == AF_INET || family == AF_INET6;
}

}  // namespace

// Objects on one thread must go in the reverse order of their making, and on that same thread, as
// local variables do; otherwise the chain would point at a destroyed object.
ProbeStop::ProbeStop() : outer_(innermostStop)
{
    innermostStop = this;
}

ProbeStop::~ProbeStop()
{
    innermostStop = outer_;
}

bool ProbeStop::Requested()
{
    // A request made on an outer ProbeStop has no effect here while an inner one lives.
    return innermostStop != nullptr && innermostStop->requested_;
}

namespace testing {

void SetResolver(Resolver replacement)
{
    std::lock_guard lock(resolverLock);
    resolver = std::move(replacement);
}

}  // namespace testing

namespace detail {

// proxy_ reads the member options_, since the parameter has been moved from; options_ must
// therefore be declared before proxy_.
TcpProbe::TcpProbe(ProbeOptions options) : options_(std::move(options)), proxy_(!options_.proxyServer.empty())
{
    // A proxy is only asked in HTTP.
    options_.http = options_.http || proxy_;
}

std::string TcpProbe::Run()
{
    const bool request = options_.http;
    // No host and no port would let the resolver answer this machine or a port cut to 16 bits.
    if (options_.host.empty() || (request && !IsHostText(options_.host))) {
        std::printf("DNS: Could not find host - %s, aborting\n", options_.host.c_str());
        return "3";
    }
    // Ports 0 and 65535 both pass. The target's port is checked with a proxy as well, because it
    // still goes into the requested page address.
    if (options_.port < 0 || options_.port > 65535 || (proxy_ && (options_.proxyPort < 0 || options_.proxyPort > 65535))) {
        std::printf("Port out of range - %d, aborting\n", proxy_ ? options_.proxyPort : options_.port);
        return "3";
    }
    // With -1 this single lookup decides whether the run starts at all; with other values the loop
    // resolves, and a failure there costs one probe rather than the run.
    if (options_.resolveInterval == -1 && !ResolveTarget(true)) {
        return "3";
    }
    if (options_.sourceAddressOn) {
        // The family stays unspecified, so addresses of both IP versions can come back and
        // SourceFor can match the target's.
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* found = nullptr;
        if (options_.sourceAddress.empty() || Resolve(options_.sourceAddress.c_str(), nullptr, &hints, &found) != 0) {
            std::printf("Source address: could not find %s, aborting\n", options_.sourceAddress.c_str());
            return "4";
        }
        sources_.reset(found);
    }
    if (request && options_.showPage) {
        std::printf("Page: %s\n", HttpExchange(options_).PageAddress().c_str());
    }

    // The stop request is tested before the first probe too, so a run may reach Finish with
    // nothing sent.
    while (!ProbeStop::Requested() && (options_.count == -1 || sent_ < options_.count)) {
        // Lifts 0 and values below -1 to 1, which also keeps the remainder below from dividing by
        // zero.
        const int resolveEvery = std::max(options_.resolveInterval, 1);
        // With an interval of 3 the lookup runs when sent_ is 0, 3 and 6, that is before the
        // first, fourth and seventh probes.
        if (options_.resolveInterval != -1 && sent_ % resolveEvery == 0 && !ResolveTarget(false)) {
            // Probes up to the next successful lookup then fail with kNoAddress instead of using
            // the earlier address.
            target_ = nullptr;
        }
        Outcome outcome;
        if (target_ != nullptr) {
            outcome = Connect(*target_);
        } else {
            outcome.error = kNoAddress;
        }
        // A failed bind ends the run before Report and Finish, so it is not counted and no
        // statistics are printed.
        if (outcome.unbound) {
            std::printf("Source address: could not bind to %s - %s (%d), aborting\n", options_.sourceAddress.c_str(),
                        std::system_category().message(outcome.error).c_str(), outcome.error);
            return "5";
        }
        Report(outcome);
        if (Finished(outcome)) {
            break;
        }
        // Report has already counted this probe, so the last one is not followed by a pause.
        if (options_.count == -1 || sent_ < options_.count) {
            Pause(outcome.milliseconds);
        }
    }
    return Finish();
}

// The members change only at the end, so a failed lookup leaves the earlier ones untouched for the
// caller to deal with. once marks the lookup whose failure ends the run, and only then is a
// message printed here; in the loop, Line words the failure.
bool TcpProbe::ResolveTarget(bool once)
{
    const std::string& host = proxy_ ? options_.proxyServer : options_.host;
    const int port = proxy_ ? options_.proxyPort : options_.port;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The port is passed as digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (Resolve(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        if (once) {
            std::printf("DNS: Could not find host - %s, aborting\n", host.c_str());
        }
        return false;
    }
    AddressList addresses(found);
    const addrinfo* target = found;
    while (target != nullptr && !Allowed(target->ai_family, options_.addressFamily)) {
        target = target->ai_next;
    }
    if (target == nullptr) {
        if (once) {
            std::printf("DNS: No valid host found in AddrInfo for that type\n");
        }
        return false;
    }
    // Starts empty, so that a failed getnameinfo leaves an empty address, in whose place Finish
    // shows the host.
    char text[NI_MAXHOST] = "";
    ::getnameinfo(target->ai_addr, target->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    address_ = options_.showName ? host : text;
    // target points into this list, and target_ into the one being released here, so both members
    // must be replaced together.
    addresses_ = std::move(addresses);
    target_ = target;
    return true;
}

// The outcome's error is 0 for an open connection, an errno value, or kNoResponse on a time-out.
// Its milliseconds run from before the socket is made to the end of the optional one-byte send.
TcpProbe::Outcome TcpProbe::Connect(const addrinfo& target) const
{
    const Clock::time_point start = Clock::now();
    const int descriptor = ::socket(target.ai_family,
                                    SOCK_STREAM | SOCK_CLOEXEC | (options_.blockingConnect ? 0 : SOCK_NONBLOCK),
                                    IPPROTO_TCP);
    Outcome outcome;
    if (descriptor < 0) {
        outcome.error = errno;
        outcome.milliseconds = MillisecondsSince(start);
        return outcome;
    }
    if (const addrinfo* source = SourceFor(target.ai_family);
        source != nullptr && ::bind(descriptor, source->ai_addr, source->ai_addrlen) != 0) {
        outcome.error = errno;
        // Tells a failed bind from a failed connect, which may carry the same errno; Run aborts on
        // the first and counts the second.
        outcome.unbound = true;
    } else if (options_.blockingConnect) {
        // A blocking connect gives up after the send time-out with EINPROGRESS; a time-out of zero would
        // wait as long as the system does.
        const int timeout = std::max(options_.timeout, 1);
        // 2500 ms becomes 2 seconds and 500000 microseconds.
        timeval limit{timeout / 1000, (timeout % 1000) * 1000};
        ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(descriptor, target.ai_addr, target.ai_addrlen) != 0) {
            outcome.error = errno == EINPROGRESS || errno == EAGAIN ? kNoResponse : errno;
        }
    } else if (::connect(descriptor, target.ai_addr, target.ai_addrlen) != 0) {
        // EINPROGRESS is the normal start of a non-blocking connect. The deadline counts from
        // start, so time spent on the socket and the bind comes off the time-out.
        outcome.error = errno == EINPROGRESS
                            ? AwaitConnection(descriptor, start + std::chrono::milliseconds(options_.timeout))
                            : errno;
    }
    // A connection that cannot take the byte counts as a failed probe.
    if (outcome.error == 0 && options_.sendOneByte && ::send(descriptor, ".", 1, MSG_NOSIGNAL) != 1) {
        outcome.error = errno;
    }
    // Taken before the HTTP exchange, so the statistics and the jitter measure the connection
    // alone. The exchange gets a fresh time-out of its own, and its result leaves error at 0: a
    // page without a status still counts as open.
    outcome.milliseconds = MillisecondsSince(start);
    if (outcome.error == 0 && options_.http) {
        const HttpExchange::Answer answer =
            HttpExchange(options_).Run(descriptor, std::chrono::milliseconds(options_.timeout));
        outcome.httpStatus = answer.status;
        outcome.httpBytes = answer.bytes;
        outcome.httpMilliseconds = answer.milliseconds;
    }
    ::close(descriptor);
    return outcome;
}

int TcpProbe::AwaitConnection(int descriptor, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd watched{descriptor, POLLOUT, 0};
        // Past the deadline this polls with 0, which still looks once, so a connection completed
        // in the meantime is not reported as a time-out.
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
        // The socket turns writable when the connect fails as well as when it succeeds; SO_ERROR
        // tells them apart, with 0 for an established connection.
        int error = 0;
        socklen_t length = sizeof error;
        return ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
    }
}

const addrinfo* TcpProbe::SourceFor(int family) const
{
    // The first source address of the target's family, else the first: binding that one then fails.
    for (const addrinfo* source = sources_.get(); source != nullptr; source = source->ai_next) {
        if (source->ai_family == family) {
            return source;
        }
    }
    // Null when no source address was asked for, which makes Connect skip the bind.
    return sources_.get();
}

// Line has to run before lastOpen_, window_, sum_ and successes_ take in this outcome: its marker
// compares with the previous probe and its jitter with earlier successes.
void TcpProbe::Report(const Outcome& outcome)
{
    ++sent_;
    const bool open = outcome.error == 0;
    failuresInARow_ = open ? 0 : failuresInARow_ + 1;
    // The first probe counts as a change because lastOpen_ is still empty, so changesOnly prints
    // it.
    const bool changed = !lastOpen_ || *lastOpen_ != open;
    if (!options_.changesOnly || changed) {
        const std::string line = Line(outcome);
        std::fputs(line.c_str(), stdout);
    }
    lastOpen_ = open;
    if (!open) {
        return;
    }
    if (options_.jitterWindow > 0) {
        window_.push_back(outcome.milliseconds);
        // With a window of 3, the fourth success pushes out the first.
        if (static_cast<int>(window_.size()) > options_.jitterWindow) {
            window_.pop_front();
        }
    }
    // The first success sets the minimum outright; comparing it with the starting value could keep
    // that value instead.
    minimum_ = successes_ == 0 ? outcome.milliseconds : std::min(minimum_, outcome.milliseconds);
    maximum_ = std::max(maximum_, outcome.milliseconds);
    sum_ += outcome.milliseconds;
    ++successes_;
}

std::string TcpProbe::Line(const Outcome& outcome)
{
    const bool open = outcome.error == 0;
    std::string line;
    const bool colour = !open && (options_.colourMode == 1 || (options_.colourMode == 2 && ::isatty(STDOUT_FILENO)));
    if (colour) {
        line += "\033[31m";
    }
    if (options_.timestamp) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y:%m:%d %H:%M:%S ", &local);
        line += stamp;
    }
    if (options_.markerStyle >= 1 && options_.markerStyle <= 4) {
        // Style 4 stays silent on the first probe, which has no earlier outcome to differ from.
        const bool rings = options_.markerStyle == 3 || (options_.markerStyle == 1 && !open) ||
                           (options_.markerStyle == 2 && open) ||
                           (options_.markerStyle == 4 && lastOpen_ && *lastOpen_ != open);
        line += rings ? "\a" : "";
        line += open ? "+ " : "! ";
    }
    // Each line is formatted into 256 bytes; a longer one is cut there.
    char text[256];
    if (outcome.error == kNoAddress) {
        std::snprintf(text, sizeof text, "DNS: Could not find host - %s", (proxy_ ? options_.proxyServer : options_.host).c_str());
    } else {
        std::string result = open ? (options_.http ? "HTTP is open" : "Port is open") : "No response";
        // Positive errors are errno values and get the system's text with the number; a time-out
        // keeps "No response".
        if (outcome.error > 0) {
            result = std::system_category().message(outcome.error) + " (" + std::to_string(outcome.error) + ")";
        }
        std::snprintf(text, sizeof text, "Probing %s:%d/tcp - %s - time=%.3fms ", address_.c_str(),
                      proxy_ ? options_.proxyPort : options_.port, result.c_str(), outcome.milliseconds);
    }
    line += text;
    // The first success has nothing to compare with, and the test also keeps the divisions from a
    // zero count. After successes of 10 and 14 ms, one of 15 ms shows +3.000ms against the average
    // of 12.
    if (open && options_.jitter && successes_ > 0) {
        const double average = options_.jitterWindow > 0
                                   ? std::accumulate(window_.begin(), window_.end(), 0.0) / window_.size()
                                   : sum_ / successes_;
        std::snprintf(text, sizeof text, "jitter=%+.3fms ", outcome.milliseconds - average);
        line += text;
    }
    line += colour ? "\033[0m\n" : "\n";
    // The status is set only when an exchange was run; a value of 0 means that no valid status
    // line came back.
    if (outcome.httpStatus) {
        if (*outcome.httpStatus != 0) {
            // Bits per millisecond equal kbit/s: 1000 bytes in 20 ms give 1000 * 8 / 20 = 400.00.
            std::snprintf(text, sizeof text, "     HTTP: status=%d, bytes=%zu, time=%.3fms, %.2f kbit/s\n",
                          *outcome.httpStatus, outcome.httpBytes, outcome.httpMilliseconds,
                          outcome.httpMilliseconds > 0 ? outcome.httpBytes * 8 / outcome.httpMilliseconds : 0.0);
        } else {
            std::snprintf(text, sizeof text, "     HTTP: no status in %zu bytes - time=%.3fms\n", outcome.httpBytes,
                          outcome.httpMilliseconds);
        }
        line += text;
    }
    return line;
}

bool TcpProbe::Finished(const Outcome& outcome) const
{
    const bool open = outcome.error == 0;
    return (options_.stopOnSuccess && open) || (options_.stopOnFailure && !open) ||
           (options_.failureLimit > 0 && failuresInARow_ >= options_.failureLimit);
}

void TcpProbe::Pause(double probeMilliseconds) const
{
    // The probe's own time comes off the interval: with 1 second and a 30 ms probe, 970 ms are
    // slept in 97 steps. A probe longer than the interval gives a negative wait and no sleep, and
    // the short steps let a stop request end the pause quickly.
    const double wait = options_.interval * 1000 - probeMilliseconds;
    for (double slept = 0; slept < wait && !ProbeStop::Requested(); slept += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string TcpProbe::Finish() const
{
    const int failures = sent_ - successes_;
    if (options_.shortResult) {
        // With 5 probes sent, 4 successes give "0" and 3 give "2"; the statistics are not printed
        // in this mode.
        return successes_ == 0 ? "1" : failures < 2 ? "0" : "2";
    }
    const std::string shown = address_.empty() ? options_.host : address_;
    std::printf("\nPing statistics for %s:%d\n", shown.c_str(), proxy_ ? options_.proxyPort : options_.port);
    std::printf("     %d probes sent.\n", sent_);
    std::printf("     %d successful, %d failed.  (%.2f%% fail)\n", successes_, failures,
                sent_ == 0 ? 0.0 : 100.0 * failures / sent_);
    // Returns before the average below, whose division needs at least one success.
    if (successes_ == 0) {
        std::printf("Was unable to connect, cannot provide trip statistics.\n");
        return "1";
    }
    std::printf("Approximate trip times in milli-seconds:\n");
    std::printf("     Minimum = %.3fms, Maximum = %.3fms, Average = %.3fms\n", minimum_, maximum_, sum_ / successes_);
    char fastest[32];
    // The answer carries two decimals where the printed statistics have three: 12.346 becomes
    // "12.35ms".
    std::snprintf(fastest, sizeof fastest, "%.2fms", minimum_);
    return fastest;
}

}  // namespace detail

}  // namespace backendthird
