/*
 * Gives flex children their sizes and positions, and finds window places, clips, scroll ranges and
 * the areas to repaint. Layout picks the cheapest path for an element: a full LayoutBox,
 * UpdatePositions when it merely moved or scrolled, or LayoutMarkedChildren when just descendants
 * changed; LayoutBox first tries RelayoutLine, which redoes part of a packed line. In a full
 * layout sizes are settled before window places, since scrollbars narrow the box and offsets are
 * clamped to the content. The dirty marks steer all of this and are cleared at the end.
 */
#include "tesselcore/render/detail/FlexLayout.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/render/NodeBoxShadow.h"
#include "tesselcore/render/detail/BoxStyle.h"
#include "tesselcore/render/detail/LineState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace norvane::tessel::detail {

namespace {

using cssom::CssPropertyName;
using dom::NodeRenderState;
namespace NodeState = dom::NodeState;

constexpr std::uint64_t kScrollbars = NodeState::HasHorizontalScrollbar | NodeState::HasVerticalScrollbar;
// The marks of a node, or the forcing of its parent, that repaint all it covered and covers.
constexpr std::uint64_t kRepaintMarks = NodeState::StyleDirty | NodeState::LayoutDirty | NodeState::PositionDirty;

// Its right edge, -1, lies left of its left edge, 0, which is how IsClipSet knows that there is no
// clip.
const Rect kNoClip(0, 0, -1, -1);

// One axis of a box: the horizontal one reads widths, x and the left and right edges, the vertical one
// heights, y and the top and bottom edges.
struct Axis {
    bool horizontal;

    float& Size(NodeRenderState& s) const { return horizontal ? s.width : s.height; }
    float Measured(const NodeRenderState& s) const { return horizontal ? s.measuredWidth : s.measuredHeight; }
    float& Position(NodeRenderState& s) const { return horizontal ? s.x : s.y; }
    float At(const NodeRenderState& s) const { return horizontal ? s.x : s.y; }
    float Length(const NodeRenderState& s) const { return horizontal ? s.width : s.height; }
    float MarginStart(const NodeRenderState& s) const
    {
        return horizontal ? s.Style().marginLeft : s.Style().marginTop;
    }
    float MarginEnd(const NodeRenderState& s) const
    {
        return horizontal ? s.Style().marginRight : s.Style().marginBottom;
    }
    // The border and padding before the content.
    float ContentStart(const NodeRenderState& s) const
    {
        return horizontal ? s.Style().borderLeftWidth + s.Style().paddingLeft
                          : s.Style().borderTopWidth + s.Style().paddingTop;
    }
    // The size without borders, paddings and the scrollbar that runs along the other axis.
    float Inner(const NodeRenderState& s) const
    {
        // A width of 200 with borders of 1, paddings of 10 and a vertical scrollbar of 8 leaves
        // 170. The result is not held at zero, so a box narrower than its edges gives a negative
        // size.
        return horizontal ? s.width - s.Style().borderLeftWidth - s.Style().borderRightWidth - s.Style().paddingLeft -
                                s.Style().paddingRight - s.verticalScrollbarWidth
                          : s.height - s.Style().borderTopWidth - s.Style().borderBottomWidth - s.Style().paddingTop -
                                s.Style().paddingBottom - s.horizontalScrollbarHeight;
    }
    std::uint64_t FixedMark() const { return horizontal ? NodeState::WidthFixed : NodeState::HeightFixed; }
};

bool IsReverse(std::int32_t direction)
{
    return direction == static_cast<std::int32_t>(cssom::FlexDirection::RowReverse) ||
           direction == static_cast<std::int32_t>(cssom::FlexDirection::ColumnReverse);
}

// What a box's scrolling shows: its offsets, its ranges and its scrollbars.
struct ScrollView {
    std::array<float, 2> offsets;
    std::array<float, 4> ranges;
    std::uint64_t scrollbars;
    std::array<float, 2> thickness;

    bool operator==(const ScrollView&) const = default;
};

ScrollView ScrollViewOf(const NodeRenderState& s)
{
    const dom::NodeRareState& r = s.Rare();
    return {{r.scrollLeft, r.scrollTop},
            {r.scrollLeftMin, r.scrollLeftMax, r.scrollTopMin, r.scrollTopMax},
            s.state & kScrollbars,
            {s.verticalScrollbarWidth, s.horizontalScrollbarHeight}};
}

FlexLayout::ScrollRepaint ScrollChange(const ScrollView& before, const NodeRenderState& s)
{
    const ScrollView after = ScrollViewOf(s);
    if (after == before) {
        return FlexLayout::ScrollRepaint::None;
    }
    // When just the ranges differ, the content stays where it was and repainting the scrollbars is
    // enough, as with a maximum going from 300 to 400 at an offset of 50.
    return after.offsets == before.offsets && after.scrollbars == before.scrollbars &&
                   after.thickness == before.thickness
               ? FlexLayout::ScrollRepaint::Scrollbars
               : FlexLayout::ScrollRepaint::Box;
}

// Raised to the minimum first, then lowered to the maximum; a node without rare part is at 0 in [0, 0].
void ClampScroll(NodeRenderState& s)
{
    if (dom::NodeRareState* r = s.rare.get()) {
        r->scrollLeft = std::min(std::max(r->scrollLeft, r->scrollLeftMin), r->scrollLeftMax);
        r->scrollTop = std::min(std::max(r->scrollTop, r->scrollTopMin), r->scrollTopMax);
    }
}

// A box whose content fits and that never scrolled keeps no rare part for its range.
void SetScrollRange(NodeRenderState& s, float leftMin, float leftMax, float topMin, float topMax)
{
    if (!s.rare && leftMin == 0 && leftMax == 0 && topMin == 0 && topMax == 0) {
        return;
    }
    dom::NodeRareState& r = s.MutableRare();
    r.scrollLeftMin = leftMin;
    r.scrollLeftMax = leftMax;
    r.scrollTopMin = topMin;
    r.scrollTopMax = topMax;
    // The old offset may lie outside the new range, as when content was removed, and is pulled
    // back at once.
    ClampScroll(s);
}

// The range the content bounds leave the box's padding box to scroll.
void SetScrollRange(NodeRenderState& s, const Rect& bounds, const Rect& start)
{
    // With a padding box ending at 200 and content ending at 260 the maximum is 60; content that
    // starts before the inner edge of the border gives a negative minimum.
    SetScrollRange(s, std::min(0.0f, bounds.left - s.Style().borderLeftWidth), std::max(0.0f, bounds.right - start.right),
                   std::min(0.0f, bounds.top - s.Style().borderTopWidth), std::max(0.0f, bounds.bottom - start.bottom));
}

// A scrollbar or hidden overflow keeps the children inside the element.
bool ClipsChildren(const dom::Element& element)
{
    // Reads the scrollbar marks, so LayoutBox asks it after they are decided. Overflow auto clips
    // through its marks: without a scrollbar it clips nothing.
    return element.GetRenderState().Has(kScrollbars) ||
           ReadOverflow(element, CssPropertyName::OverflowX) == OverflowMode::Hidden ||
           ReadOverflow(element, CssPropertyName::OverflowY) == OverflowMode::Hidden;
}

// The clip the children of the element are laid out in: the element's own cut with the one it got.
Rect ChildClip(const NodeRenderState& s, bool clips, const Rect& received)
{
    if (!clips) {
        return received;
    }
    Rect clip = PaddingBox(s);
    clip.Offset(s.absoluteX, s.absoluteY);
    // Cutting with a clip that is not set would leave an empty rectangle, as kNoClip ends left of
    // its start.
    if (IsClipSet(received)) {
        clip.Intersect(received);
    }
    return clip.IsEmpty() ? kNoClip : clip;
}

// Where the absolutely positioned descendants of the element are placed from.
Offset ContainingOrigin(const NodeRenderState& s, const Renderer::LayoutContext& layout)
{
    if (s.Style().position == static_cast<std::int32_t>(cssom::Position::Relative)) {
        return Offset(s.absoluteX, s.absoluteY);
    }
    return Offset(layout.originX, layout.originY);
}

// What a child element placed at its window position is laid out with: how far it moved from before,
// where the containing block of its absolute descendants is, and its clip.
Renderer::LayoutContext PlacedContext(const NodeRenderState& child, const Offset& before, const Offset& origin,
                                      const Rect& childClip)
{
    Renderer::LayoutContext context;
    // Measured against the place the child had before PlaceElement overwrote it, so callers must
    // copy that first. moved is what makes Layout visit a child that has no marks.
    context.dx = child.absoluteX - before.x;
    context.dy = child.absoluteY - before.y;
    context.moved = context.dx != 0 || context.dy != 0;
    context.originX = origin.x;
    context.originY = origin.y;
    // The ancestors' clip ends at an element out of flow: it and its descendants are laid out as
    // if there were none above it.
    context.clip = IsOutOfFlow(child) ? kNoClip : childClip;
    return context;
}

// The local box at the window position, cut by the clip the element got unless it is out of flow.
Rect PaintRect(const NodeRenderState& s, const Rect& clip)
{
    Rect rect = s.localBox;
    rect.Offset(s.absoluteX, s.absoluteY);
    if (!IsOutOfFlow(s) && IsClipSet(clip)) {
        rect.Intersect(clip);
    }
    return rect;
}

// The caller must know that there is a shadow and have set localBox, which is widened here. A box
// of 100 x 50 with spread 2, offset 4, 4 and blur 5 gets the shadow (2, 2, 106, 56) and, with a
// reach of 15, the blur (-13, -13, 121, 71).
void PlaceShadow(NodeRenderState& s)
{
    dom::NodeBoxShadow& shadow = *s.Rare().boxShadow;
    const float spread = shadow.spread.value;
    Rect rect(-spread, -spread, s.width + spread, s.height + spread);
    rect.Offset(shadow.offsetX.value, shadow.offsetY.value);
    const float reach = 3 * shadow.blur.value;
    shadow.shadowRect = rect;
    shadow.blurRect = Rect(rect.left - reach, rect.top - reach, rect.right + reach, rect.bottom + reach);
    s.localBox.Expand(shadow.blurRect);
}

// A custom element hears about a changed content size after the frame.
void CheckCustomSize(dom::Element& element)
{
    if (auto* custom = dynamic_cast<dom::HtmlCustomElement*>(&element)) {
        custom->CheckSizeChanged();
    }
}

bool Between(float value, float low, float high)
{
    return value >= low && value <= high;
}

}  // namespace

FlexLayout::FlexLayout(Renderer& renderer, const Renderer::PassContext& pass)
    : renderer_(renderer), pass_(pass)
{
}

// Chooses how much of the element to do again. Force flags, or a mark besides PositionDirty and
// the descendant marks, lead to LayoutBox, which covers the whole element. Otherwise a move or
// scroll updates places, and the remaining marks are followed down. An element with neither marks
// nor a move ends here, which keeps a frame's cost near the size of its change.
void FlexLayout::Layout(const ObjectLocalPtr<dom::Node>& node, const Renderer::LayoutContext& layout)
{
    if (node->GetNodeType() != dom::NodeType::Element) {
        return;
    }
    ++renderer_.Visits().laidOut;
    auto& element = static_cast<dom::Element&>(*node);
    const NodeRenderState& s = element.GetRenderState();
    const bool forced = pass_.restyleEverything || layout.sizeChanged || layout.forceRestyle || layout.forceMeasure ||
                        layout.forceLayout;
    if (forced || s.Has(kLayoutMarks & ~kDescendantMarks & ~NodeState::PositionDirty)) {
        LayoutBox(element, layout);
        return;
    }
    // Neither its box nor its children's sizes changed: its children keep their places in it, and move
    // only with it or with its scroll offsets.
    if (layout.moved || s.Has(NodeState::PositionDirty)) {
        UpdatePositions(element, layout);
    }
    // Also entered when PositionDirty alone is set: UpdatePositions leaves that mark, and
    // LayoutMarkedChildren clears it. Children that UpdatePositions already laid out have lost
    // their marks by now and are passed over.
    if (s.Has(kLayoutMarks)) {
        LayoutMarkedChildren(element, layout);
    }
}

void FlexLayout::LayoutMarkedChildren(dom::Element& element, const Renderer::LayoutContext& layout)
{
    NodeRenderState& s = element.GetRenderState();
    const Offset origin = ContainingOrigin(s, layout);
    const Rect childClip = ChildClip(s, ClipsChildren(element), layout.clip);
    // Held while it is laid out: a custom element that hears of its size may change the tree.
    const auto lay = [&](const ObjectLocalPtr<dom::Node>& child) {
        const NodeRenderState& c = child->GetRenderState();
        const Offset before(c.absoluteX, c.absoluteY);
        // An element out of flow is placed by its own left and top, which its restyle may have moved.
        if (IsOutOfFlow(c) && c.Has(NodeState::StyleDirty)) {
            PlaceElement(static_cast<dom::Element&>(*child), s, origin);
        }
        Layout(child, PlacedContext(c, before, origin, childClip));
    };
    const auto marked = [](const dom::Node& child) {
        const NodeRenderState& c = child.GetRenderState();
        return child.GetNodeType() == dom::NodeType::Element && !IsDisplayNone(c) && c.Has(kLayoutMarks);
    };
    // The mark is tested twice and not with an else: laying out the listed children may itself set
    // it, and then the walk further down finds the rest.
    if (!s.Has(NodeState::ManyChildrenMarked)) {
        // By index: a child marked while the list is laid out joins it at its end.
        for (std::size_t index = 0; s.markedChildren && index < s.markedChildren->size(); ++index) {
            dom::Node& child = *(*s.markedChildren)[index];
            if (marked(child)) {
                lay(child.GetObjectLocalPtr().Cast<dom::Node>());
            }
        }
    }
    // Too many to list: the rest are found by their marks.
    if (s.Has(NodeState::ManyChildrenMarked)) {
        for (const ObjectLocalPtr<dom::Node>* link = &element.FirstChild(); *link;) {
            if (!marked(**link)) {
                link = &(*link)->NextSibling();
                continue;
            }
            const ObjectLocalPtr<dom::Node> child = *link;
            lay(child);
            link = &child->NextSibling();
        }
    }
    s.Clear(kLayoutMarks);
    s.ClearMarkedChildren();
}

void FlexLayout::LayoutBox(dom::Element& element, const Renderer::LayoutContext& layout)
{
    // Tried first, as it touches few children; false means that it placed nothing and the full
    // layout has to run.
    if (RelayoutLine(element, layout)) {
        return;
    }
    NodeRenderState& s = element.GetRenderState();
    const Rect paintedBefore = s.paintedRect;
    const ScrollView scrollBefore = ScrollViewOf(s);
    // StartSize is about to overwrite the sizes; the loop that places the children compares with
    // these to tell which of them changed size and must lay out their own content again.
    for (ObjectLocalPtr<dom::Node> child = element.GetFirstChild(); child; child = child->GetNextSibling()) {
        NodeRenderState& c = child->GetRenderState();
        if (c.Has(NodeState::InFlow)) {
            c.previousWidth = c.width;
            c.previousHeight = c.height;
        }
    }
    const Offset origin = ContainingOrigin(s, layout);
    // Scrollbars are decided afresh, but the space reserved for them stays, so a bar that comes
    // back at the same thickness needs no second pass.
    s.Clear(kScrollbars);

    const OverflowMode overflowX = ReadOverflow(element, CssPropertyName::OverflowX);
    const OverflowMode overflowY = ReadOverflow(element, CssPropertyName::OverflowY);
    bool horizontalDecided = false;
    bool verticalDecided = false;
    bool packed = false;
    // Runs again when an auto scrollbar took room from the content. Each axis is decided once, so
    // there are at most three passes: one adds the first bar, the next a bar on the other axis
    // because of it, and the third changes nothing.
    for (;;) {
        packed = false;
        if (s.Style().display == static_cast<std::int32_t>(cssom::Display::Flex)) {
            if (s.Style().flexWrap != static_cast<std::int32_t>(cssom::FlexWrap::NoWrap)) {
                LayoutFlexLines(element);
            } else {
                packed = LayoutFlexLine(element);
            }
        }
        const Rect start = PaddingBox(s);
        const Rect bounds = ContentBounds(element, start);
        // Must come before the children are placed: it clamps the offsets that PlaceText and
        // PlaceElement subtract.
        SetScrollRange(s, bounds, start);

        // A scrollbar that "auto" adds narrows the box: its children are laid out once more.
        bool narrowed = false;
        const auto decide = [&](OverflowMode mode, bool overflows, bool& decided, std::uint64_t mark, float& reserve,
                                float size) {
            if (mode == OverflowMode::Scroll) {
                // Scroll shows its bar whether or not anything overflows and leaves the reserve
                // untouched, so it never asks for another pass.
                s.Set(mark);
            } else if (mode == OverflowMode::Auto && !decided && overflows) {
                decided = true;
                s.Set(mark);
                if (reserve != size) {
                    reserve = size;
                    narrowed = true;
                }
            }
        };
        decide(overflowX, bounds.left < start.left || bounds.right > start.right, horizontalDecided,
               NodeState::HasHorizontalScrollbar, s.horizontalScrollbarHeight, pass_.scrollbar.height);
        // Content 200 high in a padding box of 150 sets the vertical bar; with a bar 8 wide and
        // nothing reserved yet, the inner width falls by 8 and the loop goes round.
        decide(overflowY, bounds.top < start.top || bounds.bottom > start.bottom, verticalDecided,
               NodeState::HasVerticalScrollbar, s.verticalScrollbarWidth, pass_.scrollbar.width);
        if (!narrowed) {
            break;
        }
    }
    if (s.Has(kScrollbars)) {
        dom::NodeRareState& r = s.MutableRare();
        r.scrollbarThumbRadius = pass_.scrollbar.thumbRadius;
        r.scrollbarTrackColor = pass_.scrollbar.trackColor;
        r.scrollbarThumbColor = pass_.scrollbar.thumbColor;
    }
    const ScrollRepaint scrollRepaint = ScrollChange(scrollBefore, s);

    const bool clips = ClipsChildren(element);
    const Rect childClip = ChildClip(s, clips, layout.clip);
    Rect overflow = PaddingBox(s);
    int inFlow = 0;
    for (ObjectLocalPtr<dom::Node> child = element.GetFirstChild(); child; child = child->GetNextSibling()) {
        NodeRenderState& c = child->GetRenderState();
        if (child->GetNodeType() == dom::NodeType::Text) {
            PlaceText(c, s, layout.clip, true);
        } else if (child->GetNodeType() == dom::NodeType::Element && !IsDisplayNone(c)) {
            const Offset before(c.absoluteX, c.absoluteY);
            PlaceElement(static_cast<dom::Element&>(*child), s, origin);
            Renderer::LayoutContext inner = PlacedContext(c, before, origin, childClip);
            // Own marks are passed down as force flags, and flags received are passed on, so the
            // whole subtree is laid out again. This reads the marks of s, so FinishBox, which
            // clears them, has to stay after the loop.
            inner.forceMeasure = layout.forceMeasure || s.Has(NodeState::LayoutDirty);
            inner.forceRestyle = layout.forceRestyle || s.Has(NodeState::StyleDirty);
            inner.forceLayout = layout.forceLayout || s.Has(NodeState::PositionDirty);
            inner.sizeChanged = layout.sizeChanged || c.width != c.previousWidth || c.height != c.previousHeight;
            Layout(child, inner);
        } else {
            continue;
        }
        inFlow += c.Has(NodeState::InFlow) ? 1 : 0;
        // Also for an element out of flow: its clip, where it clips, depends on it.
        Rect box = c.localBox;
        // Moved into the parent's coordinates, from which the scroll offset is left out, so the
        // overflow does not change with scrolling.
        box.Offset(c.x, c.y);
        overflow.Expand(box);
    }
    const Axis cross{!IsRowDirection(s.Style().flexDirection)};
    // Records the line with the cross size and window it was laid out for; RelayoutLine compares
    // them in a later frame and gives up if they differ.
    CountLine(element, inFlow, cross.Inner(s), Window(childClip), packed);
    FinishBox(element, layout, clips, overflow, paintedBefore, scrollRepaint);
}

// Lays out a packed line again by placing just the children from the first change to where the old
// places fit once more. Conditions that could affect all children send it back to LayoutBox: a
// restyle or forced layout, a move, children out of flow, too many marks to list, or auto
// overflow, whose scrollbar could come or go and alter the box.
bool FlexLayout::RelayoutLine(dom::Element& element, const Renderer::LayoutContext& layout)
{
    NodeRenderState& s = element.GetRenderState();
    dom::NodeLineState* line = KeptLine(s);
    constexpr std::uint64_t kOwnChanges =
        NodeState::StyleDirty | NodeState::LayoutDirty | NodeState::PositionDirty | NodeState::ManyChildrenMarked;
    if (line == nullptr || !line->packed || line->outOfFlow > 0 || pass_.restyleEverything || layout.forceRestyle ||
        layout.forceMeasure || layout.forceLayout || layout.moved || s.Has(kOwnChanges) ||
        ReadOverflow(element, CssPropertyName::OverflowX) == OverflowMode::Auto ||
        ReadOverflow(element, CssPropertyName::OverflowY) == OverflowMode::Auto) {
        return false;
    }
    const bool row = IsRowDirection(s.Style().flexDirection);
    const Axis main{row};
    const Axis cross{!row};
    const bool clips = ClipsChildren(element);
    const Rect childClip = ChildClip(s, clips, layout.clip);
    // A line of 420 in a box of 500 leaves 80. Without growing children and from flex-start that
    // space stays at the end, so a change of the box to 450 moves nothing.
    const float freeSpace = main.Inner(s) - line->mainSum;
    // The box may have grown or shrunk along the line, which moves no child while they stay packed.
    if (cross.Inner(s) != line->innerCross || !(Window(childClip) == line->window) ||
        !IsPacked(s, freeSpace, line->growing > 0)) {
        return false;
    }
    const Rect paintedBefore = s.paintedRect;
    const ScrollView scrollBefore = ScrollViewOf(s);
    const Offset origin = ContainingOrigin(s, layout);
    const auto item = [](const dom::Node& child) {
        return child.GetNodeType() == dom::NodeType::Text ||
               (child.GetNodeType() == dom::NodeType::Element && !IsDisplayNone(child.GetRenderState()));
    };
    // Where each placed child's margin box ends: the next one starts there.
    const auto end = [&](const NodeRenderState& c) {
        // Summed in the grouping of the cursor below, as float results depend on it and are
        // compared with ==.
        return (main.At(c) - main.MarginStart(c)) + (main.MarginStart(c) + main.Length(c) + main.MarginEnd(c));
    };

    // The children placed anew are the listed ones not placed: inserted, resized, shown, hidden, or after
    // one that left. They and the children after them, up to where the places stand, are placed from
    // the end of the placed child before the first of them.
    const std::vector<dom::Node*> listed = s.markedChildren ? *s.markedChildren : std::vector<dom::Node*>();
    int pending = 0;
    const dom::Node* from = nullptr;
    bool fromFirst = false;
    // listed is a copy because laying out a child may add to the node's own list. For A placed and
    // B and C new, B finds A and C stops at B, which is not placed but listed, so the walk starts
    // after A.
    for (dom::Node* child : listed) {
        if (child->GetRenderState().Has(NodeState::PlacedInLine)) {
            continue;
        }
        ++pending;
        const dom::Node* before = child->GetPreviousSibling().Get();
        // A child placed anew before it finds the same start or an earlier one.
        while (before != nullptr && !before->GetRenderState().Has(NodeState::PlacedInLine) &&
               !before->GetRenderState().Has(NodeState::ListedInParent)) {
            before = before->GetPreviousSibling().Get();
        }
        if (before == nullptr) {
            fromFirst = true;
        } else if (before->GetRenderState().Has(NodeState::PlacedInLine) &&
                   (from == nullptr || main.At(before->GetRenderState()) < main.At(from->GetRenderState()))) {
            from = before;
        }
    }
    // Of children at one place along the line (empty ones), the first.
    while (!fromFirst && from != nullptr) {
        const dom::Node* earlier = from->GetPreviousSibling().Get();
        while (earlier != nullptr && !(item(*earlier) && earlier->GetRenderState().Has(NodeState::PlacedInLine))) {
            earlier = earlier->GetPreviousSibling().Get();
        }
        if (earlier == nullptr || end(earlier->GetRenderState()) != end(from->GetRenderState())) {
            break;
        }
        from = earlier;
    }
    if (pending > 0) {
        float cursor = fromFirst || from == nullptr ? main.ContentStart(s) : end(from->GetRenderState());
        ObjectLocalPtr<dom::Node> child = fromFirst || from == nullptr ? element.GetFirstChild() : from->GetNextSibling();
        for (; child; child = child->GetNextSibling()) {
            NodeRenderState& c = child->GetRenderState();
            const bool placed = c.Has(NodeState::PlacedInLine);
            // Counted before hidden children are passed over, as a child that was hidden is listed
            // too; a count that never reached zero would keep the early stop below from working.
            if (!placed && c.Has(NodeState::ListedInParent)) {
                --pending;
            }
            if (!item(*child)) {
                continue;
            }
            // With all changes behind it, a placed child that already stands where the cursor
            // would put it ends the walk: the children after it follow from its end and stand
            // right as well. If one child grew by 10 and nothing else changed, no such place comes
            // and the rest shift by 10.
            if (placed && pending == 0 && main.Position(c) == cursor + main.MarginStart(c)) {
                break;
            }
            // Taken out of the line while the child still has its old size and place; Place puts
            // it back once the new ones are set.
            Unplace(*line, *child, row);
            const Offset before(c.absoluteX, c.absoluteY);
            const bool outBefore = !ReachesWindow(*child, *line, row);
            const float acrossBefore = cross.At(c);
            c.previousWidth = c.width;
            c.previousHeight = c.height;
            StartSize(*child, s);
            main.Position(c) = cursor + main.MarginStart(c);
            cursor += main.MarginStart(c) + main.Size(c) + main.MarginEnd(c);
            AlignItem(s, c, cross.ContentStart(s), cross.Inner(s));
            // A child that only moves along the line, out of the window before and after, keeps its page
            // position out of view, as a scroll leaves it; Node::GetPagePosition gives its present one.
            if (placed && outBefore && !ReachesWindow(*child, *line, row) &&
                child->GetNodeType() == dom::NodeType::Element && !c.Has(kLayoutMarks) &&
                c.width == c.previousWidth && c.height == c.previousHeight && cross.At(c) == acrossBefore) {
                Place(*line, *child, row);
                continue;
            }
            if (child->GetNodeType() == dom::NodeType::Text) {
                PlaceText(c, s, layout.clip, true);
            } else {
                PlaceElement(static_cast<dom::Element&>(*child), s, origin);
                Renderer::LayoutContext inner = PlacedContext(c, before, origin, childClip);
                inner.sizeChanged = c.width != c.previousWidth || c.height != c.previousHeight;
                Layout(child, inner);
            }
            Place(*line, *child, row);
        }
    }
    // The listed children that kept their places.
    for (dom::Node* listedChild : listed) {
        const NodeRenderState& c = listedChild->GetRenderState();
        // Children laid out in the walk above have lost their marks, so they are not laid out
        // twice. The place given as before is the present one, so these count as not moved.
        if (listedChild->GetNodeType() == dom::NodeType::Element && !IsDisplayNone(c) && c.Has(kLayoutMarks)) {
            const ObjectLocalPtr<dom::Node> child = listedChild->GetObjectLocalPtr().Cast<dom::Node>();
            Layout(child, PlacedContext(c, Offset(c.absoluteX, c.absoluteY), origin, childClip));
        }
    }

    // The first and the last child bound the line along it, the extremes across it.
    const dom::Node* first = element.FirstChild().Get();
    while (first != nullptr && !item(*first)) {
        first = first->NextSibling().Get();
    }
    const dom::Node* last = element.GetLastChild().Get();
    while (last != nullptr && !item(*last)) {
        last = last->GetPreviousSibling().Get();
    }
    const Rect start = PaddingBox(s);
    Rect bounds = start;
    Rect overflow = start;
    if (first != nullptr && last != nullptr) {
        const NodeRenderState& f = first->GetRenderState();
        const NodeRenderState& l = last->GetRenderState();
        const auto& style = s.Style();
        if (row) {
            // The sum ContentBounds makes for each child, here for the two ends: a first child at
            // x 11 with margin 1 and padding 10 gives 0. Across the line the kept extremes stand
            // in for a walk over the children; those of the start side are stored negated.
            bounds.left = std::min(bounds.left, f.x - f.Style().marginLeft - style.paddingLeft);
            bounds.right = std::max(bounds.right, l.x + l.width + l.Style().marginRight + style.paddingRight);
            bounds.top = std::min(bounds.top, -line->boundsStart.value - style.paddingTop);
            bounds.bottom = std::max(bounds.bottom, line->boundsEnd.value + style.paddingBottom);
            overflow.left = std::min(overflow.left, f.localBox.left + f.x);
            overflow.right = std::max(overflow.right, l.localBox.right + l.x);
            overflow.top = std::min(overflow.top, -line->paintStart.value);
            overflow.bottom = std::max(overflow.bottom, line->paintEnd.value);
        } else {
            bounds.top = std::min(bounds.top, f.y - f.Style().marginTop - style.paddingTop);
            bounds.bottom = std::max(bounds.bottom, l.y + l.height + l.Style().marginBottom + style.paddingBottom);
            bounds.left = std::min(bounds.left, -line->boundsStart.value - style.paddingLeft);
            bounds.right = std::max(bounds.right, line->boundsEnd.value + style.paddingRight);
            overflow.top = std::min(overflow.top, f.localBox.top + f.y);
            overflow.bottom = std::max(overflow.bottom, l.localBox.bottom + l.y);
            overflow.left = std::min(overflow.left, -line->paintStart.value);
            overflow.right = std::max(overflow.right, line->paintEnd.value);
        }
    }
    SetScrollRange(s, bounds, start);
    FinishBox(element, layout, clips, overflow, paintedBefore, ScrollChange(scrollBefore, s));
    return true;
}

void FlexLayout::FinishBox(dom::Element& element, const Renderer::LayoutContext& layout, bool clips,
                           const Rect& overflow, const Rect& paintedBefore, ScrollRepaint scrollRepaint)
{
    NodeRenderState& s = element.GetRenderState();
    const Rect padding = PaddingBox(s);
    // Starts from the bare border box; the shadow and then the overflow widen it, and paintedRect
    // is taken from the result.
    s.localBox = Rect(0, 0, s.width, s.height);
    if (s.Has(NodeState::HasBoxShadow) && s.Rare().boxShadow) {
        PlaceShadow(s);
    }
    s.Clear(NodeState::OverflowsBox | NodeState::ClipsContent);
    const bool inside = Between(overflow.left, padding.left, padding.right) &&
                        Between(overflow.right, padding.left, padding.right) &&
                        Between(overflow.top, padding.top, padding.bottom) &&
                        Between(overflow.bottom, padding.top, padding.bottom);
    const bool square = s.Style().borderTopLeftRadius == 0 && s.Style().borderTopRightRadius == 0 &&
                        s.Style().borderBottomRightRadius == 0 && s.Style().borderBottomLeftRadius == 0;
    if (clips) {
        // The mark is set just when there is something to cut: content of 80 in a padding box of
        // 100 with square corners needs no clip.
        if (!inside || !square) {
            s.Set(NodeState::ClipsContent);
        }
    } else if (!inside) {
        s.Set(NodeState::OverflowsBox);
        s.localBox.Expand(overflow);
    }
    s.paintedRect = PaintRect(s, layout.clip);

    // Must run before the marks are cleared below. A changed or forced box repaints the area it
    // left and the one it now covers; a scrolled box repaints where it is; a new scroll range
    // repaints the bars alone, plus both areas if the painted rectangle differs.
    if (s.Has(kRepaintMarks) || layout.forceRestyle || layout.forceMeasure || layout.forceLayout) {
        Repaint(paintedBefore, s.paintedRect);
    } else if (scrollRepaint == ScrollRepaint::Box) {
        Repaint(s.paintedRect);
    } else {
        if (scrollRepaint == ScrollRepaint::Scrollbars) {
            RepaintScrollbars(s);
        }
        if (!(s.paintedRect == paintedBefore)) {
            Repaint(paintedBefore, s.paintedRect);
        }
    }
    CheckCustomSize(element);
    s.Clear(kLayoutMarks);
    s.ClearMarkedChildren();
}

void FlexLayout::UpdatePositions(dom::Element& element, const Renderer::LayoutContext& layout)
{
    NodeRenderState& s = element.GetRenderState();
    ClampScroll(s);
    const Offset origin = ContainingOrigin(s, layout);
    const Rect childClip = ChildClip(s, ClipsChildren(element), layout.clip);
    const auto place = [&](const ObjectLocalPtr<dom::Node>& child) {
        NodeRenderState& c = child->GetRenderState();
        if (child->GetNodeType() == dom::NodeType::Text) {
            PlaceText(c, s, layout.clip, false);
        } else if (child->GetNodeType() == dom::NodeType::Element && !IsDisplayNone(c)) {
            const Offset before(c.absoluteX, c.absoluteY);
            PlaceElement(static_cast<dom::Element&>(*child), s, origin);
            const Renderer::LayoutContext moved = PlacedContext(c, before, origin, childClip);
            // A child that did not move takes none of its descendants along, so the walk ends
            // there; its marks, if any, are handled by LayoutMarkedChildren afterwards.
            if (moved.moved) {
                Layout(child, moved);
            }
        }
    };
    dom::NodeLineState* line = PackedLine(s);
    const bool row = IsRowDirection(s.Style().flexDirection);
    // The window place of position 0 along the line: with the element at 20 and an offset of 120
    // the base is -100, so a child at 250 shows at 150.
    const float base = row ? s.absoluteX - s.Rare().scrollLeft : s.absoluteY - s.Rare().scrollTop;
    const Rect window = Window(childClip);
    if (line != nullptr && window == line->window) {
        // Of a packed line, the children that are within the window, before the move or after it.
        const float start = row ? window.left : window.top;
        const float end = row ? window.right : window.bottom;
        // Positions along the line that the window covers, before and after the move together: for
        // a window from 0 to 600 and a base going from -100 to -400 they run from 100 to 1000.
        // Children outside that range are in view at neither time and keep their old window place.
        const float to = std::max(end - line->base, end - base);
        dom::Node* reaching = FirstReaching(element, *line, std::min(start - line->base, start - base));
        for (ObjectLocalPtr<dom::Node> child = reaching != nullptr ? reaching->GetObjectLocalPtr().Cast<dom::Node>()
                                                                   : ObjectLocalPtr<dom::Node>();
             child && (!IsLineItem(*child) || LineStart(*child, row) <= to); child = child->GetNextSibling()) {
            place(child);
        }
        FirstReaching(element, *line, start - base);
    } else {
        for (ObjectLocalPtr<dom::Node> child = element.GetFirstChild(); child; child = child->GetNextSibling()) {
            place(child);
        }
        if (line != nullptr) {
            line->window = window;
        }
    }
    if (line != nullptr) {
        line->base = base;
    }
    const Rect paintedBefore = s.paintedRect;
    s.paintedRect = PaintRect(s, layout.clip);
    Repaint(paintedBefore, s.paintedRect);
    CheckCustomSize(element);
}

std::vector<NodeRenderState*> FlexLayout::InFlow(const std::vector<Item>& items)
{
    std::vector<NodeRenderState*> flow;
    for (const Item& item : items) {
        if (item.inFlow) {
            flow.push_back(item.state);
        }
    }
    return flow;
}

// Sets the size a child enters the line with: the measured one, then width and height where they
// are lengths, then flex-basis along the line, which wins. In a row with 300 inside, width 50%
// gives 150 and a basis of 100 replaces it by 100. Called on each pass, so percentages follow a
// box that a scrollbar narrowed. True tells that a percentage is involved.
bool FlexLayout::StartSize(dom::Node& child, const NodeRenderState& container)
{
    NodeRenderState& s = child.GetRenderState();
    s.width = s.measuredWidth;
    s.height = s.measuredHeight;
    if (child.GetNodeType() != dom::NodeType::Element || !s.Has(NodeState::InFlow)) {
        return false;
    }
    const float innerWidth = Axis{true}.Inner(container);
    const float innerHeight = Axis{false}.Inner(container);
    const bool row = IsRowDirection(container.Style().flexDirection);
    const auto& styled = static_cast<const dom::Element&>(child);
    const Variant width = styled.GetStyle(CssPropertyName::Width);
    const Variant height = styled.GetStyle(CssPropertyName::Height);
    const Variant basis = styled.GetStyle(CssPropertyName::FlexBasis);
    if (const std::optional<float> resolved = ResolveSize(width, innerWidth)) {
        s.width = *resolved;
    }
    if (const std::optional<float> resolved = ResolveSize(height, innerHeight)) {
        s.height = *resolved;
    }
    if (const std::optional<float> resolved = ResolveSize(basis, row ? innerWidth : innerHeight)) {
        (row ? s.width : s.height) = *resolved;
    }
    return IsPercentage(width) || IsPercentage(height) || IsPercentage(basis);
}

std::vector<FlexLayout::Item> FlexLayout::StartSizes(const dom::Element& container, bool& percentage) const
{
    const NodeRenderState& c = container.GetRenderState();
    std::vector<Item> items;
    percentage = false;
    for (ObjectLocalPtr<dom::Node> child = container.GetFirstChild(); child; child = child->GetNextSibling()) {
        NodeRenderState& s = child->GetRenderState();
        const bool element = child->GetNodeType() == dom::NodeType::Element;
        if ((element && IsDisplayNone(s)) || (!element && child->GetNodeType() != dom::NodeType::Text)) {
            continue;
        }
        // StartSize stands first, as || would skip it for the children after the first percentage.
        percentage = StartSize(*child, c) || percentage;
        items.push_back(Item{&s, s.Has(NodeState::InFlow)});
    }
    return items;
}

bool FlexLayout::LayoutFlexLine(dom::Element& container)
{
    const NodeRenderState& c = container.GetRenderState();
    const Axis main{IsRowDirection(c.Style().flexDirection)};
    const Axis cross{!main.horizontal};
    bool percentage = false;
    const std::vector<NodeRenderState*> flow = InFlow(StartSizes(container, percentage));
    // A line without children in flow counts as packed, so that later ones can join it through
    // RelayoutLine.
    if (flow.empty()) {
        return true;
    }
    float used = 0;
    float growSum = 0;
    float shrinkSum = 0;
    for (NodeRenderState* s : flow) {
        used += main.MarginStart(*s) + main.Size(*s) + main.MarginEnd(*s);
        growSum += s->Style().flexGrow;
        shrinkSum += s->Style().flexShrink;
    }
    const bool reverse = IsReverse(c.Style().flexDirection);
    const float freeSpace = main.Inner(c) - used;
    if (!reverse) {
        DistributeMain(c, flow, freeSpace, growSum, shrinkSum, static_cast<int>(flow.size()));
    }
    AlignCross(c, flow, cross.ContentStart(c), cross.Inner(c));
    // A percentage ties a child's size to that of the box, so such a line could not keep its
    // places when the box changes.
    return !reverse && !percentage && IsPacked(c, freeSpace, growSum > 0);
}

void FlexLayout::LayoutFlexLines(dom::Element& container)
{
    const NodeRenderState& c = container.GetRenderState();
    const Axis main{IsRowDirection(c.Style().flexDirection)};
    const Axis cross{!main.horizontal};
    const float room = main.Inner(c);
    struct Line {
        std::vector<Item> members;
        float length = 0;
        float thickness = 0;
        float start = 0;
        float growSum = 0;
        float shrinkSum = 0;
    };
    std::vector<Line> lines;
    float reached = 0;
    bool percentage = false;
    for (const Item& item : StartSizes(container, percentage)) {
        const NodeRenderState& s = *item.state;
        const float outerMain = main.MarginStart(s) + main.Measured(s) + main.MarginEnd(s);
        const float outerCross = cross.MarginStart(s) + cross.Measured(s) + cross.MarginEnd(s);
        // The first item enters a line even if it is wider than the room. With a room of 100,
        // items of 40, 40 and 40 fill 80, and the third, which would make 120, opens a new line.
        if (lines.empty() || (!lines.back().members.empty() && lines.back().length + outerMain > room)) {
            lines.emplace_back().start = reached;
        }
        Line& line = lines.back();
        line.members.push_back(item);
        line.length += outerMain;
        line.thickness = std::max(line.thickness, outerCross);
        line.growSum += s.Style().flexGrow;
        line.shrinkSum += s.Style().flexShrink;
        reached = std::max(reached, line.start + line.thickness);
    }
    for (const Line& line : lines) {
        const std::vector<NodeRenderState*> flow = InFlow(line.members);
        if (!IsReverse(c.Style().flexDirection)) {
            DistributeMain(c, flow, room - line.length, line.growSum, line.shrinkSum,
                           static_cast<int>(line.members.size()));
        }
        AlignCross(c, flow, cross.ContentStart(c) + line.start, line.thickness);
    }
}

// Changes sizes to take up the free space and places the children one after another; what
// rounding, the stop at zero or a total below 1 leaves over goes to Justify, which places them
// anew. Positive space that no child grows into goes straight to Justify.
void FlexLayout::DistributeMain(const NodeRenderState& container, const std::vector<NodeRenderState*>& flow,
                                float freeSpace, float growSum, float shrinkSum, int count) const
{
    const Axis main{IsRowDirection(container.Style().flexDirection)};
    const bool grows = freeSpace > 0 && growSum > 0;
    if (grows || freeSpace <= 0) {
        // A grow sum below 1 hands out just that share: with a single flexGrow of 0.5, 100 free
        // gives 50 and leaves 50. Factors of 1 and 2 share 100 as 33 and 67.
        const float total = std::max(1.0f, grows ? growSum : shrinkSum);
        float cursor = main.ContentStart(container);
        float change = 0;
        for (NodeRenderState* s : flow) {
            float& size = main.Size(*s);
            const float before = size;
            if (grows) {
                size += std::round(freeSpace * s->Style().flexGrow / total);
            } else {
                // Shrinking stops at an empty box.
                size = std::max(0.0f, size + std::round(freeSpace * s->Style().flexShrink / total));
            }
            // The change really made, not the share asked for. With -5 free and two children of
            // shrink 1, each -2.5 rounds to -3; the change is -6 and 1 is left for Justify.
            change += size - before;
            main.Position(*s) = cursor + main.MarginStart(*s);
            cursor += main.MarginStart(*s) + size + main.MarginEnd(*s);
        }
        freeSpace -= change;
    }
    // With nothing left the places from the loop stand. If the loop was skipped, the space is
    // above 0, so the children are placed one way or the other.
    if (freeSpace != 0) {
        Justify(container, flow, freeSpace, count);
    }
}

void FlexLayout::Justify(const NodeRenderState& container, const std::vector<NodeRenderState*>& flow,
                         float freeSpace, int count) const
{
    using cssom::JustifyContent;
    const Axis main{IsRowDirection(container.Style().flexDirection)};
    const auto justify = static_cast<JustifyContent>(container.Style().justifyContent);
    float start = main.ContentStart(container);
    float gap = 0;
    if (justify == JustifyContent::FlexStart) {
        // From the start of the content box, without gaps.
    } else if (justify == JustifyContent::FlexEnd) {
        start += freeSpace;
    } else if (justify == JustifyContent::Center || count < 2) {
        // A single child is centred in the modes that spread space, which also keeps count - 1
        // below from being zero.
        start += std::round(freeSpace * 0.5f);
    } else if (justify == JustifyContent::SpaceBetween) {
        // For 100 free and three children the gap is 50. The loop adds the gap before each child,
        // the first included, so it is taken off the start here.
        gap = std::round(freeSpace / static_cast<float>(count - 1));
        start -= gap;
    } else if (justify == JustifyContent::SpaceAround) {
        gap = std::round(freeSpace / static_cast<float>(count));
        // For 90 free and three children the gap is 30 and the first child starts 15 in: half a
        // gap less, then the full one from the loop.
        start -= std::round(gap * 0.5f);
    } else if (justify == JustifyContent::SpaceEvenly) {
        gap = std::round(freeSpace / static_cast<float>(count + 1));
    }
    for (NodeRenderState* s : flow) {
        main.Position(*s) = start + main.MarginStart(*s) + gap;
        start += main.MarginStart(*s) + main.Size(*s) + main.MarginEnd(*s) + gap;
    }
}

void FlexLayout::AlignCross(const NodeRenderState& container, const std::vector<NodeRenderState*>& flow,
                            float crossStart, float crossSize) const
{
    for (NodeRenderState* s : flow) {
        AlignItem(container, *s, crossStart, crossSize);
    }
}

void FlexLayout::AlignItem(const NodeRenderState& container, NodeRenderState& s, float crossStart, float crossSize)
{
    using cssom::AlignItems;
    const Axis cross{!IsRowDirection(container.Style().flexDirection)};
    const auto align = static_cast<AlignItems>(container.Style().alignItems);
    float& size = cross.Size(s);
    const float before = cross.MarginStart(s);
    const float after = cross.MarginEnd(s);
    float& position = cross.Position(s);
    switch (align) {
    case AlignItems::FlexEnd:
        position = crossStart + crossSize - before - after - size;
        break;
    case AlignItems::Center:
        // A start of 10, a cross size of 100, margins of 5 and a size of 20 leave 70, so the item
        // stands at 10 + 5 + 35 = 50.
        position = crossStart + before + std::round((crossSize - before - after - size) * 0.5f);
        break;
    case AlignItems::Stretch:
        position = crossStart + before;
        // An item with the fixed mark of this axis keeps its size. Otherwise it fills the line
        // less its margins, but never goes below zero; LayoutBox sees the new size against
        // previousWidth or previousHeight and has the item's content laid out again.
        if (!s.Has(cross.FixedMark())) {
            size = std::max(0.0f, crossSize - before - after);
        }
        break;
    default:
        position = crossStart + before;
        break;
    }
}

// Packed means that each child starts where the one before it ends, whatever space is left after
// the last. That lets RelayoutLine redo one part of a line alone; growing children or another
// justify-content would tie the places to the free space, unless that is zero.
bool FlexLayout::IsPacked(const NodeRenderState& container, float freeSpace, bool grows)
{
    return freeSpace == 0 ||
           (freeSpace > 0 && !grows &&
            container.Style().justifyContent == static_cast<std::int32_t>(cssom::JustifyContent::FlexStart));
}

Rect FlexLayout::ContentBounds(const dom::Node& element, const Rect& start)
{
    const NodeRenderState& s = element.GetRenderState();
    Rect bounds = start;
    for (const dom::Node* child = element.FirstChild().Get(); child != nullptr; child = child->NextSibling().Get()) {
        const NodeRenderState& c = child->GetRenderState();
        if (!c.Has(NodeState::InFlow)) {
            continue;
        }
        bounds.left = std::min(bounds.left, c.x - c.Style().marginLeft - s.Style().paddingLeft);
        bounds.top = std::min(bounds.top, c.y - c.Style().marginTop - s.Style().paddingTop);
        // Padding is added after the child's margin: a child at 150, 60 wide, with margin 5 and
        // padding 10 ends at 225, so a padding box ending at 200 can scroll by 25.
        bounds.right = std::max(bounds.right, c.x + c.width + c.Style().marginRight + s.Style().paddingRight);
        bounds.bottom = std::max(bounds.bottom, c.y + c.height + c.Style().marginBottom + s.Style().paddingBottom);
    }
    return bounds;
}

// The box and the window place are set on each call; the repaint is skipped for a text that did
// not move, unless the caller asks for it always.
void FlexLayout::PlaceText(NodeRenderState& text, const NodeRenderState& parent, const Rect& clip, bool always)
{
    const float x = parent.absoluteX - parent.Rare().scrollLeft + text.x;
    const float y = parent.absoluteY - parent.Rare().scrollTop + text.y;
    const bool moved = x != text.absoluteX || y != text.absoluteY;
    text.absoluteX = x;
    text.absoluteY = y;
    text.localBox = Rect(0, 0, text.width, text.height);
    if (!always && !moved) {
        return;
    }
    Rect painted = text.localBox;
    painted.Offset(x, y);
    if (IsClipSet(clip)) {
        painted.Intersect(clip);
    }
    Repaint(text.paintedRect, painted);
    text.paintedRect = painted;
}

// Gives the element its window place. In flow it follows the parent's place, less the parent's
// scroll offset; out of flow it is placed from origin, and scrolling the parent does not move it.
// There left wins over right and top over bottom, and with neither of a pair the coordinate stays
// as it was.
void FlexLayout::PlaceElement(dom::Element& child, const NodeRenderState& parent, const Offset& origin)
{
    NodeRenderState& c = child.GetRenderState();
    ClampScroll(c);
    if (!IsOutOfFlow(c)) {
        c.absoluteX = parent.absoluteX - parent.Rare().scrollLeft + c.x;
        c.absoluteY = parent.absoluteY - parent.Rare().scrollTop + c.y;
        return;
    }
    if (const std::optional<float> left = LengthNumber(child.GetStyle(CssPropertyName::Left))) {
        c.x = *left;
    } else if (const std::optional<float> right = LengthNumber(child.GetStyle(CssPropertyName::Right))) {
        c.x = parent.width - c.width - *right;
    }
    if (const std::optional<float> top = LengthNumber(child.GetStyle(CssPropertyName::Top))) {
        c.y = *top;
    } else if (const std::optional<float> bottom = LengthNumber(child.GetStyle(CssPropertyName::Bottom))) {
        c.y = parent.height - c.height - *bottom;
    }
    c.absoluteX = origin.x + c.x;
    c.absoluteY = origin.y + c.y;
}

Rect FlexLayout::Window(const Rect& childClip) const
{
    return IsClipSet(childClip) ? childClip : Rect(0, 0, pass_.viewportWidth, pass_.viewportHeight);
}

void FlexLayout::Repaint(const Rect& rect)
{
    if (!pass_.restyleEverything) {
        renderer_.AddRepaintRect(rect);
    }
}

// The strips lie inside the border, at the right and bottom edges, and are cut to the element's
// painted rectangle. A box at 100, 200 wide, with a border of 1 and a bar 8 wide gives a strip
// from 291 to 299.
void FlexLayout::RepaintScrollbars(const NodeRenderState& s)
{
    const dom::ComputedStyle& style = s.Style();
    const float right = s.absoluteX + s.width - style.borderRightWidth;
    const float bottom = s.absoluteY + s.height - style.borderBottomWidth;
    const auto repaint = [&](Rect strip) {
        strip.Intersect(s.paintedRect);
        Repaint(strip);
    };
    if (s.Has(NodeState::HasVerticalScrollbar)) {
        repaint(Rect(right - s.verticalScrollbarWidth, s.absoluteY + style.borderTopWidth, right, bottom));
    }
    if (s.Has(NodeState::HasHorizontalScrollbar)) {
        repaint(Rect(s.absoluteX + style.borderLeftWidth, bottom - s.horizontalScrollbarHeight, right, bottom));
    }
}

// Both are needed: the first clears what the element leaves behind, the second shows it in its new
// place.
void FlexLayout::Repaint(const Rect& before, const Rect& after)
{
    Repaint(before);
    Repaint(after);
}

}  // namespace norvane::tessel::detail
