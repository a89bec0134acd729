#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>

namespace norvane::tessel {
class RenderingContext;
}

namespace norvane::tessel::dom {

// A canvas being painted: the context to draw on and the size of the canvas's content box.
class RedrawEvent : public UiEvent {
public:
    RedrawEvent(EventType type, bool bubbles, bool cancelable);
    ~RedrawEvent() override;

    ObjectLocalPtr<RenderingContext> GetRenderingContext() const;
    float GetWidth() const;
    float GetHeight() const;

    void SetRenderingContext(ObjectLocalPtr<RenderingContext> context);
    void SetSize(float width, float height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
