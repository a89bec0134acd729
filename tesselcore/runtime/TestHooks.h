#pragma once

#include <chrono>
#include <optional>

namespace norvane::tessel {

class Window;

// Hooks through which tests drive the library's time and watch a window's schedule; the program never
// calls them. While the virtual clock runs, the library's wall clock (Utility's current time stamps and
// local time) stands still until a test moves it, Utility::Sleep moves it instead of waiting, and a test
// gives its windows GetVirtualTime as their timer clock.
class TestHooks {
public:
    using Clock = std::chrono::steady_clock;

    TestHooks() = delete;

    // Starts the virtual clock with its steady time at the real one and its wall clock at timestamp
    // (milliseconds since 1970-01-01 UTC); a running clock is only set to that wall time.
    static void StartVirtualClock(long long timestamp);
    // Back to the real clocks.
    static void StopVirtualClock();
    static bool IsVirtualClockRunning();
    // The virtual steady time; the real one while the virtual clock is stopped.
    static Clock::time_point GetVirtualTime();
    // Sets the wall clock alone.
    static void SetWallClock(long long timestamp);
    // Moves the steady time and the wall clock together; false, moving nothing, while the clock is stopped.
    static bool AdvanceVirtualClock(std::chrono::microseconds span);

    // When the earliest timer of the window falls due on its timer clock; none without timers.
    static std::optional<Clock::time_point> GetEarliestTimer(Window& window);
    // Waits until the window thread waits for work with no task queued (or is stopping); false when that
    // did not happen within the timeout. A timer that fell due on a moved clock does not wake the thread.
    static bool WaitUntilIdle(Window& window, std::chrono::milliseconds timeout);
};

}  // namespace norvane::tessel
