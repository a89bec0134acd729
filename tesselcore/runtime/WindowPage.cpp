/*
 * Swaps pages on the window thread and carries calls between page, scripts and host. A load reads
 * the new document first, then unloads the old page, creates the new one's scripts, attaches it to
 * the renderer and event processor, and runs the load hooks between two frames. A native call
 * keeps its reply in replies_ under an id and gives the host a ticket, whose answers and end come
 * back as posted tasks. The host's handlers are the state shared between threads, guarded by
 * mutex_.
 */
#include "tesselcore/runtime/WindowImpl.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/EventProcessor.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Script.h"
#include "tesselcore/runtime/detail/Singletons.h"

namespace norvane::tessel {

// Lives with the host for as long as it keeps the reply; its calls and its end reach the window
// thread as tasks, so that the reply, which may hold the page's handles, never leaves that thread.
class WindowImpl::ReplyTicket {
public:
    ReplyTicket(std::weak_ptr<WindowImpl> window, std::int32_t id) : window_(std::move(window)), id_(id) {}
    ReplyTicket(const ReplyTicket&) = delete;
    ReplyTicket& operator=(const ReplyTicket&) = delete;
    ~ReplyTicket()
    {
        // The lock keeps the window alive just for the post. The task holds a plain pointer
        // because it lies in the window's own queue, where an owning one would keep the window
        // alive by itself.
        if (const std::shared_ptr<WindowImpl> window = window_.lock()) {
            WindowImpl* const target = window.get();
            window->Post(std::wstring(), [target, id = id_] { target->DropReply(id); }, false);
        }
    }

    void Answer(const std::wstring& text) const
    {
        if (const std::shared_ptr<WindowImpl> window = window_.lock()) {
            WindowImpl* const target = window.get();
            window->Post(std::wstring(), [target, id = id_, text] { target->AnswerReply(id, text); }, false);
        }
    }

private:
    std::weak_ptr<WindowImpl> window_;
    std::int32_t id_;
};

void WindowImpl::Load(const std::wstring& url)
{
    Post(std::wstring(), [this, url] { HandleLoad(url); }, false);
}

void WindowImpl::Unload()
{
    Post(std::wstring(), [this] { HandleUnload(); }, false);
}

// The new document is read before the old page is touched, so a failed load or an empty handle
// leaves the current page showing.
void WindowImpl::HandleLoad(const std::wstring& url)
{
    ObjectLocalPtr<dom::Document> document;
    try {
        document = options_.loadDocument ? options_.loadDocument(url) : detail::StartedLoader()->LoadDocument(url);
    } catch (const Exception& failure) {
        TESSEL_LOG(Error) << failure.GetMessageAsString();
        return;
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << failure.what();
        return;
    }
    if (document) {
        ShowDocument(document);
    }
}

void WindowImpl::ShowDocument(const ObjectLocalPtr<dom::Document>& document)
{
    HandleUnload();
    document->SetWindow(weak_from_this());
    // Scripts are created before the first frame, but their OnLoad waits until document_, the
    // renderer and the event processor all have the new page.
    CreateScripts(document);
    document_ = document;
    if (renderer_) {
        renderer_->SetDocument(document);
    }
    eventProcessor_->SetDocument(document);
    // Each step on its own: a page element that fails in the first frame still lets the scripts load.
    DrawFrame(true);
    // A copy: a script may unload the page from its hook.
    const std::vector<ObjectLocalPtr<Script>> scripts = document->GetScripts();
    for (const ObjectLocalPtr<Script>& script : scripts) {
        RunJob([&script] { script->OnLoad(); });
    }
    DrawFrame(false);
}

void WindowImpl::DrawFrame(bool deferPaint)
{
    if (renderer_) {
        RunJob([this, deferPaint] { renderer_->Draw(deferPaint); });
    }
}

void WindowImpl::CreateScripts(const ObjectLocalPtr<dom::Document>& document)
{
    const ObjectLocalPtr<dom::HtmlHeadElement> head = document->GetHead();
    const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    if (!head || loader == nullptr) {
        return;
    }
    // A copy, so a factory registered meanwhile cannot disturb the loops. The set orders by
    // pointer, not by registration: if two factories know the same src, which one is asked first
    // is not fixed.
    const std::set<std::shared_ptr<ObjectFactory>> factories = loader->GetObjectFactories();
    for (ObjectLocalPtr<dom::Node> child = head->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetNodeType() != dom::NodeType::Element || child->GetNodeName() != L"script") {
            continue;
        }
        const auto& element = static_cast<const dom::Element&>(*child);
        if (element.GetAttribute(L"type") != L"application/exe") {
            continue;
        }
        const std::wstring src = element.GetAttribute(L"src");
        ObjectLocalPtr<Script> script;
        for (const std::shared_ptr<ObjectFactory>& factory : factories) {
            // A factory that throws is logged and leaves script empty, so the next one is asked. A
            // src that no factory accepts is skipped.
            RunJob([&] { script = factory->CreateScript(src); });
            if (script) {
                break;
            }
        }
        if (script) {
            document->GetScripts().push_back(script);
            script->SetDocument(document);
            script->SetWindow(weak_from_this());
        }
    }
}

void WindowImpl::HandleUnload()
{
    if (!document_) {
        return;
    }
    UnloadDocument();
    if (renderer_) {
        renderer_->SetDocument(nullptr);
    }
    eventProcessor_->SetDocument(nullptr);
}

// Needs a current page, which HandleUnload checks. The local handle keeps the document alive to
// the end, even once document_ is reset.
void WindowImpl::UnloadDocument()
{
    const ObjectLocalPtr<dom::Document> document = document_;
    savedFocus_.Reset();
    {
        const std::vector<ObjectLocalPtr<Script>> scripts = document->GetScripts();
        for (const ObjectLocalPtr<Script>& script : scripts) {
            RunJob([&script] { script->OnUnload(); });
            // Cleared after OnUnload, so tasks the hook itself queued under the script's uuid go
            // too.
            if (const std::shared_ptr<Window> window = script->GetWindow()) {
                window->ClearTasks(script->GetUuid());
            }
        }
        document->GetScripts().clear();
    }
    // The document lets go of its active, root and hovered elements while the tree is still whole;
    // the tree is emptied last.
    document->DropActiveElement();
    document->SetDocumentElement(nullptr);
    document->SetHoveredElement(nullptr);
    document->SetRootStackingContext(nullptr);
    document->SetRootStyleContext(nullptr);
    dom::Node::RemoveEventListenersRecursive(document);
    // Detaching the tree disconnects the custom elements: scripts hear of the unload first.
    document->RemoveAllChildren();
    document_.Reset();
}

void WindowImpl::SetNativeCallHandler(NativeCallHandler handler)
{
    std::lock_guard lock(mutex_);
    nativeCallHandler_ = std::move(handler);
}

void WindowImpl::SetOpenWindowHandler(OpenWindowHandler handler)
{
    std::lock_guard lock(mutex_);
    openWindowHandler_ = std::move(handler);
}

void WindowImpl::NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    // Called from a copy outside the lock: a handler that sets a new handler takes mutex_ again,
    // which would deadlock.
    NativeCallHandler handler;
    {
        std::lock_guard lock(mutex_);
        handler = nativeCallHandler_;
    }
    if (!handler) {
        return;
    }
    if (!reply) {
        handler(name, param, Reply());
        return;
    }
    const std::int32_t id = ++lastReplyId_;
    replies_.emplace(id, reply);
    // All copies of the host's callback share one ticket. If the first call gets id 1 and the host
    // answers twice, the reply runs twice; when the last copy goes, DropReply(1) removes it,
    // answered or not.
    auto ticket = std::make_shared<const ReplyTicket>(weak_from_this(), id);
    handler(name, param, [ticket](const std::wstring& text) { ticket->Answer(text); });
}

void WindowImpl::NativeCall(const std::wstring&, const Reply&)
{
}

void WindowImpl::AnswerReply(std::int32_t id, const std::wstring& text)
{
    const auto found = replies_.find(id);
    if (found == replies_.end()) {
        return;
    }
    // A copy: the reply may make native calls of its own, which add to the table.
    const Reply reply = found->second;
    reply(text);
}

void WindowImpl::DropReply(std::int32_t id)
{
    // Declared outside the search so that the reply is destroyed after its entry is erased: its
    // destructor may run code that reaches the table.
    Reply reply;
    if (const auto found = replies_.find(id); found != replies_.end()) {
        reply = std::move(found->second);
        replies_.erase(found);
    }
}

void WindowImpl::CallScript(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    // Every script of the page gets the same reply, so it may be answered more than once; without
    // a page it is not called at all.
    Post(std::wstring(), [this, name, param, reply] {
        if (!document_) {
            return;
        }
        const std::vector<ObjectLocalPtr<Script>> scripts = document_->GetScripts();
        for (const ObjectLocalPtr<Script>& script : scripts) {
            RunJob([&] { script->OnNativeCall(name, param, reply); });
        }
    }, false);
}

std::shared_ptr<Window> WindowImpl::OpenWindow(const std::wstring& url, const std::wstring& name,
                                               const std::wstring& features)
{
    OpenWindowHandler handler;
    {
        std::lock_guard lock(mutex_);
        handler = openWindowHandler_;
    }
    if (handler) {
        handler(url, name, features);
    }
    // The caller gets null with or without a handler, as the handler is told of the request but
    // its window is not passed back.
    return nullptr;
}

}  // namespace norvane::tessel
