#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel {

class Window;

namespace dom {
class Document;
}

// The native code-behind of one page: told when the page has loaded and before it unloads, called by
// the host through Window::CallScript, and given services to reach its window. A factory makes it
// for the src of a page-script element; the page's document owns it, and it holds its document and
// window only weakly. Everything runs on the page's window thread; the services do nothing (and
// return empty values) once the window is gone.
class Script : public Object {
public:
    using Reply = std::function<void(const std::wstring& result)>;

    Script();
    ~Script() override;

    std::shared_ptr<Window> GetWindow() const;
    // Empty once the document is gone.
    ObjectLocalPtr<dom::Document> GetDocument() const;
    // Loads the page at path, taken relative to this script's page, in place of that page.
    void SetLocation(std::wstring path);
    void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url);
    // The host's handler runs at once; the reply runs later as a task of the window thread.
    void NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply);
    // Always empty.
    std::shared_ptr<Window> OpenWindow(const std::wstring& url, const std::wstring& name, const std::wstring& features);
    // A task under the script's uuid, removed when the page unloads.
    void Post(std::function<void()>&& job, bool fullRedraw);
    // Timers under the script's uuid; they fire only while the script lives. 0 without a window.
    int SetTimeout(std::function<void()>&& fn, int milliseconds);
    void ClearTimeout(int id);
    int SetInterval(std::function<void()>&& fn, int milliseconds);
    void ClearInterval(int id);
    // The value of a custom variable ("--name") of the page's root style; empty before the first
    // style pass or when it is not defined.
    std::wstring GetCssCustomVariable(const std::wstring& name) const;

    // Bound by the page load.
    void SetWindow(std::weak_ptr<Window> window);
    void SetDocument(const ObjectLocalPtr<dom::Document>& document);

protected:
    // After the page has loaded and its first frame was drawn; the default does nothing.
    virtual void OnLoad();
    // When the page unloads, before its custom elements are disconnected; the default does nothing.
    virtual void OnUnload();
    // For each Window::CallScript of the host; the default does nothing and never replies.
    virtual void OnNativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply);

private:
    friend class WindowImpl;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel
