#pragma once
// Server addresses as the configuration and setAddress give them.

#include <optional>
#include <string>

namespace wirro {

// A host and port to connect to.
struct Endpoint {
    std::string host;
    unsigned short port = 0;

    // "host:port", with brackets around an IPv6 host.
    std::string text() const;
};

// The host and port of "host:port" or "tag:host:port": the last two ":"-separated parts, where
// an IPv6 host is written in brackets ("[::1]:9001"). Nothing for a text without a host or with
// a port that is not a number from 1 to 65535 (0 too when allowPortZero).
std::optional<Endpoint> parseAddress(const std::string& text, bool allowPortZero = false);

// 127.0.0.0/8, ::1 (also as ::ffff:127.x.y.z) and "localhost".
bool isLoopbackHost(const std::string& host);

}  // namespace wirro
