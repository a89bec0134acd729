#include "platform/win32/KeyState.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(KeyState, ReportsEachControlKeyByItsHighBitUntilReleased)
{
    EXPECT_EQ(win32::GetAsyncKeyState(win32::VK_LCONTROL), 0);
    win32::SetAsyncKeyState(win32::VK_LCONTROL, true);
    EXPECT_NE(win32::GetAsyncKeyState(win32::VK_LCONTROL) & 0x8000, 0);
    EXPECT_EQ(win32::GetAsyncKeyState(win32::VK_RCONTROL), 0);

    // Written on one thread, read on another: the host's thread and a window thread.
    std::thread host([] { win32::SetAsyncKeyState(win32::VK_RCONTROL, true); });
    host.join();
    EXPECT_NE(win32::GetAsyncKeyState(win32::VK_RCONTROL) & 0x8000, 0);

    win32::SetAsyncKeyState(win32::VK_LCONTROL, false);
    win32::SetAsyncKeyState(win32::VK_RCONTROL, false);
    EXPECT_EQ(win32::GetAsyncKeyState(win32::VK_LCONTROL), 0);
    EXPECT_EQ(win32::GetAsyncKeyState(win32::VK_RCONTROL), 0);
}

TEST(KeyState, IgnoresCodesOutsideTheTable)
{
    win32::SetAsyncKeyState(-1, true);
    win32::SetAsyncKeyState(256, true);
    EXPECT_EQ(win32::GetAsyncKeyState(-1), 0);
    EXPECT_EQ(win32::GetAsyncKeyState(256), 0);
}

}  // namespace
