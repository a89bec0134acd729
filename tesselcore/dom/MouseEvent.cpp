/*
 * Stores what mouse and wheel events report, in one private struct per class. A WheelEvent is a
 * MouseEvent with a second block: its own impl_ hides the one of the base, so its methods reach
 * just the two deltas, while position, movement and related target stay in the base's block.
 * Numbers start at zero and the related target at null.
 */
#include "tesselcore/dom/MouseEvent.h"

#include "tesselcore/dom/EventTarget.h"

namespace norvane::tessel::dom {

struct MouseEvent::Impl {
    float pageX = 0;
    float pageY = 0;
    float movementX = 0;
    float movementY = 0;
    // An owning handle: the related target stays alive for as long as the event refers to it.
    ObjectLocalPtr<EventTarget> relatedTarget;
};

MouseEvent::MouseEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

MouseEvent::~MouseEvent() = default;

float MouseEvent::GetPageX() const
{
    return impl_->pageX;
}

float MouseEvent::GetPageY() const
{
    return impl_->pageY;
}

float MouseEvent::GetMovementX() const
{
    return impl_->movementX;
}

float MouseEvent::GetMovementY() const
{
    return impl_->movementY;
}

ObjectLocalPtr<EventTarget> MouseEvent::GetRelatedTarget() const
{
    return impl_->relatedTarget;
}

void MouseEvent::SetPage(float x, float y)
{
    impl_->pageX = x;
    impl_->pageY = y;
}

void MouseEvent::SetMovement(float x, float y)
{
    impl_->movementX = x;
    impl_->movementY = y;
}

void MouseEvent::SetRelatedTarget(ObjectLocalPtr<EventTarget> target)
{
    impl_->relatedTarget = std::move(target);
}

struct WheelEvent::Impl {
    float deltaX = 0;
    float deltaY = 0;
};

WheelEvent::WheelEvent(EventType type, bool bubbles, bool cancelable)
    : MouseEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

WheelEvent::~WheelEvent() = default;

float WheelEvent::GetDeltaX() const
{
    return impl_->deltaX;
}

float WheelEvent::GetDeltaY() const
{
    return impl_->deltaY;
}

void WheelEvent::SetDelta(float x, float y)
{
    impl_->deltaX = x;
    impl_->deltaY = y;
}

}  // namespace norvane::tessel::dom
