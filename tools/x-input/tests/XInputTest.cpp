// x-input against two windows of the test's own on a virtual X display without a window manager: the
// one it types into and another that holds the keyboard focus until the test moves it.

#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using norvane::tessel::test::ProgramOutcome;
using norvane::tessel::test::RunProgram;
using norvane::tessel::test::TempFolder;

constexpr char kTitle[] = "x-input focus test";

class XInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || (display_ = XOpenDisplay(nullptr)) == nullptr) {
            GTEST_SKIP() << "no display";
        }
        target_ = MakeWindow(0, kTitle);
        other_ = MakeWindow(200, "elsewhere");
        XSetInputFocus(display_, other_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    void TearDown() override
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    Window MakeWindow(int x, const char* title)
    {
        const Window window =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, 0, 100, 100, 0, 0, 0xFFFFFF);
        XStoreName(display_, window, title);
        XSelectInput(display_, window, KeyPressMask);
        XMapWindow(display_, window);
        return window;
    }

    ProgramOutcome Run(const std::vector<std::string>& arguments) { return RunProgram(X_INPUT, arguments, temp_.Path()); }

    // What each window was typed since the last call, by the characters of its key presses.
    std::map<Window, std::string> Typed()
    {
        XSync(display_, False);
        std::map<Window, std::string> typed;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress) {
                char text[8] = {};
                const int length = XLookupString(&event.xkey, text, sizeof text, nullptr, nullptr);
                typed[event.xkey.window].append(text, static_cast<std::size_t>(length));
            }
        }
        return typed;
    }

    Display* display_ = nullptr;
    Window target_ = 0;
    Window other_ = 0;
    TempFolder temp_;
};

// Keys wait for the window to hold the keyboard focus: while another window holds it, nothing is typed
// anywhere and the tool says why once its time is up; once the window has it, the text arrives there.
TEST_F(XInputTest, TypesOnlyOnceTheWindowHoldsTheKeyboardFocus)
{
    const ProgramOutcome waited = Run({"--window", kTitle, "--timeout", "2", "click:50:50", "text:abc"});
    EXPECT_EQ(waited.code, 1);
    EXPECT_EQ(waited.errors, "x-input: the window 'x-input focus test' did not take the keyboard focus within 2 s\n");
    EXPECT_TRUE(Typed().empty());

    XSetInputFocus(display_, target_, RevertToParent, CurrentTime);
    XSync(display_, False);
    const ProgramOutcome typed = Run({"--window", kTitle, "--timeout", "2", "text:abc", "key:Return"});
    EXPECT_EQ(typed.code, 0) << typed.errors;
    EXPECT_EQ(Typed(), (std::map<Window, std::string>{{target_, "abc\r"}}));
}

// With a window and no steps the tool waits for the window alone: the exit code says whether it showed.
TEST_F(XInputTest, AWindowWithoutStepsIsWaitedFor)
{
    const struct {
        const char* title;
        int code;
        std::string errors;
    } cases[] = {
        {kTitle, 0, ""},
        {"no such window", 1, "x-input: no window 'no such window' showed within 1 s\n"},
    };
    for (const auto& [title, code, errors] : cases) {
        const ProgramOutcome run = Run({"--window", title, "--timeout", "1"});
        EXPECT_EQ(run.code, code) << title;
        EXPECT_EQ(run.errors, errors) << title;
    }
}

}  // namespace
