/*
 * Ties window objects to the windows of the layer. CreateEx gives the window a procedure that
 * calls Dispatch, which binds the handle on the first message, remembers the message for Default,
 * calls the virtual WindowProc and unbinds on WM_NCDESTROY. A map from handle to object, shared by
 * all objects under one mutex, lets FromHandle find the object again, which WalkPreTranslateTree
 * relies on.
 */
#include "platform/mfc/CWnd.h"

#include <map>
#include <mutex>

namespace mfc {

namespace {

std::mutex objectsMutex;
std::map<HWND, CWnd*> objects;

void Attach(HWND window, CWnd* object)
{
    std::lock_guard lock(objectsMutex);
    objects[window] = object;
}

void Detach(HWND window)
{
    std::lock_guard lock(objectsMutex);
    objects.erase(window);
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    *alive_ = false;
    if (m_hWnd != nullptr) {
        // What is left of the object answers nothing: its window goes by the default handling.
        detached_ = true;
        // The entry goes before the window does, so that FromHandle cannot return this
        // half-destroyed object while the window is being destroyed.
        Detach(m_hWnd);
        win32::DestroyWindow(m_hWnd);
    }
}

// The lock covers the lookup alone; it does not keep the object found alive.
CWnd* CWnd::FromHandle(HWND window)
{
    std::lock_guard lock(objectsMutex);
    const auto found = objects.find(window);
    return found != objects.end() ? found->second : nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, const std::wstring& className, const std::wstring& windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT)
{
    // The procedure captures this, so the object must stay at its address while the window lives.
    // The edges become a size: left 10 and right 110 give a width of 100. The id is not passed on.
    const HWND made = win32::CreateWindowEx(
        exStyle, className, windowName, style, static_cast<int>(rect.left), static_cast<int>(rect.top),
        static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top),
        parent != nullptr ? parent->m_hWnd : nullptr,
        [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            return Dispatch(window, message, wParam, lParam);
        });
    // m_hWnd is not set here but in Dispatch, so handlers that run during creation can use it
    // already.
    return made != nullptr ? TRUE : FALSE;
}

BOOL CWnd::Create(const std::wstring& className, const std::wstring& windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id)
{
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

LRESULT CWnd::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (detached_) {
        return win32::DefWindowProc(window, message, wParam, lParam);
    }
    // The object may delete itself while it handles the message (PostNcDestroy of a nested one).
    const std::shared_ptr<bool> alive = alive_;
    // WM_NCDESTROY is left out, as binding a window on its last message would be pointless.
    if (m_hWnd == nullptr && message != WM_NCDESTROY) {
        // The first message, during creation, names the window.
        m_hWnd = window;
        Attach(window, this);
    }
    // WindowProc may send this window another message and re-enter Dispatch. Putting the outer
    // message back lets a later Default in the outer handler act on its own message, not on the
    // nested one.
    const MSG outer = current_;
    current_ = MSG{window, message, wParam, lParam};
    const LRESULT result = WindowProc(message, wParam, lParam);
    // The destructor cleared the flag, which the local share keeps readable; from here no member
    // may be touched.
    if (!*alive) {
        return result;
    }
    current_ = outer;
    if (message == WM_NCDESTROY) {
        Detach(window);
        // Cleared before PostNcDestroy, so that a delete in there finds no window left to destroy.
        m_hWnd = nullptr;
        // Last: the object may be gone afterwards.
        PostNcDestroy();
    }
    return result;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd != nullptr && win32::DestroyWindow(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM)
{
    return Default();
}

LRESULT CWnd::Default()
{
    // Takes the message as Dispatch received it: parameters a handler changed in its own copies
    // have no effect here. It is meant for use inside WindowProc.
    return win32::DefWindowProc(current_.window, current_.message, current_.wParam, current_.lParam);
}

void CWnd::PostNcDestroy()
{
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return win32::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return win32::PostMessage(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) const
{
    win32::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) const
{
    MoveWindow(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
               static_cast<int>(rect.bottom - rect.top), repaint);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags) const
{
    return win32::SetWindowPos(m_hWnd, insertAfter, x, y, width, height, flags) ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int command) const
{
    return win32::ShowWindow(m_hWnd, command) ? TRUE : FALSE;
}

BOOL CWnd::UpdateWindow() const
{
    return win32::UpdateWindow(m_hWnd) ? TRUE : FALSE;
}

void CWnd::SetWindowText(const std::wstring& text) const
{
    win32::SetWindowText(m_hWnd, text);
}

std::wstring CWnd::GetWindowText() const
{
    return win32::GetWindowText(m_hWnd);
}

void CWnd::GetClientRect(RECT* rect) const
{
    // The client area is taken as the whole window moved to the origin: a window from 100 to 500
    // across gives 0 to 400. When the query fails the rectangle stays empty.
    RECT window;
    *rect = RECT();
    if (win32::GetWindowRect(m_hWnd, &window)) {
        rect->right = window.right - window.left;
        rect->bottom = window.bottom - window.top;
    }
}

void CWnd::GetWindowRect(RECT* rect) const
{
    win32::GetWindowRect(m_hWnd, rect);
}

CWnd* CWnd::SetFocus() const
{
    return FromHandle(win32::SetFocus(m_hWnd));
}

CWnd* CWnd::SetCapture() const
{
    return FromHandle(win32::SetCapture(m_hWnd));
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(win32::GetParent(m_hWnd));
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(win32::GetWindowLongPtr(m_hWnd, GWL_STYLE));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) const
{
    const DWORD before = GetStyle();
    // Removal comes first, so a bit in both masks ends up set: style 6 with remove 2 and add 3
    // gives 7.
    const DWORD after = (before & ~remove) | add;
    if (after == before) {
        return FALSE;
    }
    win32::SetWindowLongPtr(m_hWnd, GWL_STYLE, after);
    return TRUE;
}

BOOL CWnd::IsWindowVisible() const
{
    return win32::IsWindowVisible(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    return win32::IsIconic(m_hWnd) ? TRUE : FALSE;
}

BOOL WalkPreTranslateTree(HWND stop, MSG* message)
{
    // The innermost window is asked first, so a child can take a key before its dialog does. A
    // message without a window is offered to nobody.
    for (HWND window = message->window; window != nullptr; window = win32::GetParent(window)) {
        // Windows without an object are passed over, and the walk goes on to their parent.
        if (CWnd* object = CWnd::FromHandle(window); object != nullptr && object->PreTranslateMessage(message)) {
            return TRUE;
        }
        // Tested after the offer, so stop itself is still asked but its parents are not.
        if (window == stop) {
            break;
        }
    }
    return FALSE;
}

}  // namespace mfc
