#pragma once

#include "platform/win32/HostWindow.h"
#include "tesselcore/runtime/Rect.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel {

class ObjectFactory;
struct WindowOptions;

// One framework window: binds a host window to one page and runs everything that touches the page on
// a thread of its own. Other threads talk to it only through these operations, which either queue work
// for the window thread or wait for its answer. Coordinates of the input operations are device pixels
// of the host window's client area.
//
// A window is made only by CreateInstance and destroyed only through the shared pointer it returns;
// the host calls Close before it drops its last reference.
class Window {
public:
    using Job = std::function<void()>;
    using Reply = std::function<void(const std::wstring& result)>;
    // Called on the window thread for each call of the page to the host; the reply may be called later
    // from any thread, and the page then hears the answer on the window thread.
    using NativeCallHandler =
        std::function<void(const std::wstring& name, const std::wstring& param, const Reply& reply)>;
    using OpenWindowHandler = std::function<std::shared_ptr<Window>(
        const std::wstring& url, const std::wstring& name, const std::wstring& features)>;

    // Makes the window for the host window and starts its thread; the page is empty until Load.
    // Dropping the last reference closes the window, also on its own thread, where it only asks the
    // thread to stop and the thread deletes the window when it has torn down.
    static std::shared_ptr<Window> CreateInstance(win32::HWND host);
    // The same with the renderer, the page loader, the clocks and the query timeout given.
    static std::shared_ptr<Window> CreateInstance(win32::HWND host, WindowOptions options);
    // Whether the calling thread is the thread of some window, where a wait holds up that page's frames.
    static bool IsCallerWindowThread();

    // Adds a resource package to the library's resource loader; not tied to this window.
    virtual void AddResourcePackage(std::shared_ptr<std::string>& bytes) = 0;
    // The folder resource paths are resolved in, for the whole library.
    virtual void SetBaseUrl(const std::wstring& folder) = 0;
    // Queues loading the page at url, or unloading the current one.
    virtual void Load(const std::wstring& url) = 0;
    virtual void Unload() = 0;
    // Registers the factory of the library's custom elements and page scripts.
    virtual void RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory) = 0;
    // Unloads, stops the window thread and waits for it to end; a second call does nothing more. On the
    // window thread itself it only asks the thread to stop after the current batch.
    virtual void Close() = 0;
    // The host window's client size in device pixels.
    virtual void SetSize(float width, float height) = 0;
    virtual void SetDpiScale(float scale) = 0;
    virtual void SetZoom(float zoom) = 0;
    // Sets the global style sheet of that name to url, and restyles the page.
    virtual void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url) = 0;
    // The host window gained or lost the keyboard focus.
    virtual void SetFocused(bool focused) = 0;
    // Asks the window thread whether an element (an input with inputOnly) has the focus; false when
    // it does not answer in time (5 s) or is closed. Not from the window thread.
    virtual bool HasFocusedElement(bool inputOnly) = 0;
    // The painted rectangle of the focused input in device pixels, for placing the input-method
    // window; empty when there is none or the window thread does not answer in time.
    virtual Rect GetCaretRect() = 0;
    // Shown: repaint the whole window. Either way the window thread runs a frame afterwards.
    virtual void SetVisible(bool visible) = 0;
    // Queues a job under a name; a queued "#mouse-move", "#wheel" or "#resize" job is replaced by a newer
    // one of the same name.
    virtual void Post(const std::wstring& name, Job&& job, bool fullRedraw) = 0;
    // Queues a job without merging; noRepaint when running it alone needs no redraw.
    virtual void PostTask(const std::wstring& name, Job&& job, bool noRepaint) = 0;
    // Timers of milliseconds under a name; ids start at 1, and 0 means none was set.
    virtual int SetTimeout(const std::wstring& name, Job&& job, int milliseconds) = 0;
    virtual void ClearTimeout(const std::wstring& name, int id) = 0;
    virtual int SetInterval(const std::wstring& name, Job&& job, int milliseconds) = 0;
    virtual void ClearInterval(const std::wstring& name, int id) = 0;
    // Removes every timer and queued job of that name.
    virtual void ClearTasks(const std::wstring& name) = 0;
    virtual void SetNativeCallHandler(NativeCallHandler handler) = 0;
    // The page's call to the host.
    virtual void NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply) = 0;
    // Goes to a handler that nothing installs: does nothing, and the reply is never called.
    virtual void NativeCall(const std::wstring& name, const Reply& reply) = 0;
    // The host's call to the page: reaches every script of the page on the window thread.
    virtual void CallScript(const std::wstring& name, const std::wstring& param, const Reply& reply) = 0;
    virtual void SetOpenWindowHandler(OpenWindowHandler handler) = 0;
    // Asks the host to open a window; the result is always empty.
    virtual std::shared_ptr<Window> OpenWindow(const std::wstring& url, const std::wstring& name,
                                               const std::wstring& features) = 0;
    // The same as SetSize.
    virtual void Resize(float width, float height) = 0;
    virtual void MouseMove(float x, float y) = 0;
    // The left button pressed and released.
    virtual void MouseDown(float x, float y) = 0;
    virtual void MouseUp(float x, float y) = 0;
    // The right button released.
    virtual void ContextMenu(float x, float y) = 0;
    virtual void Wheel(float x, float y, float deltaX, float deltaY) = 0;
    // code is the host's virtual-key code in decimal ("9" for Tab), key the character the key makes
    // (empty when none). Tab and Shift+Tab move the focus first.
    virtual void KeyDown(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                         const std::wstring& code, const std::wstring& key) = 0;
    virtual void KeyUp(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                       const std::wstring& code, const std::wstring& key) = 0;
    // Typed text.
    virtual void Input(const std::wstring& text) = 0;
    virtual std::wstring GetTitle() = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    // The DPI factor times the zoom.
    virtual float GetScale() = 0;

protected:
    // Not virtual: the shared pointer of CreateInstance deletes the implementation itself.
    ~Window() = default;
};

}  // namespace norvane::tessel
