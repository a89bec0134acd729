#pragma once

#include <chrono>

namespace norvane::tessel::comm::detail {

// The waits of the market-server client. The program keeps these values; tests shorten them.
struct CommTimings {
    // From the login, and then from each heartbeat, to the next heartbeat.
    std::chrono::microseconds heartbeat = std::chrono::seconds(30);
    // From a lost connection to the next attempt.
    std::chrono::microseconds reconnect = std::chrono::seconds(5);
    // Between two looks for requests that waited too long.
    std::chrono::microseconds scan = std::chrono::seconds(5);
    // How long a request waits for its reply, and a connection with an access id for its login result.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

// The timings of the clients made from now on; returns the ones it replaced.
CommTimings SetCommTimings(const CommTimings& timings);
CommTimings GetCommTimings();

}  // namespace norvane::tessel::comm::detail
