#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

// Window threads and backends log from threads of their own while a test reads the capture.
TEST(LogCaptureTest, LinesFromManyThreadsAreAllKept)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    LogCapture log;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &finished] {
            for (int i = 0; i < kLines; ++i) {
                TESSEL_LOG(Info) << L"thread " << std::to_wstring(t) << L" line " << std::to_wstring(i);
            }
            ++finished;
        });
    }
    // The test reads while they write.
    while (finished < kThreads) {
        EXPECT_LE(log.Lines().size(), static_cast<std::size_t>(kThreads * kLines));
        log.Find("line");
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(log.Find("thread " + std::to_string(t) + " line ").size(), static_cast<std::size_t>(kLines)) << t;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
