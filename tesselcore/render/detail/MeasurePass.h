#pragma once

#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::dom {
class Element;
class Node;
class Text;
struct NodeRenderState;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// The measure pass over the tree below <body>: top-down it restyles what needs it, keeps the stacking
// contexts up to date, connects displayed custom elements and detaches what stopped being displayed;
// bottom-up it gives every node its measured size, fixed by CSS or from its content.
class MeasurePass {
public:
    MeasurePass(Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context, const Renderer::PassContext& pass);

    // Measures the node and what below it needs it; child is what the node's parent hands its children.
    void Measure(const ObjectLocalPtr<dom::Node>& node, const Renderer::ChildContext& child);

private:
    // Gives the node its place in the stacking contexts and the flow; false when it is not displayed.
    // An absolutely or fixed positioned node measures against the viewport: own gets its size.
    bool UpdateStacking(const ObjectLocalPtr<dom::Node>& node, const Renderer::ChildContext& child,
                        Renderer::ChildContext& own);
    void CreateRootContext(const ObjectLocalPtr<dom::Node>& body);
    void MeasureText(dom::Text& text, const Renderer::ChildContext& child);
    void MeasureElement(dom::Element& element, const Renderer::ChildContext& child);
    void FixSizes(dom::Element& element, const Renderer::ChildContext& child);
    // What the element hands its children.
    Renderer::ChildContext ChildContextOf(const dom::Node& node, const Renderer::ChildContext& child) const;
    // Skips the children that need nothing, finding the marked ones in the node's list where nothing
    // forces all of them; marks the node when a child's size changed, a text child was measured again
    // or its child list changed.
    void MeasureChildren(dom::Node& node, const Renderer::ChildContext& inner);
    // The size of the children in flow, as rows or columns, for the sides CSS leaves open.
    void SizeFromContent(dom::Node& node, const Renderer::ChildContext& inner);
    // The same size from the sums of a kept line state, for an element whose own box stands; false
    // when it keeps none.
    bool ResizeFromLine(dom::Element& element, const Renderer::ChildContext& child);
    // The sides CSS leaves open from the size of the content box.
    static void SetContentSize(dom::NodeRenderState& state, float contentWidth, float contentHeight);
    // The room a scrollbar that always shows takes.
    void ReserveScrollbars(dom::Element& element) const;

    Renderer& renderer_;
    ObjectLocalPtr<RenderingContext> context_;
    const Renderer::PassContext& pass_;
};

}  // namespace norvane::tessel::detail
