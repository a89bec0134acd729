#pragma once

#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::dom {
class Text;
struct NodeRenderState;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// Lays out the document's tooltip: a new one takes its style from the defaults and the page's
// "--tooltip-" custom properties and lays its text out within half the viewport; every frame its box
// goes beside the pointer, kept inside the viewport, and is queued for repaint.
class TooltipLayout {
public:
    TooltipLayout(Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context);

    void Layout(dom::Text& tooltip);

private:
    void ApplyStyle(dom::NodeRenderState& state) const;

    Renderer& renderer_;
    ObjectLocalPtr<RenderingContext> context_;
};

}  // namespace norvane::tessel::detail
