/*
 * Builds one HTTP/1.1 request from the probe options and times its exchange over a socket that is
 * already connected. The constructor fixes the page address and the request text, which Run then
 * sends without changing the object. Sending and receiving share one deadline, and StatusOf reads
 * the status from the bytes collected. The descriptor stays the caller's to close.
 */
#include "backendthird/detail/HttpExchange.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>

namespace backendthird::detail {

namespace {

using Clock = std::chrono::steady_clock;

// The order matches httpMethod 0 to 2; the constructor also relies on POST being at index 2.
const char* const kMethods[] = {"GET", "HEAD", "POST"};

// Bytes that would end the request line or leave plain ASCII travel percent-encoded.
std::string EncodedPath(const std::string& path)
{
    // A path "a b" becomes "/a%20b"; "%" itself passes unchanged, so a path that is already
    // encoded is not encoded twice.
    std::string encoded = "/";
    for (const unsigned char byte : path) {
        if (byte <= 0x20 || byte >= 0x7f) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        } else {
            encoded += static_cast<char>(byte);
        }
    }
    return encoded;
}

std::string Base64(const std::string& text)
{
    std::string encoded;
    // Crypto++ filters own what is attached to them, so neither new needs a delete; false turns
    // off line breaks, which would split the header.
    CryptoPP::StringSource(text, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false));
    return encoded;
}

// Waits for the socket to become ready for events; false once the deadline has passed.
bool AwaitReady(int descriptor, short events, Clock::time_point deadline)
{
    for (;;) {
        // Rounding up turns a rest of 0.3 ms into a wait of 1 ms rather than an early time-out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd watched{descriptor, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        // An error or hang-up on the socket counts as ready too; the send or recv that follows
        // then reports it.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

HttpExchange::HttpExchange(const ProbeOptions& options)
{
    const std::string path = EncodedPath(options.httpPath);
    // An IPv6 literal is bracketed, and the default port left out, as a browser writes the page.
    const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    const std::string authority = options.port == 80 ? host : host + ":" + std::to_string(options.port);
    page_ = "http://" + authority + path;
    const bool proxy = !options.proxyServer.empty();
    const int method = options.httpMethod >= 0 && options.httpMethod <= 2 ? options.httpMethod : 0;
    // HTTP/1.1 wants Host in every request, through a proxy too, which would refuse one without it.
    request_ = std::string(kMethods[method]) + " " + (proxy ? page_ : path) + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (proxy && options.proxyCredentials) {
        request_ += "Proxy-Authorization: Basic " + Base64(options.credentials) + "\r\n";
    }
    // The POST carries no body, and the zero length tells the server not to wait for one.
    if (method == 2) {
        request_ += "Content-Length: 0\r\n";
    }
    request_ += "Connection: close\r\nUser-Agent: VarselEX TCP probe\r\n\r\n";
}

HttpExchange::Answer HttpExchange::Run(int descriptor, std::chrono::milliseconds timeout) const
{
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + timeout;
    Answer answer;
    std::size_t sent = 0;
    while (sent < request_.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error instead of a
        // signal that would end the process.
        const ssize_t written = ::send(descriptor, request_.data() + sent, request_.size() - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if ((errno != EAGAIN && errno != EINTR) || !AwaitReady(descriptor, POLLOUT, deadline)) {
            // A failed send leaves status and bytes at zero and reports just the time spent.
            answer.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            return answer;
        }
    }
    std::string received;
    char chunk[kAnswerLimit];
    while (received.size() < kAnswerLimit && AwaitReady(descriptor, POLLIN, deadline)) {
        // MSG_DONTWAIT keeps recv from hanging past the deadline on a blocking socket; the
        // shrinking size keeps the total within kAnswerLimit.
        const ssize_t count = ::recv(descriptor, chunk, kAnswerLimit - received.size(), MSG_DONTWAIT);
        if (count > 0) {
            received.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    answer.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    answer.bytes = received.size();
    answer.status = StatusOf(received);
    return answer;
}

int HttpExchange::StatusOf(const std::string& answer)
{
    // "HTTP/" a version, one space, a code of three digits from 100, then a space or the line's end.
    const std::size_t space = answer.find(' ');
    // In "HTTP/1.1 200 OK" the space is at index 8, so at least 12 characters are needed before
    // the code can be cut out. Without a line end find_first_of gives npos, and the space still
    // passes.
    if (answer.compare(0, 5, "HTTP/") != 0 || space == std::string::npos || space > answer.find_first_of("\r\n") ||
        answer.size() < space + 4) {
        return 0;
    }
    const std::string code = answer.substr(space + 1, 3);
    const bool digits = code[0] >= '1' && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The character after the code must end it: "HTTP/1.1 2000" gives 0, not 200.
    const bool ends = answer.size() == space + 4 || std::string(" \r\n").find(answer[space + 4]) != std::string::npos;
    return digits && ends ? std::stoi(code) : 0;
}

}  // namespace backendthird::detail
