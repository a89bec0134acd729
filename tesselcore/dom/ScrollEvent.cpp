/*
 * Stores the two scroll deltas of an event in a private struct; both are 0 until SetDelta replaces
 * them together.
 */
#include "tesselcore/dom/ScrollEvent.h"

namespace norvane::tessel::dom {

struct ScrollEvent::Impl {
    float deltaX = 0;
    float deltaY = 0;
};

ScrollEvent::ScrollEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

// Deleting impl_ needs the full definition of Impl.
ScrollEvent::~ScrollEvent() = default;

float ScrollEvent::GetDeltaX() const
{
    return impl_->deltaX;
}

float ScrollEvent::GetDeltaY() const
{
    return impl_->deltaY;
}

void ScrollEvent::SetDelta(float x, float y)
{
    impl_->deltaX = x;
    impl_->deltaY = y;
}

}  // namespace norvane::tessel::dom
