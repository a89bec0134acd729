/*
 * Wraps the attached content in a popup element and closes it on the first press outside. Build
 * creates the detached element, SetOffset places it, and Open binds the listeners and then inserts
 * it. The handler of an opening works through the opening passed to it, never through the Popup,
 * which is why the object need not outlive Open.
 */
#include "tesselcore/ui/Popup.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/ui/detail/PopupState.h"

#include <utility>

namespace norvane::tessel::ui {

struct Popup::Impl : detail::PopupState {};

Popup::Popup()
    : impl_(new Impl)
{
}

Popup::Popup(Query& target)
    : AttachableControl(target), impl_(new Impl)
{
}

Popup::Popup(Query&& target)
    : AttachableControl(std::move(target)), impl_(new Impl)
{
}

Popup::~Popup() = default;

Popup& Popup::Build(const ObjectLocalPtr<dom::Document>& document, bool stopContextMenu)
{
    return Build(document, detail::PopupState::BodyOf(document), stopContextMenu);
}

Popup& Popup::Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent, bool stopContextMenu)
{
    RequireTarget();
    impl_->Keep(document, parent);
    impl_->element = detail::PopupState::MakePopupElement();
    if (stopContextMenu) {
        impl_->element.ContextMenu([](ObjectLocalPtr<dom::Event> event) { event->StopPropagation(); });
    }
    impl_->element.Append(GetTarget());
    return *this;
}

Popup& Popup::SetOffset(const tessel::Offset& offset)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->SetOffset(offset);
    return *this;
}

Popup& Popup::Open(dom::EventListener onClose)
{
    RequireBuilt(impl_->IsBuilt());
    const detail::PopupOpening opening(*impl_,
                                       {dom::EventType::MouseDown, dom::EventType::Wheel, dom::EventType::ContextMenu});
    // The local opening ends with this function, so the handler captures only onClose and gets its
    // opening as self. A press inside returns early and leaves the listeners waiting for the next
    // press.
    opening.Listen([onClose = std::move(onClose)](const detail::PopupOpening& self, const ObjectLocalPtr<dom::Event>& event) {
        if (self.IsInside(event)) {
            return;
        }
        // Once a close took the element out, this opening's press only clears its listeners.
        if (onClose && self.IsInDocument()) {
            // Called before Close, so onClose can still read the popup's content in place.
            onClose(event);
        }
        self.Close();
    });
    impl_->Insert();
    return *this;
}

Popup& Popup::Close(bool all)
{
    RequireTarget();
    detail::ClosePopups(GetTarget(), all);
    return *this;
}

}  // namespace norvane::tessel::ui
