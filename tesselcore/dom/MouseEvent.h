#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>

namespace norvane::tessel::dom {

// A pointer event with its position in page coordinates.
class MouseEvent : public UiEvent {
public:
    MouseEvent(EventType type, bool bubbles, bool cancelable);
    ~MouseEvent() override;

    float GetPageX() const;
    float GetPageY() const;
    float GetMovementX() const;
    float GetMovementY() const;
    ObjectLocalPtr<EventTarget> GetRelatedTarget() const;

    void SetPage(float x, float y);
    void SetMovement(float x, float y);
    void SetRelatedTarget(ObjectLocalPtr<EventTarget> target);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A wheel turn over the element under the pointer.
class WheelEvent : public MouseEvent {
public:
    WheelEvent(EventType type, bool bubbles, bool cancelable);
    ~WheelEvent() override;

    float GetDeltaX() const;
    float GetDeltaY() const;
    void SetDelta(float x, float y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
