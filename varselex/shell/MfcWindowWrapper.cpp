/*
 * Hosts a page in a window, either as a child inside a dialog or as a secondary window of its own,
 * and turns the page's native calls into window moves, file and colour dialogs, clipboard work and
 * a restart. Answers go back through the call's reply, while size, maximize and lock news reach
 * the page as script calls. A page's request to close, maximize or open a window is posted as a
 * host task instead of being carried out inside the call. Secondary hosts are listed in a set
 * behind a mutex and own themselves: they leave the set and are deleted once their window is gone.
 */
#include "varselex/shell/MfcWindowWrapper.h"

#include "platform/mfc/CDialogEx.h"
#include "platform/mfc/DialogProvider.h"
#include "platform/win32/Screen.h"
#include "tesselcore/runtime/Json.h"
#include "varselex/shell/HostCommands.h"

#include <cwchar>
#include <optional>
#include <thread>
#include <vector>

using namespace win32;

namespace {

// Guards secondaryWindows. It is not recursive, and PostNcDestroy takes it too, so the code below
// releases it before it destroys a window or deletes a host.
std::mutex secondaryMutex;
std::set<MfcWindowWrapper*> secondaryWindows;

std::mutex pauseMutex;
// Empty until SetSizeReportPause stores a function; while it is empty, Pause really sleeps.
std::function<void(std::chrono::milliseconds)> sizeReportPause;

void Pause(std::chrono::milliseconds span)
{
    // The function is copied out under the lock and called after it is released, so a long pause
    // does not block SetSizeReportPause, and a replacement that calls it does not deadlock.
    std::function<void(std::chrono::milliseconds)> pause;
    {
        std::lock_guard lock(pauseMutex);
        pause = sizeReportPause;
    }
    if (pause) {
        pause(span);
    } else {
        std::this_thread::sleep_for(span);
    }
}

mfc::FileDialogRequest FileDialog(bool save, std::wstring folder, std::wstring fileName, std::wstring extension,
                                  std::vector<mfc::FileFilter> filters)
{
    mfc::FileDialogRequest request;
    request.save = save;
    request.folder = std::move(folder);
    request.fileName = std::move(fileName);
    request.defaultExtension = std::move(extension);
    request.filters = std::move(filters);
    return request;
}

RECT WorkAreaOf(HWND window)
{
    MONITORINFO info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &info);
    return info.rcWork;
}

}  // namespace

MfcWindowWrapper::MfcWindowWrapper(bool isChild) : HostWindowBase(isChild)
{
}

MfcWindowWrapper::~MfcWindowWrapper()
{
    DestroyWindow();
}

// Returns a copy taken under the lock, so the caller can walk it while windows open and close. The
// pointers in it do not keep their hosts alive: a host whose window closes is deleted all the
// same.
std::set<MfcWindowWrapper*> MfcWindowWrapper::SecondaryWindows()
{
    std::lock_guard lock(secondaryMutex);
    return secondaryWindows;
}

void MfcWindowWrapper::SetSizeReportPause(std::function<void(std::chrono::milliseconds)> pause)
{
    std::lock_guard lock(pauseMutex);
    sizeReportPause = std::move(pause);
}

// The brush is made on the first call and the same handle is returned from then on to each host,
// so a caller must not delete it.
HBRUSH MfcWindowWrapper::Background() const
{
    // The pages' background colour, which the window shows until the page's first frame.
    static const HBRUSH pageColour = CreateSolidBrush(RGB(0x14, 0x1C, 0x24));
    return pageColour;
}

DWORD MfcWindowWrapper::SecondaryStyle(bool resizable) const
{
    // There is no maximize box here whatever resizable says; the WM_TIMER case of WindowProc adds
    // it later.
    return WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | (resizable ? WS_THICKFRAME : 0);
}

mfc::CWnd& MfcWindowWrapper::Frame()
{
    mfc::CWnd* owner = Owner();
    return owner != nullptr ? *owner : *this;
}

LRESULT MfcWindowWrapper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: {
        bool secondary = false;
        {
            std::lock_guard lock(secondaryMutex);
            // The number erased tells whether this host is a listed secondary window. A host that
            // is not listed, such as the child inside the main dialog, ignores WM_CLOSE and leaves
            // closing to its dialog.
            secondary = secondaryWindows.erase(this) > 0;
        }
        if (secondary) {
            // Destroying the window leads to PostNcDestroy, which deletes a secondary host, so
            // nothing after this call may touch a member.
            DestroyWindow();
        }
        return 0;
    }
    case WM_USER + 25:
        if (const std::shared_ptr<Window> window = GetWindow()) {
            window->CallScript(L"", L"lock-screen", nullptr);
        }
        return 0;
    case WM_USER + 26:
        return 0;
    case WM_GETMINMAXINFO:
        // Keeps the user from dragging the window smaller than 350 by 30 pixels.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{350, 30};
        return 0;
    case WM_TIMER:
        // Any timer message ends here, whatever its id, and is not passed to the base class.
        // Setting the style again on a later tick changes nothing.
        ModifyStyle(0, WS_MAXIMIZEBOX);
        return 0;
    default:
        return HostWindowBase::WindowProc(message, wParam, lParam);
    }
}

// A size with a zero side, as a minimized window reports, is sent as "hide" at once. Any other
// size is sent as JSON with cx and cy after the pause, which holds up the calling thread.
void MfcWindowWrapper::OnSized(int width, int height)
{
    const std::shared_ptr<Window> window = GetWindow();
    if (width != 0 && height != 0) {
        Pause(std::chrono::milliseconds(100));
        const std::shared_ptr<norvane::tessel::Json> size = norvane::tessel::Json::Create();
        size->Set(L"/cx", width);
        size->Set(L"/cy", height);
        window->CallScript(L"/mfc-call/window-show", size->Stringify(false), nullptr);
    } else {
        window->CallScript(L"/native-call/window-status", L"hide", nullptr);
    }
}

void MfcWindowWrapper::OnFocusRequest()
{
}

// Compares the primary monitor's full rectangle with its work area. With a screen 1080 high and a
// work area ending at 1040, the first gap is 40, so the result is "bottom" with a thickness of 40.
// The edges are tried in table order and the first positive gap wins; without one the thickness
// stays 0 and the name empty.
std::wstring MfcWindowWrapper::GetTaskbarEdge(int* thickness)
{
    MONITORINFO info;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& screen = info.rcMonitor;
    const RECT& work = info.rcWork;
    *thickness = 0;
    const struct {
        long gap;
        const wchar_t* edge;
    } gaps[] = {{screen.bottom - work.bottom, L"bottom"},
                {screen.right - work.right, L"right"},
                {work.left - screen.left, L"left"},
                {work.top - screen.top, L"top"}};
    for (const auto& gap : gaps) {
        if (gap.gap > 0) {
            *thickness = static_cast<int>(gap.gap);
            return gap.edge;
        }
    }
    return std::wstring();
}

// The normal size is worked out again on both paths, so the getters are current after maximizing
// too. With a work area of 1920 by 1040 and a bottom taskbar of 40, it is 1728 by 936 - 40 = 896,
// and restoring puts the window 96 from the left and 72 from the top of the work area.
void MfcWindowWrapper::ToggleMaximize()
{
    int thickness = 0;
    const std::wstring edge = GetTaskbarEdge(&thickness);
    const RECT work = WorkAreaOf(m_hWnd);
    const int workWidth = static_cast<int>(work.right - work.left);
    const int workHeight = static_cast<int>(work.bottom - work.top);
    normalWidth_ = static_cast<int>(workWidth * 0.9);
    normalHeight_ = static_cast<int>(workHeight * 0.9);
    if (edge == L"top" || edge == L"bottom") {
        normalHeight_ -= thickness;
    } else if (edge == L"left" || edge == L"right") {
        normalWidth_ -= thickness;
    }
    const std::shared_ptr<Window> window = GetWindow();
    if (maximized_) {
        // The flag changes before the window moves, so code that runs during the move already sees
        // the new state.
        maximized_ = false;
        // Centred on the work area, with or without a taskbar beside it.
        const int x = static_cast<int>(work.left) + (workWidth - normalWidth_) / 2;
        const int y = static_cast<int>(work.top) + (workHeight - normalHeight_) / 2;
        Frame().MoveWindow(x, y, normalWidth_, normalHeight_);
        if (window != nullptr) {
            window->CallScript(L"", L"show-normal", nullptr);
        }
    } else {
        maximized_ = true;
        Frame().MoveWindow(work);
        if (window != nullptr) {
            window->CallScript(L"", L"show-max", nullptr);
        }
    }
}

// The exact text "Right" selects the right edge and any other text the left. A window 800 wide
// against a work area that ends at 1920 gets x = 1120.
void MfcWindowWrapper::SnapToEdge(const std::wstring& edge)
{
    const RECT work = WorkAreaOf(m_hWnd);
    RECT now;
    Frame().GetWindowRect(&now);
    const int width = static_cast<int>(now.right - now.left);
    const int x = static_cast<int>(edge == L"Right" ? work.right - width : work.left);
    Frame().MoveWindow(x, 0, width, static_cast<int>(now.bottom - now.top));
}

// The branches are tried from top to bottom, some by param and some by name, so a param such as
// "max" decides the call whatever its name. A new command has to be placed with that order in
// mind.
void MfcWindowWrapper::OnNativeCall(const std::wstring& name, const std::wstring& param, const Window::Reply& reply)
{
    // Replies when there is a text and someone to take it. A cancelled dialog therefore sends the
    // page nothing, except in the txt export below.
    const auto answer = [&reply](const std::optional<std::wstring>& text) {
        if (text && reply) {
            reply(*text);
        }
    };
    mfc::DialogProvider& dialogs = mfc::GetDialogProvider();
    if (param == L"close") {
        // The owner is looked up when the task runs. A dialog is ended with IDOK; a host without
        // one posts itself WM_CLOSE, which WindowProc carries out for secondary windows.
        PostHostTask([this] {
            if (auto* dialog = dynamic_cast<mfc::CDialogEx*>(Owner())) {
                dialog->EndDialog(IDOK);
            } else {
                PostMessage(WM_CLOSE);
            }
        });
    } else if (param == L"max") {
        PostHostTask([this] { ToggleMaximize(); });
    } else if (param == L"min") {
        Frame().ShowWindow(SW_SHOWMINIMIZED);
        Frame().UpdateWindow();
    } else if (param == L"drag-invalidation") {
        SetDragging(false);
    } else if (param == L"drag-activity") {
        SetDragging(true);
    } else if (name == L"/open-color-dialog") {
        const std::optional<COLORREF> colour = dialogs.ChooseColor(m_hWnd, RGB(0, 0, 0));
        if (colour) {
            // Seven characters and the terminating null: red 255, green 128 and blue 0 give
            // "#FF8000".
            wchar_t text[8];
            std::swprintf(text, 8, L"#%02X%02X%02X", GetRValue(*colour), GetGValue(*colour), GetBValue(*colour));
            answer(std::wstring(text));
        }
    } else if (name == L"/open-file-dialog") {
        answer(dialogs.PickFolder(m_hWnd, param));
    } else if (name == L"/open-file-dialog-file") {
        // The file dialogs show over the page that waits for them.
        answer(dialogs.ChooseFile(m_hWnd, FileDialog(false, param, L"", L"", {})));
    } else if (name == L"/export-template-dialog") {
        answer(dialogs.ChooseFile(m_hWnd, FileDialog(true, L"", param, L"", {})));
    } else if (name == L"/export-template-dialog-csv") {
        answer(dialogs.ChooseFile(m_hWnd, FileDialog(true, L"", param, L"csv", {{L"(*.csv)", L"*.csv"}})));
    } else if (name == L"/export-template-dialog-txt") {
        const std::optional<std::wstring> path =
            dialogs.ChooseFile(Frame().m_hWnd, FileDialog(true, L"", param, L"txt", {{L"文本文件(*.txt)", L"*.txt"}}));
        // This export answers "cancel" when no file is chosen, so the page hears of it either way.
        answer(path ? path : std::optional<std::wstring>(L"cancel"));
    } else if (name == L"/open-logger-folder") {
        host_commands::OpenLoggerFolder();
    } else if (param == L"open-deposit-center") {
        host_commands::OpenDepositCenter();
    } else if (name == L"Input-CtrlC" || name == L"Input-CtrlX") {
        host_commands::CopyToClipboard(m_hWnd, param);
    } else if (name == L"Input-CtrlV") {
        answer(host_commands::PasteFromClipboard(m_hWnd));
    } else if (param == L"set-top" || param == L"set-notop") {
        // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the call
        // changes the stacking order alone.
        Frame().SetWindowPos(param == L"set-top" ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    } else if (param == L"press-win-left-key" || param == L"press-win-right-key") {
        SnapToEdge(param == L"press-win-left-key" ? L"Left" : L"Right");
    } else if (param == L"TradeDateChange") {
        host_commands::RestartForTradeDate(*this);
    } else {
        // Whatever no branch above has claimed ends here, and the reply is passed on instead of
        // going through answer.
        host_commands::AnswerOverlappedSetting(param, reply);
    }
}

std::shared_ptr<norvane::tessel::Window> MfcWindowWrapper::OnOpenWindow(const std::wstring& url,
                                                                         const std::wstring& name,
                                                                         const std::wstring& features)
{
    int open = 0;
    EnumWindows([&open](HWND window) {
        open += GetClassName(window) == L"MfcWindowWrapper" ? 1 : 0;
        return true;
    });
    // With 0, 1 or 2 windows of this class found, another is opened; with 3, the page is told the
    // number instead.
    if (open <= 2) {
        // The strings are captured by value because the task may run after this call has returned.
        // That is also why the result is null in either case: no window exists yet to hand back.
        PostHostTask([url, name, features] {
            auto* host = new MfcWindowWrapper(false);
            {
                std::lock_guard lock(secondaryMutex);
                // Listed before its window is created, so WM_CLOSE finds it in the set from the
                // start. Both ways out, a failed creation and PostNcDestroy, take it off again.
                secondaryWindows.insert(host);
            }
            host->CreateSecondaryWindow(url, name, features);
        });
    } else if (const std::shared_ptr<Window> window = GetWindow()) {
        window->CallScript(L"/native-call/window-open-limit", std::to_wstring(open), nullptr);
    }
    return nullptr;
}

// On failure the host removes and deletes itself, as no window is left to do it through
// PostNcDestroy. The caller must not use the host after this call.
void MfcWindowWrapper::CreateSecondaryWindow(const std::wstring& url, const std::wstring& name,
                                             const std::wstring& features)
{
    if (!OpenSecondary(*this, url, name, features)) {
        {
            std::lock_guard lock(secondaryMutex);
            secondaryWindows.erase(this);
        }
        delete this;
    }
}

// Last step of a window's life. A secondary host was made with new and has no other owner, so it
// deletes itself here; a child host is left to whoever made it. Erasing again after WM_CLOSE has
// done so is harmless.
void MfcWindowWrapper::PostNcDestroy()
{
    if (!IsChild()) {
        {
            std::lock_guard lock(secondaryMutex);
            secondaryWindows.erase(this);
        }
        delete this;
    }
}
