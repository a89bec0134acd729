#pragma once

#include <cstdint>
#include <string>

namespace norvane::tessel::dataservice {

// One configured quote server as the login window hands it to the market backend; texts are UTF-8.
struct QuoteServerInfo {
    std::int32_t port = 0;
    std::string ip;
    std::string username;
    std::string password;
    std::string token;
};

}  // namespace norvane::tessel::dataservice
