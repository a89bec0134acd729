#pragma once

#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "platform/win32/WinTypes.h"

#include <memory>
#include <string>

namespace mfc {

using namespace win32;

// A window object over one window of the layer: its messages reach the virtual WindowProc, which takes
// the place of a message map, and what that leaves goes to Default. The object outlives its window;
// PostNcDestroy is the last call it gets for it.
class CWnd {
public:
    CWnd();
    // Destroys the window when it still lives.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window object of a window, null for a window that has none.
    static CWnd* FromHandle(HWND window);
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Makes the window (CreateWindowEx) with this object's procedure; the rectangle is in the parent's
    // client pixels for a child, in screen pixels otherwise.
    virtual BOOL CreateEx(DWORD exStyle, const std::wstring& className, const std::wstring& windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id);
    BOOL Create(const std::wstring& className, const std::wstring& windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    // Asked, from the window up to its top-level window, before a message of a loop is dispatched:
    // TRUE when it was handled.
    virtual BOOL PreTranslateMessage(MSG* message);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const;
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE) const;
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags) const;
    BOOL ShowWindow(int command) const;
    BOOL UpdateWindow() const;
    void SetWindowText(const std::wstring& text) const;
    std::wstring GetWindowText() const;
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    // The window objects of the windows that had the focus or the capture; null when they have none.
    CWnd* SetFocus() const;
    CWnd* SetCapture() const;
    CWnd* GetParent() const;
    DWORD GetStyle() const;
    // Removes and adds style bits; TRUE when the style changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;

    HWND m_hWnd = nullptr;

protected:
    // The window's messages, on its thread.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message WindowProc is handling now.
    LRESULT Default();
    // After the window's last message, WM_NCDESTROY; an object of a window that lives alone may delete
    // itself here.
    virtual void PostNcDestroy();

private:
    LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    MSG current_;
    bool detached_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Offers the message to PreTranslateMessage of the window objects from its window up through the
// parents, stopping after stop (null: the top); TRUE when one handled it.
BOOL WalkPreTranslateTree(HWND stop, MSG* message);

}  // namespace mfc
