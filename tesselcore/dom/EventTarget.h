#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::dom {

using EventListener = std::function<void(ObjectLocalPtr<Event>)>;

// Something events are dispatched at: keeps named listeners per event type, runs them for the phase
// an event is in, and runs its own default action for the event.
class EventTarget : public Object {
public:
    EventTarget();
    EventTarget(const EventTarget&) = delete;
    EventTarget& operator=(const EventTarget&) = delete;
    ~EventTarget() override;

    // Replaces a listener of the same type, name and capture flag (the new one goes last). From the
    // eleventh live listener of one type on, each addition logs a warning; it is added all the same.
    virtual void AddEventListener(EventType type, const std::wstring& name, EventListener listener, bool capture);
    // Removes the listener of that type, name and capture flag; nothing when there is none.
    virtual void RemoveEventListener(EventType type, const std::wstring& name, bool capture);
    // Runs this target's listeners for the event's current phase and its default action: before the
    // listeners for KeyDown, KeyUp and Input, after them for every other type, and only while the
    // default is not prevented. Returns true.
    virtual bool DispatchEvent(ObjectLocalPtr<Event> event);

    // Removes every listener of every type.
    void ClearEventListeners();

protected:
    // The default action of this target for an event; the base does nothing.
    virtual void ProcessEvent(ObjectLocalPtr<Event>& event);

    // Gives this target a copy of every listener record of another (all types, names, flags).
    void CopyEventListeners(const EventTarget& source);

private:
    struct ListenerList;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
