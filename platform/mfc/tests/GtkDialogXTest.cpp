#include "platform/mfc/DialogProvider.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "platform/win32/tests/ThreadSleep.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"
#include <X11/extensions/XTest.h>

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

// A top-level window of a class of its own at the screen's corner, for a box to stand over.
win32::HWND MakeOwner(const wchar_t* className, int width, int height, win32::WindowProc procedure)
{
    win32::WNDCLASS windowClass;
    windowClass.className = className;
    win32::RegisterClass(windowClass);
    return win32::CreateWindowEx(0, className, L"owner", win32::WS_POPUP, 0, 0, width, height, nullptr,
                                 std::move(procedure));
}

// The boxes on a real X server, which the test reaches through a connection of its own; skipped without
// one.
class GtkDialogProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    Display* display = nullptr;
};

TEST_F(GtkDialogProvider, ShowsARealMessageBoxWhoseCloseIsItsCancellingAnswer)
{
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
}

// The colour, folder and file dialogs show as real windows; closing one cancels it.
TEST_F(GtkDialogProvider, ShowsTheCommonDialogsWhoseCloseCancelsThem)
{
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
}

// The labels of the buttons of the dialogs GTK shows now, read on GTK's thread.
std::vector<std::string> ShownButtons()
{
    struct Walk {
        static void Collect(GtkWidget* widget, gpointer data)
        {
            auto& labels = *static_cast<std::vector<std::string>*>(data);
            if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget) && gtk_button_get_label(GTK_BUTTON(widget)) != nullptr) {
                labels.emplace_back(gtk_button_get_label(GTK_BUTTON(widget)));
            }
            if (GTK_IS_CONTAINER(widget)) {
                gtk_container_forall(GTK_CONTAINER(widget), &Collect, data);
            }
        }
        static gboolean Read(gpointer data)
        {
            std::vector<std::string> labels;
            GList* windows = gtk_window_list_toplevels();
            for (GList* at = windows; at != nullptr; at = at->next) {
                if (GTK_IS_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data))) {
                    Collect(GTK_WIDGET(at->data), &labels);
                }
            }
            g_list_free(windows);
            static_cast<std::promise<std::vector<std::string>>*>(data)->set_value(labels);
            return G_SOURCE_REMOVE;
        }
    };
    std::promise<std::vector<std::string>> read;
    std::future<std::vector<std::string>> labels = read.get_future();
    g_main_context_invoke(nullptr, &Walk::Read, &read);
    return labels.get();
}

// In a program whose texts are Chinese, GTK's boxes speak Chinese too, in the translations Debian's GTK
// ships (the system needs the zh_CN.UTF-8 locale, which scripts/install-deps makes).
TEST_F(GtkDialogProvider, TheBoxesSpeakTheProgramsLanguage)
{
    mfc::GtkDialogProvider provider;
    mfc::FileDialogRequest save;
    save.save = true;
    const struct Case {
        const char* name;
        std::function<void()> show;
        std::vector<std::string> buttons;
    } cases[] = {
        {"colour", [&] { provider.ChooseColor(nullptr, win32::RGB(0, 0, 0)); }, {"取消(_C)", "选择(_S)"}},
        {"folder", [&] { provider.PickFolder(nullptr, L"/tmp"); }, {"取消(_C)", "选择(_S)"}},
        {"open", [&] { provider.ChooseFile(nullptr, mfc::FileDialogRequest()); }, {"取消(_C)", "打开(_O)"}},
        {"save", [&] { provider.ChooseFile(nullptr, save); }, {"取消(_C)", "保存(_S)"}},
        {"ok-cancel", [&] { provider.MessageBox(nullptr, L"行情", win32::MB_OKCANCEL); }, {"取消(_C)", "确定(_O)"}},
        {"yes-no", [&] { provider.MessageBox(nullptr, L"行情", win32::MB_YESNO); }, {"否(_N)", "是(_Y)"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::future<void> shown = std::async(std::launch::async, test.show);
        Window box = 0;
        ASSERT_TRUE(win32::test::Eventually([&] { return (box = BoxOn(display)) != 0; }));
        std::vector<std::string> labels;
        EXPECT_TRUE(win32::test::Eventually([&] {
            labels = ShownButtons();
            return std::all_of(test.buttons.begin(), test.buttons.end(), [&](const std::string& button) {
                return std::find(labels.begin(), labels.end(), button) != labels.end();
            });
        })) << ::testing::PrintToString(labels);
        win32::test::RequestClose(display, box);
        ASSERT_EQ(shown.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(win32::test::Eventually([this] { return BoxOn(display) == 0; }));
    }
}

// A quit the waiting thread takes while a box is up (its window destroyed, say) does not end the wait:
// the box answers once it is closed, and the quit comes after it. Under AddressSanitizer this also
// shows that nothing of the call is touched after it returned.
TEST_F(GtkDialogProvider, AQuitTakenWhileABoxIsUpWaitsForTheBoxToClose)
{
    const win32::HWND owner = MakeOwner(
        L"gtk-dialog-owner", 200, 100, [](win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) {
            if (message == win32::WM_USER + 1) {
                win32::PostQuitMessage(3);
            }
            return win32::DefWindowProc(window, message, wParam, lParam);
        });
    ASSERT_NE(owner, nullptr);
    mfc::GtkDialogProvider provider;
    std::atomic<bool> closed{false};
    std::thread user([this, owner, waiting = gettid(), &closed] {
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
    EXPECT_TRUE(win32::test::Eventually([this] { return BoxOn(display) == 0; }));
}

// Clicks the left button at the screen point, as a user does.
void ClickAt(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// A click on the owner beside its box, read by the owner's thread only after the box has closed, is
// lost as input to a window under a modal box is; a click after the close reaches it.
TEST_F(GtkDialogProvider, AClickBesideTheBoxIsLostEvenWhenItsThreadReadsItAfterTheClose)
{
    std::vector<int> pressedAt;
    const win32::HWND owner = MakeOwner(
        L"gtk-box-owner", 600, 400,
        [&pressedAt](win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) {
            if (message == win32::WM_LBUTTONDOWN) {
                pressedAt.push_back(static_cast<int>(lParam & 0xFFFF));
            }
            return win32::DefWindowProc(window, message, wParam, lParam);
        });
    ASSERT_NE(owner, nullptr);
    win32::ShowWindow(owner, win32::SW_SHOW);
    const auto pump = [] {
        win32::MSG message;
        while (win32::PeekMessage(&message, nullptr, 0, 0, win32::PM_REMOVE)) {
            win32::DispatchMessage(&message);
        }
    };
    ASSERT_TRUE(win32::test::Eventually([&] {
        pump();
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, owner->GetX11Window(), &attributes) && attributes.map_state == IsViewable;
    }));
    mfc::GtkDialogProvider provider;
    std::future<int> answer = std::async(std::launch::async, [&] {
        return provider.MessageBox(owner, L"同级目录下该程序已经运行！", win32::MB_OK);
    });
    Window box = 0;
    ASSERT_TRUE(win32::test::Eventually([&] { return (box = BoxOn(display)) != 0; }));
    ClickAt(display, 20, 20);
    win32::test::RequestClose(display, box);
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    ClickAt(display, 30, 20);
    EXPECT_TRUE(win32::test::Eventually([&] {
        pump();
        return !pressedAt.empty();
    }));
    EXPECT_EQ(pressedAt, std::vector<int>{30});
    win32::DestroyWindow(owner);
    EXPECT_TRUE(win32::test::Eventually([this] { return BoxOn(display) == 0; }));
}

// Run in a process of its own without a display: GTK starts once per process.
TEST(GtkDialogProviderAlone, WithoutADisplayTheTextGoesToStandardErrorAndTheFirstButtonAnswers)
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
