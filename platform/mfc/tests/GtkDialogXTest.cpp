#include "platform/mfc/DialogProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

// Last: Xlib's macros would clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// The top-level window titled title, searched depth first; 0 when there is none.
Window FindTitled(Display* display, Window under, const std::string& title)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(display, "UTF8_STRING", False), &type, &format, &length, &after,
                               &data) == Success &&
            data != nullptr) {
            if (title == std::string(reinterpret_cast<char*>(data), length)) {
                found = children[i];
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
        if (found == 0) {
            found = FindTitled(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Closes the message box as a window manager would, once it shows.
bool CloseMessageBox(Display* display)
{
    for (int waited = 0; waited < 500; ++waited) {
        if (const Window box = FindTitled(display, DefaultRootWindow(display), "VarselEX")) {
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = box;
            close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            close.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, box, False, NoEventMask, &close);
            XFlush(display);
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
        for (int waited = 0; waited < 500 && FindTitled(display, DefaultRootWindow(display), "VarselEX") != 0; ++waited) {
            std::this_thread::sleep_for(10ms);
        }
    }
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
}

}  // namespace
