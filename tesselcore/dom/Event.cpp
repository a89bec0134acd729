/*
 * Keeps the state of one event behind a private implementation: what it is, where it currently is
 * on its way and what listeners have asked for. The code only records these facts; whoever
 * dispatches the event must read the flags and act on them. No method sets a stop or prevented
 * flag back to false, so an event that has been stopped stays stopped.
 */
#include "tesselcore/dom/Event.h"

#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::dom {

struct Event::Impl {
    Impl(EventType type, bool bubbles, bool cancelable) : type(type), bubbles(bubbles), cancelable(cancelable) {}

    EventType type;
    // Taken at construction and kept unless SetTimestamp replaces it.
    long long timestamp = Utility::GetCurrentTimestamp();
    bool bubbles;
    bool cancelable;
    ObjectLocalPtr<EventTarget> currentTarget;
    ObjectLocalPtr<EventTarget> target;
    EventPhase phase = EventPhase::None;
    bool defaultPrevented = false;
    bool immediatePropagationStopped = false;
    bool propagationStopped = false;
};

Event::Event(EventType type, bool bubbles, bool cancelable)
    : impl_(new Impl(type, bubbles, cancelable))
{
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
Event::~Event() = default;

EventType Event::GetType() const
{
    return impl_->type;
}

long long Event::GetTimestamp() const
{
    return impl_->timestamp;
}

bool Event::GetBubbles() const
{
    return impl_->bubbles;
}

bool Event::GetCancelable() const
{
    return impl_->cancelable;
}

ObjectLocalPtr<EventTarget> Event::GetCurrentTarget() const
{
    return impl_->currentTarget;
}

ObjectLocalPtr<EventTarget> Event::GetTarget() const
{
    return impl_->target;
}

EventPhase Event::GetEventPhase() const
{
    return impl_->phase;
}

bool Event::IsDefaultPrevented() const
{
    return impl_->defaultPrevented;
}

bool Event::IsPropagationStopped() const
{
    return impl_->propagationStopped;
}

bool Event::IsImmediatePropagationStopped() const
{
    return impl_->immediatePropagationStopped;
}

void Event::PreventDefault()
{
    impl_->defaultPrevented = true;
}

void Event::StopPropagation()
{
    // On a non-cancelable event the request is dropped silently, so callers cannot assume that it
    // took effect.
    if (impl_->cancelable) {
        impl_->propagationStopped = true;
    }
}

void Event::StopImmediatePropagation()
{
    if (impl_->cancelable) {
        impl_->immediatePropagationStopped = true;
        // Sets the weaker flag too, so code that checks only IsPropagationStopped also ends its
        // walk.
        impl_->propagationStopped = true;
    }
}

void Event::SetTimestamp(long long timestamp)
{
    impl_->timestamp = timestamp;
}

void Event::SetCurrentTarget(ObjectLocalPtr<EventTarget> target)
{
    impl_->currentTarget = std::move(target);
}

void Event::SetTarget(ObjectLocalPtr<EventTarget> target)
{
    impl_->target = std::move(target);
}

void Event::SetEventPhase(EventPhase phase)
{
    impl_->phase = phase;
}

}  // namespace norvane::tessel::dom
