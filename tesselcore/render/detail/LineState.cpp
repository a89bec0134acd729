/*
 * Keeps running totals over the children of a flex container with many of them in one line, so
 * that a few changed children cost a few subtractions and additions. CountLine builds the totals
 * after a full layout; later CountMeasured, Place, Unplace and ForgetLineChild exchange one
 * child's share at a time. Two bits on each child, CountedInLine and PlacedInLine, tell which of
 * its shares the totals hold at the moment. Where the totals can no longer be followed, the line
 * turns stale and KeptLine hides it from callers until it is counted anew.
 */
#include "tesselcore/render/detail/LineState.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/render/detail/BoxStyle.h"

#include <cmath>
#include <vector>

namespace norvane::tessel::detail {

namespace {

using dom::NodeLineExtreme;
using dom::NodeLineState;
using dom::NodeRenderState;
namespace NodeState = dom::NodeState;

// What the layout pass gave a child where it placed it, across its parent's line: the edges of its
// margin box (in flow) and of its local box, the start ones negated, and whether its place along the
// line is not whole pixels or its local box reaches outside it along the line.
struct PlacedShare {
    bool placed = false;
    bool inFlow = false;
    bool irregular = false;
    // The start edges are negated so that one kind of extreme, the largest value, serves both
    // sides: a start of 5 is kept as -5 and wins over a start of 8, kept as -8.
    float boundsStart = 0;
    float boundsEnd = 0;
    float paintStart = 0;
    float paintEnd = 0;
};

// Whole pixels add and subtract exactly in a float up to 16777216, so taking a share back restores
// the sum of before. Fractions may leave a remainder behind, which is why they make a share
// irregular.
bool IsWhole(float value)
{
    return value == std::floor(value);
}

// Keeps the largest value and how many members reach it: 10, 30 and 30 give value 30 with count 2.
// A count of 0 means that no value is held, so the first one is taken even if it is negative.
void Add(NodeLineExtreme& extreme, float value)
{
    if (extreme.count == 0 || value > extreme.value) {
        extreme.value = value;
        extreme.count = 1;
    } else if (value == extreme.value) {
        ++extreme.count;
    }
}

// False when the last member that reached the extreme left while others remain.
bool Remove(NodeLineExtreme& extreme, float value, int remaining)
{
    // The comparison is exact, so the value has to be the one that was added. A smaller value
    // changes nothing here, since smaller members are not recorded.
    if (extreme.count > 0 && value == extreme.value) {
        --extreme.count;
    }
    // After 10 and 30, taking out 30 leaves count 0 with one member remaining, and nothing here
    // remembers the 10. With no member remaining, the empty extreme is correct and the next Add
    // starts it over.
    return extreme.count > 0 || remaining == 0;
}

void Count(NodeLineState& line, const MeasuredShare& share, int sign)
{
    if (!share.counted) {
        return;
    }
    // A child out of flow adds nothing to the sums, but as long as there is one, PackedLine
    // returns null.
    if (!share.inFlow) {
        line.outOfFlow += sign;
        return;
    }
    // Changed before Remove is called, which needs the number of members left without this child.
    line.inFlow += sign;
    line.growing += share.growing ? sign : 0;
    line.mainSum += sign > 0 ? share.main : -share.main;
    if (share.irregular) {
        line.stale = true;
    }
    if (sign > 0) {
        Add(line.crossSize, share.cross);
    } else if (!Remove(line.crossSize, share.cross, line.inFlow)) {
        line.stale = true;
    }
}

// The edges lie across the line, so a row uses y and height. A row child with y 10, height 20,
// marginTop 4 and marginBottom 6 gives boundsStart -6 and boundsEnd 36; a local box from 0 to 20
// gives paintStart -10 and paintEnd 30.
PlacedShare PlacedShareOf(const dom::Node& child, bool row)
{
    PlacedShare share;
    if (!IsLineItem(child)) {
        return share;
    }
    const NodeRenderState& c = child.GetRenderState();
    share.placed = true;
    share.inFlow = c.Has(NodeState::InFlow);
    const Rect& box = c.localBox;
    if (row) {
        share.boundsStart = -(c.y - c.Style().marginTop);
        share.boundsEnd = c.y + c.height + c.Style().marginBottom;
        share.paintStart = -(box.top + c.y);
        share.paintEnd = box.bottom + c.y;
        share.irregular = !IsWhole(c.x) || !IsWhole(c.width) || box.left != 0 || box.right != c.width;
    } else {
        share.boundsStart = -(c.x - c.Style().marginLeft);
        share.boundsEnd = c.x + c.width + c.Style().marginRight;
        share.paintStart = -(box.left + c.x);
        share.paintEnd = box.right + c.x;
        share.irregular = !IsWhole(c.y) || !IsWhole(c.height) || box.top != 0 || box.bottom != c.height;
    }
    return share;
}

void Count(NodeLineState& line, const PlacedShare& share, int sign)
{
    if (!share.placed) {
        return;
    }
    line.placed += sign;
    if (share.irregular) {
        line.stale = true;
    }
    if (share.inFlow) {
        line.placedInFlow += sign;
    }
    if (sign > 0) {
        Add(line.paintStart, share.paintStart);
        Add(line.paintEnd, share.paintEnd);
        if (share.inFlow) {
            Add(line.boundsStart, share.boundsStart);
            Add(line.boundsEnd, share.boundsEnd);
        }
        return;
    }
    bool known = Remove(line.paintStart, share.paintStart, line.placed);
    // Remove stands on the left of the && so that it runs even when an earlier extreme was lost;
    // otherwise the count of this one would still include the child.
    known = Remove(line.paintEnd, share.paintEnd, line.placed) && known;
    if (share.inFlow) {
        known = Remove(line.boundsStart, share.boundsStart, line.placedInFlow) && known;
        known = Remove(line.boundsEnd, share.boundsEnd, line.placedInFlow) && known;
    }
    if (!known) {
        line.stale = true;
    }
}

bool IsRow(const NodeRenderState& container)
{
    return IsRowDirection(container.Style().flexDirection);
}

}  // namespace

bool IsLineItem(const dom::Node& child)
{
    if (child.GetNodeType() == dom::NodeType::Element) {
        return !IsDisplayNone(child.GetRenderState());
    }
    return child.GetNodeType() == dom::NodeType::Text;
}

float LineStart(const dom::Node& child, bool row)
{
    const NodeRenderState& c = child.GetRenderState();
    return row ? c.x : c.y;
}

float LineEnd(const dom::Node& child, bool row)
{
    const NodeRenderState& c = child.GetRenderState();
    return row ? c.x + c.width : c.y + c.height;
}

// The base is the container's page position less its scroll offset, which turns the child's
// coordinates into page coordinates. Touching counts as reaching: with base 100, a child from 0 to
// 50 still reaches a window that starts at 150.
bool ReachesWindow(const dom::Node& child, const NodeLineState& line, bool row)
{
    const float start = line.base + LineStart(child, row);
    const float end = line.base + LineEnd(child, row);
    return end >= (row ? line.window.left : line.window.top) && start <= (row ? line.window.right : line.window.bottom);
}

NodeLineState* PackedLine(NodeRenderState& container)
{
    NodeLineState* line = KeptLine(container);
    return line != nullptr && line->packed && line->outOfFlow == 0 ? line : nullptr;
}

// Relies on the ends rising from child to child, as they do in a packed line. With ends at 50, 100
// and 150, the third child shown first and from at 80, the walk back takes the second and stops at
// the first. The cost follows the distance from the last result, not the number of children.
dom::Node* FirstReaching(dom::Node& container, NodeLineState& line, float from)
{
    const bool row = IsRow(container.GetRenderState());
    dom::Node* child = line.firstShown != nullptr ? line.firstShown : container.FirstChild().Get();
    // Back over the children that reach from on, skipping those not in the line.
    for (dom::Node* before = child != nullptr ? child->GetPreviousSibling().Get() : nullptr; before != nullptr;
         before = before->GetPreviousSibling().Get()) {
        if (IsLineItem(*before)) {
            if (LineEnd(*before, row) < from) {
                break;
            }
            child = before;
        }
    }
    // Moves on only when the walk back found nothing better and the starting child itself ends too
    // early or is no line item.
    while (child != nullptr && (!IsLineItem(*child) || LineEnd(*child, row) < from)) {
        child = child->NextSibling().Get();
    }
    // Null when every child ends before from; the next search then starts at the container's first
    // child.
    line.firstShown = child;
    return child;
}

tessel::Offset PagePosition(const dom::Node& node)
{
    // The nodes from the node up to the topmost child of a packed line that is out of the line's window.
    std::vector<const dom::Node*> path;
    // The length of the path up to and including the out of view child. Each find higher up
    // overwrites it, so the topmost one stays; 0 means that the kept position holds.
    std::size_t stale = 0;
    for (ObjectLocalPtr<dom::Node> at = node.GetObjectLocalPtr().Cast<dom::Node>(); at;) {
        path.push_back(at.Get());
        const ObjectLocalPtr<dom::Node> parent = at->GetParentNode();
        if (!parent) {
            break;
        }
        const NodeRenderState& p = parent->GetRenderState();
        // Read without the stale check of KeptLine, because the line's window and base are needed
        // here and not its sums.
        const NodeLineState* line = p.rare ? p.rare->line.get() : nullptr;
        if (line != nullptr && line->packed && line->outOfFlow == 0 && IsLineItem(*at)) {
            if (!ReachesWindow(*at, *line, IsRow(p))) {
                stale = path.size();
            }
        }
        at = parent;
    }
    const NodeRenderState& s = node.GetRenderState();
    const tessel::Offset kept(s.absoluteX, s.absoluteY);
    if (stale == 0) {
        return kept;
    }
    // The left child moved by as much as its line since, and so did what lies in it, except a box placed
    // from a containing block outside it.
    const dom::Node& left = *path[stale - 1];
    bool anchored = left.GetRenderState().Style().position == static_cast<std::int32_t>(cssom::Position::Relative);
    // Goes down from just below the left child to the node itself. Once a relative box is passed,
    // a box out of flow further down is taken to have moved along with it.
    for (std::size_t index = stale - 1; index-- > 0;) {
        const NodeRenderState& below = path[index]->GetRenderState();
        if (path[index]->GetNodeType() != dom::NodeType::Element) {
            continue;
        }
        if (IsOutOfFlow(below) && !anchored) {
            return kept;
        }
        anchored = anchored || below.Style().position == static_cast<std::int32_t>(cssom::Position::Relative);
    }
    const ObjectLocalPtr<dom::Node> container = left.GetParentNode();
    const NodeRenderState& c = container->GetRenderState();
    const NodeRenderState& l = left.GetRenderState();
    // This goes one level deep: the left child was the topmost one out of view, so the container
    // finds none above itself and returns its kept position.
    const tessel::Offset at = PagePosition(*container);
    // Adds the distance between where the left child lies now and where it was last recorded. With
    // the container at 100, scrolled by 40, and the child at x 300 with absoluteX 400, it now lies
    // at 360, so a node kept at 410 is at 370.
    return tessel::Offset(kept.x + (at.x - c.Rare().scrollLeft + l.x - l.absoluteX),
                          kept.y + (at.y - c.Rare().scrollTop + l.y - l.absoluteY));
}

NodeLineState* KeptLine(NodeRenderState& container)
{
    NodeLineState* line = container.rare ? container.rare->line.get() : nullptr;
    return line != nullptr && !line->stale ? line : nullptr;
}

MeasuredShare MeasuredShareOf(const dom::Node& child, bool row)
{
    MeasuredShare share;
    if (!IsLineItem(child)) {
        return share;
    }
    const NodeRenderState& c = child.GetRenderState();
    const dom::ComputedStyle& style = c.Style();
    share.counted = true;
    share.inFlow = c.Has(NodeState::InFlow);
    share.growing = style.flexGrow > 0;
    const float outerWidth = c.measuredWidth + style.marginLeft + style.marginRight;
    const float outerHeight = c.measuredHeight + style.marginTop + style.marginBottom;
    share.main = row ? outerWidth : outerHeight;
    share.cross = row ? outerHeight : outerWidth;
    // A negative outer size would make the sum differ from SizeFromContent, which keeps the
    // longest length reached: 50 followed by -10 sums to 40, but the longest length is 50.
    share.irregular = style.marginTop < 0 || style.marginRight < 0 || style.marginBottom < 0 ||
                      style.marginLeft < 0 || !IsWhole(share.main) || !IsWhole(share.cross);
    return share;
}

// The share of before has to be read ahead of measuring, since measuring overwrites the sizes it
// is made from. An unchanged, already counted child returns early and keeps its place; a child not
// yet counted has nothing to take back.
void CountMeasured(NodeLineState& line, dom::Node& child, const MeasuredShare& before, bool row)
{
    NodeRenderState& c = child.GetRenderState();
    const MeasuredShare after = MeasuredShareOf(child, row);
    if (c.Has(NodeState::CountedInLine) && before == after) {
        return;
    }
    if (c.Has(NodeState::CountedInLine)) {
        Count(line, before, -1);
    }
    Count(line, after, 1);
    c.Set(NodeState::CountedInLine);
    // Its place follows from its size: it is placed anew.
    Unplace(line, child, row);
}

// The share is worked out from the child's current position and size, so this has to run before a
// new position is written. The bit makes a second call do nothing.
void Unplace(NodeLineState& line, dom::Node& child, bool row)
{
    NodeRenderState& c = child.GetRenderState();
    if (c.Has(NodeState::PlacedInLine)) {
        Count(line, PlacedShareOf(child, row), -1);
        c.Clear(NodeState::PlacedInLine);
    }
}

// Does not check the bit: a child placed twice without Unplace in between would be counted twice.
void Place(NodeLineState& line, dom::Node& child, bool row)
{
    Count(line, PlacedShareOf(child, row), 1);
    child.GetRenderState().Set(NodeState::PlacedInLine);
}

void CountLine(dom::Element& container, int inFlow, float innerCross, const Rect& window, bool packed)
{
    NodeRenderState& s = container.GetRenderState();
    // With a limit of 32, a container with 31 children in flow keeps no line state, nor does one
    // that may wrap, since the sums describe a single line.
    if (inFlow < kManyLineChildren || s.Style().display != static_cast<std::int32_t>(cssom::Display::Flex) ||
        s.Style().flexWrap != static_cast<std::int32_t>(cssom::FlexWrap::NoWrap)) {
        DropLine(s);
        return;
    }
    const bool row = IsRow(s);
    NodeLineState& line = *(s.MutableRare().line = std::make_unique<NodeLineState>());
    for (dom::Node* child = container.FirstChild().Get(); child != nullptr; child = child->NextSibling().Get()) {
        Count(line, MeasuredShareOf(*child, row), 1);
        Count(line, PlacedShareOf(*child, row), 1);
        // Set on hidden children too, whose shares are empty, so that one shown later is exchanged
        // against its empty share like the others.
        child->GetRenderState().Set(NodeState::CountedInLine | NodeState::PlacedInLine);
    }
    line.innerCross = innerCross;
    line.window = window;
    line.packed = packed;
    line.base = row ? s.absoluteX - s.Rare().scrollLeft : s.absoluteY - s.Rare().scrollTop;
}

// Has to run while the child is still linked and still has its sizes, because both the next
// sibling and the shares are read from it.
void ForgetLineChild(NodeRenderState& container, dom::Node& child)
{
    NodeRenderState& c = child.GetRenderState();
    NodeLineState* line = container.rare ? container.rare->line.get() : nullptr;
    if (line != nullptr) {
        const bool row = IsRow(container);
        if (c.Has(NodeState::CountedInLine)) {
            Count(*line, MeasuredShareOf(child, row), -1);
        }
        Unplace(*line, child, row);
        // The next child takes its place.
        dom::Node* next = child.NextSibling().Get();
        // firstShown is a plain pointer, which must not outlive the child's place in this
        // container.
        if (line->firstShown == &child) {
            line->firstShown = next;
        }
        if (next != nullptr && next->GetRenderState().Has(NodeState::PlacedInLine)) {
            Unplace(*line, *next, row);
            container.ListMarkedChild(*next);
        }
    }
    // Cleared even without a line state; otherwise a container that takes the child in later would
    // subtract shares it had not added.
    c.Clear(NodeState::CountedInLine | NodeState::PlacedInLine);
}

// The children's bits stay set, which does no harm to a later CountLine: it adds the shares
// without reading them.
void DropLine(NodeRenderState& container)
{
    if (container.rare) {
        container.rare->line.reset();
    }
}

void StaleLine(NodeRenderState& container)
{
    if (container.rare && container.rare->line) {
        container.rare->line->stale = true;
    }
}

}  // namespace norvane::tessel::detail
