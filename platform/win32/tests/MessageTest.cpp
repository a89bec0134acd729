#include "platform/win32/HostWindow.h"
#include "platform/win32/Message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(HostWindow, NamesAnX11WindowAnOffscreenSurfaceOrATestHost)
{
    auto* display = reinterpret_cast<_XDisplay*>(0x1000);
    const auto x11 = win32::HostWindow::CreateX11Window(display, 0x2a00007);
    EXPECT_EQ(x11->GetKind(), win32::HostWindow::Kind::X11Window);
    EXPECT_EQ(x11->GetDisplay(), display);
    EXPECT_EQ(x11->GetX11Window(), 0x2a00007u);
    EXPECT_EQ(x11->GetWidth(), 0);

    const auto offscreen = win32::HostWindow::CreateOffscreen(640, 480);
    EXPECT_EQ(offscreen->GetKind(), win32::HostWindow::Kind::Offscreen);
    EXPECT_EQ(offscreen->GetWidth(), 640);
    EXPECT_EQ(offscreen->GetHeight(), 480);
    EXPECT_EQ(offscreen->GetDisplay(), nullptr);
    EXPECT_THROW(win32::HostWindow::CreateOffscreen(-1, 10), std::invalid_argument);

    EXPECT_EQ(win32::HostWindow::CreateTestHost()->GetKind(), win32::HostWindow::Kind::TestHost);
}

TEST(GetClientRect, GivesAnOffscreenSurfacesSizeAndNothingForATestHostOrNoWindow)
{
    const auto offscreen = win32::HostWindow::CreateOffscreen(640, 480);
    win32::RECT rect{1, 2, 3, 4};
    EXPECT_TRUE(win32::GetClientRect(offscreen.get(), &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);

    const auto testHost = win32::HostWindow::CreateTestHost();
    EXPECT_TRUE(win32::GetClientRect(testHost.get(), &rect));
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);

    rect = win32::RECT{1, 2, 3, 4};
    EXPECT_FALSE(win32::GetClientRect(nullptr, &rect));
    EXPECT_EQ(rect.right, 0);
}

TEST(PostMessage, ReachesTheSinkOfItsWindowOnlyAndIsDroppedWithoutOne)
{
    const auto first = win32::HostWindow::CreateTestHost();
    const auto second = win32::HostWindow::CreateTestHost();
    std::vector<win32::Message> received;
    win32::RegisterMessageSink(first.get(), [&](const win32::Message& message) { received.push_back(message); });

    EXPECT_TRUE(win32::PostMessage(first.get(), win32::WM_USER + 100, 1, 7));
    EXPECT_FALSE(win32::PostMessage(second.get(), win32::WM_USER + 100, 2, 0));
    EXPECT_FALSE(win32::PostMessage(nullptr, win32::WM_USER, 0, 0));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, first.get());
    EXPECT_EQ(received[0].message, 1124u);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[0].lParam, 7);

    // A replacing sink takes over; an empty one unregisters.
    int replaced = 0;
    win32::RegisterMessageSink(first.get(), [&](const win32::Message&) { ++replaced; });
    EXPECT_TRUE(win32::PostMessage(first.get(), win32::WM_USER, 0, 0));
    win32::RegisterMessageSink(first.get(), nullptr);
    EXPECT_FALSE(win32::PostMessage(first.get(), win32::WM_USER, 0, 0));
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(received.size(), 1u);
}

TEST(PostMessage, ADestroyedWindowTakesItsSinkWithIt)
{
    auto window = win32::HostWindow::CreateTestHost();
    const win32::HWND handle = window.get();
    int received = 0;
    win32::RegisterMessageSink(handle, [&](const win32::Message&) { ++received; });
    window.reset();
    EXPECT_FALSE(win32::PostMessage(handle, win32::WM_USER, 0, 0));
    EXPECT_EQ(received, 0);
}

TEST(PostMessage, ConcurrentPostersLoseNothingAndASinkMayPostItself)
{
    const auto host = win32::HostWindow::CreateTestHost();
    const auto relay = win32::HostWindow::CreateTestHost();
    std::mutex mutex;
    std::vector<std::intptr_t> arrived;
    win32::RegisterMessageSink(host.get(), [&](const win32::Message& message) {
        std::lock_guard lock(mutex);
        arrived.push_back(message.lParam);
    });
    // The registry is not locked while a sink runs.
    win32::RegisterMessageSink(relay.get(), [&](const win32::Message& message) {
        win32::PostMessage(host.get(), message.message, message.wParam, message.lParam);
    });

    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                win32::PostMessage(i % 2 == 0 ? host.get() : relay.get(), win32::WM_USER, 0, t * kPosts + i);
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    std::sort(arrived.begin(), arrived.end());
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kThreads * kPosts));
    for (int i = 0; i < kThreads * kPosts; ++i) {
        EXPECT_EQ(arrived[i], i);
    }
}

}  // namespace
