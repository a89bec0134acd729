#pragma once

#include "platform/mfc/CWnd.h"
#include "tesselcore/runtime/Window.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Messages between the framework's renderer and its host, and of the host's task queue.
inline constexpr win32::UINT kHostRequest = win32::WM_USER + 100;
inline constexpr win32::WPARAM kHostSetCursor = 1;
inline constexpr win32::WPARAM kHostTakeFocus = 2;
inline constexpr win32::UINT kHostRunTasks = win32::WM_USER + 101;

// What both window hosts share: the window that a framework window draws into, the mouse, wheel, key,
// character, input-method, focus, show and size input it gets, the cursor the page asks for, and the
// queue of tasks that the page's thread leaves for the host's thread.
class HostWindowBase : public mfc::CWnd {
public:
    using Window = norvane::tessel::Window;
    // Makes the framework window of a host window: Window::CreateInstance unless replaced.
    using WindowFactory = std::function<std::shared_ptr<Window>(win32::HWND host)>;

    ~HostWindowBase() override;

    // Registers the host's class and makes its window with the style of a child, a resizable or a
    // fixed secondary window.
    win32::BOOL Create(const win32::RECT& rect, mfc::CWnd* parent, bool resizable);
    // Loads the page; a framework Exception is shown in a message box and swallowed.
    void LoadPage(const std::wstring& url);
    // Queues the task for the host's thread, which runs it on its next 1125 message; from any thread.
    void PostHostTask(std::function<void()> task);

    // The page asked for a native window drag, until it takes that back.
    bool IsDragging() const { return dragging_; }
    void SetDragging(bool dragging) { dragging_ = dragging; }
    bool IsChild() const { return isChild_; }
    std::shared_ptr<Window> GetWindow() const { return window_; }

    // For the page tools and tests: how every host makes its framework window from now on; an empty
    // factory restores Window::CreateInstance.
    static void SetWindowFactory(WindowFactory factory);

    win32::BOOL PreTranslateMessage(win32::MSG* message) override;

protected:
    explicit HostWindowBase(bool isChild);

    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override;
    // After Window::Resize.
    virtual void OnSized(int width, int height);
    // Message 1124 with wParam 2.
    virtual void OnFocusRequest() = 0;
    virtual void OnNativeCall(const std::wstring& name, const std::wstring& param, const Window::Reply& reply) = 0;
    virtual std::shared_ptr<Window> OnOpenWindow(const std::wstring& url, const std::wstring& name,
                                                 const std::wstring& features) = 0;
    virtual const wchar_t* ClassName() const = 0;
    // The class's background brush.
    virtual win32::HBRUSH Background() const = 0;
    virtual win32::DWORD SecondaryStyle(bool resizable) const = 0;

    // The owning dialog of a child host; null for a secondary one.
    mfc::CWnd* Owner() const;
    // Makes a secondary host's window from the features text and loads the url into it, with the name
    // as its title; false when the window cannot be made.
    static bool OpenSecondary(HostWindowBase& host, const std::wstring& url, const std::wstring& name,
                              const std::wstring& features);

private:
    void OnCreateWindow();
    void SetCursorNumber(int cursorNumber);
    void RunTasks();
    void ForwardKey(const win32::MSG& message);

    const bool isChild_;
    std::shared_ptr<Window> window_;
    std::mutex tasksMutex_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<bool> dragging_{false};
};
