#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace norvane::tools {

// The program's own market backend on the simulated exchange, which runs inside the process on the
// quote servers of the program's configuration, for drawing pages on simulated data. Made inside the
// program's start-up, before the page loads; the program's shut-down stops the backend.
class SimulatedFeed {
public:
    // The instant a paused exchange starts at: a Monday, 10:00 at the exchange (UTC+8).
    static constexpr std::int64_t kPausedStartMs = 1'767'578'400'000;

    // Connects the backend and waits until it is connected and both markets are at level 2. Paused,
    // the exchange's clock stands at kPausedStartMs until Step moves it; otherwise it runs in real
    // time. The seed picks the exchange's instruments and their moves (the configured one when none).
    // startIoThread starts the backend's io thread, for a benchmark that sets how it is scheduled; a
    // plain thread when empty. Throws std::runtime_error with the reason.
    SimulatedFeed(std::optional<std::uint64_t> seed, bool paused,
                  std::function<std::thread(std::function<void()>)> startIoThread = {});
    ~SimulatedFeed();
    SimulatedFeed(const SimulatedFeed&) = delete;
    SimulatedFeed& operator=(const SimulatedFeed&) = delete;

    // Runs the ticks of the paused clock, then Settle.
    bool Step(int ticks, std::string& error);
    // Waits until what the exchange has sent has reached the backend's handlers, including what the
    // backend holds back for its refresh periods, and what was subscribed before has reached the
    // exchange; false, with the reason in error, when that takes too long.
    bool Settle(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tools
