/*
 * Connects a page's script object to its window and document. A service locks the weak window
 * reference into a local shared pointer, which keeps the window alive for the length of the call,
 * and then forwards to it. Tasks and timers carry the script's uuid, so that the window can tell
 * whose they are. SetWindow and SetDocument must have been called before the services have any
 * effect.
 */
#include "tesselcore/runtime/Script.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/detail/LifeBoundJob.h"

namespace norvane::tessel {

// Both references are weak because the document owns the script; a strong one back to it would
// form a cycle that is never freed.
struct Script::Impl {
    std::weak_ptr<Window> window;
    ObjectLocalWeakPtr<dom::Document> document;
};

Script::Script()
    : impl_(new Impl)
{
}

// Defined here, where Impl is complete, because the unique_ptr to it cannot be destroyed from the
// header's forward declaration.
Script::~Script() = default;

std::shared_ptr<Window> Script::GetWindow() const
{
    return impl_->window.lock();
}

ObjectLocalPtr<dom::Document> Script::GetDocument() const
{
    return impl_->document.Lock();
}

void Script::SetLocation(std::wstring path)
{
    const std::shared_ptr<Window> window = GetWindow();
    if (window == nullptr) {
        return;
    }
    // A relative path is resolved against the document's address; without a document the path goes
    // to the window as given.
    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        path = ResourceLoader::ResolveUrl(path, document->GetUrl());
    }
    window->Load(path);
}

void Script::SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        window->SetGlobalStyleSheet(name, url);
    }
}

void Script::NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        window->NativeCall(name, param, reply);
    }
}

std::shared_ptr<Window> Script::OpenWindow(const std::wstring& url, const std::wstring& name,
                                           const std::wstring& features)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        return window->OpenWindow(url, name, features);
    }
    return nullptr;
}

void Script::Post(std::function<void()>&& job, bool fullRedraw)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        // The job is passed on without the BindToLife wrapper that the timers get, so only the
        // uuid ties it to this script.
        window->Post(GetUuid(), std::move(job), fullRedraw);
    }
}

int Script::SetTimeout(std::function<void()>&& fn, int milliseconds)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        return window->SetTimeout(GetUuid(), detail::BindToLife(*this, std::move(fn)), milliseconds);
    }
    return 0;
}

void Script::ClearTimeout(int id)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        // The uuid is the one SetTimeout passed, so a timer has to be cleared through the script
        // that set it.
        window->ClearTimeout(GetUuid(), id);
    }
}

int Script::SetInterval(std::function<void()>&& fn, int milliseconds)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        return window->SetInterval(GetUuid(), detail::BindToLife(*this, std::move(fn)), milliseconds);
    }
    return 0;
}

void Script::ClearInterval(int id)
{
    if (const std::shared_ptr<Window> window = GetWindow()) {
        window->ClearInterval(GetUuid(), id);
    }
}

std::wstring Script::GetCssCustomVariable(const std::wstring& name) const
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return std::wstring();
    }
    const ObjectLocalPtr<dom::NodeStyleContext> context = document->GetRootStyleContext();
    return context ? context->GetCssCustomVariable(name) : std::wstring();
}

void Script::SetWindow(std::weak_ptr<Window> window)
{
    impl_->window = std::move(window);
}

void Script::SetDocument(const ObjectLocalPtr<dom::Document>& document)
{
    // Takes only a weak reference from the strong pointer, so binding does not prolong the
    // document's life.
    impl_->document = document;
}

void Script::OnLoad()
{
}

void Script::OnUnload()
{
}

void Script::OnNativeCall(const std::wstring&, const std::wstring&, const Reply&)
{
}

}  // namespace norvane::tessel
