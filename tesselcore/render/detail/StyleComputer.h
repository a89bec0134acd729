#pragma once

#include "tesselcore/render/ComputedStyle.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <string>

namespace norvane::tessel::dom {
class Element;
class NodeBackgroundImage;
struct NodeRenderState;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// The style pass of one node: matches an element against the scope its parent hands on (one merged
// declaration per element signature, cached in the scope), opens the own scope of a closed shadow
// host, and converts what the element then sees into the typed fields of its render state; a text
// node takes the text style of its parent. A restyle that changes what the children take from the
// element marks those children for restyling, and no others: the pass reaches below a restyled
// element only where its values reach. A restyle of an element that changes only what paints queues
// its box for repaint and takes back its restyle mark, so that the layout passes leave it alone.
class StyleComputer {
public:
    StyleComputer(Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context,
                  const Renderer::PassContext& pass, const Renderer::ChildContext& child);

    void Compute(const ObjectLocalPtr<dom::Node>& node);

private:
    struct Shown;

    void ComputeElement(dom::Element& element);
    // Matches the element and converts what it then sees into its render state.
    void ConvertElement(dom::Element& element);
    // The restyle changed what the element showed, and only in what paints, not in what sizes or places
    // a box.
    bool OnlyRepaints(const dom::Element& element, const Shown& before) const;
    void ComputeText();
    // Marks the children whose inherited or copied values differ between before and the new style.
    void MarkChildren(dom::Element& element, const dom::ComputedStyle& before);
    // The scope of the element's style text, unless it has one of this generation.
    void UpdateShadowScope(dom::Element& element);
    // The merged declaration of the element's signature in the received scope.
    dom::NodeStyleContext::MatchEntry Match(const dom::Element& element) const;
    // The typed values of what the element sees over its parent's style.
    dom::ComputedStyle ConvertValues(const dom::Element& element) const;
    void ComputeBackgroundImage(const dom::Element& element);
    ObjectLocalPtr<dom::NodeBackgroundImage> MakeBackgroundImage(const dom::Element& element,
                                                                 const std::wstring& value) const;
    void ComputeBoxShadow(const dom::Element& element);
    std::int32_t Cursor(const dom::Element& element) const;

    Renderer& renderer_;
    const ObjectLocalPtr<RenderingContext>& context_;
    const Renderer::PassContext& pass_;
    const Renderer::ChildContext& child_;
    // The node being computed and its parent's, or a default state for a node without parent.
    dom::NodeRenderState* state_ = nullptr;
    const dom::NodeRenderState* parent_ = nullptr;
    bool hasParent_ = false;
};

}  // namespace norvane::tessel::detail
