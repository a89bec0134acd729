/*
 * Keeps one process-wide clock that tests start, set and advance by hand, and passes timer and
 * idle queries on to the window. The clock has a steady time and a wall time, both guarded by one
 * mutex so that they move together. While it is stopped, GetVirtualTime falls back to the real
 * clock and VirtualWallClock returns nothing.
 */
#include "tesselcore/runtime/TestHooks.h"

#include "tesselcore/runtime/WindowImpl.h"
#include "tesselcore/runtime/detail/VirtualClock.h"

#include <mutex>

namespace norvane::tessel {

namespace {

using Clock = TestHooks::Clock;

struct VirtualClockState {
    std::mutex mutex;
    bool running = false;
    Clock::time_point steady;
    long long wallMicroseconds = 0;
};

VirtualClockState& State()
{
    static VirtualClockState state;
    return state;
}

// The cast to a reference throws std::bad_cast if the window is not a WindowImpl.
WindowImpl& Impl(Window& window)
{
    return dynamic_cast<WindowImpl&>(window);
}

}  // namespace

void TestHooks::StartVirtualClock(long long timestamp)
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    // Starting a running clock resets only the wall time, so the steady time does not jump. The
    // timestamp is in milliseconds: 5 is stored as 5000 microseconds.
    if (!state.running) {
        state.running = true;
        state.steady = Clock::now();
    }
    state.wallMicroseconds = timestamp * 1000;
}

void TestHooks::StopVirtualClock()
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.running = false;
}

bool TestHooks::IsVirtualClockRunning()
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.running;
}

Clock::time_point TestHooks::GetVirtualTime()
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.running ? state.steady : Clock::now();
}

void TestHooks::SetWallClock(long long timestamp)
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    // A value set while the clock is stopped has no lasting effect, because StartVirtualClock
    // overwrites it.
    state.wallMicroseconds = timestamp * 1000;
}

bool TestHooks::AdvanceVirtualClock(std::chrono::microseconds span)
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.running) {
        return false;
    }
    state.steady += span;
    state.wallMicroseconds += span.count();
    return true;
}

std::optional<Clock::time_point> TestHooks::GetEarliestTimer(Window& window)
{
    return Impl(window).GetEarliestTimer();
}

bool TestHooks::WaitUntilIdle(Window& window, std::chrono::milliseconds timeout)
{
    return Impl(window).WaitUntilIdle(timeout);
}

std::optional<long long> detail::VirtualWallClock()
{
    VirtualClockState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.running) {
        return std::nullopt;
    }
    return state.wallMicroseconds;
}

}  // namespace norvane::tessel
