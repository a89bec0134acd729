#pragma once

#include "platform/win32/Cursor.h"
#include "platform/win32/Headless.h"
#include "platform/win32/Icon.h"
#include "platform/win32/Menu.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace win32::detail {

class ThreadQueue;
class X11Connection;

// What the layer keeps of one live window. The fields below the mutex line are read by any thread
// under the registry mutex; the others belong to the window's thread.
struct WindowRecord {
    std::unique_ptr<HostWindow> host;
    std::wstring className;
    WindowProc procedure;
    std::shared_ptr<ThreadQueue> queue;
    HWND parent = nullptr;
    std::vector<HWND> children;
    // The X11 window, or 0 in headless mode.
    unsigned long xid = 0;
    // The input context of a top-level X11 window.
    void* inputContext = nullptr;
    // Hidden by ShowWindow rather than iconified, and whether its next map activates it; set by
    // ShowWindow from any thread.
    std::atomic<bool> hiddenByProgram{false};
    std::atomic<bool> activateOnMap{false};
    // Of a top-level window: the boxes of another toolkit over it, and the X server's time when the last
    // of them closed; its input made before then goes nowhere, however late its thread reads it.
    std::atomic<int> boxesOver{0};
    std::atomic<unsigned long> boxClosedAt{0};

    // Guarded by the registry mutex.
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    // Relative to the parent's client area for a child, to the screen for a top-level window; the
    // client area is the whole window.
    RECT rect;
    bool visible = false;
    bool iconic = false;
    bool topmost = false;
    HCURSOR cursor = nullptr;
    // By ICON_SMALL and ICON_BIG.
    HICON icons[2] = {nullptr, nullptr};
    // Made by the first GetSystemMenu.
    std::unique_ptr<Menu> systemMenu;
};

// A message sent from another thread, waiting for the window's thread to run it.
struct SentMessage {
    MSG message;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LRESULT result = 0;
};

// The message queue of one thread: posted messages, messages sent from other threads, injected
// headless events and a wake-up descriptor that the loop waits on beside the X connection.
class ThreadQueue {
public:
    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    void Post(MSG message);
    // Posts a message made from a key: the queue hands it to the window of its top-level window that
    // holds the focus then, since messages before it may move the focus.
    void PostKey(MSG message);
    // Posts the message ahead of the key and pointer messages that wait, as a character translated from a
    // key comes before the input that followed the key.
    void PostAheadOfInput(MSG message);
    // Waits until the thread ran it; false when the queue is closed.
    LRESULT Send(const MSG& message);
    void Inject(HWND window, const InputEvent& event);
    // Runs the job on the queue's thread when it next reads its queue, after the events injected before.
    void RunOnThread(std::function<void()> job);
    void Quit(int code);
    // Closes the queue when its thread ends: later posts are dropped, waiting senders released.
    void Close();

    std::thread::id Thread() const { return thread_; }

    // Runs what is sent and injected, takes X events, and takes the first posted message that matches;
    // waits when wait is set and none is there. False when nothing matched (only without wait).
    bool Take(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove);

    // The thread's X connection, opened by its first window unless the layer is headless; null then.
    X11Connection* Connection();
    // The connection when it is open already; never opens one.
    X11Connection* OpenedConnection() const { return connection_.get(); }

    // Thread-only state.
    HWND focus = nullptr;
    HWND capture = nullptr;
    // The top-level window whose keyboard focus the X server gave (or headless mode assumed).
    HWND activeTop = nullptr;
    // The window under the pointer.
    HWND pointerWindow = nullptr;
    HCURSOR cursor = nullptr;
    int cursorCount = 0;
    PreDispatchHook hook;

private:
    void Wake();
    bool RunPending();
    bool TakePosted(MSG* message, HWND window, UINT first, UINT last, bool remove, bool* toFocus);
    void Append(MSG message, bool toFocus);
    void WaitForWork();

    const std::thread::id thread_;
    std::mutex mutex_;
    struct Posted {
        MSG message;
        bool toFocus = false;
    };
    std::deque<Posted> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    // Injected events and jobs for the thread, in the order they came: a job runs after the events
    // injected before it have become messages.
    struct Injected {
        HWND window = nullptr;
        InputEvent event;
        std::function<void()> job;
    };
    std::deque<Injected> injected_;
    std::optional<int> quit_;
    bool closed_ = false;
    int wake_ = -1;
    std::unique_ptr<X11Connection> connection_;
    bool connectionTried_ = false;
};

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();

// The registry of live windows. Lookups give a shared record that stays valid while held.
std::mutex& RegistryMutex();
std::shared_ptr<WindowRecord> FindRecord(HWND window);
// The record when the window lives and belongs to the calling thread.
std::shared_ptr<WindowRecord> FindOwnRecord(HWND window);
void AddRecord(const std::shared_ptr<WindowRecord>& record);
void RemoveRecord(HWND window);
// Every live top-level window, in creation order.
std::vector<HWND> TopLevelWindows();
// The live top-level windows of the queue's thread.
std::vector<HWND> WindowsOf(const ThreadQueue& queue);

// Sends on the window's thread: the window's own procedure, or DefWindowProc without one.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Turns an input event of a window into messages: sent ones now, posted ones to its thread's queue.
void DeliverEvent(ThreadQueue& queue, HWND window, const InputEvent& event);
// The window's client size changed: records it and sends WM_SIZE, when it differs from the size known.
void NoteClientSize(HWND window, int width, int height);
// A line of the headless journal.
void Journal(std::string line);
HeadlessScreen HeadlessSettings();
// The modal move or resize of a top-level window that a caption or border press started: the window
// manager's, or the layer's own following the pointer. direction is that of _NET_WM_MOVERESIZE.
void MoveOrResize(HWND window, int direction);
// WM_SETICON and WM_GETICON of DefWindowProc.
LRESULT SetIcon(HWND window, WPARAM kind, HICON icon);
LRESULT GetIcon(HWND window, WPARAM kind);
std::string ColourText(COLORREF colour);
// The window's class name as UTF-8, for the journal.
std::string ClassText(const WindowRecord& record);

// The clipboard's text while this process owns it, for answering other programs; none otherwise.
std::optional<std::wstring> ClipboardText();
// Another program took the X clipboard, or the window that owned it went: the text kept for it is
// dropped, since other programs can no longer ask for it.
void ClipboardTaken();
void ClipboardOwnerGone(HWND window);

}  // namespace win32::detail
