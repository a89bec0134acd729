/*
 * Turns one input event into the window messages it stands for. DeliverEvent picks a handler by
 * event type: pointer, wheel, key and close messages are posted to the thread's queue, while hit
 * tests, cursor and focus changes are sent at once and size and show messages call the window
 * procedure directly. The handlers share the queue's capture, focus, active top-level window and
 * pointer window, as well as the key state table, so events have to arrive in the order they
 * happened.
 */
#include "platform/win32/Headless.h"

#include "platform/win32/KeyState.h"
#include "platform/win32/detail/WindowState.h"

namespace win32::detail {

namespace {

WPARAM MouseFlags(unsigned state)
{
    WPARAM flags = 0;
    flags |= (state & InputEvent::kButton1) != 0 ? MK_LBUTTON : 0;
    // X numbers the right button 3 and the middle one 2.
    flags |= (state & InputEvent::kButton3) != 0 ? MK_RBUTTON : 0;
    flags |= (state & InputEvent::kButton2) != 0 ? MK_MBUTTON : 0;
    flags |= (state & InputEvent::kShift) != 0 ? MK_SHIFT : 0;
    flags |= (state & InputEvent::kControl) != 0 ? MK_CONTROL : 0;
    return flags;
}

unsigned ButtonMask(unsigned button)
{
    return button == 1 ? InputEvent::kButton1 : button == 2 ? InputEvent::kButton2 : button == 3 ? InputEvent::kButton3 : 0;
}

// The client-area message of a button, or 0: left, middle and right, pressed and released.
UINT ButtonMessage(unsigned button, bool press)
{
    switch (button) {
    case 1:
        return press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 2:
        return press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 3:
        return press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
        return 0;
    }
}

// Gives 0 for messages without a counterpart here, such as the middle button's, and DeliverPointer
// then posts nothing outside the client area.
UINT NonClientMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
        return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN:
        return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP:
        return WM_NCLBUTTONUP;
    case WM_RBUTTONDOWN:
        return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP:
        return WM_NCRBUTTONUP;
    default:
        return 0;
    }
}

// A pointer message: hit-tested and given its cursor first, then posted as a client or non-client
// message. Under a capture everything is the capturing window's client area.
void DeliverPointer(ThreadQueue& queue, HWND window, UINT message, WPARAM flags, const InputEvent& event)
{
    POINT screen{event.x, event.y};
    ClientToScreen(window, &screen);
    HWND target = window;
    if (queue.capture != nullptr && IsWindow(queue.capture)) {
        target = queue.capture;
    }
    // The point goes through screen coordinates because the target may be a different window from
    // the one the event names.
    POINT client = screen;
    ScreenToClient(target, &client);
    LRESULT hit = HTCLIENT;
    // When another window holds the capture, the hit test and cursor message are skipped and
    // pointerWindow stays as it was.
    if (target == window) {
        queue.pointerWindow = window;
        hit = SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(static_cast<int>(hit), message));
    }
    if (hit == HTCLIENT) {
        queue.Post(MSG{target, message, flags, MAKELPARAM(client.x, client.y)});
    } else if (const UINT nonClient = NonClientMessage(message); nonClient != 0) {
        // A non-client message carries the hit code in wParam and screen coordinates in lParam,
        // where a client message has the button flags and client coordinates.
        queue.Post(MSG{target, nonClient, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y)});
    }
}

void DeliverWheel(ThreadQueue& queue, HWND window, const InputEvent& event)
{
    POINT screen{event.x, event.y};
    ClientToScreen(window, &screen);
    const bool vertical = event.button == 4 || event.button == 5;
    const int delta = event.button == 4 || event.button == 7 ? WHEEL_DELTA : -WHEEL_DELTA;
    // The signed delta sits in the high word and the key flags in the low one. With a WHEEL_DELTA
    // of 120, one notch down is -120, which masks to 0xFF88 and gives 0xFF880000 when no flags are
    // set.
    const WPARAM wParam = (MouseFlags(event.state) & 0xFFFF) | (static_cast<WPARAM>(delta & 0xFFFF) << 16);
    const HWND target = queue.capture != nullptr && IsWindow(queue.capture) ? queue.capture : window;
    queue.Post(MSG{target, vertical ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, wParam, MAKELPARAM(screen.x, screen.y)});
}

// The shared code of a sided modifier key, down while either side is.
int SharedModifier(int virtualKey, int& left, int& right)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        left = VK_LSHIFT;
        right = VK_RSHIFT;
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        left = VK_LCONTROL;
        right = VK_RCONTROL;
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        left = VK_LMENU;
        right = VK_RMENU;
        return VK_MENU;
    default:
        return 0;
    }
}

// A keysym that stands for a character: below the function and dead keys' ranges, or one of the
// keysyms of Unicode.
bool IsCharacterKeysym(unsigned long keysym)
{
    // The letter a (0x61) passes and Return (0xFF0D) does not. Unicode keysyms are 0x1000000 plus
    // the code point, so the euro sign is 0x10020AC and the upper bound matches code point
    // 0x10FFFF.
    return (keysym >= 0x20 && keysym < 0xFE00) || (keysym >= 0x1000100 && keysym <= 0x110FFFF);
}

void DeliverKey(ThreadQueue& queue, HWND window, const InputEvent& event)
{
    const bool press = event.type == InputEvent::Type::KeyDown;
    HWND target = window;
    // Keys go to the focused window only if it lies under the same top-level window as the
    // event's; otherwise the event's own window gets them.
    if (queue.focus != nullptr && IsWindow(queue.focus) && GetAncestorRoot(queue.focus) == GetAncestorRoot(window)) {
        target = queue.focus;
    }
    if (event.composing) {
        if (press) {
            queue.PostKey(MSG{target, WM_IME_COMPOSITION, 0, 0});
        }
        return;
    }
    // A key of a character that no virtual key stands for, such as any a layout switch or an input tool
    // puts on a key, and the text an input method commits come as VK_PACKET with their characters, as
    // on Windows.
    int sided = VirtualKeyFromKeysym(event.keysym);
    if (sided == 0 && (IsCharacterKeysym(event.keysym) || (press && !event.text.empty()))) {
        sided = VK_PACKET;
    }
    if (sided == 0) {
        return;
    }
    // Read before the state is overwritten: a press of a key already down is an auto-repeat and is
    // marked so in lParam.
    const bool wasDown = (GetAsyncKeyState(sided) & 0x8000) != 0;
    SetAsyncKeyState(sided, press);
    int left = 0;
    int right = 0;
    int virtualKey = sided;
    if (const int shared = SharedModifier(sided, left, right); shared != 0) {
        // Worked out from both sides, so releasing left Shift while right Shift is held leaves
        // VK_SHIFT down.
        SetAsyncKeyState(shared, (GetAsyncKeyState(left) & 0x8000) != 0 || (GetAsyncKeyState(right) & 0x8000) != 0);
        virtualKey = shared;
    }
    const bool alt = (event.state & InputEvent::kAlt) != 0 || virtualKey == VK_MENU;
    const UINT message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    const unsigned scanCode = MapVirtualKeyW(static_cast<unsigned>(virtualKey), MAPVK_VK_TO_VSC);
    // Bits 0 to 15 hold the repeat count, 16 to 23 the scan code, 29 Alt, 30 whether the key was
    // down before and 31 a release. For scan code 0x1E without Alt, the first press gives
    // 0x001E0001, a repeat 0x401E0001 and the release 0xC01E0001.
    std::uint32_t lParam = 1 | ((scanCode & 0xFF) << 16) | (alt ? 1u << 29 : 0);
    if (!press) {
        lParam |= 3u << 30;
    } else if (wasDown) {
        lParam |= 1u << 30;
    }
    MSG posted{target, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(lParam)};
    // Captured after the state updates above, so the snapshot includes this key's own change.
    posted.keyboard = CaptureKeyboard();
    if (press) {
        // Delete makes no character in a window; the others the X server gave are typed.
        for (const wchar_t c : event.text) {
            if (c != 0x7F) {
                posted.text += c;
            }
        }
    }
    queue.PostKey(std::move(posted));
}

void DeliverFocus(ThreadQueue& queue, HWND window, bool in)
{
    const HWND top = GetAncestorRoot(window);
    if (in) {
        // A repeated gain for the active window is dropped, so WM_SETFOCUS is not sent twice.
        if (queue.activeTop == top) {
            return;
        }
        queue.activeTop = top;
        // A focus already inside this top-level window is kept, which returns the keyboard to the
        // same child after a switch away and back.
        if (queue.focus == nullptr || GetAncestorRoot(queue.focus) != top) {
            queue.focus = top;
        }
        SendMessage(queue.focus, WM_SETFOCUS, 0, 0);
    } else {
        if (queue.activeTop != top) {
            return;
        }
        // Only the active window is cleared; queue.focus stays for the next gain.
        queue.activeTop = nullptr;
        if (queue.focus != nullptr && IsWindow(queue.focus)) {
            SendMessage(queue.focus, WM_KILLFOCUS, 0, 0);
        }
    }
}

void DeliverShown(HWND window, bool iconified)
{
    const std::shared_ptr<WindowRecord> record = FindRecord(window);
    if (record == nullptr) {
        return;
    }
    bool wasIconic = false;
    RECT rect;
    {
        // The state is changed and copied under the lock, and the window procedure runs after it
        // is released, since it may need the registry itself.
        std::lock_guard lock(RegistryMutex());
        wasIconic = record->iconic;
        record->iconic = iconified;
        // Iconifying does not clear visible; a minimised window still counts as shown.
        record->visible = record->visible || !iconified;
        rect = record->rect;
    }
    if (iconified) {
        if (!wasIconic) {
            CallProcedure(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return;
    }
    if (wasIconic) {
        CallProcedure(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    }
    CallProcedure(window, WM_SHOWWINDOW, TRUE, 0);
}

}  // namespace

void DeliverEvent(ThreadQueue& queue, HWND window, const InputEvent& event)
{
    switch (event.type) {
    case InputEvent::Type::Press:
    case InputEvent::Type::Release: {
        const bool press = event.type == InputEvent::Type::Press;
        if (event.button >= 4 && event.button <= 7) {
            // A wheel notch arrives as a press and a release, so acting on the press alone gives
            // one message per notch.
            if (press) {
                DeliverWheel(queue, window, event);
            }
            return;
        }
        const UINT message = ButtonMessage(event.button, press);
        if (message == 0) {
            return;
        }
        // The event's state is from before the change, while the message flags must include it: a
        // left press with state 0 yields MK_LBUTTON, and its release yields no button flag.
        const unsigned state = press ? event.state | ButtonMask(event.button) : event.state & ~ButtonMask(event.button);
        DeliverPointer(queue, window, message, MouseFlags(state), event);
        return;
    }
    case InputEvent::Type::Move:
        DeliverPointer(queue, window, WM_MOUSEMOVE, MouseFlags(event.state), event);
        return;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
        DeliverKey(queue, window, event);
        return;
    case InputEvent::Type::FocusGained:
    case InputEvent::Type::FocusLost:
        DeliverFocus(queue, window, event.type == InputEvent::Type::FocusGained);
        return;
    case InputEvent::Type::Resize:
        NoteClientSize(window, event.width, event.height);
        return;
    case InputEvent::Type::Show:
    case InputEvent::Type::Iconify:
        DeliverShown(window, event.type == InputEvent::Type::Iconify);
        return;
    case InputEvent::Type::Close:
        // Closing is posted as a system command, so the window's procedure decides what happens.
        queue.Post(MSG{window, WM_SYSCOMMAND, SC_CLOSE, 0});
        return;
    }
}

}  // namespace win32::detail
