#include "platform/win32/Process.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

TEST(GetModuleFileName, NamesThisTestProgram)
{
    const std::wstring path = win32::GetModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), L'/');
    EXPECT_TRUE(path.ends_with(L"/PlatformWin32Tests")) << path.size();
}

TEST(GetCurrentThreadId, IsTheKernelThreadIdOfTheCaller)
{
    EXPECT_EQ(win32::GetCurrentThreadId(), static_cast<std::uint32_t>(getpid()));
    std::uint32_t other = 0;
    std::thread([&other] { other = win32::GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, win32::GetCurrentThreadId());
}

}  // namespace
