#pragma once

#include <cstdint>

namespace norvane::tessel::comm {

// The first argument of every callback of the market-server client and of the data service's market
// requests.
enum ResultCode : std::int32_t {
    Success = 0,
    NotConnected = 1,
    TimedOut = 2,
    // The reply body could not be read as the expected message.
    UnreadableReply = 3,
    // The reply's result header carries a non-zero code.
    ServerError = 4,
};

}  // namespace norvane::tessel::comm
