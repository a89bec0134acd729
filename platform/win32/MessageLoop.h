#pragma once

#include "platform/win32/Message.h"
#include "platform/win32/WinTypes.h"

#include <chrono>
#include <functional>
#include <memory>

namespace win32 {

// A message as the loop hands it out.
using MSG = Message;

inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// Every thread that makes windows has one message queue. Messages posted to its windows, from any
// thread, wait there; the X events of its windows become messages when the queue is read: mouse,
// wheel, key, character, focus, size, show and close messages, with WM_NCHITTEST and WM_SETCURSOR sent
// first for pointer events. Messages sent from other threads are handled while the queue is read.

// Waits for the next message of the calling thread (of the window and the range, when given; 0, 0 for
// every message) and removes it. 0 for WM_QUIT, else 1.
int GetMessage(MSG* message, HWND window, UINT first, UINT last);
// The same without waiting: false when no message is there.
bool PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Posts a WM_CHAR for each character a key-down message typed; true when there were any.
bool TranslateMessage(const MSG* message);
// Hands the message to its window's procedure; 0 when it names no window.
LRESULT DispatchMessage(const MSG* message);
// The calling thread's loop ends: its next GetMessage gives WM_QUIT with the code as wParam.
void PostQuitMessage(int code);
// Runs the window's procedure for the message and gives its answer: directly on the window's thread,
// from another thread by handing it to the window's thread and waiting until it ran there. 0 when the
// window is gone.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Called with each message a message loop of this layer takes, before it translates and dispatches
// it; true when it handled the message, which then goes no further. One per thread; an empty hook
// removes it. Gives the hook it replaced.
using PreDispatchHook = std::function<bool(MSG& message)>;
PreDispatchHook SetPreDispatchHook(PreDispatchHook hook);

// Takes, pre-dispatches, translates and dispatches the calling thread's messages while keepRunning
// holds, asked after each message. False when it ended on WM_QUIT, which it posts again for the loop
// around it.
bool RunMessageLoop(const std::function<bool()>& keepRunning);

// The queue of a thread whose work comes through a queue of its own rather than this layer's (a page's
// window thread): how that thread goes on while it waits for a modal box.
class ModalQueue {
public:
    virtual ~ModalQueue();
    // Queues the job behind everything queued so far, also while the queue is stopping; from any
    // thread.
    virtual void PostModalEnd(std::function<void()> job) = 0;
    // Runs the queue (its timers, jobs and frames) without its input until ended holds after a job.
    // Once the queue is stopping it runs only the jobs of PostModalEnd.
    virtual void RunModal(const std::function<bool()>& ended) = 0;
};

// Names the calling thread's own queue, which its modal waits then run; null for none. Gives the one
// it replaced.
ModalQueue* SetModalQueue(ModalQueue* queue);

// A thread's wait for a modal box that another thread shows. While the box is up the waiting thread
// goes on as under a modal loop: its own queue runs, or else its windows paint what is exposed and
// run what is sent and posted to them; they take no mouse or key input and no close, which belong to
// the box. A thread with neither only waits. The wait ends when what was queued before the box closed
// has been handled: what came after waits for the loop around it.
class ModalWait {
public:
    ModalWait();
    // Called once from any thread, also before the wait began, when the box has closed.
    std::function<void()> Finisher() const;
    // Waits on the calling thread until the finisher is called, however long that is. A WM_QUIT taken
    // meanwhile is posted again once the wait ended, for the loop around it.
    void Run();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A box of another toolkit over the top-level window of its owner, for as long as it lives: that
// window takes no mouse or key input, nor, after Closed, the input made while the box stood that its
// thread reads only later, as input to a window a modal box disables is lost. Any thread.
class BoxOver {
public:
    explicit BoxOver(HWND owner);
    ~BoxOver();
    BoxOver(const BoxOver&) = delete;
    BoxOver& operator=(const BoxOver&) = delete;
    // The box has closed at this X server time, a time no earlier than the input that closed it.
    void Closed(unsigned long serverTime);

private:
    HWND top_;
    bool over_ = false;
};

}  // namespace win32
