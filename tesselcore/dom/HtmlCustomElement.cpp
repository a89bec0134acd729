/*
 * Backs host-defined elements with their texts, their parsed template and a link to the page that
 * is made on connection. SetConnected drives the life of an element: it stores the document and
 * window weakly and runs OnConnected, and on disconnection it runs OnDisconnected and then clears
 * the tasks. Tasks and timers use the window stored at connection, while native calls, navigation
 * and global style sheets reach it through the document and do nothing once that is gone. Custom
 * events all leave through Propagate, and size changes are found by a posted measurement.
 */
#include "tesselcore/dom/HtmlCustomElement.h"

#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/detail/LifeBoundJob.h"

namespace norvane::tessel::dom {

struct HtmlCustomElement::Impl {
    std::wstring tagName;
    std::wstring styleText;
    std::wstring templateText;
    bool connected = false;
    bool initialized = false;
    float lastContentWidth = 0;
    float lastContentHeight = 0;
    Query templateNodes;
    // Weak, so an element that something else keeps alive prolongs neither its window nor its
    // document. Disconnecting leaves both pointers set; the next connection to a document replaces
    // them.
    std::weak_ptr<Window> window;
    ObjectLocalWeakPtr<Document> document;
};

HtmlCustomElement::HtmlCustomElement(const std::wstring& tagName, const std::wstring& styleText,
                                     const std::wstring& templateText, bool openShadowRoot)
    : impl_(new Impl)
{
    impl_->tagName = tagName;
    impl_->styleText = styleText;
    impl_->templateText = templateText;
    SetShadowRootMode(openShadowRoot ? OpenShadowRoot : ClosedShadowRoot);
    // An empty template has no nodes; it needs no parser, so elements without one need no library.
    if (!templateText.empty()) {
        impl_->templateNodes = Query(templateText);
    }
}

HtmlCustomElement::~HtmlCustomElement()
{
    // The subclass is gone already, so only this class's part of the disconnection is left to do.
    if (impl_->connected) {
        impl_->connected = false;
        // The window keeps jobs and timers under the element's uuid, so they have to be dropped
        // there; the window itself may have ended first.
        if (const std::shared_ptr<Window> window = StoredWindow()) {
            window->ClearTasks(GetUuid());
        }
    }
}

std::wstring HtmlCustomElement::GetNodeName() const
{
    return impl_->tagName;
}

std::wstring HtmlCustomElement::GetStyleString() const
{
    return impl_->styleText;
}

std::wstring HtmlCustomElement::GetTemplateString() const
{
    return impl_->templateText;
}

bool HtmlCustomElement::IsInitialized() const
{
    return impl_->initialized;
}

ObjectLocalPtr<Document> HtmlCustomElement::GetDocument() const
{
    return impl_->document.Lock();
}

std::shared_ptr<Window> HtmlCustomElement::GetWindow() const
{
    const ObjectLocalPtr<Document> document = GetDocument();
    return document ? document->GetDefaultView() : nullptr;
}

// Does not go through the document, so the tasks can still be cleared when the document is gone
// but its window lives.
std::shared_ptr<Window> HtmlCustomElement::StoredWindow() const
{
    return impl_->window.lock();
}

Query HtmlCustomElement::GetShadowRoot() const
{
    Query root(GetElementLocalPtr());
    root.SetShadowRootMode(IsCloseShadowRoot());
    return root;
}

Query HtmlCustomElement::GetTemplate() const
{
    return impl_->templateNodes;
}

std::wstring HtmlCustomElement::GetCssCustomVariable(const std::wstring& name) const
{
    const ObjectLocalPtr<NodeStyleContext>& context = GetRenderState().styleContext;
    return context ? context->GetCssCustomVariable(name) : std::wstring();
}

void HtmlCustomElement::Propagate(bool bubbles, bool cancelable, const std::wstring& uri, const std::wstring& param,
                                  const std::wstring& name, const std::string& data)
{
    // Tests the stored document, not the connected flag, so OnDisconnected can still send a last
    // event while the document lives.
    if (!GetDocument()) {
        return;
    }
    ObjectLocalPtr<CustomEvent> event(new CustomEvent(EventType::Custom, bubbles, cancelable));
    event->SetTarget(GetElementLocalPtr());
    event->SetUri(uri);
    event->SetParam(param);
    event->SetString(name);
    event->SetData(data);
    PropagateEvent(event);
}

void HtmlCustomElement::SendEvent(const std::wstring& uri, const std::wstring& param, bool bubbles)
{
    // The uri form fills uri and param and leaves name and data empty; the three forms below do
    // the reverse and pass false for cancelable.
    Propagate(bubbles, true, uri, param, std::wstring(), std::string());
}

void HtmlCustomElement::SendEvent(const std::wstring& name, const std::string& data, bool bubbles)
{
    Propagate(bubbles, false, std::wstring(), std::wstring(), name, data);
}

void HtmlCustomElement::SendEvent(const std::wstring& name, bool bubbles)
{
    SendEvent(name, std::string(), bubbles);
}

void HtmlCustomElement::SendEvent(const std::string& data, bool bubbles)
{
    SendEvent(std::wstring(), data, bubbles);
}

void HtmlCustomElement::Post(std::function<void()>&& job, bool fullRedraw)
{
    // The job is handed over as it is, not bound to the element's life as the timers are: whatever
    // it captures must stay valid until it has run or been dropped. Without a window it is
    // discarded unrun.
    if (const std::shared_ptr<Window> window = StoredWindow()) {
        window->Post(GetUuid(), std::move(job), fullRedraw);
    }
}

int HtmlCustomElement::SetTimeout(std::function<void()>&& fn, int milliseconds)
{
    // The flag is needed besides the window, which stays stored after a disconnection: a timer
    // asked for in OnDisconnected gets 0, since the flag is cleared before that hook runs.
    const std::shared_ptr<Window> window = impl_->connected ? StoredWindow() : nullptr;
    return window ? window->SetTimeout(GetUuid(), detail::BindToLife(*this, std::move(fn)), milliseconds) : 0;
}

int HtmlCustomElement::SetInterval(std::function<void()>&& fn, int milliseconds)
{
    const std::shared_ptr<Window> window = impl_->connected ? StoredWindow() : nullptr;
    return window ? window->SetInterval(GetUuid(), detail::BindToLife(*this, std::move(fn)), milliseconds) : 0;
}

void HtmlCustomElement::ClearTimeout(int id)
{
    // Needs no connected check, so a timer can also be cleared from within OnDisconnected.
    if (const std::shared_ptr<Window> window = StoredWindow()) {
        window->ClearTimeout(GetUuid(), id);
    }
}

void HtmlCustomElement::ClearInterval(int id)
{
    if (const std::shared_ptr<Window> window = StoredWindow()) {
        window->ClearInterval(GetUuid(), id);
    }
}

void HtmlCustomElement::NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        window->NativeCall(name, param, reply);
    }
}

void HtmlCustomElement::NativeCall(const std::wstring& name, const Reply& reply)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        window->NativeCall(name, reply);
    }
}

void HtmlCustomElement::SetLocation(std::wstring path)
{
    // Held for the whole call, as the window comes from this document and the path is resolved
    // against its address.
    const ObjectLocalPtr<Document> document = GetDocument();
    const std::shared_ptr<Window> window = document ? document->GetDefaultView() : nullptr;
    if (window) {
        window->Load(ResourceLoader::ResolveUrl(path, document->GetUrl()));
    }
}

void HtmlCustomElement::SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        window->SetGlobalStyleSheet(name, url);
    }
}

void HtmlCustomElement::SetConnected(bool connected)
{
    if (connected == impl_->connected) {
        return;
    }
    // Set before either hook runs: OnConnected can then set timers, and a hook that leads to the
    // same SetConnected call again returns at the check above instead of recursing.
    impl_->connected = connected;
    if (connected) {
        const ObjectLocalPtr<Node> root = GetRootNode();
        // Both links are stored before OnConnected, so the hook can already send events, post
        // tasks and call the host.
        if (root && root->GetNodeName() == L"#document") {
            const ObjectLocalPtr<Document> document = root.Cast<Document>();
            impl_->document = document;
            impl_->window = document->GetDefaultView();
        }
        OnConnected();
        impl_->initialized = true;
        return;
    }
    // The hook runs before the tasks are cleared, so a job it posts is dropped along with the
    // older ones.
    OnDisconnected();
    if (const std::shared_ptr<Window> window = StoredWindow()) {
        window->ClearTasks(GetUuid());
    }
}

bool HtmlCustomElement::IsConnected() const
{
    return impl_->connected;
}

void HtmlCustomElement::CheckSizeChanged()
{
    // Post itself does not look at the flag, and only a connected element has a later
    // disconnection to drop the job that holds it.
    if (!impl_->connected) {
        return;
    }
    // The job holds the element: it measures after the batch that placed it, and disconnecting drops it.
    const ObjectLocalPtr<HtmlCustomElement> self = GetElementLocalPtr().Cast<HtmlCustomElement>();
    Post([self] { self->MeasureContent(); }, false);
}

void HtmlCustomElement::MeasureContent()
{
    const Query root = GetShadowRoot();
    const float width = root.ContentWidth();
    const float height = root.ContentHeight();
    // Compared exactly, so only a real change is reported: measurements of 0 by 0, 200 by 50 and
    // 200 by 50 again call OnSizeChanged once, for the second.
    if (width == impl_->lastContentWidth && height == impl_->lastContentHeight) {
        return;
    }
    // Stored before the hook, so a measurement that the hook itself brings about compares with the
    // new size and does not report it twice.
    impl_->lastContentWidth = width;
    impl_->lastContentHeight = height;
    OnSizeChanged();
}

void HtmlCustomElement::OnConnected()
{
}

void HtmlCustomElement::OnDisconnected()
{
}

void HtmlCustomElement::OnSizeChanged()
{
}

void HtmlCustomElement::OnMoveChanged()
{
}

void HtmlCustomElement::OnCall(const std::wstring&, const std::wstring&, const Reply&)
{
}

}  // namespace norvane::tessel::dom
