#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>

namespace norvane::tessel::dom {

// The change of an element's scroll offset, new minus old, delivered at the scrolled element only.
class ScrollEvent : public UiEvent {
public:
    ScrollEvent(EventType type, bool bubbles, bool cancelable);
    ~ScrollEvent() override;

    float GetDeltaX() const;
    float GetDeltaY() const;
    void SetDelta(float x, float y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
