#pragma once

#include <string>

namespace norvane::tessel::comm {

// One market server of a client's server list.
struct ServerAddress {
    ServerAddress(std::wstring name, std::string host, std::string port, std::string accessId, std::string accessSecret);

    // Display name; the protocol does not use it.
    std::wstring name;
    // Resolved at each connection attempt.
    std::string host;
    // A port number or service name.
    std::string port;
    // Presented in the access answer, at most 20 bytes; empty when the server asks for no access exchange.
    std::string accessId;
    // Used only to compute the access proof; it never travels.
    std::string accessSecret;
};

}  // namespace norvane::tessel::comm
