#pragma once

#include <chrono>

namespace norvane::tessel::test {

// While it lives, the library's clocks are virtual (TestHooks): the steady time of the window timers it
// is given to and the wall clock of Utility's time stamps and local time stand still until the test
// moves them, and Utility::Sleep moves them instead of waiting. The time zone is UTC+8 ("CST-8"), as on
// the market's machines. A clock made while another one lives shares its time and leaves it running.
class VirtualClock {
public:
    // The wall clock starts at the real time.
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // For WindowOptions::timerClock.
    static std::chrono::steady_clock::time_point Now();
    // Sets the wall clock to a time stamp (milliseconds since 1970-01-01 UTC), or to a packed date-time
    // YYYYMMDDhhmmssmmm of the market clock.
    void SetWallClock(long long timestamp);
    void SetWallDateTime(long long dateTime);
    // Moves both clocks at once, without running what falls due: WindowHarness::Advance does that.
    void Move(std::chrono::microseconds span);

private:
    bool started_ = false;
};

}  // namespace norvane::tessel::test
