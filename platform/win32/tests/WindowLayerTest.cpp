#include "platform/win32/Clipboard.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Headless.h"
#include "platform/win32/Ime.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Screen.h"
#include "platform/win32/Window.h"
#include "platform/win32/tests/ThreadSleep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace win32;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using win32::test::WaitUntilAsleepInPoll;

// The headless screen of every test here: no X server is needed.
class HeadlessScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override { UseHeadlessMode(HeadlessScreen{1280, 1024, RECT(), 144}); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HeadlessScreenEnvironment);

std::string Name(UINT message)
{
    switch (message) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_NCDESTROY: return "WM_NCDESTROY";
    case WM_SIZE: return "WM_SIZE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
    case WM_SETCURSOR: return "WM_SETCURSOR";
    case WM_GETMINMAXINFO: return "WM_GETMINMAXINFO";
    case WM_NCHITTEST: return "WM_NCHITTEST";
    case WM_NCLBUTTONDOWN: return "WM_NCLBUTTONDOWN";
    case WM_NCMOUSEMOVE: return "WM_NCMOUSEMOVE";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_IME_COMPOSITION: return "WM_IME_COMPOSITION";
    case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    case WM_MOUSEHWHEEL: return "WM_MOUSEHWHEEL";
    default: return std::to_string(message);
    }
}

// A window class whose windows write every message but the cursor's and hit tests' of their procedure
// into a journal, "NAME wParam x y" with the lParam's two words signed; a procedure may answer first.
class LayerTest : public ::testing::Test {
protected:
    using Answer = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    void SetUp() override
    {
        WNDCLASS windowClass;
        windowClass.className = L"layer-test";
        RegisterClass(windowClass);
        TakeHeadlessJournal();
    }
    void TearDown() override
    {
        for (auto at = windows_.rbegin(); at != windows_.rend(); ++at) {
            DestroyWindow(*at);
        }
        Pump();
    }

    HWND Make(int x, int y, int width, int height, HWND parent = nullptr, DWORD style = WS_POPUP, Answer answer = nullptr)
    {
        const HWND window = CreateWindowEx(
            0, L"layer-test", L"title", style | (parent != nullptr ? WS_CHILD : 0), x, y, width, height, parent,
            [this, answer](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (answer) {
                    if (const std::optional<LRESULT> answered = answer(window, message, wParam, lParam)) {
                        return *answered;
                    }
                }
                if (message == WM_GETMINMAXINFO) {
                    journal_.push_back(Name(message));
                } else if (message != WM_NCHITTEST && message != WM_SETCURSOR) {
                    journal_.push_back(Name(message) + " " + std::to_string(wParam) + " " +
                                       std::to_string(GET_X_LPARAM(lParam)) + " " + std::to_string(GET_Y_LPARAM(lParam)));
                } else {
                    hitTests_.push_back(Name(message) + " " + std::to_string(GET_X_LPARAM(lParam)) + " " +
                                        std::to_string(GET_Y_LPARAM(lParam)));
                }
                return DefWindowProc(window, message, wParam, lParam);
            });
        windows_.push_back(window);
        return window;
    }

    // Runs what is queued: injected events, sent and posted messages.
    void Pump()
    {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    std::vector<std::string> Take()
    {
        Pump();
        return std::exchange(journal_, {});
    }
    std::vector<std::string> Inject(HWND window, const InputEvent& event)
    {
        EXPECT_TRUE(InjectEvent(window, event));
        return Take();
    }

    std::vector<HWND> windows_;
    std::vector<std::string> journal_;
    std::vector<std::string> hitTests_;
};

TEST_F(LayerTest, WindowsAreMadeOfRegisteredClassesAndCountedAsTopLevelWindowsOfTheirClass)
{
    WNDCLASS again;
    again.className = L"layer-test";
    EXPECT_FALSE(RegisterClass(again));
    EXPECT_EQ(CreateWindowEx(0, L"no-such-class", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr), nullptr);

    const HWND top = Make(100, 200, 300, 150);
    EXPECT_THAT(Take(), ElementsAre("WM_GETMINMAXINFO", "WM_CREATE 0 0 0"));
    const HWND child = Make(10, 20, 50, 40, top);
    EXPECT_THAT(Take(), ElementsAre("WM_CREATE 0 0 0"));
    Make(0, 0, 10, 10);
    Take();
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetAncestorRoot(child), top);
    EXPECT_EQ(GetClassName(child), L"layer-test");
    EXPECT_EQ(top->GetKind(), HostWindow::Kind::Offscreen);
    RECT client;
    EXPECT_TRUE(GetClientRect(child, &client));
    EXPECT_EQ(client.right, 50);
    RECT rect;
    EXPECT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 220);

    int counted = 0;
    EnumWindows([&](HWND window) {
        counted += GetClassName(window) == L"layer-test" ? 1 : 0;
        return true;
    });
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(FindWindow(L"layer-test", L"title"), top);

    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_THAT(Take(), ElementsAre("WM_DESTROY 0 0 0", "WM_NCDESTROY 0 0 0", "WM_DESTROY 0 0 0", "WM_NCDESTROY 0 0 0"));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    windows_.erase(windows_.begin(), windows_.begin() + 2);
}

TEST_F(LayerTest, MessagesComeFromOtherThreadsAndSentOnesRunOnTheWindowsThread)
{
    const HWND window = Make(0, 0, 10, 10, nullptr, WS_POPUP, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) {
            return static_cast<LRESULT>(std::hash<std::thread::id>()(std::this_thread::get_id()) & 0xFFFF);
        }
        return std::nullopt;
    });
    Take();
    const LRESULT here = SendMessage(window, WM_USER + 1, 0, 0);
    std::atomic<bool> answered{false};
    std::thread other([&] {
        EXPECT_TRUE(PostMessage(window, WM_USER + 2, 7, 8));
        EXPECT_EQ(SendMessage(window, WM_USER + 1, 0, 0), here);
        answered = true;
    });
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER + 2u);
    EXPECT_EQ(message.wParam, 7u);
    // The sent message runs here while the queue is read.
    while (!answered) {
        PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
    }
    other.join();

    PostMessage(window, WM_USER + 3, 0, 0);
    PostQuitMessage(5);
    const PreDispatchHook before = SetPreDispatchHook([](MSG& taken) { return taken.message == WM_USER + 3; });
    EXPECT_FALSE(RunMessageLoop([] { return true; }));
    SetPreDispatchHook(before);
    EXPECT_THAT(journal_, ::testing::Not(::testing::Contains(::testing::StartsWith("1027 "))));
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 5u);
}

// While a box of another thread is up, the waiting thread's windows run what is posted and sent to
// them but take no input and no close; the box's closing ends the wait at once, also before it began:
// input that came after the close waits for the loop around it.
TEST_F(LayerTest, AModalWaitRunsTheWindowsMessagesButNotTheirInputUntilTheBoxCloses)
{
    std::promise<void> afterClose;
    std::shared_future<void> typedAfterClose = afterClose.get_future().share();
    const HWND window = Make(0, 0, 100, 100, nullptr, WS_POPUP, [typedAfterClose](HWND, UINT message, WPARAM, LPARAM) {
        if (message == WM_USER + 4) {
            // Still inside the wait: the key typed after the close is queued behind the close.
            typedAfterClose.wait();
        }
        return std::optional<LRESULT>();
    });
    Take();
    using T = InputEvent::Type;
    ModalWait wait;
    std::thread box([window, finish = wait.Finisher(), &afterClose] {
        InjectEvent(window, InputEvent::Pointer(T::Press, 10, 10, 0, 1));
        InjectEvent(window, InputEvent::Key(T::KeyDown, 'a', L"a"));
        InjectEvent(window, InputEvent::Key(T::KeyUp, 'a'));
        InputEvent close;
        close.type = T::Close;
        InjectEvent(window, close);
        SendMessage(window, WM_USER + 5, 2, 0);
        PostMessage(window, WM_USER + 4, 1, 0);
        finish();
        InjectEvent(window, InputEvent::Key(T::KeyDown, 'b', L"b"));
        InjectEvent(window, InputEvent::Key(T::KeyUp, 'b'));
        afterClose.set_value();
    });
    wait.Run();
    box.join();
    EXPECT_THAT(std::exchange(journal_, {}), ElementsAre("1029 2 0 0", "1028 1 0 0"));
    EXPECT_THAT(Take(), ElementsAre(StartsWith("WM_KEYDOWN 66 "), StartsWith("WM_CHAR 98 "), StartsWith("WM_KEYUP 66 ")));
    EXPECT_TRUE(IsWindow(window));

    ModalWait closedAlready;
    closedAlready.Finisher()();
    closedAlready.Run();
    // A thread without windows only waits.
    std::thread windowless([] {
        ModalWait alone;
        std::thread closing(alone.Finisher());
        alone.Run();
        closing.join();
    });
    windowless.join();
}

// A quit that a message handled during the wait posts does not end the wait: it is posted again once
// the box has closed. A handler that keeps posting does not keep the wait going after the close.
TEST_F(LayerTest, AModalWaitKeepsAQuitUntilTheBoxClosesAndEndsAtTheClose)
{
    constexpr int kRounds = 50;
    int rounds = 0;
    std::promise<void> closing;
    std::shared_future<void> closed = closing.get_future().share();
    const HWND window = Make(0, 0, 100, 100, nullptr, WS_POPUP, [&rounds, closed](HWND self, UINT message, WPARAM, LPARAM) {
        if (message == WM_USER + 1) {
            PostQuitMessage(7);
        } else if (message == WM_USER + 2 && ++rounds < kRounds) {
            closed.wait();
            PostMessage(self, WM_USER + 2, 0, 0);
        }
        return std::optional<LRESULT>();
    });
    Take();
    ModalWait wait;
    std::atomic<bool> boxClosed{false};
    std::thread box([window, finish = wait.Finisher(), waiting = gettid(), &boxClosed, &closing] {
        SendMessage(window, WM_USER + 1, 0, 0);
        EXPECT_TRUE(WaitUntilAsleepInPoll(waiting));
        PostMessage(window, WM_USER + 2, 0, 0);
        boxClosed = true;
        finish();
        closing.set_value();
    });
    wait.Run();
    EXPECT_TRUE(boxClosed);
    box.join();
    // The round posted before the close, and the one it posted when the close came after it; the next
    // is left to the loop around the wait.
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, 2);
    rounds = kRounds;
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, WM_USER + 2);
    DispatchMessage(&message);
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 7u);
}

// A box opened by a message handled while another box is up waits inside the first wait; the outer
// box may close first, and each wait ends only once its own box has closed. A quit taken by the inner
// wait survives both.
TEST_F(LayerTest, NestedModalWaitsEachEndWhenTheirBoxCloses)
{
    std::vector<std::string> steps;
    std::promise<void> innerUp;
    std::promise<void> outerClosed;
    std::thread innerBox;
    ModalWait outer;
    const HWND window = Make(0, 0, 100, 100, nullptr, WS_POPUP, [&](HWND self, UINT message, WPARAM, LPARAM) {
        if (message == WM_USER + 10) {
            ModalWait inner;
            innerBox = std::thread([self, finish = inner.Finisher(), waiting = gettid(), &innerUp, &outerClosed] {
                SendMessage(self, WM_USER + 5, 1, 0);
                innerUp.set_value();
                outerClosed.get_future().wait();
                SendMessage(self, WM_USER + 11, 0, 0);
                EXPECT_TRUE(WaitUntilAsleepInPoll(waiting));
                finish();
            });
            inner.Run();
            steps.push_back("inner ended");
            innerBox.join();
        } else if (message == WM_USER + 11) {
            PostQuitMessage(4);
        }
        return std::optional<LRESULT>();
    });
    Take();
    std::thread outerBox([window, finish = outer.Finisher(), &innerUp, &outerClosed] {
        PostMessage(window, WM_USER + 10, 0, 0);
        innerUp.get_future().wait();
        finish();
        outerClosed.set_value();
    });
    outer.Run();
    steps.push_back("outer ended");
    outerBox.join();
    EXPECT_THAT(steps, ElementsAre("inner ended", "outer ended"));
    EXPECT_THAT(std::exchange(journal_, {}), ElementsAre("1029 1 0 0", "1035 0 0 0", "1034 0 0 0"));
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 4u);
}

TEST_F(LayerTest, PointerEventsBecomeMouseMessagesWithExactFlags)
{
    const HWND window = Make(100, 200, 300, 150);
    Take();
    using T = InputEvent::Type;
    const unsigned b1 = InputEvent::kButton1;
    const unsigned b3 = InputEvent::kButton3;
    struct Case {
        InputEvent event;
        std::string message;
    } cases[] = {
        {InputEvent::Pointer(T::Press, 10, 20, 0, 1), "WM_LBUTTONDOWN 1 10 20"},
        {InputEvent::Pointer(T::Move, 11, 21, b1), "WM_MOUSEMOVE 1 11 21"},
        {InputEvent::Pointer(T::Move, 12, 22, b1 | b3), "WM_MOUSEMOVE 3 12 22"},
        {InputEvent::Pointer(T::Press, 13, 23, InputEvent::kShift, 3), "WM_RBUTTONDOWN 6 13 23"},
        {InputEvent::Pointer(T::Press, 13, 23, InputEvent::kControl | b1, 3), "WM_RBUTTONDOWN 11 13 23"},
        {InputEvent::Pointer(T::Release, 14, 24, b1, 1), "WM_LBUTTONUP 0 14 24"},
        {InputEvent::Pointer(T::Release, 14, 24, b3, 3), "WM_RBUTTONUP 0 14 24"},
        // The wheels: one notch each, at the screen point.
        {InputEvent::Pointer(T::Press, 10, 20, 0, 4), "WM_MOUSEWHEEL 7864320 110 220"},
        {InputEvent::Pointer(T::Press, 10, 20, 0, 5), "WM_MOUSEWHEEL 4287102976 110 220"},
        {InputEvent::Pointer(T::Press, 10, 20, 0, 6), "WM_MOUSEHWHEEL 4287102976 110 220"},
        {InputEvent::Pointer(T::Press, 10, 20, 0, 7), "WM_MOUSEHWHEEL 7864320 110 220"},
    };
    for (const Case& test : cases) {
        EXPECT_THAT(Inject(window, test.event), ElementsAre(test.message));
    }
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(7864320u), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(4287102976u), -120);
    EXPECT_THAT(Inject(window, InputEvent::Pointer(T::Release, 10, 20, 0, 5)), ElementsAre());
    // Each press or move is hit-tested at its screen point and given its cursor first.
    hitTests_.clear();
    Inject(window, InputEvent::Pointer(T::Move, 5, 6));
    EXPECT_THAT(hitTests_, ElementsAre("WM_NCHITTEST 105 206", "WM_SETCURSOR 1 512"));
}

TEST_F(LayerTest, ANonClientHitGivesNonClientMessagesAndTheDefaultTurnsBordersIntoMovesAndSizes)
{
    LRESULT hit = HTBOTTOMRIGHT;
    const HWND window = Make(0, 0, 300, 150, nullptr, WS_POPUP, [&hit](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_NCHITTEST) {
            return hit;
        }
        return std::nullopt;
    });
    Take();
    using T = InputEvent::Type;
    EXPECT_THAT(Inject(window, InputEvent::Pointer(T::Move, 299, 149)), ElementsAre("WM_NCMOUSEMOVE 17 299 149"));
    EXPECT_THAT(Inject(window, InputEvent::Pointer(T::Press, 299, 149, 0, 1)),
                ElementsAre("WM_NCLBUTTONDOWN 17 299 149", "WM_SYSCOMMAND 61448 299 149"));
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("MoveOrResize layer-test 4"));
    hit = HTCAPTION;
    Inject(window, InputEvent::Pointer(T::Press, 100, 10, 0, 1));
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("MoveOrResize layer-test 8"));
}

TEST_F(LayerTest, KeysBecomeKeyMessagesOfVirtualKeysWithTheKeyStateKeptAndTextAsCharacters)
{
    const HWND top = Make(0, 0, 300, 150);
    const HWND child = Make(0, 0, 100, 100, top);
    SetFocus(child);
    Take();
    using T = InputEvent::Type;
    // Keys go to the window with the focus, whichever window of its top-level window had the pointer.
    EXPECT_THAT(Inject(top, InputEvent::Key(T::KeyDown, 'a', L"a")), ElementsAre("WM_KEYDOWN 65 1 30", "WM_CHAR 97 1 30"));
    EXPECT_THAT(Inject(top, InputEvent::Key(T::KeyUp, 'a')), ElementsAre("WM_KEYUP 65 1 -16354"));
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 0xff0d, L"\r")), ElementsAre("WM_KEYDOWN 13 1 28", "WM_CHAR 13 1 28"));
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 'q', L"行情")),
                ElementsAre("WM_KEYDOWN 81 1 16", "WM_CHAR 34892 1 16", "WM_CHAR 24773 1 16"));
    // A character that no virtual key stands for, on a key of its own as a layout puts it there.
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 0x1005F20, L"张")), ElementsAre("WM_KEYDOWN 231 1 0", "WM_CHAR 24352 1 0"));
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyUp, 0x1005F20)), ElementsAre("WM_KEYUP 231 1 -16384"));
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 0xe9, L"é")), ElementsAre("WM_KEYDOWN 231 1 0", "WM_CHAR 233 1 0"));
    Inject(child, InputEvent::Key(T::KeyUp, 0xe9));
    // A key of neither, such as a dead key, makes no message.
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 0xfe51)), ElementsAre());

    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 0xffe3)), ElementsAre("WM_KEYDOWN 17 1 29"));
    EXPECT_NE(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL), 0);
    std::uint8_t state[256];
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_CONTROL], 0x80);
    EXPECT_EQ(state[VK_RCONTROL], 0);
    Inject(child, InputEvent::Key(T::KeyUp, 0xffe3, L"", InputEvent::kControl));
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);

    // With Alt held a key is a system key; the Alt key itself too.
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 0xffe9)), ElementsAre("WM_SYSKEYDOWN 18 1 8248"));
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyDown, 'x', L"", InputEvent::kAlt)), ElementsAre("WM_SYSKEYDOWN 88 1 8237"));
    Inject(child, InputEvent::Key(T::KeyUp, 'x', L"", InputEvent::kAlt));
    EXPECT_THAT(Inject(child, InputEvent::Key(T::KeyUp, 0xffe9, L"", InputEvent::kAlt)), ElementsAre("WM_SYSKEYUP 18 1 -8136"));
    // A key the input method took starts a composition.
    InputEvent composing = InputEvent::Key(T::KeyDown, 0);
    composing.composing = true;
    EXPECT_THAT(Inject(child, composing), ElementsAre("WM_IME_COMPOSITION 0 0 0"));
}

// Keys that came at once, as a quick Ctrl+V or a thread that is behind gives them: each message's
// handler reads the keyboard as its own key left it, though the live state shows Control released.
TEST_F(LayerTest, AHandlerReadsTheKeyboardOfItsMessageNotOfTheKeysThatFollowed)
{
    std::vector<std::string> seen;
    const HWND window = Make(0, 0, 100, 100, nullptr, WS_POPUP, [&](HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
            std::uint8_t state[256];
            GetKeyboardState(state);
            const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            EXPECT_EQ(control, state[VK_CONTROL] >= 0x80);
            seen.push_back(Name(message) + " " + std::to_string(wParam) + (control ? " control" : ""));
        }
        return std::optional<LRESULT>();
    });
    SetFocus(window);
    Take();
    using T = InputEvent::Type;
    ASSERT_TRUE(InjectEvent(window, InputEvent::Key(T::KeyDown, 0xffe3)));
    ASSERT_TRUE(InjectEvent(window, InputEvent::Key(T::KeyDown, 'v', L"\x16", InputEvent::kControl)));
    ASSERT_TRUE(InjectEvent(window, InputEvent::Key(T::KeyUp, 'v', L"", InputEvent::kControl)));
    ASSERT_TRUE(InjectEvent(window, InputEvent::Key(T::KeyUp, 0xffe3, L"", InputEvent::kControl)));
    Take();
    EXPECT_THAT(seen, ElementsAre("WM_KEYDOWN 17 control", "WM_KEYDOWN 86 control", "WM_CHAR 22 control",
                                  "WM_KEYUP 86 control", "WM_KEYUP 17"));
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

// A key goes to the focus of the moment the queue hands it out: a message queued before the key that
// moves the focus, as a page asking its host for the focus does, gives the key to the new focus.
TEST_F(LayerTest, AKeyGoesToTheWindowHoldingTheFocusWhenItsTurnComes)
{
    constexpr UINT kTakeFocus = WM_USER + 100;
    std::vector<std::string> keys;
    const auto keysOf = [&keys](const char* name) {
        return Answer([&keys, name](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == kTakeFocus) {
                SetFocus(window);
                return 0;
            }
            if (message == WM_KEYDOWN || message == WM_IME_COMPOSITION) {
                keys.push_back(name);
            }
            return std::nullopt;
        });
    };
    const HWND top = Make(0, 0, 300, 150, nullptr, WS_POPUP, keysOf("top"));
    const HWND child = Make(0, 0, 100, 100, top, WS_POPUP, keysOf("child"));
    using T = InputEvent::Type;
    InputEvent composing = InputEvent::Key(T::KeyDown, 0);
    composing.composing = true;
    for (const InputEvent& key : {InputEvent::Key(T::KeyDown, 'a', L"a"), composing}) {
        SetFocus(top);
        Take();
        keys.clear();
        PostMessage(child, kTakeFocus, 0, 0);
        ASSERT_TRUE(InjectEvent(top, key));
        Take();
        EXPECT_THAT(keys, ElementsAre("child"));
    }
    // The key is up again for the tests after this one.
    InjectEvent(child, InputEvent::Key(T::KeyUp, 'a'));
    Take();
}

TEST(KeyTable, TranslatesAndMapsVirtualKeysAsAUsKeyboard)
{
    std::uint8_t none[256] = {};
    std::uint8_t shift[256] = {};
    shift[VK_SHIFT] = 0x80;
    std::uint8_t control[256] = {};
    control[VK_CONTROL] = 0x80;
    struct Case {
        unsigned key;
        const std::uint8_t* state;
        int made;
    } cases[] = {
        {'A', none, 'a'}, {'A', shift, 'A'}, {'A', control, 1}, {'1', none, '1'}, {'1', shift, '!'},
        {0xBA, none, ';'}, {0xBA, shift, ':'}, {0xDE, shift, '"'}, {0x20, none, ' '}, {0x0D, none, '\r'},
        {0x60 + 7, none, '7'}, {0x25, none, 0}, {0x70, none, 0}, {0xA2, none, 0},
    };
    for (const Case& test : cases) {
        std::uint16_t made = 0;
        EXPECT_EQ(ToAscii(test.key, MapVirtualKeyW(test.key, MAPVK_VK_TO_VSC), test.state, &made, 0), test.made != 0 ? 1 : 0)
            << test.key;
        EXPECT_EQ(made, test.made != 0 ? test.made : 0) << test.key;
    }
    EXPECT_EQ(MapVirtualKeyW('A', MAPVK_VK_TO_VSC), 30u);
    EXPECT_EQ(MapVirtualKeyW(30, MAPVK_VSC_TO_VK), static_cast<unsigned>('A'));
    EXPECT_EQ(MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC), 29u);
    EXPECT_EQ(MapVirtualKeyW('B', MAPVK_VK_TO_CHAR), static_cast<unsigned>('b'));
    EXPECT_EQ(VirtualKeyFromKeysym(0xffe4), VK_RCONTROL);
    EXPECT_EQ(VirtualKeyFromKeysym(0xffbe), VK_F1);
    EXPECT_EQ(VirtualKeyFromKeysym(0x1234567), 0);
}

// Input that waits keeps its order: the characters of keys typed before a click come before the click,
// and those typed after it after it.
TEST_F(LayerTest, CharactersOfKeysThatWaitComeBeforeTheInputAfterTheirKeys)
{
    const HWND window = Make(0, 0, 300, 150);
    SetFocus(window);
    Take();
    using T = InputEvent::Type;
    for (const InputEvent& event : {InputEvent::Key(T::KeyDown, 'a', L"a"), InputEvent::Key(T::KeyUp, 'a'),
                                    InputEvent::Pointer(T::Press, 10, 20, 0, 1), InputEvent::Pointer(T::Release, 10, 20, 0, 1),
                                    InputEvent::Key(T::KeyDown, 'b', L"行情")}) {
        ASSERT_TRUE(InjectEvent(window, event));
    }
    EXPECT_THAT(Take(), ElementsAre("WM_KEYDOWN 65 1 30", "WM_CHAR 97 1 30", "WM_KEYUP 65 1 -16354", "WM_LBUTTONDOWN 1 10 20",
                                    "WM_LBUTTONUP 0 10 20", "WM_KEYDOWN 66 1 48", "WM_CHAR 34892 1 48", "WM_CHAR 24773 1 48"));
}

TEST_F(LayerTest, FocusSizeShowAndCloseEventsBecomeTheirMessages)
{
    const HWND top = Make(0, 0, 300, 150);
    const HWND child = Make(0, 0, 100, 100, top);
    Take();
    using T = InputEvent::Type;
    InputEvent event;
    event.type = T::FocusGained;
    EXPECT_THAT(Inject(child, event), ElementsAre("WM_SETFOCUS 0 0 0"));
    EXPECT_EQ(GetFocus(), top);
    EXPECT_THAT(Inject(child, event), ElementsAre());
    SetFocus(child);
    EXPECT_THAT(Take(), ElementsAre("WM_KILLFOCUS " + std::to_string(reinterpret_cast<WPARAM>(child)) + " 0 0",
                                    "WM_SETFOCUS " + std::to_string(reinterpret_cast<WPARAM>(top)) + " 0 0"));
    event.type = T::FocusLost;
    EXPECT_THAT(Inject(top, event), ElementsAre("WM_KILLFOCUS 0 0 0"));

    event.type = T::Resize;
    event.width = 320;
    event.height = 160;
    EXPECT_THAT(Inject(top, event), ElementsAre("WM_SIZE 0 320 160"));
    EXPECT_THAT(Inject(top, event), ElementsAre());
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, 320);
    event.type = T::Iconify;
    EXPECT_THAT(Inject(top, event), ElementsAre("WM_SIZE 1 0 0"));
    EXPECT_TRUE(IsIconic(top));
    event.type = T::Show;
    EXPECT_THAT(Inject(top, event), ElementsAre("WM_SIZE 0 320 160", "WM_SHOWWINDOW 1 0 0"));
    // Asked to close, the window goes by the default handling.
    event.type = T::Close;
    EXPECT_THAT(Inject(top, event), ElementsAre("WM_SYSCOMMAND 61536 0 0", "WM_CLOSE 0 0 0", "WM_DESTROY 0 0 0",
                                                "WM_NCDESTROY 0 0 0", "WM_DESTROY 0 0 0", "WM_NCDESTROY 0 0 0"));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(LayerTest, WindowOperationsMoveShowAndPinFromAnyThread)
{
    const HWND top = Make(0, 0, 300, 150);
    Take();
    EXPECT_TRUE(MoveWindow(top, 10, 20, 200, 100, TRUE));
    EXPECT_THAT(journal_, ElementsAre("WM_SIZE 0 200 100"));
    journal_.clear();
    std::thread([top] {
        MoveWindow(top, 30, 40, 250, 120, TRUE);
        SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(top, SW_SHOWMINIMIZED);
        SetWindowText(top, L"行情");
    }).join();
    EXPECT_THAT(Take(), ElementsAre("WM_SIZE 0 250 120", "WM_SIZE 1 0 0"));
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("SetWindowPos layer-test topmost", "ShowWindow layer-test minimized"));
    RECT rect;
    GetWindowRect(top, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.right, 280);
    EXPECT_EQ(GetWindowText(top), L"行情");
    // A window of no size has none, however negative it is asked to be.
    MoveWindow(top, 0, 0, -5, 0, TRUE);
    EXPECT_THAT(Take(), ElementsAre("WM_SIZE 0 0 0"));
    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_THAT(Take(), ElementsAre("WM_SIZE 0 1280 1024", "WM_SIZE 0 1280 1024", "WM_SHOWWINDOW 1 0 0"));

    HDC dc = GetDC(top);
    const HBRUSH brush = CreateSolidBrush(RGB(0x44, 0x4A, 0x54));
    const RECT area{0, 0, 100, 50};
    EXPECT_EQ(FillRect(dc, &area, brush), 1);
    DeleteObject(brush);
    ReleaseDC(top, dc);
    const HIMC context = ImmGetContext(top);
    ASSERT_NE(context, nullptr);
    COMPOSITIONFORM form;
    form.dwStyle = CFS_RECT;
    form.ptCurrentPos = POINT{12, 34};
    EXPECT_TRUE(ImmSetCompositionWindow(context, &form));
    ImmReleaseContext(top, context);
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("FillRect layer-test 0,0,100,50 #444A54", "SetCompositionWindow layer-test 12,34"));
}

TEST_F(LayerTest, CursorsAreSystemCursorsShownByADisplayCount)
{
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursorW(nullptr, 1), nullptr);
    const HWND window = Make(0, 0, 100, 100);
    EXPECT_EQ(GetClassLongPtr(window, GCLP_HCURSOR), reinterpret_cast<std::uintptr_t>(LoadCursorW(nullptr, IDC_ARROW)));
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    SetClassLongPtr(window, GCLP_HCURSOR, reinterpret_cast<std::uintptr_t>(hand));
    Inject(window, InputEvent::Pointer(InputEvent::Type::Move, 5, 5));
    CURSORINFO info;
    GetCursorInfo(&info);
    EXPECT_EQ(info.cursor, hand);
    EXPECT_EQ(info.flags, CURSOR_SHOWING);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    GetCursorInfo(&info);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    GetCursorInfo(&info);
    EXPECT_EQ(info.flags, CURSOR_SHOWING);
}

TEST_F(LayerTest, TheClipboardKeepsTextAsWideTextAndInTheAnsiCodePage)
{
    const HWND owner = Make(0, 0, 10, 10);
    ASSERT_TRUE(OpenClipboard(owner));
    std::thread([] { EXPECT_FALSE(OpenClipboard(nullptr)); }).join();
    ASSERT_TRUE(EmptyClipboard());
    const std::wstring text = L"行情abc";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), text.c_str(), text.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    EXPECT_TRUE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    HGLOBAL wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), text);
    HGLOBAL ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), "\xD0\xD0\xC7\xE9" "abc");
    EXPECT_EQ(GetClipboardData(42), nullptr);

    EmptyClipboard();
    const std::string gbk = "\xB9\xC9\xC6\xB1";
    block = GlobalAlloc(GMEM_MOVEABLE, gbk.size() + 1);
    std::memcpy(GlobalLock(block), gbk.c_str(), gbk.size());
    SetClipboardData(CF_TEXT, block);
    wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), L"股票");
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
}

TEST(ScreenFacts, HeadlessModeGivesItsScreenWorkAreaAndDpi)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
    ReleaseDC(nullptr, screen);
    MONITORINFO info;
    EXPECT_EQ(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.rcWork.right, 1280);
    EXPECT_EQ(info.rcWork.bottom, 1024);
    UseHeadlessMode(HeadlessScreen{1280, 1024, RECT{0, 0, 1280, 984}, 144});
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    EXPECT_EQ(info.rcWork.bottom, 984);
    EXPECT_EQ(info.rcMonitor.bottom, 1024);
    UseHeadlessMode(HeadlessScreen{1280, 1024, RECT(), 144});
}

}  // namespace
