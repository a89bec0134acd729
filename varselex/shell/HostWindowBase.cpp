/*
 * Ties a native window to the framework window that draws into it. WM_CREATE makes the framework
 * window through the current factory, later messages hand it size, pointer, wheel and focus, and
 * WM_DESTROY closes and drops it. Keys, characters and the input method's position are taken
 * earlier, in PreTranslateMessage. Tasks from other threads wait in a locked queue until
 * kHostRunTasks is handled. window_ is null before creation and after destruction, so handlers
 * test it before use.
 */
#include "varselex/shell/HostWindowBase.h"

#include "platform/mfc/Afx.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Ime.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/Screen.h"
#include "tesselcore/runtime/Exception.h"
#include "varselex/shell/HostCursors.h"
#include "varselex/shell/WindowFeatures.h"

#include <cmath>
#include <exception>

using namespace win32;

namespace {

// Guards windowFactory, which all hosts share.
std::mutex factoryMutex;
HostWindowBase::WindowFactory windowFactory;

// Hands out a copy, so the factory runs after the lock is released and may itself call
// SetWindowFactory without a deadlock.
HostWindowBase::WindowFactory CurrentFactory()
{
    std::lock_guard lock(factoryMutex);
    if (windowFactory) {
        return windowFactory;
    }
    return [](HWND host) { return norvane::tessel::Window::CreateInstance(host); };
}

bool Down(const std::uint8_t* state, int virtualKey)
{
    // The high bit means held and the low bit is the toggle state: 0x81 counts as down, 0x01 does
    // not.
    return state[virtualKey] >= 0x80;
}

float ScreenDpiScale()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // 96 dots per inch give 1.0 and 144 give 1.5.
    return static_cast<float>(dpi) / 96.0f;
}

// Runs a step of the host in which the framework may throw: its message goes to a message box.
template <typename Step>
void ShowingExceptions(Step&& step)
{
    // A framework Exception ends the step where it was thrown, and the rest of the step is
    // skipped; other exception types pass through to the caller.
    try {
        step();
    } catch (const norvane::tessel::Exception& failure) {
        mfc::AfxMessageBox(failure.GetMessageAsCString(), MB_OK);
    }
}

}  // namespace

HostWindowBase::HostWindowBase(bool isChild) : isChild_(isChild)
{
}

HostWindowBase::~HostWindowBase()
{
    // The window's messages still reach this object's handlers while it is whole.
    DestroyWindow();
}

void HostWindowBase::SetWindowFactory(WindowFactory factory)
{
    std::lock_guard lock(factoryMutex);
    windowFactory = std::move(factory);
}

BOOL HostWindowBase::Create(const RECT& rect, mfc::CWnd* parent, bool resizable)
{
    WNDCLASS windowClass;
    windowClass.className = ClassName();
    windowClass.cursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.background = Background();
    windowClass.icon = 128;
    mfc::AfxRegisterClass(&windowClass);
    // A child has one fixed style, so resizable matters for a secondary window alone.
    const DWORD style = isChild_ ? WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS : SecondaryStyle(resizable);
    return CreateEx(0, ClassName(), ClassName(), style, rect, parent, 0);
}

void HostWindowBase::LoadPage(const std::wstring& url)
{
    // Before Create, or after the window is destroyed, the request is dropped without a message.
    if (window_ != nullptr) {
        ShowingExceptions([&] { window_->Load(url); });
    }
}

void HostWindowBase::PostHostTask(std::function<void()> task)
{
    std::lock_guard lock(tasksMutex_);
    tasks_.push_back(std::move(task));
    // Posting does not wait for the receiver, so it cannot deadlock with RunTasks, which takes the
    // same lock. One message may run several queued tasks; the messages left over then find an
    // empty queue.
    PostMessage(kHostRunTasks);
}

mfc::CWnd* HostWindowBase::Owner() const
{
    return isChild_ ? GetParent() : nullptr;
}

bool HostWindowBase::OpenSecondary(HostWindowBase& host, const std::wstring& url, const std::wstring& name,
                                   const std::wstring& features)
{
    const WindowFeatures read =
        WindowFeatures::Read(features, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Must come before LoadPage, since window_ is set by the WM_CREATE that arrives during this
    // call.
    if (!host.Create(read.rect, nullptr, read.resizable)) {
        return false;
    }
    if (read.resizable && read.maximized) {
        host.ShowWindow(SW_SHOWMAXIMIZED);
    }
    host.SetWindowText(name);
    host.LoadPage(url);
    // Tells that the native window exists; a page that failed to load has shown its message and
    // still gives true.
    return true;
}

// When the factory throws, window_ stays null and the native window lives on without a page. The
// handlers set here hold a bare this, so they must not be called once the host is gone.
void HostWindowBase::OnCreateWindow()
{
    ShowingExceptions([&] {
        window_ = CurrentFactory()(m_hWnd);
        window_->SetNativeCallHandler(
            [this](const std::wstring& name, const std::wstring& param, const Window::Reply& reply) {
                OnNativeCall(name, param, reply);
            });
        window_->SetOpenWindowHandler([this](const std::wstring& url, const std::wstring& name,
                                             const std::wstring& features) { return OnOpenWindow(url, name, features); });
        window_->SetDpiScale(ScreenDpiScale());
        window_->SetZoom(1.0f);
        RECT client;
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        GetClientRect(&client);
        window_->SetSize(static_cast<float>(client.right), static_cast<float>(client.bottom));
        window_->SetGlobalStyleSheet(L"uitheme", L"/tessel/ui/theme-black.css");
    });
}

LRESULT HostWindowBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read as signed values: during a captured drag the pointer may be left of or above the
    // window, which gives negative coordinates. They have meaning for the mouse messages only.
    const float x = static_cast<float>(GET_X_LPARAM(lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_CREATE:
        OnCreateWindow();
        return 0;
    case WM_DESTROY:
        // Later messages find window_ null and skip the page. The reset gives up this host's share
        // only; a holder of GetWindow's pointer keeps the object alive.
        if (window_ != nullptr) {
            window_->Close();
            window_.reset();
        }
        return Default();
    // Reports the background as erased, so the class brush is not painted over the page's area at
    // each redraw.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SIZE:
        if (window_ != nullptr) {
            window_->Resize(static_cast<float>(LOWORD(lParam)), static_cast<float>(HIWORD(lParam)));
            OnSized(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_SHOWWINDOW:
        Default();
        if (wParam != 0 && window_ != nullptr) {
            window_->SetVisible(true);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (window_ != nullptr) {
            window_->MouseMove(x, y);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (window_ != nullptr) {
            window_->MouseDown(x, y);
        }
        // With the capture, moves and the button's release still arrive when the pointer leaves
        // the window; WM_LBUTTONUP gives it back.
        SetCapture();
        return 0;
    case WM_LBUTTONUP:
        if (window_ != nullptr) {
            window_->MouseUp(x, y);
        }
        ReleaseCapture();
        return 0;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_RBUTTONUP:
        if (window_ != nullptr) {
            window_->ContextMenu(x, y);
        }
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // The wheel's point is on the screen; the page hit-tests its own.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(m_hWnd, &point);
        const float delta = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam));
        if (window_ != nullptr) {
            const float px = static_cast<float>(point.x);
            const float py = static_cast<float>(point.y);
            if (message == WM_MOUSEWHEEL) {
                // One notch of 120 away from the user becomes -50, which scrolls up. The division
                // is in floating point, so a fine wheel's 30 gives -12.5, rounded to -13.
                window_->Wheel(px, py, 0, std::round(-delta * 50 / 120));
            } else {
                window_->Wheel(px, py, std::round(delta * 50 / 120), 0);
            }
        }
        return message == WM_MOUSEWHEEL ? TRUE : 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Default();
        if (window_ != nullptr) {
            window_->SetFocused(message == WM_SETFOCUS);
        }
        return 0;
    // Answers the dialog manager, which asks what input this control wants to handle itself.
    case WM_GETDLGCODE:
        return 0x83;
    case kHostRequest:
        if (wParam == kHostSetCursor) {
            SetCursorNumber(static_cast<int>(lParam));
        } else if (wParam == kHostTakeFocus) {
            OnFocusRequest();
        }
        return 0;
    case kHostRunTasks:
        RunTasks();
        return 0;
    default:
        return Default();
    }
}

void HostWindowBase::OnSized(int, int)
{
}

// A number without a system cursor hides the pointer and leaves the class's cursor as it was; the
// next visible cursor brings the pointer back.
void HostWindowBase::SetCursorNumber(int cursorNumber)
{
    const std::optional<int> system = SystemCursorOf(cursorNumber);
    const HCURSOR cursor = system ? LoadCursorW(nullptr, *system) : nullptr;
    if (cursor == nullptr) {
        // ShowCursor changes a counter and returns its new value, and the pointer shows while that
        // is 0 or more. From 0 one call is enough; from 2 it takes three.
        while (ShowCursor(FALSE) >= 0) {
        }
        return;
    }
    // The default answer to WM_SETCURSOR puts the class's cursor back as the mouse moves, so the
    // class has to change too; SetCursor alone would last until the next move.
    SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<std::uintptr_t>(cursor));
    SetCursor(cursor);
    CURSORINFO info;
    GetCursorInfo(&info);
    // Hidden before: the counter is raised just to 0, so that a single later hide works again.
    if (info.flags == 0) {
        while (ShowCursor(TRUE) < 0) {
        }
    }
}

void HostWindowBase::RunTasks()
{
    std::deque<std::function<void()>> due;
    {
        std::lock_guard lock(tasksMutex_);
        // The tasks run after the lock is released, so a task may call PostHostTask; what it adds
        // waits for its own message. They run in the order queued, and a framework Exception in
        // one does not stop the next.
        due.swap(tasks_);
    }
    for (const std::function<void()>& task : due) {
        ShowingExceptions(task);
    }
}

// The caller must have checked window_. The code is the virtual key in decimal, so the left arrow
// is "37".
void HostWindowBase::ForwardKey(const MSG& message)
{
    std::uint8_t state[256];
    GetKeyboardState(state);
    const bool shift = Down(state, VK_SHIFT);
    const bool ctrl = Down(state, VK_CONTROL);
    const bool alt = Down(state, VK_MENU);
    const bool meta = Down(state, VK_LWIN) || Down(state, VK_RWIN);
    const unsigned virtualKey = static_cast<unsigned>(message.wParam);
    const std::wstring code = std::to_wstring(message.wParam);
    const bool highCode = (message.wParam & 0xFFFF) >= 0x80;
    // With Ctrl held, ToAscii would turn A into a control character; clearing the bit yields the
    // letter. The ctrl flag was read above and still reports the key.
    state[VK_CONTROL] &= 0x7F;
    std::uint16_t typed = 0;
    std::wstring text;
    // Only a single character counts as text; keys without one, such as arrows, and dead keys
    // leave it empty.
    if (ToAscii(virtualKey, MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC), state, &typed, 0) == 1) {
        text.assign(1, static_cast<wchar_t>(typed));
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        window_->KeyDown(shift, ctrl, alt, meta, highCode, false, code, text);
    } else {
        window_->KeyUp(shift, ctrl, alt, meta, highCode, false, code, text);
    }
}

BOOL HostWindowBase::PreTranslateMessage(MSG* message)
{
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (window_ == nullptr) {
            break;
        }
        ForwardKey(*message);
        // Alt combinations end here and get no default handling, such as opening a menu; plain
        // keys go on and are translated into WM_CHAR.
        if (message->message == WM_SYSKEYDOWN || message->message == WM_SYSKEYUP) {
            return TRUE;
        }
        break;
    case WM_CHAR: {
        const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
        // Characters that come with Ctrl, Alt or a Windows key held are shortcuts, not text for
        // the page.
        if (window_ != nullptr && !down(VK_CONTROL) && !down(VK_MENU) && !down(VK_LWIN) && !down(VK_RWIN)) {
            window_->Input(std::wstring(1, static_cast<wchar_t>(message->wParam)));
        }
        break;
    }
    case WM_IME_COMPOSITION: {
        if (window_ == nullptr) {
            break;
        }
        const norvane::tessel::Rect caret = window_->GetCaretRect();
        // Without a caret there is no place to offer, so the composition window stays where it is.
        if (caret.IsEmpty()) {
            break;
        }
        if (HIMC context = ImmGetContext(m_hWnd)) {
            COMPOSITIONFORM form;
            form.dwStyle = CFS_RECT;
            form.ptCurrentPos = POINT{static_cast<long>(caret.left), static_cast<long>(caret.bottom)};
            form.rcArea = RECT{static_cast<long>(caret.left), static_cast<long>(caret.top),
                               static_cast<long>(caret.right), static_cast<long>(caret.bottom)};
            ImmSetCompositionWindow(context, &form);
            ImmReleaseContext(m_hWnd, context);
        }
        break;
    }
    default:
        break;
    }
    return mfc::CWnd::PreTranslateMessage(message);
}
