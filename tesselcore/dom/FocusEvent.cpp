/*
 * Keeps the related target of a focus event in a private Impl; the destructor is defaulted here
 * because the unique_ptr can delete Impl only where that struct is complete.
 */
#include "tesselcore/dom/FocusEvent.h"

#include "tesselcore/dom/EventTarget.h"

namespace norvane::tessel::dom {

struct FocusEvent::Impl {
    ObjectLocalPtr<EventTarget> relatedTarget;
};

FocusEvent::FocusEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

FocusEvent::~FocusEvent() = default;

ObjectLocalPtr<EventTarget> FocusEvent::GetRelatedTarget() const
{
    return impl_->relatedTarget;
}

void FocusEvent::SetRelatedTarget(ObjectLocalPtr<EventTarget> target)
{
    impl_->relatedTarget = std::move(target);
}

}  // namespace norvane::tessel::dom
