/*
 * Forwards to the process-wide virtual clock of TestHooks and remembers only whether this object
 * started it, so that the destructor stops no clock that was already running when the object was
 * made.
 */
#include "tesselcore/testsupport/VirtualClock.h"

#include "tesselcore/runtime/TestHooks.h"
#include "tesselcore/runtime/Utility.h"

#include <cstdlib>
#include <ctime>

namespace norvane::tessel::test {

VirtualClock::VirtualClock()
{
    // POSIX counts zone offsets westward, so -8 means eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);
    tzset();
    if (!TestHooks::IsVirtualClockRunning()) {
        using namespace std::chrono;
        TestHooks::StartVirtualClock(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
        started_ = true;
    }
}

VirtualClock::~VirtualClock()
{
    if (started_) {
        TestHooks::StopVirtualClock();
    }
}

std::chrono::steady_clock::time_point VirtualClock::Now()
{
    return TestHooks::GetVirtualTime();
}

void VirtualClock::SetWallClock(long long timestamp)
{
    TestHooks::SetWallClock(timestamp);
}

void VirtualClock::SetWallDateTime(long long dateTime)
{
    TestHooks::SetWallClock(Utility::DateTimeToTimestamp(dateTime));
}

void VirtualClock::Move(std::chrono::microseconds span)
{
    TestHooks::AdvanceVirtualClock(span);
}

}  // namespace norvane::tessel::test
