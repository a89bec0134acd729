#pragma once

#include <cstdint>

namespace norvane::tessel::dataservice {

// Names one market-server connection of the data service.
enum class ServerType : std::int32_t {
    // Carries the requests and their replies.
    Request = 0,
    // Carries the tick subscriptions.
    Push = 1,
    // Has a connection flag and a client slot, but no client is ever made for it.
    Spare = 2,
};

}  // namespace norvane::tessel::dataservice
