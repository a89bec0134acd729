#pragma once

#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

#include <cstdint>
#include <optional>

namespace norvane::tessel::dom {
class Node;
class NodeStackingContext;
class Text;
struct NodeRenderState;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// The painting passes of one frame: the stacking contexts from the root in z order, under each the
// nodes in flow in document order, clipped to the scroll containers and rounded corners and to the
// repaint region, then the tooltip on top of everything. Every node draws itself.
class PaintPass {
public:
    PaintPass(const Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context);

    // Returns how many nodes drew themselves.
    std::int64_t Paint();

private:
    void PaintStackingContext(const dom::NodeStackingContext& context);
    // The child contexts below z 0, or from z 0 up, in list order, clipped as their owner clips.
    void PaintChildContexts(const dom::NodeStackingContext& context, bool negative);
    void PaintNode(const ObjectLocalPtr<dom::Node>& node);
    // Intersects the clip with the node's content box, or its rounded border box.
    void ClipToNode(const dom::NodeRenderState& state);
    void PaintTooltip(dom::Text& tooltip);

    const Renderer& renderer_;
    ObjectLocalPtr<RenderingContext> context_;
    // The one rectangle of the repaint region, or the viewport when the whole window is painted.
    std::optional<Rect> region_;
    std::int64_t drawn_ = 0;
};

}  // namespace norvane::tessel::detail
