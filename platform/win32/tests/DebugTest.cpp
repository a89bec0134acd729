/*
 * Checks that debug text reaches an installed sink unchanged, and goes to standard error as UTF-8
 * once the sink is removed.
 */
#include "platform/win32/Debug.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputDebugString, GoesToTheSinkThenBackToStandardError)
{
    std::wstring received;
    EXPECT_FALSE(win32::SetDebugOutputSink([&received](const std::wstring& text) { received += text; }));
    win32::OutputDebugString(L"<x> ");
    win32::OutputDebugString(L"\u4E2D\r\n");
    EXPECT_EQ(received, L"<x> \u4E2D\r\n");

    EXPECT_TRUE(win32::SetDebugOutputSink(nullptr));
    testing::internal::CaptureStderr();
    win32::OutputDebugString(L"\u4E2D\u6587");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\xE4\xB8\xAD\xE6\x96\x87");
    // Still the earlier text: the removed sink saw nothing of the last call.
    EXPECT_EQ(received, L"<x> \u4E2D\r\n");
}

}  // namespace
