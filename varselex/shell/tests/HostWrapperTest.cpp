/*
 * Drives the login and main host windows on a headless platform and checks what each Windows
 * message, page command or queued task turns into. A test creates a host inside the fixture's
 * owner window, pumps the queued messages and calls Take, which hands over and empties the list of
 * recorded framework operations. It then sends one stimulus at a time and compares the recorded
 * lines in order. Skipping a Pump or Take lets earlier operations leak into the next expectation.
 * Platform effects such as topmost changes land in a separate journal, and two plain tests check
 * cursor numbers and window features without creating a window.
 */
#include "ShellTestSupport.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/Screen.h"
#include "varselex/shell/HostCursors.h"
#include "varselex/shell/MfcLoginWrapper.h"
#include "varselex/shell/MfcWindowWrapper.h"
#include "varselex/shell/WindowFeatures.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace shell::test {
namespace {

using namespace win32;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class HostTest : public ShellTest {
protected:
    // Returns everything recorded since the last Take, not only what this event caused, so callers
    // must start from an empty record.
    std::vector<std::string> Inject(HWND window, const InputEvent& event)
    {
        EXPECT_TRUE(InjectEvent(window, event));
        Pump();
        return Take();
    }

    // The position away from the screen's origin makes screen and client points differ. As a
    // fixture member it outlives the hosts that tests create as locals.
    OwnerWindow owner_{100, 200, 640, 480};
};

TEST_F(HostTest, TheHostsMessagesBecomeTheFrameworkWindowsOperations)
{
    MfcLoginWrapper host(1);
    ASSERT_TRUE(host.Create(RECT{0, 0, 640, 480}, &owner_, true));
    // These operations are recorded before any Pump, so Create performs them itself; showing the
    // window is left to a queued message and appears only after the Pump below.
    EXPECT_THAT(Take(), ElementsAre("CreateInstance", "SetNativeCallHandler", "SetOpenWindowHandler", "SetDpiScale 1.5",
                                    "SetZoom 1", "SetSize 640x480",
                                    "SetGlobalStyleSheet uitheme /tessel/ui/theme-black.css"));
    EXPECT_EQ(GetClassName(host.m_hWnd), L"MfcLoginWrapper");
    EXPECT_EQ(host.GetWindowText(), L"MfcLoginWrapper");
    Pump();
    EXPECT_THAT(Take(), ElementsAre("SetVisible true"));

    using T = InputEvent::Type;
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Pointer(T::Move, 10, 20)), ElementsAre("MouseMove 10,20"));
    // The fourth argument holds the buttons already down and the fifth the button that changes, so
    // a press passes 0 where its release passes kButton1.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Pointer(T::Press, 11, 21, 0, 1)), ElementsAre("MouseDown 11,21"));
    // The capture is held from press to release, so a drag that leaves the window still reports to
    // it.
    EXPECT_EQ(GetCapture(), host.m_hWnd);
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Pointer(T::Release, 12, 22, InputEvent::kButton1, 1)), ElementsAre("MouseUp 12,22"));
    EXPECT_EQ(GetCapture(), nullptr);
    // The right button's press records nothing; the context menu comes with the release, at the
    // release point.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Pointer(T::Press, 13, 23, 0, 3)), IsEmpty());
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Pointer(T::Release, 13, 23, InputEvent::kButton3, 3)), ElementsAre("ContextMenu 13,23"));
    // Button 5 is a wheel notch downwards, giving the same 50 pixels as a WM_MOUSEWHEEL delta of
    // -120.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Pointer(T::Press, 30, 40, 0, 5)), ElementsAre("Wheel 30,40 0,50"));

    host.SetFocus();
    EXPECT_THAT(Take(), ElementsAre("SetFocused true"));
    owner_.SetFocus();
    EXPECT_THAT(Take(), ElementsAre("SetFocused false"));
    // Takes the focus back for the key events below and drops the resulting SetFocused line.
    host.SetFocus();
    Take();

    // Keys: the virtual-key code in decimal and what the key makes with Shift, never with Control.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 'a', L"a")), ElementsAre("KeyDown 000000 65 a", "Input a"));
    // The event carries no text, yet "a" is recorded: the character comes from the key itself.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyUp, 'a')), ElementsAre("KeyUp 000000 65 a"));
    // Of the six digits the first stands for Shift, the second for Control and the third for Alt.
    // A modifier's own press already shows its digit, although the event's state does not hold it
    // yet.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 0xffe1)), ElementsAre("KeyDown 100000 16 "));
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 'a', L"A", InputEvent::kShift)),
                ElementsAre("KeyDown 100000 65 A", "Input A"));
    // Releases Shift so that the following keys start without it; the recorded lines are dropped
    // on purpose.
    Inject(host.m_hWnd, InputEvent::Key(T::KeyUp, 0xffe1, L"", InputEvent::kShift));
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 0xffe3)), ElementsAre("KeyDown 010000 17 "));
    // The event's text is the control character 3, but the page is told "c" and gets no Input
    // line.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 'c', L"\x03", InputEvent::kControl)),
                ElementsAre("KeyDown 010000 67 c"));
    Inject(host.m_hWnd, InputEvent::Key(T::KeyUp, 0xffe3, L"", InputEvent::kControl));
    // Codes from 0x80 up are marked in the repeat place.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, ';', L";")), ElementsAre("KeyDown 000010 186 ;", "Input ;"));
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 0xff51)), ElementsAre("KeyDown 000000 37 "));
    // Alt combinations reach the page and nothing else.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 0xffe9)), ElementsAre("KeyDown 001000 18 "));
    // The event does carry the text "x", so the absent Input line shows that Alt suppresses
    // typing.
    EXPECT_THAT(Inject(host.m_hWnd, InputEvent::Key(T::KeyDown, 'x', L"x", InputEvent::kAlt)), ElementsAre("KeyDown 001000 88 x"));
    Inject(host.m_hWnd, InputEvent::Key(T::KeyUp, 0xffe9, L"", InputEvent::kAlt));
    Inject(host.m_hWnd, InputEvent::Key(T::KeyUp, 'x'));

    // A composition puts the input method at the caret's bottom left.
    LastWindow().caret = Rect(40, 10, 42, 30);
    InputEvent composing = InputEvent::Key(T::KeyDown, 0);
    composing.composing = true;
    // Empties the platform's journal, which Take does not touch, so that only the composition's
    // call remains.
    TakeHeadlessJournal();
    // The caret's left of 40 and bottom of 30 become the point 40,30.
    Inject(host.m_hWnd, composing);
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("SetCompositionWindow MfcLoginWrapper 40,30"));

    // SendMessage returns only after the window has handled the message, so no Pump is needed
    // before Take.
    SendMessage(host.m_hWnd, WM_SIZE, 0, MAKELPARAM(300, 200));
    EXPECT_THAT(Take(), ElementsAre("Resize 300x200"));
    // The answer tells a dialog which keys the control wants for itself, so that they are not used
    // up for dialog navigation.
    EXPECT_EQ(SendMessage(host.m_hWnd, WM_GETDLGCODE, 0, 0), 0x83);
    host.DestroyWindow();
    EXPECT_THAT(Take(), ElementsAre("Close"));
}

TEST_F(HostTest, TheWheelGoesToThePageAtClientPointsScaledToFiftyPixelsANotch)
{
    MfcWindowWrapper host(true);
    host.Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    Take();
    // The owner is at (100, 200) of the screen: the messages carry screen points.
    const LPARAM point = MAKELPARAM(130, 240);
    // Each result is delta * 50 / 120, with the sign reversed for the vertical wheel only: -240
    // gives 100 downwards, while a horizontal 60 gives 25.
    struct Case {
        UINT message;
        int delta;
        std::string wheel;
    } cases[] = {
        {WM_MOUSEWHEEL, 120, "Wheel 30,40 0,-50"},
        {WM_MOUSEWHEEL, -240, "Wheel 30,40 0,100"},
        {WM_MOUSEHWHEEL, 60, "Wheel 30,40 25,0"},
        {WM_MOUSEHWHEEL, -120, "Wheel 30,40 -50,0"},
    };
    for (const Case& test : cases) {
        // The delta travels as a signed 16-bit value in the high word: -240 becomes 0xFF10.
        // Without the mask, sign extension would also set the bits above that word.
        const WPARAM wParam = static_cast<WPARAM>(test.delta & 0xFFFF) << 16;
        const LRESULT answer = SendMessage(host.m_hWnd, test.message, wParam, point);
        // The vertical wheel is answered with TRUE and the horizontal one with 0.
        EXPECT_EQ(answer, test.message == WM_MOUSEWHEEL ? TRUE : 0);
        EXPECT_THAT(Take(), ElementsAre(test.wheel)) << test.delta;
    }
}

TEST(HostCursors, FrameworkCursorNumbersChooseSystemCursors)
{
    for (const int arrow : {0, 2, 11, 12, 16, 17, 33, 34}) {
        EXPECT_EQ(SystemCursorOf(arrow), IDC_ARROW) << arrow;
    }
    const struct {
        std::vector<int> numbers;
        int cursor;
    } pairs[] = {
        {{19, 22, 24, 29}, IDC_SIZEWE},
        {{20, 21, 23, 30}, IDC_SIZENS},
        {{25, 28, 31}, IDC_SIZENESW},
        {{26, 27, 32}, IDC_SIZENWSE},
        {{3}, IDC_HELP},
        {{4}, IDC_HAND},
        {{5}, IDC_APPSTARTING},
        {{6}, IDC_WAIT},
        {{7, 8, 18}, IDC_CROSS},
        {{9, 10}, IDC_IBEAM},
        {{13}, IDC_SIZEALL},
        {{14, 15}, IDC_NO},
    };
    for (const auto& pair : pairs) {
        for (const int number : pair.numbers) {
            EXPECT_EQ(SystemCursorOf(number), pair.cursor) << number;
        }
    }
    // A false result means that no cursor is to be shown. The numbers cover 35, just past the last
    // arrow, and values far outside the range on both sides.
    for (const int hidden : {1, 35, 100, -1}) {
        EXPECT_FALSE(SystemCursorOf(hidden)) << hidden;
    }
}

TEST_F(HostTest, TheRenderersCursorRequestsHideAndShowTheCursorAndOnlyTheLoginHostTakesTheFocus)
{
    MfcLoginWrapper host(1);
    host.Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    // The request is posted, not sent, so the host handles it only during the Pump; the cursor
    // must be read after that.
    const auto cursorAfter = [&](int number) {
        PostMessage(host.m_hWnd, kHostRequest, kHostSetCursor, number);
        Pump();
        CURSORINFO info;
        GetCursorInfo(&info);
        return info;
    };
    EXPECT_EQ(cursorAfter(1).flags, 0u);
    const CURSORINFO hand = cursorAfter(4);
    EXPECT_EQ(hand.flags, CURSOR_SHOWING);
    EXPECT_EQ(hand.cursor, LoadCursorW(nullptr, IDC_HAND));
    // The class cursor has to change too, because default WM_SETCURSOR handling puts the class's
    // cursor back when the mouse moves.
    EXPECT_EQ(GetClassLongPtr(host.m_hWnd, GCLP_HCURSOR), reinterpret_cast<std::uintptr_t>(hand.cursor));
    EXPECT_EQ(cursorAfter(35).flags, 0u);
    // Follows a hidden cursor, so it also proves that a visible number brings the cursor back.
    EXPECT_EQ(cursorAfter(9).cursor, LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_EQ(cursorAfter(9).flags, CURSOR_SHOWING);

    MfcWindowWrapper main(true);
    main.Create(RECT{0, 0, 640, 480}, &owner_, true);
    // Parks the focus on the owner first; otherwise a request the main host ignores could not be
    // told from one it obeys.
    owner_.SetFocus();
    PostMessage(main.m_hWnd, kHostRequest, kHostTakeFocus, 0);
    Pump();
    EXPECT_EQ(GetFocus(), owner_.m_hWnd);
    PostMessage(host.m_hWnd, kHostRequest, kHostTakeFocus, 0);
    Pump();
    EXPECT_EQ(GetFocus(), host.m_hWnd);
}

TEST_F(HostTest, HostTasksRunInOrderAndTasksQueuedMeanwhileWaitForTheNextRun)
{
    MfcWindowWrapper host(true);
    host.Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    std::vector<std::string> ran;
    // Posting only queues the task; nothing runs until a message is pumped.
    host.PostHostTask([&] {
        ran.push_back("first");
        host.PostHostTask([&] { ran.push_back("queued meanwhile"); });
    });
    // The join guarantees that "second" is queued behind "first" before pumping starts, and shows
    // that another thread may post.
    std::thread([&] { host.PostHostTask([&] { ran.push_back("second"); }); }).join();
    // One message runs both waiting tasks. The task queued by "first" is left for the next
    // message, so a task that keeps queuing others cannot hold up the message loop for good.
    ASSERT_TRUE(PumpOne());
    EXPECT_THAT(ran, ElementsAre("first", "second"));
    ASSERT_TRUE(PumpOne());
    EXPECT_THAT(ran, ElementsAre("first", "second", "queued meanwhile"));
}

TEST_F(HostTest, TheMainHostReportsItsSizeAfterAPauseAndAZeroSizeAsHidden)
{
    MfcWindowWrapper host(true);
    host.Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    Take();
    // A real size is passed on at once, but the script hears of it only after the pause of 100.
    SendMessage(host.m_hWnd, WM_SIZE, 0, MAKELPARAM(800, 600));
    EXPECT_THAT(Take(), ElementsAre("Resize 800x600", "Pause 100", "CallScript /mfc-call/window-show {\"cx\":800,\"cy\":600}"));
    SendMessage(host.m_hWnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_THAT(Take(), ElementsAre("Resize 0x0", "CallScript /native-call/window-status hide"));
    // One zero side is enough to count as hidden, even without SIZE_MINIMIZED, and the pause is
    // skipped.
    SendMessage(host.m_hWnd, WM_SIZE, 0, MAKELPARAM(800, 0));
    EXPECT_THAT(Take(), ElementsAre("Resize 800x0", "CallScript /native-call/window-status hide"));
    MINMAXINFO limits{};
    SendMessage(host.m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 350);
    EXPECT_EQ(limits.ptMinTrackSize.y, 30);
    // The two spaces in the expected line mean an empty script name, with "lock-screen" as the
    // parameter.
    SendMessage(host.m_hWnd, WM_USER + 25, 0, 0);
    EXPECT_THAT(Take(), ElementsAre("CallScript  lock-screen"));
}

// Restored, the window is centred on the work area, also without a taskbar.
TEST_F(HostTest, ToggleMaximizeCoversTheWorkAreaAndRestoresToNinetyPercentLessTheTaskbar)
{
    struct Case {
        RECT work;
        std::wstring edge;
        int thickness;
        // Each side is nine tenths of the work area, less the taskbar's thickness along its axis,
        // with fractions cut. For the bottom taskbar the height is 984 * 0.9 - 40 = 845 and the
        // top (984 - 845) / 2 = 69. For a left or top taskbar the work area's own offset is added.
        RECT restored;
    } cases[] = {
        {RECT(), L"", 0, RECT{64, 51, 64 + 1152, 51 + 921}},
        {RECT{0, 0, 1280, 984}, L"bottom", 40, RECT{64, 69, 64 + 1152, 69 + 845}},
        {RECT{0, 0, 1230, 1024}, L"right", 50, RECT{86, 51, 86 + 1057, 51 + 921}},
        {RECT{60, 0, 1280, 1024}, L"left", 60, RECT{60 + 91, 51, 60 + 91 + 1038, 51 + 921}},
        {RECT{0, 30, 1280, 1024}, L"top", 30, RECT{64, 30 + 65, 64 + 1152, 30 + 65 + 864}},
    };
    for (const Case& test : cases) {
        UseHeadlessMode(HeadlessScreen{1280, 1024, test.work, 144});
        // Starts at -1 so that the case without a taskbar proves that 0 is really written.
        int thickness = -1;
        EXPECT_EQ(MfcWindowWrapper::GetTaskbarEdge(&thickness), test.edge);
        EXPECT_EQ(thickness, test.thickness);
        MfcWindowWrapper host(true);
        host.Create(RECT{0, 0, 640, 480}, &owner_, true);
        Pump();
        Take();
        host.ToggleMaximize();
        EXPECT_TRUE(host.IsMaximized());
        RECT rect;
        // Maximizing acts on the owner, not on the host, so the owner's rectangle is the one to
        // measure.
        owner_.GetWindowRect(&rect);
        // An empty work area stands for a screen without a taskbar, where the whole screen is
        // covered.
        const RECT expected = test.work.right > 0 ? test.work : RECT{0, 0, 1280, 1024};
        EXPECT_EQ(rect.left, expected.left);
        EXPECT_EQ(rect.right, expected.right);
        EXPECT_EQ(rect.bottom, expected.bottom);
        EXPECT_THAT(Take(), ElementsAre("CallScript  show-max"));
        host.ToggleMaximize();
        EXPECT_FALSE(host.IsMaximized());
        owner_.GetWindowRect(&rect);
        EXPECT_EQ(rect.left, test.restored.left) << test.thickness;
        EXPECT_EQ(rect.top, test.restored.top) << test.thickness;
        EXPECT_EQ(rect.right, test.restored.right) << test.thickness;
        EXPECT_EQ(rect.bottom, test.restored.bottom) << test.thickness;
        EXPECT_THAT(Take(), ElementsAre("CallScript  show-normal"));
    }
    // Leaves a screen without a taskbar behind, since the last case had set one at the top.
    UseHeadlessMode(HeadlessScreen{1280, 1024, RECT(), 144});
}

TEST_F(HostTest, TheWindowCommandsOfThePageActOnTheOwner)
{
    MfcWindowWrapper host(true);
    host.Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    owner_.MoveWindow(300, 400, 500, 300);
    // Plays the page calling its host: the name stays empty and the command is the parameter. The
    // Pump lets any work the command queued finish.
    const auto call = [&](const std::wstring& param) {
        LastWindow().nativeCall(L"", param, nullptr);
        Pump();
    };
    call(L"drag-activity");
    EXPECT_TRUE(host.IsDragging());
    call(L"drag-invalidation");
    EXPECT_FALSE(host.IsDragging());
    call(L"press-win-right-key");
    RECT rect;
    owner_.GetWindowRect(&rect);
    // The window moves to the right edge and the top but keeps its size of 500 by 300.
    EXPECT_EQ(rect.left, 1280 - 500);
    EXPECT_EQ(rect.top, 0);
    call(L"press-win-left-key");
    owner_.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 300);
    TakeHeadlessJournal();
    call(L"set-top");
    call(L"set-notop");
    call(L"min");
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("SetWindowPos shell-test-owner topmost",
                                                   "SetWindowPos shell-test-owner notopmost",
                                                   "ShowWindow shell-test-owner minimized"));
    Take();
    call(L"max");
    EXPECT_TRUE(host.IsMaximized());
    EXPECT_THAT(Take(), ::testing::Contains("CallScript  show-max"));
}

TEST(WindowFeatures, ReadsPlacesAndSwitchesOfAnOpenWindowRequest)
{
    // A valid width or height centres that axis: (1280 - 400) / 2 = 440. Otherwise the axis keeps
    // the nine-tenths default, 64 to 1216 or 51 to 972. Left or top alone moves only its own edge.
    // Spaces, capitals, negative sizes and a second equals sign void an entry, and a left too
    // large is capped at 2147483647, with the right edge one beyond.
    struct Case {
        std::wstring features;
        RECT rect;
        bool resizable;
        bool maximized;
    } cases[] = {
        {L"width=400,height=300", RECT{440, 362, 840, 662}, false, false},
        {L"left=10,top=20", RECT{10, 20, 1216, 972}, false, false},
        {L"", RECT{64, 51, 1216, 972}, false, false},
        {L"width = 400", RECT{64, 51, 1216, 972}, false, false},
        {L"width=400=1,height=300", RECT{64, 362, 1216, 662}, false, false},
        {L"width=-400,height=-3", RECT{64, 51, 1216, 972}, false, false},
        {L"Left=10", RECT{64, 51, 1216, 972}, false, false},
        {L"left=99999999999,width=1", RECT{2147483647, 51, 2147483648L, 972}, false, false},
        {L"resizable=yes,maxmized=1", RECT{64, 51, 1216, 972}, true, true},
        {L"resizable=true,maxmized=no", RECT{64, 51, 1216, 972}, true, false},
        {L"resizable=Yes,maxmized=true", RECT{64, 51, 1216, 972}, false, true},
    };
    for (const Case& test : cases) {
        const WindowFeatures read = WindowFeatures::Read(test.features, 1280, 1024);
        const std::string features = ::testing::PrintToString(test.features);
        EXPECT_EQ(read.rect.left, test.rect.left) << features;
        EXPECT_EQ(read.rect.top, test.rect.top) << features;
        EXPECT_EQ(read.rect.right, test.rect.right) << features;
        EXPECT_EQ(read.rect.bottom, test.rect.bottom) << features;
        EXPECT_EQ(read.resizable, test.resizable) << features;
        EXPECT_EQ(read.maximized, test.maximized) << features;
    }
}

TEST_F(HostTest, PagesOpenAtMostThreeSecondaryMainWindows)
{
    MfcWindowWrapper host(true);
    host.Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    // Kept while the host's window is still the last one made, since the windows opened below come
    // after it.
    RecordingWindow& page = LastWindow();
    for (int opened = 0; opened < 3; ++opened) {
        // The main host never hands the new window to the page, so the call returns null even when
        // a window is opened.
        EXPECT_EQ(page.openWindow(L"/pages/second.html", L"第二", L"width=400,height=300,resizable=yes"), nullptr);
        Pump();
    }
    // A copy, because closing the windows below removes them from the host's own set while this
    // one is being walked.
    const std::set<MfcWindowWrapper*> open = MfcWindowWrapper::SecondaryWindows();
    ASSERT_EQ(open.size(), 3u);
    // The set is ordered by address, so this need not be the window opened first; all three were
    // asked for alike.
    MfcWindowWrapper* first = *open.begin();
    RECT rect;
    first->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 440);
    EXPECT_EQ(rect.bottom, 662);
    EXPECT_EQ(first->GetWindowText(), L"第二");
    EXPECT_NE(first->GetStyle() & WS_THICKFRAME, 0u);
    Take();
    EXPECT_EQ(page.openWindow(L"/pages/fourth.html", L"", L""), nullptr);
    Pump();
    // A refused window is reported to the page together with the limit.
    EXPECT_THAT(Take(), ElementsAre("CallScript /native-call/window-open-limit 3"));
    EXPECT_EQ(MfcWindowWrapper::SecondaryWindows().size(), 3u);
    // A secondary window's close removes it; the dialog's host ignores one.
    for (MfcWindowWrapper* secondary : open) {
        secondary->SendMessage(WM_CLOSE);
    }
    EXPECT_TRUE(MfcWindowWrapper::SecondaryWindows().empty());
    host.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(host.m_hWnd));
}

TEST_F(HostTest, ALoginPageGetsTheWindowItOpensOrNothingWhenItTakesTooLong)
{
    // Held by pointer so that the test can destroy the host before it ends.
    auto host = std::make_unique<MfcLoginWrapper>(1);
    host->Create(RECT{0, 0, 640, 480}, &owner_, true);
    Pump();
    RecordingWindow& page = LastWindow();
    // The page's thread waits while the host's thread makes the window.
    std::future<std::shared_ptr<Window>> opening = std::async(std::launch::async, [&] {
        return page.openWindow(L"/pages/second.html", L"second", L"left=10,top=20");
    });
    // The page's thread blocks until this thread has made the window, so this one must keep
    // pumping; a plain get() here would leave the request unserved until the wait ran out.
    while (opening.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        Pump();
    }
    const std::shared_ptr<Window> opened = opening.get();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, windows_.back());
    ASSERT_EQ(MfcLoginWrapper::SecondaryWindows().size(), 1u);
    MfcLoginWrapper* second = *MfcLoginWrapper::SecondaryWindows().begin();
    // Without "resizable" among the features the window has no sizing frame.
    EXPECT_EQ(second->GetStyle() & WS_THICKFRAME, 0u);
    RECT rect;
    second->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);

    // Too late for the page, the window still appears.
    MfcLoginWrapper::SetOpenWindowWait(std::chrono::milliseconds(10));
    // Called on the host's own thread, where nothing pumps during the wait, so the 10 ms are bound
    // to run out.
    EXPECT_EQ(page.openWindow(L"/pages/late.html", L"", L""), nullptr);
    // The wait is a static setting and would otherwise stay short for later tests.
    MfcLoginWrapper::SetOpenWindowWait(std::chrono::seconds(5));
    // The request was still queued after the page gave up, and this Pump carries it out.
    Pump();
    EXPECT_EQ(MfcLoginWrapper::SecondaryWindows().size(), 2u);
    // The dialog's host takes its secondary windows with it.
    host.reset();
    EXPECT_TRUE(MfcLoginWrapper::SecondaryWindows().empty());
}

}  // namespace
}  // namespace shell::test
