#include "platform/mfc/DialogProvider.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "platform/win32/tests/ThreadSleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <unistd.h>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"

namespace {

using namespace std::chrono_literals;

// The message box's window; 0 while none shows.
Window BoxOn(Display* display)
{
    return win32::test::FindWindowWhere(display, [display](Window window) { return win32::test::Title(display, window) == "VarselEX"; });
}

// Closes the message box or dialog as a window manager would, once it shows.
bool CloseMessageBox(Display* display)
{
    for (int waited = 0; waited < 500; ++waited) {
        if (const Window box = BoxOn(display)) {
            win32::test::RequestClose(display, box);
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(GtkDialogProvider, ShowsARealMessageBoxWhoseCloseIsItsCancellingAnswer)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    mfc::GtkDialogProvider provider;
    struct Case {
        win32::UINT type;
        int answer;
    } cases[] = {{win32::MB_OK, win32::IDOK}, {win32::MB_OKCANCEL, win32::IDCANCEL}, {win32::MB_YESNO, win32::IDNO}};
    for (const Case& test : cases) {
        std::future<int> answer = std::async(std::launch::async, [&] {
            return provider.MessageBox(nullptr, L"同级目录下该程序已经运行！", test.type);
        });
        EXPECT_TRUE(CloseMessageBox(display));
        ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(answer.get(), test.answer) << test.type;
        // The closed box is gone before the next one shows.
        for (int waited = 0; waited < 500 && BoxOn(display) != 0; ++waited) {
            std::this_thread::sleep_for(10ms);
        }
    }
    XCloseDisplay(display);
}

// The colour, folder and file dialogs show as real windows; closing one cancels it.
TEST(GtkDialogProvider, ShowsTheCommonDialogsWhoseCloseCancelsThem)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    mfc::GtkDialogProvider provider;
    mfc::FileDialogRequest save;
    save.save = true;
    save.fileName = L"行情.csv";
    save.defaultExtension = L"csv";
    save.filters = {{L"(*.csv)", L"*.csv"}};
    const std::function<bool()> dialogs[] = {
        [&] { return !provider.ChooseColor(nullptr, win32::RGB(255, 128, 0)).has_value(); },
        [&] { return !provider.PickFolder(nullptr, L"/tmp").has_value(); },
        [&] { return !provider.ChooseFile(nullptr, mfc::FileDialogRequest()).has_value(); },
        [&] { return !provider.ChooseFile(nullptr, save).has_value(); },
    };
    for (const auto& dialog : dialogs) {
        std::future<bool> cancelled = std::async(std::launch::async, dialog);
        EXPECT_TRUE(CloseMessageBox(display));
        ASSERT_EQ(cancelled.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(cancelled.get());
        for (int waited = 0; waited < 500 && BoxOn(display) != 0; ++waited) {
            std::this_thread::sleep_for(10ms);
        }
    }
    XCloseDisplay(display);
}

// A quit the waiting thread takes while a box is up (its window destroyed, say) does not end the wait:
// the box answers once it is closed, and the quit comes after it. Under AddressSanitizer this also
// shows that nothing of the call is touched after it returned.
TEST(GtkDialogProvider, AQuitTakenWhileABoxIsUpWaitsForTheBoxToClose)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    win32::WNDCLASS windowClass;
    windowClass.className = L"gtk-dialog-owner";
    win32::RegisterClass(windowClass);
    const win32::HWND owner = win32::CreateWindowEx(
        0, L"gtk-dialog-owner", L"owner", win32::WS_POPUP, 0, 0, 200, 100, nullptr,
        [](win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) {
            if (message == win32::WM_USER + 1) {
                win32::PostQuitMessage(3);
            }
            return win32::DefWindowProc(window, message, wParam, lParam);
        });
    ASSERT_NE(owner, nullptr);
    mfc::GtkDialogProvider provider;
    std::atomic<bool> closed{false};
    std::thread user([display, owner, waiting = gettid(), &closed] {
        Window box = 0;
        ASSERT_TRUE(win32::test::Eventually([&] { return (box = BoxOn(display)) != 0; }));
        win32::PostMessage(owner, win32::WM_USER + 1, 0, 0);
        // Asleep again once it took the quit, which comes when nothing else waits.
        EXPECT_TRUE(win32::test::WaitUntilAsleepInPoll(waiting));
        closed = true;
        win32::test::RequestClose(display, box);
    });
    EXPECT_EQ(provider.MessageBox(owner, L"同级目录下该程序已经运行！", win32::MB_OK), win32::IDOK);
    EXPECT_TRUE(closed);
    user.join();
    win32::MSG message;
    EXPECT_EQ(win32::GetMessage(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 3u);
    win32::DestroyWindow(owner);
    EXPECT_TRUE(win32::test::Eventually([display] { return BoxOn(display) == 0; }));
    XCloseDisplay(display);
}

// Run in a process of its own without a display: GTK starts once per process.
TEST(GtkDialogProvider, WithoutADisplayTheTextGoesToStandardErrorAndTheFirstButtonAnswers)
{
    if (std::getenv("DISPLAY") != nullptr) {
        GTEST_SKIP() << "a display is named";
    }
    mfc::GtkDialogProvider provider;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(provider.MessageBox(nullptr, L"行情", win32::MB_YESNO), win32::IDYES);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "message box: 行情\n");
    // The common dialogs, which cannot be shown, are cancelled.
    EXPECT_EQ(provider.ChooseColor(nullptr, win32::RGB(0, 0, 0)), std::nullopt);
    EXPECT_EQ(provider.PickFolder(nullptr, L"/tmp"), std::nullopt);
    EXPECT_EQ(provider.ChooseFile(nullptr, mfc::FileDialogRequest()), std::nullopt);
}

}  // namespace
