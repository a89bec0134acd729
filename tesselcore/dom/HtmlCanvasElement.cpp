#include "tesselcore/dom/HtmlCanvasElement.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/RedrawEvent.h"
#include "tesselcore/render/RenderingContextImpl.h"
#include "tesselcore/runtime/Window.h"

namespace norvane::tessel::dom {

namespace {

// Holds a protected base state of the context for as long as it lives, so that page code can neither
// restore below it nor leave its translation, clip or state behind, even when a listener throws.
class BaseState {
public:
    explicit BaseState(RenderingContext& context)
        : context_(context), impl_(dynamic_cast<RenderingContextImpl*>(&context))
    {
        if (impl_ != nullptr) {
            impl_->SaveBase();
        } else {
            context_.Save();
        }
    }
    ~BaseState()
    {
        if (impl_ != nullptr) {
            impl_->RestoreBase();
        } else {
            context_.Restore();
        }
    }
    BaseState(const BaseState&) = delete;
    BaseState& operator=(const BaseState&) = delete;

private:
    RenderingContext& context_;
    RenderingContextImpl* impl_;
};

}  // namespace

std::wstring HtmlCanvasElement::GetNodeName() const
{
    return L"canvas";
}

ObjectLocalPtr<Element> HtmlCanvasElement::CloneElement() const
{
    return ObjectLocalPtr<Element>(new HtmlCanvasElement);
}

void HtmlCanvasElement::Draw(ObjectLocalPtr<RenderingContext>& context)
{
    Element::Draw(context);
    if (!context) {
        return;
    }
    const NodeRenderState& state = GetRenderState();
    const float width =
        state.width - state.Style().borderLeftWidth - state.Style().borderRightWidth - state.verticalScrollbarWidth;
    const float height =
        state.height - state.Style().borderTopWidth - state.Style().borderBottomWidth - state.horizontalScrollbarHeight;
    ObjectLocalPtr<RedrawEvent> event(new RedrawEvent(EventType::Redraw, false, false));
    event->SetEventPhase(EventPhase::AtTarget);
    event->SetRenderingContext(context);
    event->SetSize(width, height);

    const BaseState base(*context);
    context->Translate(state.absoluteX + state.Style().borderLeftWidth, state.absoluteY + state.Style().borderTopWidth);
    context->Rect(0, 0, width, height);
    context->Clip();
    DispatchEvent(event);
}

void HtmlCanvasElement::Redraw()
{
    Document* document = FindDocument();
    if (document == nullptr) {
        return;
    }
    // A canvas never painted has an empty rectangle, which queues nothing.
    InvalidateRect(GetRenderState().paintedRect);
    // The task changes nothing itself; the frame the window thread runs after it repaints the rectangle.
    if (const std::shared_ptr<Window> window = document->GetDefaultView()) {
        window->SetVisible(false);
    }
}

}  // namespace norvane::tessel::dom
