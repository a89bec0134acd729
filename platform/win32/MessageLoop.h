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

// A thread's wait for a modal box that another thread shows. While the box is up the waiting thread's
// windows go on as under a modal loop: they paint what is exposed and run what is sent and posted to
// them, but take no mouse or key input and no close, which belong to the box. A thread without windows
// only waits.
class ModalWait {
public:
    ModalWait();
    // Called from any thread, also after the wait ended, when the box has closed.
    std::function<void()> Finisher() const;
    // Waits on the calling thread until the finisher is called. A WM_QUIT taken meanwhile is posted
    // again for the loop around it.
    void Run();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace win32
