#pragma once

#include "tesselcore/dom/HtmlElement.h"
#include "tesselcore/dom/Query.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace norvane::tessel {
class Window;
}

namespace norvane::tessel::dom {

class Document;

// The base of every element whose tag the host program defines: a tag name, a style text and a
// template parsed at construction, the hooks of its life in a document, and the services through
// which it reaches its page (custom events), its window (tasks, timers, navigation, global style
// sheets) and the host (native calls). Its own children are its shadow content.
//
// The style pass connects it each time it styles it; leaving the document disconnects it. A C++ base
// destructor cannot reach a subclass's OnDisconnected: whatever ends a connected element (removal,
// unload, the end of the tree that holds it) disconnects it first. Window thread only.
class HtmlCustomElement : public HtmlElement {
public:
    using Reply = std::function<void(const std::wstring& result)>;

    // Parses the template text at once (what the parser throws leaves the constructor); the element
    // has an open shadow root when openShadowRoot is true, else a closed one.
    HtmlCustomElement(const std::wstring& tagName, const std::wstring& styleText, const std::wstring& templateText,
                      bool openShadowRoot);
    // Drops the element's tasks and timers when it is still connected.
    ~HtmlCustomElement() override;

    // The tag name exactly as given.
    std::wstring GetNodeName() const override;

    std::wstring GetStyleString() const override;
    std::wstring GetTemplateString() const;
    // True once the first OnConnected has returned.
    bool IsInitialized() const;
    // The document last connected to; empty before the first connection and once it is gone.
    ObjectLocalPtr<Document> GetDocument() const;
    // The window of that document.
    std::shared_ptr<Window> GetWindow() const;
    // A Query of the element itself that reaches its shadow content.
    Query GetShadowRoot() const;
    // The nodes parsed from the template, the same ones each time; detached until appended.
    Query GetTemplate() const;
    // A custom variable ("--name") of the element's own style scope; empty before the style pass made
    // one or when it is not defined there.
    std::wstring GetCssCustomVariable(const std::wstring& name) const;

    // Custom events from this element into the page; nothing before the first connection or once the
    // document is gone. The uri form is cancelable and is what Query::Custom(uri) hears; the others are not.
    void SendEvent(const std::wstring& uri, const std::wstring& param, bool bubbles);
    void SendEvent(const std::wstring& name, const std::string& data, bool bubbles);
    void SendEvent(const std::wstring& name, bool bubbles);
    void SendEvent(const std::string& data, bool bubbles);

    // A task under the element's uuid through the window stored at connection; disconnecting drops it.
    void Post(std::function<void()>&& job, bool fullRedraw);
    // Timers under the element's uuid, only while connected; they fire only while the element lives.
    // The window's timer id, or 0 when none was set.
    int SetTimeout(std::function<void()>&& fn, int milliseconds);
    int SetInterval(std::function<void()>&& fn, int milliseconds);
    void ClearTimeout(int id);
    void ClearInterval(int id);
    // Through the window of the document: the host's handler runs at once, the reply later as a task
    // of the window thread.
    void NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply);
    // Reaches a handler that nothing installs: does nothing.
    void NativeCall(const std::wstring& name, const Reply& reply);
    // Loads the page at path, taken relative to the document's location, in place of the document.
    void SetLocation(std::wstring path);
    void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url);

    // Called by the style pass with true each time it styles the element, and with false when the
    // element leaves the document or stops being displayed; only a change does anything.
    void SetConnected(bool connected) final;
    bool IsConnected() const final;
    // Called after placement: queues a measurement of the content box that calls OnSizeChanged when
    // it differs from the size last reported (0 by 0 at first).
    void CheckSizeChanged();

protected:
    // The hooks; the defaults do nothing. OnAttributeChanged comes from Element and is called only
    // while connected.
    virtual void OnConnected();
    virtual void OnDisconnected();
    virtual void OnSizeChanged();
    // Nothing calls it.
    virtual void OnMoveChanged();
    // From Query::Call, CallAsync and CustomCall; the reply may be called at once or later.
    virtual void OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply);

private:
    friend class norvane::tessel::Query;

    // Makes the custom event, targets this element and propagates it.
    void Propagate(bool bubbles, bool cancelable, const std::wstring& uri, const std::wstring& param,
                   const std::wstring& name, const std::string& data);
    // The window stored at connection, when it lives.
    std::shared_ptr<Window> StoredWindow() const;
    void MeasureContent();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
