#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>

namespace norvane::tessel::dom {

// A focus change; the related target is the element on the other side of it.
class FocusEvent : public UiEvent {
public:
    FocusEvent(EventType type, bool bubbles, bool cancelable);
    ~FocusEvent() override;

    ObjectLocalPtr<EventTarget> GetRelatedTarget() const;
    void SetRelatedTarget(ObjectLocalPtr<EventTarget> target);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
