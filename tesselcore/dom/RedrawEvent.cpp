/*
 * Stores what a paint event carries in a private struct made with the event. Until the setters
 * have run, the context is null and the size 0 by 0, so whoever raises the event fills it in
 * first.
 */
#include "tesselcore/dom/RedrawEvent.h"

#include "tesselcore/render/RenderingContext.h"

namespace norvane::tessel::dom {

struct RedrawEvent::Impl {
    ObjectLocalPtr<RenderingContext> context;
    float width = 0;
    float height = 0;
};

RedrawEvent::RedrawEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

// Defined here because unique_ptr can delete Impl only where its definition is known.
RedrawEvent::~RedrawEvent() = default;

ObjectLocalPtr<RenderingContext> RedrawEvent::GetRenderingContext() const
{
    return impl_->context;
}

float RedrawEvent::GetWidth() const
{
    return impl_->width;
}

float RedrawEvent::GetHeight() const
{
    return impl_->height;
}

void RedrawEvent::SetRenderingContext(ObjectLocalPtr<RenderingContext> context)
{
    impl_->context = std::move(context);
}

void RedrawEvent::SetSize(float width, float height)
{
    impl_->width = width;
    impl_->height = height;
}

}  // namespace norvane::tessel::dom
