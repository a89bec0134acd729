#pragma once

#include "tesselcore/render/ComputedStyle.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace norvane::tessel::dom {

class Node;
class NodeBackgroundImage;
class NodeBoxShadow;
class NodeStackingContext;
class NodeStyleContext;

// The bits of a node's state word. The document model sets the redo bits (0x1 to 0x400, and the
// changed child list) that the renderer reads and clears; the document node's word carries the
// document-wide bits 0x1 to 0x10.
namespace NodeState {
// Document: restyle, relayout and repaint the whole page.
inline constexpr std::uint64_t RedrawAll = 0x1;
// Link element: reload its sheet; document: gather the style sheets again.
inline constexpr std::uint64_t StyleSheetDirty = 0x2;
// Document: the active element changed.
inline constexpr std::uint64_t ActiveElementChanged = 0x4;
// Document: the tooltip changed, a paint is due.
inline constexpr std::uint64_t TooltipChanged = 0x8;
// Document: the focus display changed (the caret was restarted).
inline constexpr std::uint64_t FocusDisplayChanged = 0x10;
inline constexpr std::uint64_t LayoutDirty = 0x20;
inline constexpr std::uint64_t ChildLayoutDirty = 0x40;
inline constexpr std::uint64_t StyleDirty = 0x80;
inline constexpr std::uint64_t ChildStyleDirty = 0x100;
// The node's box or scroll offsets must be placed again.
inline constexpr std::uint64_t PositionDirty = 0x200;
inline constexpr std::uint64_t ChildPositionDirty = 0x400;
// Displayed and neither absolutely nor fixed positioned.
inline constexpr std::uint64_t InFlow = 0x800;
// Some descendant's box reaches outside this box, which does not clip it.
inline constexpr std::uint64_t OverflowsBox = 0x1000;
inline constexpr std::uint64_t HasHorizontalScrollbar = 0x2000;
inline constexpr std::uint64_t HasVerticalScrollbar = 0x4000;
inline constexpr std::uint64_t ClipsContent = 0x8000;
inline constexpr std::uint64_t HasBackground = 0x10000;
inline constexpr std::uint64_t HasBackgroundImage = 0x20000;
inline constexpr std::uint64_t HasBoxShadow = 0x40000;
inline constexpr std::uint64_t WidthFixed = 0x80000;
inline constexpr std::uint64_t HeightFixed = 0x100000;
// The measure pass gave a child another size, measured a text child again or found the child list
// changed: the layout pass lays the node out again rather than only the marked nodes below it.
inline constexpr std::uint64_t ChildMeasured = 0x200000;
inline constexpr std::uint64_t Hovered = 0x400000;
inline constexpr std::uint64_t StyleUsesHover = 0x800000;
// Focused: the element is the document's active element (the cascade's "active").
inline constexpr std::uint64_t Focused = 0x1000000;
inline constexpr std::uint64_t StyleUsesActive = 0x2000000;
inline constexpr std::uint64_t HorizontalThumbHovered = 0x4000000;
inline constexpr std::uint64_t HorizontalThumbDragged = 0x8000000;
inline constexpr std::uint64_t VerticalThumbHovered = 0x10000000;
inline constexpr std::uint64_t VerticalThumbDragged = 0x20000000;
// The caret's blink phase shows it.
inline constexpr std::uint64_t CaretShown = 0x40000000;
// A text node's text was cut with an ellipsis.
inline constexpr std::uint64_t TextEllipsis = 0x80000000;
// Children were inserted into, removed from or moved within the node: the siblings of a changed child
// take other places, so the layout pass places all the children again, not only the marked ones.
inline constexpr std::uint64_t ChildListChanged = 0x100000000;

// The node stands in its parent's list of marked children.
inline constexpr std::uint64_t ListedInParent = 0x8000000000000000;
// More children were marked than the node lists: the passes look at every child for marks.
inline constexpr std::uint64_t ManyChildrenMarked = 0x4000000000000000;
// The parent's line state holds the share the measure pass gave the node.
inline constexpr std::uint64_t CountedInLine = 0x2000000000000000;
// The parent's line state holds the share the layout pass gave the node where it placed it.
inline constexpr std::uint64_t PlacedInLine = 0x1000000000000000;

// A new node is styled in the next frame.
inline constexpr std::uint64_t Initial = StyleDirty | ChildStyleDirty;
}  // namespace NodeState

// The greatest of a set of numbers and how many members reach it: a member leaving keeps it known unless
// it was the last to reach it.
struct NodeLineExtreme {
    float value = 0;
    int count = 0;
};

// What the passes keep about the children of a flex container with many of them in one line, so that a
// change to a few of them is measured and placed without going over the others: sums and extremes of the
// children's shares, each added when a pass counts the child and taken away when it changes or leaves.
struct NodeLineState {
    // The measure pass's shares, of the children in flow: outer sizes along and across the line.
    int inFlow = 0;
    int outOfFlow = 0;
    int growing = 0;
    float mainSum = 0;
    NodeLineExtreme crossSize;
    // The layout pass's shares, across the line: the margin boxes of the children in flow and the local
    // boxes of all, the start edges negated.
    int placed = 0;
    int placedInFlow = 0;
    NodeLineExtreme boundsStart;
    NodeLineExtreme boundsEnd;
    NodeLineExtreme paintStart;
    NodeLineExtreme paintEnd;
    // What the children were last placed with: the box's inner size across the line, the window they
    // show in (their clip, or the viewport where nothing clips them), and whether every child went right
    // after the one before it.
    float innerCross = 0;
    Rect window;
    bool packed = false;
    // Where, along the line, the page positions of the children start: the box's less its scroll offset,
    // as the children were last moved with. Of a packed line only the children within the window then or
    // now are moved when the box moves or scrolls; the others keep page positions outside it until they
    // come into it.
    float base = 0;
    // The first child the last paint or move reached, where the next one starts looking.
    Node* firstShown = nullptr;
    // A share the sums cannot follow exactly (a size in percent or in fractions of a pixel, a negative
    // margin, a box reaching outside itself along the line), or an extreme whose last member left: the
    // line is counted anew at the next full layout.
    bool stale = false;
};

// The parts of a node's render state that few nodes have: the scroll offsets and ranges of a box whose
// content reaches outside it and its scrollbars' look, a tooltip's shift, the painting holders of a
// background image and a box shadow, and the line state of a box with many children.
struct NodeRareState {
    // The tooltip's shift from where the document put it to where it is painted.
    tessel::Offset paintOffset;
    float scrollLeft = 0;
    float scrollTop = 0;
    float scrollLeftMin = 0;
    float scrollLeftMax = 0;
    float scrollTopMin = 0;
    float scrollTopMax = 0;
    float scrollbarThumbRadius = 0;
    Color scrollbarTrackColor;
    Color scrollbarThumbColor;
    ObjectLocalPtr<NodeBackgroundImage> backgroundImage;
    ObjectLocalPtr<NodeBoxShadow> boxShadow;
    // Made by the layout pass for a flex line of many children.
    std::unique_ptr<NodeLineState> line;
};

// The layout data every node keeps: its state word, the computed style record the style pass gives
// it, the boxes the measure and layout passes write, the links to its stacking and style contexts and
// its rare parts.
// Lengths are CSS pixels.
struct NodeRenderState {
    std::uint64_t state = NodeState::Initial;

    // Shared with the nodes that compute the same style; the initial record until the first style pass.
    std::shared_ptr<const ComputedStyle> style = ComputedStyle::Initial();

    // Boxes. Widths and heights are border-box sizes.
    float measuredWidth = 0;
    float measuredHeight = 0;
    float width = 0;
    float height = 0;
    float previousWidth = 0;
    float previousHeight = 0;
    // Position of the border box within the parent's border box.
    float x = 0;
    float y = 0;
    // Position of the border box in page coordinates, after the scrolling of all ancestors. A child of a
    // packed line that stayed out of view while its line moved or scrolled keeps its position of
    // before, out of view too; Node::GetPagePosition gives its present one.
    float absoluteX = 0;
    float absoluteY = 0;
    Rect localBox;
    // The area the node covered in the last frame; empty for a node never painted.
    Rect paintedRect{0, 0, -1, -1};
    // Reserved for the scrollbars inside the border box.
    float verticalScrollbarWidth = 0;
    float horizontalScrollbarHeight = 0;
    // Made for the nodes that need one of its parts.
    std::unique_ptr<NodeRareState> rare;

    // The children marked since the layout pass last laid this node out, in the order of their marking,
    // so that the passes visit them without looking at every child; made with the first of them. A
    // node whose own layout is redone measures and places all its children and lists none.
    std::unique_ptr<std::vector<Node*>> markedChildren;

    // Weak: the context tree owns its contexts.
    ObjectLocalWeakPtr<NodeStackingContext> stackingContext;
    // The node's own style scope with its CSS custom variables; empty until the first style pass.
    ObjectLocalPtr<NodeStyleContext> styleContext;

    const ComputedStyle& Style() const { return *style; }
    // The node's own copy of its record, made first while other nodes share it.
    ComputedStyle& MutableStyle();

    // The rare parts, the defaults while the node has none.
    const NodeRareState& Rare() const;
    NodeRareState& MutableRare();

    // Puts a child marked for the passes in the list, unless it stands there already or there are too
    // many, which makes the node ManyChildrenMarked.
    void ListMarkedChild(Node& child);
    // A child leaving the node: out of the list, and its shares out of the line state.
    void ChildLeaving(Node& child);
    // Every child leaving the node.
    void ChildrenLeaving();
    // Empties the list once the layout pass has seen the children.
    void ClearMarkedChildren();

    bool Has(std::uint64_t bits) const { return (state & bits) != 0; }
    void Set(std::uint64_t bits) { state |= bits; }
    void Clear(std::uint64_t bits) { state &= ~bits; }
};

}  // namespace norvane::tessel::dom
