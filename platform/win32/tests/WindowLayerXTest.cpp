/*
 * Runs windows, their messages and the clipboard against a live X server, and checks from a second
 * X connection what another program would see. A host thread owns the windows; the test thread
 * hands it jobs, then polls a shared, locked record of the messages its window procedure received.
 * The other connection reads window properties, sends events, asks for window-manager actions, and
 * either reads or owns the clipboard selection. As messages and server state arrive
 * asynchronously, the checks mostly wait with a time limit before they compare.
 */
#include "platform/win32/Clipboard.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"

namespace {

using namespace std::chrono_literals;

// Taken from the range above WM_USER, so it can't be mistaken for the window messages the tests
// wait for.
constexpr win32::UINT kRunJobs = win32::WM_USER + 1;

// A thread that runs a message loop for its windows as the program's main thread does: jobs reach it
// through a hidden window of its own, and the messages of the windows it makes are written down.
class HostThread {
public:
    // The thread starts in the body, when the members declared after thread_ exist already, since
    // the window procedure uses the mutex and both containers. The constructor then waits for the
    // hidden window's handle: jobs_ is set before Run can be called, and the promise on this stack
    // outlives its use by the thread.
    HostThread()
    {
        std::promise<win32::HWND> made;
        thread_ = std::thread([this, &made] {
            win32::WNDCLASS windowClass;
            windowClass.className = L"layer-x-test";
            win32::RegisterClass(windowClass);
            made.set_value(Create(win32::WS_POPUP, L"jobs", 0, 0, 1, 1));
            win32::RunMessageLoop([] { return true; });
        });
        jobs_ = made.get_future().get();
    }
    ~HostThread()
    {
        // The quit must be posted from the host thread itself, because PostQuitMessage ends the
        // loop of the thread that calls it. Joining comes after that, so the loop has ended before
        // the members it uses are destroyed.
        Run([] { win32::PostQuitMessage(0); });
        thread_.join();
    }

    win32::HWND Make(win32::DWORD style, const std::wstring& title, int x, int y, int width, int height,
                     win32::HWND parent = nullptr)
    {
        // Stays null when creation fails, and the caller gets that null back. Capturing it by
        // reference works because Run returns only after the job has finished.
        win32::HWND made = nullptr;
        // Synced on the window's own connection, so that another connection reading it sees all it was given.
        Run([&] {
            made = Create(style, title, x, y, width, height, parent);
            if (made != nullptr && made->GetDisplay() != nullptr) {
                XSync(made->GetDisplay(), False);
            }
        });
        return made;
    }

    // Runs the job on the thread and waits for it.
    void Run(std::function<void()> job)
    {
        // Call this from another thread only: on the host thread the wait would block the very
        // loop that has to run the job.
        std::promise<void> done;
        {
            // The job is queued before the message is posted, so the handler finds it. The lock
            // ends before the wait, because the host thread needs the same mutex to take the job
            // out.
            std::lock_guard lock(mutex_);
            pending_.push_back([&] {
                job();
                done.set_value();
            });
        }
        win32::PostMessage(jobs_, kRunJobs, 0, 0);
        done.get_future().wait();
    }

    // Waits until a message of that number reached the window; its wParam and lParam.
    std::optional<std::pair<win32::WPARAM, win32::LPARAM>> WaitFor(win32::HWND window, win32::UINT message)
    {
        // Polls the record every 5 ms for up to 5 s and gives nothing on timeout. The search
        // starts at the oldest entry, so a message that came before the call counts too, and of
        // several with the same number the first one is returned, not the newest.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                for (const auto& [to, seen, wParam, lParam] : messages_) {
                    if (to == window && seen == message) {
                        return std::pair{wParam, lParam};
                    }
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    // The messages that reached the window so far, in order: number and lParam.
    std::vector<std::pair<win32::UINT, win32::LPARAM>> MessagesTo(win32::HWND window)
    {
        // Returns a copy made under the lock, so the caller can walk through it while the host
        // thread goes on adding messages.
        std::lock_guard lock(mutex_);
        std::vector<std::pair<win32::UINT, win32::LPARAM>> seen;
        for (const auto& [to, message, wParam, lParam] : messages_) {
            if (to == window) {
                seen.emplace_back(message, lParam);
            }
        }
        return seen;
    }

private:
    win32::HWND Create(win32::DWORD style, const std::wstring& title, int x, int y, int width, int height,
                       win32::HWND parent = nullptr)
    {
        // Runs on the host thread, as a window's messages go to the thread that created it. The
        // hidden job window and the windows under test share this one procedure, and the record
        // tells them apart by handle.
        return win32::CreateWindowEx(
            0, L"layer-x-test", title, style, x, y, width, height, parent,
            [this](win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) {
                if (message == kRunJobs) {
                    std::deque<std::function<void()>> due;
                    {
                        // The queue is emptied under the lock but the jobs run outside it. A job
                        // that makes or moves a window can bring messages back into this
                        // procedure, which would then lock the same mutex again. One message may
                        // run several waiting jobs; a later one then finds the queue empty and
                        // does nothing.
                        std::lock_guard lock(mutex_);
                        due.swap(pending_);
                    }
                    for (const auto& job : due) {
                        job();
                    }
                    return win32::LRESULT(0);
                }
                {
                    // The message is recorded before its default handling, so WaitFor can return
                    // while DefWindowProc is still at work on it. The lock is released first
                    // because default handling may send further messages here.
                    std::lock_guard lock(mutex_);
                    messages_.emplace_back(window, message, wParam, lParam);
                }
                return win32::DefWindowProc(window, message, wParam, lParam);
            });
    }

    std::thread thread_;
    win32::HWND jobs_ = nullptr;
    std::mutex mutex_;
    // Guarded by mutex_, like messages_ below.
    std::deque<std::function<void()>> pending_;
    // Only grows: nothing is removed between steps of a test, which matters to whoever waits twice
    // for the same message number.
    std::vector<std::tuple<win32::HWND, win32::UINT, win32::WPARAM, win32::LPARAM>> messages_;
};

// The test's own connection to the X server, as another program's.
class OtherProgram {
public:
    OtherProgram() : display_(XOpenDisplay(nullptr))
    {
        if (display_ != nullptr) {
            // A window that is never mapped. It is needed because X selections are owned by, and
            // delivered to, windows; without a display it stays 0.
            window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        }
    }
    ~OtherProgram()
    {
        // The serving thread uses the connection, so it has to end before the display is closed.
        if (serving_.joinable()) {
            stop_ = true;
            serving_.join();
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Display* display() const { return display_; }

    // False lets the server create the atom if no client has used the name yet.
    Atom Intern(const char* name) const { return XInternAtom(display_, name, False); }

    std::string Property(Window window, const char* name, Atom type) const
    {
        return win32::test::PropertyBytes(display_, window, name, type);
    }

    // Asks the clipboard's owner for its text as UTF-8; none when no answer comes.
    std::optional<std::string> ReadClipboard()
    {
        // The owner is asked to write the text to the READ property of this window and then to
        // send SelectionNotify. A notify whose property is 0 means the conversion was refused, so
        // it gives none at once, while silence gives none after 3 s. Other events met on the way
        // are dropped.
        XConvertSelection(display_, Intern("CLIPBOARD"), Intern("UTF8_STRING"), Intern("READ"), window_, CurrentTime);
        XFlush(display_);
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionNotify) {
                    if (event.xselection.property == 0) {
                        return std::nullopt;
                    }
                    return Property(window_, "READ", Intern("UTF8_STRING"));
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    // Takes the clipboard and answers requests for it with the text, or never when answer is false.
    void OwnClipboard(const std::string& text, bool answer)
    {
        // The sync makes sure that the server has handled the change of owner before this returns,
        // so a reader that asks next reaches this program.
        XSetSelectionOwner(display_, Intern("CLIPBOARD"), window_, CurrentTime);
        XSync(display_, False);
        // Call OwnClipboard once per object: assigning to a thread that is still joinable ends the
        // process. From here on this thread takes the events off the connection, so ReadClipboard
        // can't be used beside it.
        serving_ = std::thread([this, text, answer] {
            while (!stop_) {
                while (XPending(display_) > 0) {
                    XEvent event;
                    XNextEvent(display_, &event);
                    // Without an answer the request is still taken off the queue, but the
                    // requester hears nothing and has to rely on its own time limit.
                    if (event.type != SelectionRequest || !answer) {
                        continue;
                    }
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    // The property is written before the notify is sent, since the requester reads
                    // it as soon as the notify arrives. The length is in bytes, as format 8 asks.
                    XChangeProperty(display_, request.requestor, request.property, Intern("UTF8_STRING"), 8,
                                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = request.requestor;
                    reply.xselection.selection = request.selection;
                    reply.xselection.target = request.target;
                    reply.xselection.property = request.property;
                    reply.xselection.time = request.time;
                    // With an empty event mask the event goes to the client that created the
                    // requesting window, whatever events it has selected.
                    XSendEvent(display_, request.requestor, False, 0, &reply);
                    XFlush(display_);
                }
                std::this_thread::sleep_for(5ms);
            }
        });
    }

private:
    Display* display_;
    Window window_ = 0;
    std::thread serving_;
    // Atomic because the destructor sets it while the serving thread reads it.
    std::atomic<bool> stop_{false};
};

// Gives none both when the clipboard can't be opened and when it holds no text. The text is copied
// into a string of its own before the clipboard is closed, so the result doesn't depend on the
// block.
std::optional<std::wstring> ClipboardText()
{
    std::optional<std::wstring> text;
    if (win32::OpenClipboard(nullptr)) {
        if (const win32::HGLOBAL block = win32::GetClipboardData(win32::CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(win32::GlobalLock(block));
        }
        win32::CloseClipboard();
    }
    return text;
}

class LayerXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp here and the test body isn't run, so a machine without an X server
        // reports a skip and not a failure.
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_NE(other_.display(), nullptr);
    }

    // Destroyed in reverse order: the other program stops serving and closes its connection first,
    // while the host thread still runs its loop.
    HostThread host_;
    OtherProgram other_;
};

TEST_F(LayerXTest, WindowsAreXWindowsWithTheirClassTitleAndFrame)
{
    const win32::HWND popup = host_.Make(win32::WS_POPUP | win32::WS_VISIBLE, L"行情 popup", 50, 60, 200, 100);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetKind(), win32::HostWindow::Kind::X11Window);
    const Window id = popup->GetX11Window();
    EXPECT_EQ(win32::test::ClassOf(other_.display(), id), "layer-x-test");
    // The title was given as wide characters and has to arrive at the X server as UTF-8.
    EXPECT_EQ(win32::test::Title(other_.display(), id), "行情 popup");
    const std::string motif = other_.Property(id, "_MOTIF_WM_HINTS", other_.Intern("_MOTIF_WM_HINTS"));
    // Xlib hands out 32-bit property items as longs, so five fields take 40 bytes where a long has
    // 8. In the first field, 2 marks the decorations field as valid; that is the third field, and
    // 0 there asks for no frame.
    ASSERT_EQ(motif.size(), 5 * sizeof(long));
    const auto* fields = reinterpret_cast<const long*>(motif.data());
    EXPECT_EQ(fields[0], 2);
    EXPECT_EQ(fields[2], 0);
    // The map state is read only after the show message has come, as the window is shown on
    // another thread.
    ASSERT_TRUE(host_.WaitFor(popup, win32::WM_SHOWWINDOW));
    XWindowAttributes attributes;
    XGetWindowAttributes(other_.display(), id, &attributes);
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.map_state, IsViewable);

    // A window with a caption and no sizing frame keeps its size.
    const win32::HWND fixed = host_.Make(win32::WS_CAPTION | win32::WS_SYSMENU, L"fixed", 0, 0, 300, 120);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(other_.display(), fixed->GetX11Window(), &hints, &supplied));
    // Equal least and greatest sizes are how a window manager is told that a window can't be
    // resized.
    EXPECT_EQ(hints.min_width, 300);
    EXPECT_EQ(hints.max_width, 300);
    EXPECT_EQ(hints.max_height, 120);

    const win32::HWND child = host_.Make(win32::WS_CHILD | win32::WS_VISIBLE, L"child", 10, 20, 30, 40, popup);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(other_.display(), child->GetX11Window(), &root, &parent, &children, &count);
    EXPECT_EQ(parent, id);
    // Xlib allocates the list of children and the caller frees it; the pointer stays null when
    // there are none.
    if (children != nullptr) {
        XFree(children);
    }
}

TEST_F(LayerXTest, ResizesFromOtherThreadsAndTheWindowManagersCloseBecomeMessages)
{
    const win32::HWND window = host_.Make(win32::WS_POPUP | win32::WS_VISIBLE, L"resized", 0, 0, 200, 100);
    ASSERT_TRUE(host_.WaitFor(window, win32::WM_SHOWWINDOW));
    // From this thread the window's own connection moves it; its thread hears the new size from the server.
    win32::MoveWindow(window, 5, 6, 260, 140, win32::TRUE);
    // WaitFor returns the first WM_SIZE on record, so this also requires that showing the window
    // at 200 by 100 recorded none before the move.
    const auto size = host_.WaitFor(window, win32::WM_SIZE);
    ASSERT_TRUE(size);
    EXPECT_EQ(win32::LOWORD(size->second), 260);
    EXPECT_EQ(win32::HIWORD(size->second), 140);
    win32::RECT rect;
    ASSERT_TRUE(win32::GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 5);
    // The top at 6 plus the height of 140.
    EXPECT_EQ(rect.bottom, 146);

    win32::test::RequestClose(other_.display(), window->GetX11Window());
    const auto command = host_.WaitFor(window, win32::WM_SYSCOMMAND);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->first, win32::SC_CLOSE);
}

// Pointer input that waits while the window's thread is busy keeps its order: of the moves in a row only
// the newest counts, but a press comes after the moves before it, at its own place, and before the moves
// after it.
TEST_F(LayerXTest, MovesThatWaitAreJoinedOnlyWhereNothingCameBetween)
{
    const win32::HWND window = host_.Make(win32::WS_POPUP | win32::WS_VISIBLE, L"pointer", 0, 0, 200, 100);
    ASSERT_TRUE(host_.WaitFor(window, win32::WM_SHOWWINDOW));
    const Window id = window->GetX11Window();
    std::promise<void> sent;
    // Run blocks its caller, so a helper thread makes the call and this one stays free to send
    // events. Nothing waits for the job to have begun, so the host thread may still handle some
    // early events one by one.
    std::thread busy([&] { host_.Run([&] { sent.get_future().wait(); }); });
    const auto send = [&](int type, long mask, int x, int y) {
        XEvent event{};
        event.type = type;
        // The window field lies at the same place in the motion and button events, so setting it
        // once serves both.
        event.xany.window = id;
        if (type == MotionNotify) {
            event.xmotion.x = x;
            event.xmotion.y = y;
        } else {
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
        }
        XSendEvent(other_.display(), id, False, mask, &event);
    };
    send(MotionNotify, PointerMotionMask, 10, 10);
    send(MotionNotify, PointerMotionMask, 20, 20);
    send(ButtonPress, ButtonPressMask, 20, 20);
    send(ButtonRelease, ButtonReleaseMask, 20, 20);
    send(MotionNotify, PointerMotionMask, 150, 80);
    send(MotionNotify, PointerMotionMask, 160, 90);
    // The host thread is let go only after the server has processed the six events, so they are
    // waiting for it by then.
    XSync(other_.display(), False);
    sent.set_value();
    busy.join();

    using Seen = std::pair<win32::UINT, win32::LPARAM>;
    const auto pointer = [&] {
        std::vector<Seen> seen;
        for (const Seen& message : host_.MessagesTo(window)) {
            if (message.first == win32::WM_MOUSEMOVE || message.first == win32::WM_LBUTTONDOWN ||
                message.first == win32::WM_LBUTTONUP) {
                seen.push_back(message);
            }
        }
        return seen;
    };
    const Seen press{win32::WM_LBUTTONDOWN, win32::MAKELPARAM(20, 20)};
    const Seen release{win32::WM_LBUTTONUP, win32::MAKELPARAM(20, 20)};
    const Seen last{win32::WM_MOUSEMOVE, win32::MAKELPARAM(160, 90)};
    win32::test::Eventually([&] { const std::vector<Seen> seen = pointer(); return !seen.empty() && seen.back() == last; }, 5s);
    // Moves that came in apart may come one by one; none of those after the click comes before it.
    const std::vector<Seen> seen = pointer();
    // With full joining the record is move (20,20), press, release, move (160,90). A separate
    // (10,10) before the press or (150,80) after the release is accepted as well.
    const auto down = std::find(seen.begin(), seen.end(), press);
    ASSERT_NE(down, seen.end());
    // At least one move must come before the press, which also makes the look at the entry before
    // it below valid.
    ASSERT_NE(down, seen.begin());
    for (auto move = seen.begin(); move != down; ++move) {
        EXPECT_EQ(move->first, win32::WM_MOUSEMOVE);
        // A move to (150,80) or (160,90) here would have overtaken the click.
        EXPECT_TRUE(move->second == win32::MAKELPARAM(10, 10) || move->second == win32::MAKELPARAM(20, 20));
    }
    EXPECT_EQ(*(down - 1), (Seen{win32::WM_MOUSEMOVE, win32::MAKELPARAM(20, 20)}));
    ASSERT_NE(down + 1, seen.end());
    EXPECT_EQ(*(down + 1), release);
    EXPECT_EQ(seen.back(), last);
}

TEST_F(LayerXTest, TheClipboardIsTheXClipboardBothWays)
{
    const win32::HWND owner = host_.Make(win32::WS_POPUP, L"owner", 0, 0, 10, 10);
    // This program's text, which the owner's thread gives to others.
    std::thread([owner] {
        ASSERT_TRUE(win32::OpenClipboard(owner));
        win32::EmptyClipboard();
        const std::wstring text = L"行情 copied";
        win32::HGLOBAL block = win32::GlobalAlloc(win32::GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(win32::GlobalLock(block), text.c_str(), text.size() * sizeof(wchar_t));
        win32::SetClipboardData(win32::CF_UNICODETEXT, block);
        win32::CloseClipboard();
    }).join();
    std::optional<std::string> read;
    // An empty result compares unequal to the text, so the loop starts, and it ends as soon as the
    // right text is read. Retrying allows for the time the owner's thread needs to take the
    // selection.
    for (int attempt = 0; attempt < 100 && read != "行情 copied"; ++attempt) {
        read = other_.ReadClipboard();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(read, "行情 copied");

    // Another program's text, once it owns the clipboard.
    other_.OwnClipboard("外部 text", true);
    std::optional<std::wstring> text;
    // Retries because the earlier text of this program may still be given until its side has
    // noticed the new owner.
    for (int attempt = 0; attempt < 100 && text != L"外部 text"; ++attempt) {
        text = ClipboardText();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(text, L"外部 text");
}

TEST_F(LayerXTest, AnOwnerThatDoesNotAnswerGivesNoTextWithinTheReadLimit)
{
    host_.Make(win32::WS_POPUP, L"owner", 0, 0, 10, 10);
    other_.OwnClipboard("never", false);
    win32::SetClipboardReadLimit(100ms);
    const auto started = std::chrono::steady_clock::now();
    // An expectation and not an assertion, so that a failure still reaches the last line, which
    // sets the limit for tests that run later in the same process.
    EXPECT_EQ(ClipboardText(), std::nullopt);
    // Far above the 100 ms limit, so a slow machine passes but a read that ignores the limit for
    // long does not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    win32::SetClipboardReadLimit(1s);
}

// A window manager applies a move of a top-level window on the server only when it gets to it; the
// window's size is the moved one as soon as the move returns, so that what is laid out over it then fits.
TEST_F(LayerXTest, UnderAWindowManagerAMovedWindowHasItsNewSizeAtOnce)
{
    const win32::test::WindowManager manager(other_.display());
    ASSERT_TRUE(manager.Running());
    const win32::HWND window = host_.Make(win32::WS_POPUP, L"moved", 0, 0, 100, 50);
    win32::RECT client{};
    win32::RECT frame{};
    // Move and reads are one job, so the host thread's loop doesn't get a turn between them: the
    // new size has to come from the move itself and not from a later message.
    host_.Run([&] {
        win32::MoveWindow(window, 10, 10, 300, 200, win32::FALSE);
        win32::GetClientRect(window, &client);
        win32::GetWindowRect(window, &frame);
    });
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(frame.right - frame.left, 300);
    EXPECT_EQ(frame.bottom - frame.top, 200);
    win32::ShowWindow(window, win32::SW_SHOW);
    // The server's own size may lag behind, so it is polled for, unlike the sizes above.
    EXPECT_TRUE(win32::test::Eventually([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(other_.display(), window->GetX11Window(), &attributes) && attributes.width == 300 &&
               attributes.height == 200;
    }));
}

TEST_F(LayerXTest, UnderAWindowManagerWindowsStayAboveAndIconifyAndRestore)
{
    const win32::test::WindowManager manager(other_.display());
    ASSERT_TRUE(manager.Running());
    const win32::HWND window = host_.Make(win32::WS_POPUP | win32::WS_VISIBLE, L"managed", 0, 0, 200, 100);
    ASSERT_TRUE(host_.WaitFor(window, win32::WM_SHOWWINDOW));
    const Window id = window->GetX11Window();
    const Atom above = other_.Intern("_NET_WM_STATE_ABOVE");
    const auto isAbove = [&] {
        // The property is a list of atoms, each held in a long. When it is missing or empty the
        // range has no elements, the search returns its end, and the window counts as not above.
        const std::string state = other_.Property(id, "_NET_WM_STATE", XA_ATOM);
        const auto* atoms = reinterpret_cast<const long*>(state.data());
        return std::find(atoms, atoms + state.size() / sizeof(long), static_cast<long>(above)) != atoms + state.size() / sizeof(long);
    };
    // From this thread, as the page's window thread asks.
    win32::SetWindowPos(window, win32::HWND_TOPMOST, 0, 0, 0, 0, win32::SWP_NOMOVE | win32::SWP_NOSIZE);
    EXPECT_TRUE(win32::test::Eventually(isAbove));
    win32::SetWindowPos(window, win32::HWND_NOTOPMOST, 0, 0, 0, 0, win32::SWP_NOMOVE | win32::SWP_NOSIZE);
    EXPECT_TRUE(win32::test::Eventually([&] { return !isAbove(); }));

    win32::ShowWindow(window, win32::SW_SHOWMINIMIZED);
    // Again the first WM_SIZE on record, so none may have come from showing the window; its wParam
    // tells the kind of size change.
    const auto minimized = host_.WaitFor(window, win32::WM_SIZE);
    ASSERT_TRUE(minimized);
    EXPECT_EQ(minimized->first, win32::SIZE_MINIMIZED);
    EXPECT_TRUE(win32::IsIconic(window));
    win32::ShowWindow(window, win32::SW_RESTORE);
    // Restoring goes through the window manager, so the iconic state is polled until it clears.
    EXPECT_TRUE(win32::test::Eventually([&] { return !win32::IsIconic(window); }));
}

}  // namespace
