/*
 * Checks the login and main dialogs as running windows: size and place, hit testing, cursors,
 * painting, dragging, and how they end. RunModal keeps the dialog's message loop on the test's
 * thread while a second thread plays the user and the page. That thread sends or posts messages,
 * calls Sync where posted work must have finished, and then compares two records: Take for the
 * calls that reached the page's window and TakeHeadlessJournal for what the platform was asked to
 * do. Reading a record also empties it, so the order of these reads decides which step an entry is
 * credited to.
 */
#include "ShellTestSupport.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/Headless.h"
#include "platform/win32/Screen.h"
#include "varselex/shell/CVarselEXDlg.h"
#include "varselex/shell/VarselEXLogin.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace shell::test {
namespace {

using namespace win32;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;

// The main dialog, which also tells a test the cursor its thread shows.
class MainDialog : public CVarselEXDlg {
public:
    // Lies in the WM_USER range, which the system leaves to a window class for its own messages.
    static constexpr UINT kTellCursor = WM_USER + 50;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Has to be asked by message: a sent message is handled on the thread that owns the
        // window, so GetCursorInfo runs there and not on the driving thread.
        if (message == kTellCursor) {
            CURSORINFO info;
            GetCursorInfo(&info);
            return reinterpret_cast<LRESULT>(info.cursor);
        }
        return CVarselEXDlg::WindowProc(message, wParam, lParam);
    }
};

class DialogTest : public ShellTest {
protected:
    // Runs the dialog modally on the test's thread while drive works it from another, as the user and
    // the page would, once it is shown; the dialog's result.
    int RunModal(HostDialog& dialog, const std::function<void(HWND)>& drive)
    {
        std::thread driver([&] {
            HWND shown = nullptr;
            // Polls about once a millisecond, for at least five seconds in all. The window can
            // exist before it is visible, so finding it is not enough.
            for (int waited = 0; waited < 5000 && shown == nullptr; ++waited) {
                const HWND found = FindWindow(mfc::CDialogEx::kClassName, nullptr);
                shown = found != nullptr && IsWindowVisible(found) ? found : nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_NE(shown, nullptr);
            // Everything the dialog's set-up queued has run.
            SendMessage(shown, WM_NULL, 0, 0);
            // The drive function must end the dialog as its last act, because DoModal returns only
            // then.
            drive(shown);
        });
        // The driver is joined after the loop ends, so the references it captured stay valid while
        // it runs.
        const int result = dialog.DoModal();
        driver.join();
        return result;
    }

    // Screen coordinates; right and bottom lie just past the last pixel, so right minus left is
    // the width.
    static RECT RectOf(HWND window)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        return rect;
    }
    // Waits until the dialog's thread has handled what was posted and injected before. Injected input
    // becomes posted messages only when that thread next looks at its queue, which may be behind a task
    // posted meanwhile: the second task runs after those messages.
    static void Sync(HostWindowBase& host)
    {
        // Call this from the driving thread only: on the dialog's own thread the wait would block
        // the queue that has to run the task. Waiting within the round also keeps the promise
        // alive until the task has used it.
        for (int round = 0; round < 2; ++round) {
            std::promise<void> ran;
            std::future<void> done = ran.get_future();
            host.PostHostTask([&ran] { ran.set_value(); });
            done.wait();
        }
    }
};

TEST_F(DialogTest, TheLoginDialogIsCentredAtItsScaledSizeAndOnlyTheCloseCommandEndsIt)
{
    VarselEXLogin dialog;
    const int result = RunModal(dialog, [&](HWND shown) {
        // At scale 1.5 a 682 x 452 dialog becomes 1023 x 678. Centred on the 1280 x 1024 screen,
        // it starts at 640 - 511 = 129 and 512 - 339 = 173, with half of 1023 rounded down.
        const RECT rect = RectOf(shown);
        EXPECT_EQ(rect.right - rect.left, 1023);
        EXPECT_EQ(rect.bottom - rect.top, 678);
        EXPECT_EQ(rect.left, 640 - 511);
        EXPECT_EQ(rect.top, 512 - 339);
        EXPECT_EQ(GetWindowText(shown), L"登录窗口");
        EXPECT_EQ(dialog.GetScale(), 1.5f);
        const HWND host = dialog.GetHost().m_hWnd;
        EXPECT_EQ(GetParent(host), shown);
        const RECT hosted = RectOf(host);
        EXPECT_EQ(hosted.left, rect.left);
        EXPECT_EQ(hosted.right, rect.right);
        EXPECT_THAT(Take(), ::testing::IsSupersetOf({"SetDpiScale 1.5", "SetSize 1023x678", "Load /client/login.html",
                                                     "SetVisible true"}));
        // Escape and Return would end an ordinary dialog with IDCANCEL or IDOK. Here they must
        // arrive at the page as key codes 27 and 13 and leave the window open.
        PostMessage(host, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessage(host, WM_KEYDOWN, VK_RETURN, 0);
        Sync(dialog.GetHost());
        EXPECT_TRUE(IsWindow(shown));
        const std::vector<std::string> keys = Take();
        EXPECT_THAT(keys, Contains(StartsWith("KeyDown 000000 27")));
        EXPECT_THAT(keys, Contains(StartsWith("KeyDown 000000 13")));
        PostMessage(shown, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // 0 is neither IDOK nor IDCANCEL, so the result tells the close command from an ending the
    // page asked for.
    EXPECT_EQ(result, 0);
    EXPECT_THAT(Take(), Contains("Close"));
}

// The focus that the window gets goes on to its host at once: keys typed into the window reach the page
// before the page has asked for the focus.
TEST_F(DialogTest, TheLoginDialogHandsTheFocusItGetsToItsPage)
{
    VarselEXLogin dialog;
    const int result = RunModal(dialog, [&](HWND shown) {
        // Drops what set-up recorded, so that a focus call found below comes from the injected
        // event.
        Take();
        InputEvent focus;
        focus.type = InputEvent::Type::FocusGained;
        ASSERT_TRUE(InjectEvent(shown, focus));
        // The key goes to the dialog's window, not to the host; the page still has to see it, as
        // key code 65, the code of the A key.
        ASSERT_TRUE(InjectEvent(shown, InputEvent::Key(InputEvent::Type::KeyDown, 'a', L"a")));
        ASSERT_TRUE(InjectEvent(shown, InputEvent::Key(InputEvent::Type::KeyUp, 'a')));
        Sync(dialog.GetHost());
        const std::vector<std::string> page = Take();
        EXPECT_THAT(page, Contains("SetFocused true"));
        EXPECT_THAT(page, Contains(StartsWith("KeyDown 000000 65")));
        PostMessage(shown, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DialogTest, TheLoginPageEndsItsDialogWithOkOrCancel)
{
    // The two commands differ only in the result they give the caller, so each needs a dialog of
    // its own.
    for (const auto& [command, ending] : {std::pair{L"close", IDOK}, std::pair{L"close-window", IDCANCEL}}) {
        VarselEXLogin dialog(L"/pages/x.html");
        const int result = RunModal(dialog, [&](HWND) { LastWindow().nativeCall(L"", command, nullptr); });
        EXPECT_EQ(result, ending);
        EXPECT_THAT(Take(), Contains("Load /pages/x.html"));
    }
}

TEST_F(DialogTest, TheMainDialogCoversTheWorkAreaFramedAndResizableFromItsBorders)
{
    MainDialog dialog;
    const int result = RunModal(dialog, [&](HWND shown) {
        const RECT rect = RectOf(shown);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.right, 1280);
        EXPECT_EQ(rect.bottom, 1024);
        EXPECT_EQ(GetWindowText(shown), L"行情查看器客户端");
        // Each bit of the mask must be set; bits outside it are not checked.
        EXPECT_EQ(GetWindowLongPtr(shown, GWL_STYLE) & 0x200A5, 0x200A5);
        const HWND host = dialog.GetHost().m_hWnd;
        const RECT hosted = RectOf(host);
        // A 2 pixel frame on each side leaves 1280 - 4 = 1276 by 1024 - 4 = 1020 for the page, the
        // size expected in SetSize below.
        EXPECT_EQ(hosted.left, 2);
        EXPECT_EQ(hosted.top, 2);
        EXPECT_EQ(hosted.right, 1278);
        EXPECT_EQ(hosted.bottom, 1022);
        EXPECT_TRUE(dialog.GetHost().IsMaximized());
        EXPECT_THAT(Take(), ::testing::IsSupersetOf({"SetSize 1276x1020", "Load /client/main-form.html",
                                                     "CallScript  show-max", "SetFocused true"}));

        // Within 2 pixels of an edge is on it, corners first; 3 pixels inside is the client area.
        const struct {
            int x;
            int y;
            LRESULT hit;
        } hits[] = {{2, 2, HTTOPLEFT},      {3, 3, HTCLIENT},        {1278, 0, HTTOPRIGHT}, {0, 1023, HTBOTTOMLEFT},
                    {1279, 1023, HTBOTTOMRIGHT}, {0, 500, HTLEFT},   {1278, 500, HTRIGHT},  {640, 1, HTTOP},
                    {640, 1022, HTBOTTOM},  {1277, 500, HTCLIENT}};
        // The far edges are measured from 1280 and 1024: x = 1278 is 2 away and hits the right
        // border, while 1277 is 3 away and is client area.
        for (const auto& test : hits) {
            EXPECT_EQ(SendMessage(shown, WM_NCHITTEST, 0, MAKELPARAM(test.x, test.y)), test.hit) << test.x << "," << test.y;
        }
        // A press on a border sizes the window from that edge; elsewhere the default handling.
        TakeHeadlessJournal();
        // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so the loop presses all four
        // edges and four corners.
        for (LRESULT hit = HTLEFT; hit <= HTBOTTOMRIGHT; ++hit) {
            SendMessage(shown, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(5, 5));
        }
        SendMessage(shown, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCLIENT), MAKELPARAM(5, 5));
        // The directions count clockwise from 0 at the top left to 7 at the left. Exactly eight
        // entries are allowed, which also proves that the HTCLIENT press started no sizing.
        EXPECT_THAT(TakeHeadlessJournal(),
                    ElementsAre("MoveOrResize #32770 7", "MoveOrResize #32770 3", "MoveOrResize #32770 1",
                                "MoveOrResize #32770 0", "MoveOrResize #32770 2", "MoveOrResize #32770 5",
                                "MoveOrResize #32770 6", "MoveOrResize #32770 4"));
        const struct {
            LRESULT hit;
            int cursor;
        } cursors[] = {{HTLEFT, IDC_SIZEWE},      {HTRIGHT, IDC_SIZEWE},      {HTTOP, IDC_SIZENS},
                       {HTBOTTOM, IDC_SIZENS},    {HTTOPLEFT, IDC_SIZENWSE},  {HTBOTTOMRIGHT, IDC_SIZENWSE},
                       {HTTOPRIGHT, IDC_SIZENESW}, {HTBOTTOMLEFT, IDC_SIZENESW}};
        for (const auto& test : cursors) {
            // The low word carries the hit code and the high word the mouse message. TRUE says the
            // dialog has set the cursor itself, so default handling must not replace it.
            EXPECT_EQ(SendMessage(shown, WM_SETCURSOR, reinterpret_cast<WPARAM>(shown), MAKELPARAM(test.hit, WM_MOUSEMOVE)), TRUE);
            EXPECT_EQ(SendMessage(shown, MainDialog::kTellCursor, 0, 0),
                      reinterpret_cast<LRESULT>(LoadCursorW(nullptr, test.cursor))) << test.hit;
        }

        HDC dc = GetDC(shown);
        EXPECT_EQ(SendMessage(shown, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), TRUE);
        ReleaseDC(shown, dc);
        // The order matters: the frame colour fills the whole window first, then black covers all
        // but the outer 2 pixels.
        EXPECT_THAT(TakeHeadlessJournal(),
                    ElementsAre("FillRect #32770 0,0,1280,1024 #444A54", "FillRect #32770 2,2,1278,1022 #000000"));
        MINMAXINFO limits{};
        SendMessage(shown, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        // The least width is a tenth of 1280; the least height is 60 % of 1024, 614.4 cut to 614.
        EXPECT_EQ(limits.ptMinTrackSize.x, 128);
        EXPECT_EQ(limits.ptMinTrackSize.y, 614);
        EXPECT_EQ(SendMessage(shown, WM_HELP, 0, 0), 0);

        // Minimised, the page hears "hide"; restored, its new size.
        LastWindow().nativeCall(L"", L"min", nullptr);
        Sync(dialog.GetHost());
        EXPECT_THAT(Take(), ElementsAre("Resize 0x0", "CallScript /native-call/window-status hide"));
        ShowWindow(shown, SW_RESTORE);
        Sync(dialog.GetHost());
        // The order is part of the check: the page's window is resized and the pause made before
        // the script hears the new size.
        EXPECT_THAT(Take(), ElementsAre("Resize 1276x1020", "Pause 100",
                                        "CallScript /mfc-call/window-show {\"cx\":1276,\"cy\":1020}"));
        // Posted messages are handled in order, so Escape comes first. Had it ended the dialog,
        // the result would be IDCANCEL and not 0.
        PostMessage(shown, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessage(shown, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DialogTest, AMoveWithExactlyTheLeftButtonDragsTheDialogWhileThePageAsksForIt)
{
    CVarselEXDlg dialog;
    const int result = RunModal(dialog, [&](HWND) {
        MfcWindowWrapper& host = dialog.GetHost();
        Take();
        TakeHeadlessJournal();
        host.SetDragging(true);
        PostMessage(host.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 6));
        Sync(host);
        // Direction 8 moves the window, where 0 to 7 size it. The page must not see this mouse
        // move as well.
        EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("MoveOrResize #32770 8"));
        EXPECT_THAT(Take(), Not(Contains("MouseMove 5,6")));
        EXPECT_TRUE(host.IsDragging());

        // A second button means the left one is no longer alone: the drag request is dropped and
        // this same move goes to the page.
        PostMessage(host.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(7, 8));
        Sync(host);
        EXPECT_FALSE(host.IsDragging());
        EXPECT_THAT(TakeHeadlessJournal(), ElementsAre());
        EXPECT_THAT(Take(), ElementsAre("MouseMove 7,8"));
        // Without the page's request a move is a move.
        PostMessage(host.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, 9));
        // The request stays dropped, so a move with the left button alone now reaches the page
        // too.
        Sync(host);
        EXPECT_THAT(Take(), ElementsAre("MouseMove 9,9"));
        LastWindow().nativeCall(L"", L"close", nullptr);
    });
    EXPECT_EQ(result, IDOK);
}

}  // namespace
}  // namespace shell::test
