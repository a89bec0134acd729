/*
 * Keeps the process-wide table from window handles to shared records, together with the top-level
 * list and the window classes, and builds the Win32-style window calls on them. CreateWindowEx
 * fills a record, gives it an X or offscreen host, registers it and then sends the first messages;
 * DestroyWindow takes children down first, sends the last messages and then removes the record.
 * Lookups return shared pointers, so a record outlives its removal while a caller still holds it.
 * Registry, classes and headless data have separate mutexes, and window procedures are called with
 * none of them held, because they may call back into these functions.
 */
#include "platform/win32/Window.h"

#include "platform/win32/Screen.h"
#include "platform/win32/Text.h"
#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <algorithm>
#include <utility>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace win32 {

namespace detail {

namespace {

// Guards both containers below and the changing fields of the records themselves, such as rect,
// children, style and cursor.
std::mutex registryMutex;
std::map<HWND, std::shared_ptr<WindowRecord>> records;
// Top-level windows in creation order, for EnumWindows.
std::vector<HWND> topLevel;

// Not held together with registryMutex in any function here, so the two need no locking order.
std::mutex classesMutex;
std::map<std::wstring, WNDCLASS> classes;

// Guards the screen settings and the journal; the two flags are atomic and are read without it.
std::mutex headlessMutex;
std::atomic<bool> headless{false};
std::atomic<bool> displayRequired{false};
HeadlessScreen headlessScreen;
std::vector<std::string> journal;

}  // namespace

// Do not hold this while calling FindRecord or anything built on it: std::mutex is not recursive,
// and the thread would lock it twice.
std::mutex& RegistryMutex()
{
    return registryMutex;
}

std::shared_ptr<WindowRecord> FindRecord(HWND window)
{
    std::lock_guard lock(registryMutex);
    const auto found = records.find(window);
    return found != records.end() ? found->second : nullptr;
}

// To a thread other than the one its queue belongs to, the window looks unknown. CreateWindowEx
// uses this for the parent and DestroyWindow for its target.
std::shared_ptr<WindowRecord> FindOwnRecord(HWND window)
{
    std::shared_ptr<WindowRecord> record = FindRecord(window);
    return record != nullptr && record->queue->Thread() == std::this_thread::get_id() ? record : nullptr;
}

void AddRecord(const std::shared_ptr<WindowRecord>& record)
{
    std::lock_guard lock(registryMutex);
    // The handle is the address of the host that the record holds, so the host must be set before
    // this call.
    records[record->host.get()] = record;
    if (record->parent == nullptr) {
        topLevel.push_back(record->host.get());
    }
}

void RemoveRecord(HWND window)
{
    // Declared before the lock and therefore destroyed after it: if this is the last reference,
    // the record is torn down with the mutex already released.
    std::shared_ptr<WindowRecord> removed;
    std::lock_guard lock(registryMutex);
    if (const auto found = records.find(window); found != records.end()) {
        removed = std::move(found->second);
        records.erase(found);
    }
    std::erase(topLevel, window);
}

// Returns a copy, so that a caller may create or destroy windows while it walks the list.
std::vector<HWND> TopLevelWindows()
{
    std::lock_guard lock(registryMutex);
    return topLevel;
}

std::vector<HWND> WindowsOf(const ThreadQueue& queue)
{
    std::vector<HWND> windows;
    std::lock_guard lock(registryMutex);
    for (const HWND window : topLevel) {
        // at() would throw for a missing handle; AddRecord and RemoveRecord change both containers
        // under one lock, so each listed window has its record.
        if (records.at(window)->queue.get() == &queue) {
            windows.push_back(window);
        }
    }
    return windows;
}

// A message to a window that is no longer registered gives 0. A window without a procedure of its
// own goes to DefWindowProc.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<WindowRecord> record = FindRecord(window);
    if (record == nullptr) {
        return 0;
    }
    // Copied: the procedure may destroy its window.
    const WindowProc procedure = record->procedure;
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

// Keeps the left and top edges and moves the others: left 10 with a new width of 200 puts right at
// 210. An unchanged size returns early and sends no second WM_SIZE.
void NoteClientSize(HWND window, int width, int height)
{
    const std::shared_ptr<WindowRecord> record = FindRecord(window);
    if (record == nullptr) {
        return;
    }
    {
        std::lock_guard lock(registryMutex);
        if (record->rect.right - record->rect.left == width && record->rect.bottom - record->rect.top == height) {
            return;
        }
        record->rect.right = record->rect.left + width;
        record->rect.bottom = record->rect.top + height;
    }
    // The lock has ended here, since the procedure called for WM_SIZE may look up windows and take
    // the same mutex.
    record->host->SetOffscreenSize(width, height);
    CallProcedure(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void Journal(std::string line)
{
    std::lock_guard lock(headlessMutex);
    journal.push_back(std::move(line));
}

HeadlessScreen HeadlessSettings()
{
    std::lock_guard lock(headlessMutex);
    return headlessScreen;
}

std::string ColourText(COLORREF colour)
{
    // Exactly enough for the mark, six hex digits and the terminator: 255, 128, 0 becomes #FF8000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

std::string ClassText(const WindowRecord& record)
{
    return WideToUtf8(record.className);
}

// Raises the flag alone and leaves the screen settings as they are, unlike UseHeadlessMode.
void EnterHeadlessMode()
{
    headless = true;
}

}  // namespace detail

void UseHeadlessMode(const HeadlessScreen& screen)
{
    std::lock_guard lock(detail::headlessMutex);
    detail::headlessScreen = screen;
    detail::headless = true;
}

bool IsHeadless()
{
    return detail::headless;
}

// The requirement stays set even when the test fails, so that CreateWindowEx then returns nullptr
// instead of falling back to offscreen windows. The reason is written only on failure.
bool RequireDisplay(std::string& reason)
{
    detail::displayRequired = true;
    if (detail::X11Connection::DisplayOpens()) {
        return true;
    }
    const char* name = std::getenv("DISPLAY");
    reason = name == nullptr || *name == '\0' ? "no X display: DISPLAY is not set"
                                               : std::string("no X display opens at DISPLAY=") + name;
    return false;
}

std::vector<std::string> TakeHeadlessJournal()
{
    std::lock_guard lock(detail::headlessMutex);
    return std::exchange(detail::journal, {});
}

// Looks the window up without the thread check, so the caller need not be on the window's own
// thread.
bool InjectEvent(HWND window, const InputEvent& event)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return false;
    }
    record->queue->Inject(window, event);
    return true;
}

bool RegisterClass(const WNDCLASS& windowClass)
{
    std::lock_guard lock(detail::classesMutex);
    // emplace keeps an existing entry: a second registration of the same name returns false and
    // changes nothing.
    return detail::classes.emplace(windowClass.className, windowClass).second;
}

bool GetClassInfo(const std::wstring& className, WNDCLASS* windowClass)
{
    std::lock_guard lock(detail::classesMutex);
    const auto found = detail::classes.find(className);
    if (found == detail::classes.end()) {
        return false;
    }
    *windowClass = found->second;
    return true;
}

// A failure before AddRecord leaves nothing in the registry; a refusal by WM_CREATE is undone
// through DestroyWindow.
HWND CreateWindowEx(DWORD exStyle, const std::wstring& className, const std::wstring& windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, WindowProc procedure)
{
    WNDCLASS windowClass;
    if (!GetClassInfo(className, &windowClass)) {
        return nullptr;
    }
    std::shared_ptr<detail::WindowRecord> parentRecord;
    if (parent != nullptr) {
        parentRecord = detail::FindOwnRecord(parent);
        if (parentRecord == nullptr) {
            return nullptr;
        }
    }
    auto record = std::make_shared<detail::WindowRecord>();
    record->queue = detail::CurrentQueue();
    record->className = className;
    record->procedure = std::move(procedure);
    record->parent = (style & WS_CHILD) != 0 ? parent : nullptr;
    // Visibility lives in the record's visible flag, from which GetWindowLongPtr adds WS_VISIBLE;
    // the request itself is met by ShowWindow at the end.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    record->text = windowName;
    record->cursor = windowClass.cursor != nullptr ? windowClass.cursor : LoadCursorW(nullptr, IDC_ARROW);
    // Negative sizes become 0, so that right is not left of left: x 10 with width -5 gives the
    // edges 10 and 10.
    width = std::max(0, width);
    height = std::max(0, height);
    record->rect = RECT{x, y, x + width, y + height};

    MINMAXINFO limits{};
    limits.ptMinTrackSize = POINT{1, 1};
    limits.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    detail::X11Connection* x11 = record->queue->Connection();
    if (x11 != nullptr) {
        record->xid = x11->CreateWindow(*record, parentRecord != nullptr ? parentRecord->xid : 0, limits);
        if (record->xid == 0) {
            return nullptr;
        }
        record->host = HostWindow::CreateX11Window(x11->Display(), record->xid);
        // Deliver finds the handle of an X event through this entry.
        x11->Track(record->xid, record->host.get());
    } else {
        // Without a connection the process turns headless at the first window, unless a display
        // was required. Once it is headless, the requirement is not consulted.
        if (!IsHeadless()) {
            if (detail::displayRequired) {
                return nullptr;
            }
            detail::EnterHeadlessMode();
        }
        record->host = HostWindow::CreateOffscreen(width, height);
    }
    const HWND handle = record->host.get();
    // Has to come before the first message, because CallProcedure finds the procedure through the
    // registry.
    detail::AddRecord(record);
    if (parentRecord != nullptr && record->parent != nullptr) {
        std::lock_guard lock(detail::RegistryMutex());
        parentRecord->children.push_back(handle);
    }
    // A weak pointer, so that the sink does not keep the queue alive; messages that come after the
    // queue has gone are dropped.
    const std::weak_ptr<detail::ThreadQueue> queue = record->queue;
    RegisterMessageSink(handle, [queue](const Message& message) {
        if (const std::shared_ptr<detail::ThreadQueue> live = queue.lock()) {
            live->Post(message);
        }
    });

    // The procedure may change the default limits, so they reach the X window only after its
    // answer and before it is shown.
    if (record->parent == nullptr) {
        detail::CallProcedure(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        if (x11 != nullptr) {
            x11->SetLimits(*record, limits);
        }
    }
    if (detail::CallProcedure(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(handle, SW_SHOW);
    }
    if (x11 != nullptr) {
        x11->Flush();
    }
    return handle;
}

// Returns false for an unknown window and for one of another thread. The record held here keeps
// the queue and the host usable after the registry has let go of them.
bool DestroyWindow(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindOwnRecord(window);
    if (record == nullptr) {
        return false;
    }
    // A copy, because each child erases itself from the parent's list as it is destroyed, and
    // takes the mutex to do so.
    std::vector<HWND> children;
    {
        std::lock_guard lock(detail::RegistryMutex());
        children = record->children;
    }
    for (const HWND child : children) {
        DestroyWindow(child);
    }
    detail::CallProcedure(window, WM_DESTROY, 0, 0);
    detail::ThreadQueue& queue = *record->queue;
    // The queue holds plain handles, so each one that names this window is cleared before the
    // handle goes out of use.
    if (queue.focus == window) {
        queue.focus = nullptr;
    }
    if (queue.capture == window) {
        ReleaseCapture();
    }
    if (queue.activeTop == window) {
        queue.activeTop = nullptr;
    }
    if (queue.pointerWindow == window) {
        queue.pointerWindow = nullptr;
    }
    detail::CallProcedure(window, WM_NCDESTROY, 0, 0);
    detail::ClipboardOwnerGone(window);
    UnregisterMessageSink(window);
    if (const std::shared_ptr<detail::WindowRecord> parent = detail::FindRecord(record->parent)) {
        std::lock_guard lock(detail::RegistryMutex());
        std::erase(parent->children, window);
    }
    detail::RemoveRecord(window);
    if (detail::X11Connection* x11 = queue.Connection(); x11 != nullptr && record->xid != 0) {
        x11->DestroyWindow(*record);
    }
    return true;
}

bool IsWindow(HWND window)
{
    return detail::FindRecord(window) != nullptr;
}

HWND GetParent(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    return record != nullptr ? record->parent : nullptr;
}

// Climbs the parents to the last registered window; a top-level window is its own root, an unknown
// one gives nullptr.
HWND GetAncestorRoot(HWND window)
{
    HWND root = nullptr;
    for (HWND at = window; at != nullptr && IsWindow(at); at = GetParent(at)) {
        root = at;
    }
    return root;
}

std::wstring GetClassName(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    return record != nullptr ? record->className : std::wstring();
}

bool EnumWindows(const std::function<bool(HWND window)>& visit)
{
    for (const HWND window : detail::TopLevelWindows()) {
        // Asked again for each handle, since an earlier visit may have destroyed a window of the
        // copied list.
        if (IsWindow(window) && !visit(window)) {
            return false;
        }
    }
    return true;
}

// A null argument matches any window; among several matches the one created first wins, as the
// list is in creation order.
HWND FindWindow(const wchar_t* className, const wchar_t* windowName)
{
    HWND found = nullptr;
    EnumWindows([&](HWND window) {
        if ((className == nullptr || GetClassName(window) == className) &&
            (windowName == nullptr || GetWindowText(window) == windowName)) {
            found = window;
            return false;
        }
        return true;
    });
    return found;
}

std::intptr_t GetWindowLongPtr(HWND window, int index)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return 0;
    }
    std::lock_guard lock(detail::RegistryMutex());
    // Shown and minimized are kept as flags, not in the stored style, and are merged in here.
    DWORD style = record->style | (record->visible ? WS_VISIBLE : 0) | (record->iconic ? WS_MINIMIZE : 0);
    return index == GWL_STYLE ? style : index == GWL_EXSTYLE ? record->exStyle : 0;
}

std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) {
        return 0;
    }
    // Read before the lock below, because GetWindowLongPtr takes the same mutex. The state bits
    // are masked off the new style, so that writing back a value read earlier does not store them.
    const std::intptr_t before = GetWindowLongPtr(window, index);
    std::lock_guard lock(detail::RegistryMutex());
    (index == GWL_STYLE ? record->style : record->exStyle) =
        static_cast<DWORD>(value) & (index == GWL_STYLE ? ~(WS_VISIBLE | WS_MINIMIZE) : ~0u);
    return before;
}

std::uintptr_t GetClassLongPtr(HWND window, int index)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    WNDCLASS windowClass;
    if (record == nullptr || !GetClassInfo(record->className, &windowClass)) {
        return 0;
    }
    if (index == GCLP_HCURSOR) {
        std::lock_guard lock(detail::RegistryMutex());
        return reinterpret_cast<std::uintptr_t>(record->cursor);
    }
    return index == GCL_STYLE ? windowClass.style : 0;
}

std::uintptr_t SetClassLongPtr(HWND window, int index, std::uintptr_t value)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    WNDCLASS windowClass;
    if (record == nullptr || !GetClassInfo(record->className, &windowClass)) {
        return 0;
    }
    const std::uintptr_t before = GetClassLongPtr(window, index);
    if (index == GCLP_HCURSOR) {
        // The window's own cursor: an X cursor belongs to a window, not to its class.
        std::lock_guard lock(detail::RegistryMutex());
        record->cursor = reinterpret_cast<HCURSOR>(value);
    } else if (index == GCL_STYLE) {
        std::lock_guard lock(detail::classesMutex);
        // The entry exists, since GetClassInfo found it above. The new style holds for the class
        // and so for its other windows too.
        detail::classes[record->className].style = static_cast<UINT>(value);
    }
    return before;
}

std::wstring GetWindowText(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return std::wstring();
    }
    std::lock_guard lock(detail::RegistryMutex());
    return record->text;
}

}  // namespace win32
