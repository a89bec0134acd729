#pragma once

#include "tesselcore/dom/EventType.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>

namespace norvane::tessel::dom {

class EventTarget;

// One occurrence of an event, made for one propagation. Its producer fills the fields that have no
// public meaning for listeners (target, phase, the kind's data) through the setters before it propagates.
class Event : public Object {
public:
    Event(EventType type, bool bubbles, bool cancelable);
    ~Event() override;

    EventType GetType() const;
    // Milliseconds since 1970-01-01 00:00 UTC when the event was made.
    long long GetTimestamp() const;
    bool GetBubbles() const;
    bool GetCancelable() const;
    ObjectLocalPtr<EventTarget> GetCurrentTarget() const;
    ObjectLocalPtr<EventTarget> GetTarget() const;
    EventPhase GetEventPhase() const;
    bool IsDefaultPrevented() const;
    bool IsPropagationStopped() const;
    bool IsImmediatePropagationStopped() const;

    // For cancelable and non-cancelable events alike.
    void PreventDefault();
    // Only on a cancelable event: the walk reaches no further node.
    void StopPropagation();
    // Only on a cancelable event: also skips the current node's remaining listeners.
    void StopImmediatePropagation();

    // Producers with a clock of their own stamp their events with it.
    void SetTimestamp(long long timestamp);
    void SetCurrentTarget(ObjectLocalPtr<EventTarget> target);
    void SetTarget(ObjectLocalPtr<EventTarget> target);
    void SetEventPhase(EventPhase phase);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The base of every concrete event kind, and the kind of the resize event.
class UiEvent : public Event {
public:
    using Event::Event;
};

}  // namespace norvane::tessel::dom
