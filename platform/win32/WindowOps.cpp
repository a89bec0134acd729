/*
 * Carries out the operations on existing windows: default message handling, geometry, visibility,
 * title, focus and pointer capture. The typical path looks up the window's shared record, reads or
 * changes its fields under the registry lock, releases the lock and then sends the matching X
 * request through UseConnection, which picks the connection for the calling thread. A window whose
 * xid is 0 has no X window; some of its changes are journaled or injected into its thread's queue
 * as events instead. Focus and capture live in the thread's queue, not in the record.
 */
#include "platform/win32/Window.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/Screen.h"
#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <utility>

namespace win32 {

namespace detail {

namespace {

bool OnOwnThread(const WindowRecord& record)
{
    return record.queue->Thread() == std::this_thread::get_id();
}

// Runs an X operation on the window's thread connection or, from another thread, on its HostWindow's
// own one; false for a headless window.
bool UseConnection(const WindowRecord& record, const std::function<void(Display*)>& operation)
{
    if (record.xid == 0) {
        return false;
    }
    if (OnOwnThread(record)) {
        if (X11Connection* x11 = record.queue->Connection()) {
            operation(x11->Display());
            // A flush only sends the request; the XSync of the other path also waits until the
            // server has processed it, so a call from another thread takes a round trip.
            XFlush(x11->Display());
            return true;
        }
        return false;
    }
    return record.host->UseOwnConnection([&](Display* display) {
        operation(display);
        XSync(display, False);
    });
}

// Copies the stored rectangle under the lock, so the four edges belong together. For a child they
// are relative to the parent.
RECT RectOf(const WindowRecord& record)
{
    std::lock_guard lock(RegistryMutex());
    return record.rect;
}

}  // namespace

// Hands an interactive move or resize of the top-level window to the window manager, even when
// window is a child. direction is the window manager's number, 0 to 7 for the edges and corners
// and 8 for a move; without an X window the request is only journaled.
void MoveOrResize(HWND window, int direction)
{
    const std::shared_ptr<WindowRecord> record = FindOwnRecord(GetAncestorRoot(window));
    if (record == nullptr) {
        return;
    }
    if (X11Connection* x11 = record->queue->Connection(); x11 != nullptr && record->xid != 0) {
        x11->MoveOrResize(*record->queue, record->host.get(), record->xid, direction);
    } else {
        Journal("MoveOrResize " + ClassText(*record) + " " + std::to_string(direction));
    }
}

}  // namespace detail

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST: {
        // Counts the whole rectangle as client area, with right and bottom excluded: for left 100
        // and right 740, x 739 is a hit and 740 is not. A window that draws its own caption or
        // edges must answer those codes itself.
        RECT rect;
        if (!GetWindowRect(window, &rect)) {
            return HTNOWHERE;
        }
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR: {
        // The parent is asked first and can take the decision by answering nonzero. If it just
        // defers to DefWindowProc, its own check of wParam fails, as the pointer is over the
        // child, and the child goes on.
        if (const HWND parent = GetParent(window); parent != nullptr && SendMessage(parent, message, wParam, lParam)) {
            return TRUE;
        }
        if (reinterpret_cast<HWND>(wParam) != window || LOWORD(lParam) != HTCLIENT) {
            return FALSE;
        }
        SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtr(window, GCLP_HCURSOR)));
        return TRUE;
    }
    case WM_ERASEBKGND: {
        WNDCLASS windowClass;
        if (!GetClassInfo(GetClassName(window), &windowClass) || windowClass.background == nullptr) {
            return FALSE;
        }
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, windowClass.background);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETICON:
        return detail::SetIcon(window, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON:
        return detail::GetIcon(window, wParam);
    case WM_NCLBUTTONDOWN:
        // Resent as WM_SYSCOMMAND so that the window's procedure can step in before the move
        // starts.
        if (wParam == static_cast<WPARAM>(HTCAPTION)) {
            SendMessage(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        } else if (wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT)) {
            // HTRIGHT, 11, becomes 0xF002; the handler below masks it to SC_SIZE, reads edge 2 and
            // passes direction 3.
            SendMessage(window, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
        }
        return 0;
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE) {
            SendMessage(window, WM_CLOSE, 0, 0);
        } else if (command == SC_MINIMIZE) {
            ShowWindow(window, SW_SHOWMINIMIZED);
        } else if (command == SC_MAXIMIZE) {
            ShowWindow(window, SW_SHOWMAXIMIZED);
        } else if (command == SC_RESTORE) {
            ShowWindow(window, SW_RESTORE);
        } else if (command == SC_MOVE) {
            detail::MoveOrResize(window, 8);
        } else if (command == SC_SIZE) {
            // The edges 1 to 8 of SC_SIZE, as the window manager's directions.
            static constexpr int kDirections[9] = {-1, 7, 3, 1, 0, 2, 5, 6, 4};
            const WPARAM edge = wParam & 0xF;
            if (edge >= 1 && edge <= 8) {
                detail::MoveOrResize(window, kDirections[edge]);
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Takes the position from the server where there is one, otherwise adds up the stored offsets
// along the parents. If the server reports (100, 50) for a window stored as 640 by 480, the result
// is 100, 50, 740, 530.
bool GetWindowRect(HWND window, RECT* rect)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    bool asked = false;
    detail::UseConnection(*record, [&](Display* display) { asked = detail::x11::GetWindowRect(display, record->xid, rect); });
    if (asked) {
        // Where the window is comes from the server; its size is the one its last move or WM_SIZE gave,
        // which a window manager may apply on the server only later.
        std::lock_guard lock(detail::RegistryMutex());
        rect->right = rect->left + (record->rect.right - record->rect.left);
        rect->bottom = rect->top + (record->rect.bottom - record->rect.top);
        return true;
    }
    *rect = detail::RectOf(*record);
    // The stored rectangle of a child is relative to its parent, so the parent's screen position
    // is added, found by recursion: a child at (10, 20) in a parent at (100, 50) starts at (110,
    // 70).
    RECT parent;
    if (record->parent != nullptr && GetWindowRect(record->parent, &parent)) {
        rect->left += parent.left;
        rect->right += parent.left;
        rect->top += parent.top;
        rect->bottom += parent.top;
    }
    return true;
}

bool ScreenToClient(HWND window, POINT* point)
{
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return false;
    }
    point->x -= rect.left;
    point->y -= rect.top;
    return true;
}

bool ClientToScreen(HWND window, POINT* point)
{
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return false;
    }
    point->x += rect.left;
    point->y += rect.top;
    return true;
}

bool MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    width = std::max(0, width);
    height = std::max(0, height);
    {
        // Only the position is stored here, and the old size stays in the record. The new size
        // goes to NoteClientSize on the window's own thread, or reaches the window as a resize
        // event.
        std::lock_guard lock(detail::RegistryMutex());
        const long oldWidth = record->rect.right - record->rect.left;
        const long oldHeight = record->rect.bottom - record->rect.top;
        record->rect = RECT{x, y, x + oldWidth, y + oldHeight};
    }
    const RECT rect{x, y, x + width, y + height};
    detail::UseConnection(*record, [&](Display* display) { detail::x11::MoveResize(display, record->xid, rect); });
    if (detail::OnOwnThread(*record)) {
        detail::NoteClientSize(window, width, height);
    } else {
        InputEvent configure;
        configure.type = InputEvent::Type::Resize;
        configure.width = width;
        configure.height = height;
        // The window's thread hears of its new size as of an X event, so that nobody waits for it here.
        if (record->xid == 0) {
            record->queue->Inject(window, configure);
        }
    }
    return true;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        const bool above = insertAfter == HWND_TOPMOST;
        {
            std::lock_guard lock(detail::RegistryMutex());
            record->topmost = above;
        }
        if (!detail::UseConnection(*record, [&](Display* display) { detail::x11::SetAbove(display, record->xid, above); })) {
            detail::Journal("SetWindowPos " + detail::ClassText(*record) + (above ? " topmost" : " notopmost"));
        }
    }
    if ((flags & SWP_NOMOVE) != 0 && (flags & SWP_NOSIZE) != 0) {
        return true;
    }
    // Read from the record and not from GetWindowRect, since MoveWindow wants a child's position
    // relative to its parent, not on the screen.
    const RECT now = detail::RectOf(*record);
    if ((flags & SWP_NOMOVE) != 0) {
        x = now.left;
        y = now.top;
    }
    if ((flags & SWP_NOSIZE) != 0) {
        width = now.right - now.left;
        height = now.bottom - now.top;
    }
    return MoveWindow(window, x, y, width, height, (flags & SWP_NOREDRAW) == 0);
}

bool ShowWindow(HWND window, int command)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    bool wasVisible = false;
    bool wasIconic = false;
    {
        std::lock_guard lock(detail::RegistryMutex());
        wasVisible = record->visible;
        wasIconic = record->iconic;
    }
    const bool headless = record->xid == 0;
    const bool topLevel = record->parent == nullptr;
    InputEvent event;
    switch (command) {
    case SW_HIDE:
        {
            std::lock_guard lock(detail::RegistryMutex());
            record->visible = false;
        }
        // Set before the unmap request goes out, so the mark is in place when the server's event
        // arrives.
        record->hiddenByProgram = true;
        detail::UseConnection(*record, [&](Display* display) { detail::x11::Unmap(display, record->xid); });
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (!topLevel) {
            return wasVisible;
        }
        if (headless) {
            detail::Journal("ShowWindow " + detail::ClassText(*record) + " minimized");
            event.type = InputEvent::Type::Iconify;
            record->queue->Inject(window, event);
        } else {
            detail::UseConnection(*record, [&](Display* display) { detail::x11::Iconify(display, record->xid); });
        }
        return wasVisible;
    case SW_SHOWMAXIMIZED: {
        MONITORINFO monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        // Maximizing is a move to the work area followed by the ordinary show below, so a window
        // that is already visible is resized too.
        MoveWindow(window, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
        break;
    }
    default:
        break;
    }
    if (wasVisible && !wasIconic) {
        return wasVisible;
    }
    // Both marks are set before the map request or the Show event goes out, so they hold by the
    // time it is handled.
    record->hiddenByProgram = false;
    record->activateOnMap = command != SW_SHOWNOACTIVATE;
    if (headless) {
        event.type = InputEvent::Type::Show;
        record->queue->Inject(window, event);
    } else {
        detail::UseConnection(*record, [&](Display* display) { detail::x11::Map(display, record->xid); });
    }
    return wasVisible;
}

bool IsWindowVisible(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    std::lock_guard lock(detail::RegistryMutex());
    return record->visible;
}

bool IsIconic(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    std::lock_guard lock(detail::RegistryMutex());
    return record->iconic;
}

bool UpdateWindow(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    // The operation is empty because UseConnection itself flushes or syncs, which pushes out the
    // requests waiting on the connection. A headless window has none and counts as updated.
    return record != nullptr && (record->xid == 0 || detail::UseConnection(*record, [](Display*) {}));
}

bool SetWindowText(HWND window, const std::wstring& text)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    {
        std::lock_guard lock(detail::RegistryMutex());
        record->text = text;
    }
    // The result is ignored: a window without an X window still keeps the text in its record, and
    // that counts as success.
    detail::UseConnection(*record, [&](Display* display) { detail::x11::SetTitle(display, record->xid, text); });
    return true;
}

// Stores the new focus first and sends the messages afterwards, so that a handler calling GetFocus
// sees the new window. Null takes the focus away; a window that FindOwnRecord does not give
// changes nothing and returns null.
HWND SetFocus(HWND window)
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    const HWND before = queue->focus;
    if (window != nullptr && detail::FindOwnRecord(window) == nullptr) {
        return nullptr;
    }
    if (window == before) {
        return before;
    }
    queue->focus = window;
    const HWND top = GetAncestorRoot(window);
    const std::shared_ptr<detail::WindowRecord> topRecord = detail::FindRecord(top);
    // Without an X window no server decides which window is active, so such a top-level window
    // counts as active at once.
    const bool active = topRecord == nullptr || topRecord->xid == 0 || queue->activeTop == top;
    if (active) {
        if (top != nullptr) {
            queue->activeTop = top;
        }
        if (before != nullptr && IsWindow(before)) {
            SendMessage(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        }
        if (window != nullptr) {
            SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
        }
    } else if (IsWindowVisible(top)) {
        // The top-level window is activated first; its FocusIn then gives the window the focus.
        queue->Connection()->SetFocusTo(topRecord->xid);
    }
    return before;
}

HWND GetFocus()
{
    return detail::CurrentQueue()->focus;
}

HWND SetCapture(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindOwnRecord(window);
    if (record == nullptr) {
        return nullptr;
    }
    // The capture is recorded even when there is no X window to grab the pointer for.
    const HWND before = std::exchange(record->queue->capture, window);
    if (detail::X11Connection* x11 = record->queue->Connection(); x11 != nullptr && record->xid != 0) {
        x11->GrabPointer(record->xid);
    }
    return before;
}

bool ReleaseCapture()
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    // Releasing without a capture is a success, and the pointer is not ungrabbed then.
    if (queue->capture == nullptr) {
        return true;
    }
    queue->capture = nullptr;
    if (detail::X11Connection* x11 = queue->Connection()) {
        x11->UngrabPointer();
    }
    return true;
}

HWND GetCapture()
{
    return detail::CurrentQueue()->capture;
}

}  // namespace win32
