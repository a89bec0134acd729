/*
 * Tests the virtual clock that a WindowHarness keeps running: Advance moves it from one due timer
 * to the next, Utility::Sleep moves it by the span asked for, and the wall clock follows. Timers
 * fire on the window thread and record into an atomic counter or the journal, which the test
 * thread reads once the harness call has returned. The last test runs without a harness and
 * measures a real pause.
 */
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/VirtualClock.h"
#include "tesselcore/testsupport/WindowTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace norvane::tessel::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// start must come from VirtualClock::Now as well; the result is in whole virtual milliseconds.
long long Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(VirtualClock::Now() - start).count();
}

// Each case covers a span of virtual time and passes no real time to speak of.
TEST_F(WindowTest, TheVirtualClockRunsTimersAndTheWallClockWithoutWaiting)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds span;
        std::function<std::string(WindowHarness&)> run;
        std::string expected;
    };
    // Expected counts include a timer due exactly at the end of the span: 200 / 20 gives 10, and
    // 24 minutes are 1440000 ms, which hold 8 intervals of 180000.
    const auto count = [](int interval, bool repeating, bool cleared, std::chrono::milliseconds span) {
        return [=](WindowHarness& harness) {
            std::atomic<int> fired{0};
            Window& window = harness.window();
            const auto job = [&fired] { ++fired; };
            const int id = repeating ? window.SetInterval(L"t", job, interval) : window.SetTimeout(L"t", job, interval);
            if (cleared) {
                window.ClearTimeout(L"t", id);
            }
            harness.Advance(span);
            // The job refers to the local counter, so a repeating timer must be gone before this
            // function returns.
            window.ClearTasks(L"t");
            return std::to_string(fired) + " fired";
        };
    };
    const Case cases[] = {
        {"a 20 ms interval over 200 ms", 200ms, count(20, true, false, 200ms), "10 fired"},
        {"a 180000 ms interval over 24 minutes", 24min, count(180000, true, false, 24min), "8 fired"},
        {"a cleared 100 ms timeout over a second", 1s, count(100, false, true, 1s), "0 fired"},
        {"the wall clock at 08:59:50 moved 16 s", 16s,
         [](WindowHarness& harness) {
             // 16 s after 08:59:50 is 09:00:06. Dividing by 1000 drops the milliseconds and the
             // remainder keeps the six time digits, 090006, which print as a number without the
             // leading zero.
             harness.clock().SetWallDateTime(20240102085950000);
             harness.Advance(16s);
             return std::to_string(Utility::GetCurrentDateTime() / 1000 % 1000000);
         },
         "90006"},
        {"Utility::Sleep(500)", 500ms,
         [](WindowHarness&) {
             const auto steady = VirtualClock::Now();
             const long long wall = Utility::GetCurrentTimestamp();
             const long long wallMicroseconds = Utility::GetCurrentTimestampMicrosecond();
             Utility::Sleep(500);
             return "steady +" + std::to_string(Since(steady)) + ", wall +" +
                    std::to_string(Utility::GetCurrentTimestamp() - wall) + ", +" +
                    std::to_string(Utility::GetCurrentTimestampMicrosecond() - wallMicroseconds) + " us";
         },
         "steady +500, wall +500, +500000 us"},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so no timer or clock setting carries over to the next.
        WindowHarness harness;
        // The real clock, not the virtual one: a case that truly waited for its span would fail
        // the check below.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(c.run(harness), c.expected) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.span) << c.what << " waited in real time";
    }
}

TEST_F(WindowTest, AdvanceFiresEachTimerAtItsDueTimeInOrderAndRunsTheTasksItPosts)
{
    WindowHarness harness;
    const std::shared_ptr<Journal> journal = harness.journal;
    Window& window = harness.window();
    // Taken before the timers are set, so the stamps count from the moment their intervals begin.
    const auto start = VirtualClock::Now();
    const auto stamp = [start](const std::string& what) { return what + " at " + std::to_string(Since(start)); };
    window.SetInterval(L"t", [journal, stamp] { journal->Write(stamp("a")); }, 30);
    // The task posted from the timer runs before the clock moves on, so it carries the same stamp
    // as its timer.
    window.SetInterval(L"t", [journal, stamp, &window] {
        journal->Write(stamp("b"));
        window.PostTask(L"t", [journal, stamp] { journal->Write(stamp("b's task")); }, true);
    }, 50);
    window.SetTimeout(L"t", [journal, stamp] { journal->Write(stamp("c")); }, 100);

    // At 100 the interval and the timeout fall due together, and the interval, set first, fires
    // first. The next "a" is due at 120, beyond this span, and comes with the further 10 ms.
    harness.Advance(110ms);
    EXPECT_THAT(WithoutFrames(journal->Take()),
                ElementsAre("a at 30", "b at 50", "b's task at 50", "a at 60", "a at 90", "b at 100", "c at 100",
                            "b's task at 100"));
    harness.Advance(10ms);
    EXPECT_THAT(WithoutFrames(journal->Take()), ElementsAre("a at 120"));
    window.ClearTasks(L"t");
}

TEST_F(WindowTest, UtilitySleepOnTheWindowThreadMovesTheClockPastDueTimers)
{
    WindowHarness harness;
    const std::shared_ptr<Journal> journal = harness.journal;
    Window& window = harness.window();
    const auto start = VirtualClock::Now();
    // Due at 300, but the task below holds the window thread while its Sleep moves the clock from
    // 0 to 500, so the timer can fire only then.
    window.SetTimeout(L"t", [journal, start] { journal->Write("timer at " + std::to_string(Since(start))); }, 300);
    window.PostTask(L"t", [journal] {
        Utility::Sleep(500);
        journal->Write("slept");
    }, true);
    harness.RunUntilIdle();
    // The timer is late by the pause, as it would be on a real clock.
    EXPECT_THAT(WithoutFrames(journal->Take()), ElementsAre("slept", "timer at 500"));
}

TEST(RealClockTest, UtilitySleepBlocksForItsSpanWithoutTheVirtualClock)
{
    // Only a lower bound is checked, since a real sleep may last longer than asked.
    const auto started = std::chrono::steady_clock::now();
    Utility::Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
}

}  // namespace
}  // namespace norvane::tessel::test
