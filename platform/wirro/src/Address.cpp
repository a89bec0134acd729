/*
 * Turns address text into a host and port, writes an endpoint back as text, and tells whether a
 * host is this machine. Parsing works from the right, so a prefix ending in a colon may stand
 * before the host and is dropped.
 */
#include "wirro/Address.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>

namespace wirro {

std::string Endpoint::text() const {
    // A colon in the host means IPv6, which needs brackets to keep its own colons apart from the
    // port's.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<Endpoint> parseAddress(const std::string& text, bool allowPortZero) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string portText = text.substr(colon + 1);
    unsigned int port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The whole port text must be digits in range: "80x", "-1" and "70000" all fail.
    if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() || port > 65535 ||
        (port == 0 && !allowPortZero)) {
        return std::nullopt;
    }
    const std::string before = text.substr(0, colon);
    Endpoint endpoint;
    endpoint.port = static_cast<unsigned short>(port);
    if (!before.empty() && before.back() == ']') {
        const std::size_t open = before.rfind('[');
        if (open == std::string::npos || (open > 0 && before[open - 1] != ':')) {
            return std::nullopt;
        }
        // For "[::1]:7000", before is "[::1]" with open at 0, so 5 - 0 - 2 = 3 characters remain:
        // "::1".
        endpoint.host = before.substr(open + 1, before.size() - open - 2);
    } else {
        const std::size_t previous = before.rfind(':');
        endpoint.host = previous == std::string::npos ? before : before.substr(previous + 1);
    }
    if (endpoint.host.empty()) {
        return std::nullopt;
    }
    return endpoint;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") {
        return true;
    }
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, error);
    if (error) {
        return false;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).is_loopback();
    }
    return address.is_loopback();
}

}  // namespace wirro
