#pragma once

#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"

#include <vector>

namespace norvane::tessel::dom {
class Element;
class Node;
struct NodeRenderState;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// The layout pass over the tree below <body>: every flex container shares its room among its children
// in one line or in wrapped lines, absolutely positioned children are placed, scroll ranges and
// scrollbars decided, and every box gets its window position, clip and paint rectangle; what changed
// is queued for repaint. A subtree that only moved is repositioned, not laid out again, and of a line
// of many children only the children that changed, those they move and those shown are placed.
class FlexLayout {
public:
    // What a change of its scrolling repaints of a box: nothing, the scrollbars where only the ranges
    // changed, or the whole box where the content moved or a scrollbar came or went.
    enum class ScrollRepaint { None, Scrollbars, Box };

    FlexLayout(Renderer& renderer, const Renderer::PassContext& pass);

    // Lays the element out with the context its parent hands it, and what below it needs it.
    void Layout(const ObjectLocalPtr<dom::Node>& node, const Renderer::LayoutContext& layout);

private:
    // A child that takes part in a line: its state and whether it is in flow.
    struct Item {
        dom::NodeRenderState* state;
        bool inFlow;
    };

    void LayoutBox(dom::Element& element, const Renderer::LayoutContext& layout);
    // For a packed line of many children whose box changed at most along the line: places the children
    // placed anew and those they move, and takes the box's bounds from the line state. False, having
    // changed nothing, where the line state cannot tell.
    bool RelayoutLine(dom::Element& element, const Renderer::LayoutContext& layout);
    // The box's own local box, overflow and clip marks and paint rectangle once its children are laid
    // out, and the repaint of what changed; overflow is the children's boxes with the padding box.
    void FinishBox(dom::Element& element, const Renderer::LayoutContext& layout, bool clips, const Rect& overflow,
                   const Rect& paintedBefore, ScrollRepaint scrollRepaint);
    // For an element whose box and children's sizes stayed: only the marked children below it.
    void LayoutMarkedChildren(dom::Element& element, const Renderer::LayoutContext& layout);
    // Only the window positions, for an element whose box did not change but moved or scrolled; of a
    // packed line only the children within the window before or after the move.
    void UpdatePositions(dom::Element& element, const Renderer::LayoutContext& layout);
    // True when every child went right after the one before it, with its start size.
    bool LayoutFlexLine(dom::Element& container);
    void LayoutFlexLines(dom::Element& container);
    static std::vector<dom::NodeRenderState*> InFlow(const std::vector<Item>& items);
    // The displayed children with their measured sizes, percentages resolved against the content box;
    // percentage tells whether one was.
    std::vector<Item> StartSizes(const dom::Element& container, bool& percentage) const;
    // One child's start size; true when a percentage gave it.
    static bool StartSize(dom::Node& child, const dom::NodeRenderState& container);
    // Whether a line with this free space puts every child right after the one before it.
    static bool IsPacked(const dom::NodeRenderState& container, float freeSpace, bool grows);
    // Grows or shrinks the children in flow along the main axis and places them there.
    void DistributeMain(const dom::NodeRenderState& container, const std::vector<dom::NodeRenderState*>& flow,
                        float freeSpace, float growSum, float shrinkSum, int count) const;
    void Justify(const dom::NodeRenderState& container, const std::vector<dom::NodeRenderState*>& flow,
                 float freeSpace, int count) const;
    void AlignCross(const dom::NodeRenderState& container, const std::vector<dom::NodeRenderState*>& flow,
                    float crossStart, float crossSize) const;
    static void AlignItem(const dom::NodeRenderState& container, dom::NodeRenderState& s, float crossStart,
                          float crossSize);
    // The box the children in flow fill, grown by their margins and the element's paddings.
    static Rect ContentBounds(const dom::Node& element, const Rect& start);
    // Places a text child below its parent and gives it its paint rectangle; unless always, only
    // when it moved.
    void PlaceText(dom::NodeRenderState& text, const dom::NodeRenderState& parent, const Rect& clip, bool always);
    // The window position of an element child; absolutely positioned ones from their offsets.
    static void PlaceElement(dom::Element& child, const dom::NodeRenderState& parent, const Offset& origin);
    // Where children with this clip show: within the clip, or the viewport where nothing clips them.
    Rect Window(const Rect& childClip) const;
    // Queues the rectangles for repaint unless the whole window is repainted.
    void Repaint(const Rect& rect);
    void Repaint(const Rect& before, const Rect& after);
    // The box's scrollbars, where it shows them.
    void RepaintScrollbars(const dom::NodeRenderState& s);

    Renderer& renderer_;
    const Renderer::PassContext& pass_;
};

}  // namespace norvane::tessel::detail
