/*
 * Finds the measured size of each node that needs it, going down the tree for styles, stacking
 * contexts and available room and coming back up with sizes. Measure is the recursive step: it
 * skips an unchanged node, measures just the children when only something below changed, or
 * measures the node in full. MeasureChildren calls Measure again with the ChildContext made by
 * ChildContextOf, and sets ChildMeasured when the node's own size or its children's places may
 * have to follow. That size then comes from the line's sums in ResizeFromLine or from a walk over
 * the children in SizeFromContent.
 */
#include "tesselcore/render/detail/MeasurePass.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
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

// The marks that ask for the node to be measured again.
constexpr std::uint64_t kMeasureMarks =
    NodeState::StyleDirty | NodeState::ChildStyleDirty | NodeState::LayoutDirty | NodeState::ChildLayoutDirty;
// Those of them that only say that something below the node changed.
constexpr std::uint64_t kDescendantMeasureMarks = NodeState::ChildStyleDirty | NodeState::ChildLayoutDirty;

// What of a child's style its parent places it by, besides its size.
std::array<float, 6> Placing(const dom::ComputedStyle& style)
{
    return {style.marginTop, style.marginRight, style.marginBottom, style.marginLeft, style.flexGrow, style.flexShrink};
}

// The flag is read live from a context shared by siblings, so a child that marks its parent's
// context makes the siblings measured after it see the change in the same pass. A null context
// counts as unchanged.
bool IsChanged(const ObjectLocalPtr<dom::NodeStackingContext>& context)
{
    return context && context->GetChanged() != 0;
}

void MarkChanged(const ObjectLocalPtr<dom::NodeStackingContext>& context)
{
    if (context) {
        context->SetChanged(1);
    }
}

}  // namespace

MeasurePass::MeasurePass(Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context,
                         const Renderer::PassContext& pass)
    : renderer_(renderer), context_(context), pass_(pass)
{
}

// The style comes first because stacking, display and sizes are all read from it. The child
// argument is what the parent hands down: the available room, the main axis, the nearest stacking
// context and the forcing flags.
void MeasurePass::Measure(const ObjectLocalPtr<dom::Node>& node, const Renderer::ChildContext& child)
{
    ++renderer_.Visits().measured;
    NodeRenderState& state = node->GetRenderState();
    // A restyled parent marks the children its change reaches; the others keep their style.
    if (pass_.sheetsChanged || state.Has(NodeState::StyleDirty)) {
        renderer_.ComputeNodeStyle(node, pass_, child);
    }
    // The context of the node's own measuring; its siblings keep the one their parent made.
    Renderer::ChildContext own = child;
    // False means that the node is not displayed. Its old measured size is left as it is, and
    // SizeFromContent passes over it because it is not in flow.
    if (!UpdateStacking(node, child, own)) {
        return;
    }
    const bool needed =
        pass_.restyleEverything || child.forceRestyle || child.forceMeasure || state.Has(kMeasureMarks);
    if (!needed) {
        // The stacking contexts below a changed one are made again.
        if (IsChanged(child.stackingContext)) {
            MeasureChildren(*node, ChildContextOf(*node, own));
        }
        return;
    }
    // Only something below changed: the element keeps its size unless a child's size changed, and a
    // line of many children takes its new size from the sums of their sizes.
    if (node->GetNodeType() == dom::NodeType::Element && !pass_.restyleEverything && !child.forceRestyle &&
        !child.forceMeasure && !state.Has(kMeasureMarks & ~kDescendantMeasureMarks)) {
        MeasureChildren(*node, ChildContextOf(*node, own));
        // Without ChildMeasured the node's size stands. With it, a kept line supplies the new
        // size; if there is none, the full measuring below follows and goes over the children once
        // more.
        if (!state.Has(NodeState::ChildMeasured) || ResizeFromLine(static_cast<dom::Element&>(*node), own)) {
            return;
        }
    }
    // Cleared first because the steps below write them conditionally: a scrollbar reserved last
    // time would otherwise stay after overflow stopped asking for it.
    state.measuredWidth = 0;
    state.measuredHeight = 0;
    state.verticalScrollbarWidth = 0;
    state.horizontalScrollbarHeight = 0;
    switch (node->GetNodeType()) {
    case dom::NodeType::Text:
        MeasureText(static_cast<dom::Text&>(*node), own);
        break;
    case dom::NodeType::Element:
        MeasureElement(static_cast<dom::Element&>(*node), own);
        break;
    // Other kinds of node keep the zero size just written.
    default:
        break;
    }
}

// Brings the node's stacking context and its InFlow bit up to date, and returns false for an
// element that is not displayed. The own argument comes in as a copy of child and gets the
// viewport as its room when the element is out of flow.
bool MeasurePass::UpdateStacking(const ObjectLocalPtr<dom::Node>& node, const Renderer::ChildContext& child,
                                 Renderer::ChildContext& own)
{
    NodeRenderState& state = node->GetRenderState();
    const bool isElement = node->GetNodeType() == dom::NodeType::Element;
    const bool hidden = isElement && IsDisplayNone(state);
    const bool triggered = pass_.restyleEverything || IsChanged(child.stackingContext) || child.forceRestyle ||
                           child.forceMeasure || state.Has(NodeState::StyleDirty | NodeState::LayoutDirty);
    if (!triggered) {
        if (hidden) {
            return false;
        }
        // A flag left from an earlier pass would make MeasureChildren treat the whole level below
        // as changed.
        if (const ObjectLocalPtr<dom::NodeStackingContext> current = state.stackingContext.Lock()) {
            current->SetChanged(0);
        }
    } else if (child.parentKind == 0) {
        // The root returns here, so it stays in flow and gets a new context each time it is
        // triggered, whatever its position style says.
        state.Set(NodeState::InFlow);
        CreateRootContext(node);
        return true;
    } else if (hidden) {
        state.Clear(kLayoutMarks | NodeState::InFlow);
        int detached = 0;
        node->DetachSubtree(node, detached);
        // A hidden subtree from which nothing was detached leaves the painting order as it was, so
        // the parent's context stays unmarked.
        if (detached > 0) {
            MarkChanged(child.stackingContext);
        }
        return false;
    } else {
        // Set for every displayed node first; an element out of flow has it cleared again at the
        // end.
        state.Set(NodeState::InFlow);
        // A positioned element whose style alone was marked keeps its context while the z-index is
        // the same. From 2 to 5 the context is detached and made again at 5. It is also made again
        // when the parent's context changed, even at an equal z-index.
        const ObjectLocalPtr<dom::NodeStackingContext> current = state.stackingContext.Lock();
        if (!isElement || state.Style().position == static_cast<std::int32_t>(cssom::Position::Static)) {
            // Text and static elements own no context, so one left from an earlier position value
            // is taken out and the parent told of it.
            if (current) {
                current->Detach();
                state.stackingContext.Reset();
                MarkChanged(child.stackingContext);
            }
        } else if (pass_.restyleEverything || IsChanged(child.stackingContext) || child.forceMeasure ||
                   state.Has(NodeState::LayoutDirty) || !current || current->GetZ() != state.Style().zIndex) {
            // A changed z-index takes the element to its new place in the painting order.
            if (current) {
                current->Detach();
                state.stackingContext.Reset();
            }
            if (child.stackingContext) {
                // The new context starts out changed, which ends the quiet path in
                // MeasureChildren, so the positioned elements below are attached to it in this
                // pass.
                child.stackingContext->Create(state.Style().zIndex, node)->SetChanged(1);
                MarkChanged(child.stackingContext);
            }
        }
    }
    if (isElement && IsOutOfFlow(state)) {
        // SizeFromContent and the line's sums read this bit, so the element takes no room among
        // its siblings, and its own sizes are resolved against the viewport instead of its parent.
        state.Clear(NodeState::InFlow);
        own.availableWidth = pass_.viewportWidth;
        own.availableHeight = pass_.viewportHeight;
    }
    return true;
}

// Each call makes a new root context with z 0. It is marked changed so that the contexts below are
// made again under it.
void MeasurePass::CreateRootContext(const ObjectLocalPtr<dom::Node>& body)
{
    ObjectLocalPtr<dom::NodeStackingContext> root(new dom::NodeStackingContext(0, body));
    root->SetChanged(1);
    body->GetRenderState().stackingContext = root;
    if (const ObjectLocalPtr<dom::Document> document = renderer_.GetDocument()) {
        document->SetRootStackingContext(root);
    }
}

void MeasurePass::MeasureText(dom::Text& text, const Renderer::ChildContext& child)
{
    NodeRenderState& state = text.GetRenderState();
    bool ellipsis = state.Style().textOverflow == static_cast<std::int32_t>(cssom::TextOverflow::Ellipsis);
    tessel::Size size;
    if (context_) {
        size = text.Layout(context_, state.Style().fontFamily, state.Style().fontSize, child.availableWidth,
                           state.Style().whiteSpace == static_cast<std::int32_t>(cssom::WhiteSpace::NoWrap), ellipsis);
    } else {
        // Without a rendering context no text is laid out, so the size stays at its default and no
        // ellipsis is recorded.
        ellipsis = false;
    }
    // Rounded up so that the box is not smaller than the text: 41.2 becomes 42. Whole sizes also
    // keep the text's share in a line regular, as long as its margins are whole and not negative.
    state.measuredWidth = std::ceil(size.width);
    state.measuredHeight = std::ceil(size.height);
    if (ellipsis) {
        state.Set(NodeState::TextEllipsis);
    } else {
        state.Clear(NodeState::TextEllipsis);
    }
    // The layout pass places text without reading its marks.
    state.Clear(kLayoutMarks);
}

// The order matters. FixSizes sets the fixed bits that ChildContextOf reads to work out the
// children's room, the children have to be measured before SizeFromContent adds them up, and the
// scrollbars have to be reserved before the content size includes them.
void MeasurePass::MeasureElement(dom::Element& element, const Renderer::ChildContext& child)
{
    if (element.GetShadowRootMode() != dom::Element::NoShadowRoot) {
        element.SetConnected(true);
    }
    // The element itself changed: its line's shares are counted anew when it is laid out.
    StaleLine(element.GetRenderState());
    ReserveScrollbars(element);
    FixSizes(element, child);
    const Renderer::ChildContext inner = ChildContextOf(element, child);
    MeasureChildren(element, inner);
    SizeFromContent(element, inner);
}

// Gives the element its new size without visiting its children. The line may have turned stale
// while the children were measured; then it returns false with the state untouched, and the caller
// measures in full.
bool MeasurePass::ResizeFromLine(dom::Element& element, const Renderer::ChildContext& child)
{
    NodeRenderState& state = element.GetRenderState();
    const dom::NodeLineState* line = KeptLine(state);
    if (line == nullptr) {
        return false;
    }
    state.measuredWidth = 0;
    state.measuredHeight = 0;
    state.verticalScrollbarWidth = 0;
    state.horizontalScrollbarHeight = 0;
    ReserveScrollbars(element);
    FixSizes(element, child);
    // Along the line the outer sizes add up, and across it the thickest child counts: 40 children
    // of 20 by 30 in a row make a content of 800 by 30.
    const float main = line->mainSum;
    // An emptied extreme still holds its last value, so the number of children in flow decides
    // whether it may be read.
    const float cross = line->inFlow > 0 ? line->crossSize.value : 0;
    if (IsRowDirection(state.Style().flexDirection)) {
        SetContentSize(state, main, cross);
    } else {
        SetContentSize(state, cross, main);
    }
    return true;
}

// Reserves room in the Scroll mode alone and otherwise writes nothing, so the caller has to clear
// both fields first. Scrolling sideways costs height, and scrolling up and down costs width.
void MeasurePass::ReserveScrollbars(dom::Element& element) const
{
    NodeRenderState& state = element.GetRenderState();
    if (ReadOverflow(element, CssPropertyName::OverflowX) == OverflowMode::Scroll) {
        state.horizontalScrollbarHeight = pass_.scrollbar.height;
    }
    if (ReadOverflow(element, CssPropertyName::OverflowY) == OverflowMode::Scroll) {
        state.verticalScrollbarWidth = pass_.scrollbar.width;
    }
}

void MeasurePass::FixSizes(dom::Element& element, const Renderer::ChildContext& child)
{
    NodeRenderState& state = element.GetRenderState();
    // The bits are worked out anew each time, so that a size removed from the style lets the
    // content decide again.
    state.Clear(NodeState::WidthFixed | NodeState::HeightFixed);
    // The root fills the viewport whatever its width and height say, and its margins are set to 0.
    if (child.parentKind == 0) {
        const dom::ComputedStyle& style = state.Style();
        if (style.marginTop != 0 || style.marginRight != 0 || style.marginBottom != 0 || style.marginLeft != 0) {
            dom::ComputedStyle& own = state.MutableStyle();
            own.marginTop = own.marginRight = own.marginBottom = own.marginLeft = 0;
        }
        state.measuredWidth = pass_.viewportWidth;
        state.measuredHeight = pass_.viewportHeight;
        state.Set(NodeState::WidthFixed | NodeState::HeightFixed);
        return;
    }
    if (const std::optional<float> width =
            ResolveSize(element.GetStyle(CssPropertyName::Width), child.availableWidth)) {
        state.measuredWidth = *width;
        state.Set(NodeState::WidthFixed);
    }
    if (const std::optional<float> height =
            ResolveSize(element.GetStyle(CssPropertyName::Height), child.availableHeight)) {
        state.measuredHeight = *height;
        state.Set(NodeState::HeightFixed);
    }
    // Comes after width and height, so the basis wins along the parent's main axis: in a row, a
    // width of 200 with a basis of 120 measures 120. The size across the line is not touched.
    const bool row = IsRowDirection(child.flexDirection);
    if (const std::optional<float> basis = ResolveSize(element.GetStyle(CssPropertyName::FlexBasis),
                                                       row ? child.availableWidth : child.availableHeight)) {
        (row ? state.measuredWidth : state.measuredHeight) = *basis;
        state.Set(row ? NodeState::WidthFixed : NodeState::HeightFixed);
    }
}

Renderer::ChildContext MeasurePass::ChildContextOf(const dom::Node& node, const Renderer::ChildContext& child) const
{
    const NodeRenderState& state = node.GetRenderState();
    Renderer::ChildContext inner;
    inner.parentKind = 1;
    // Only a fixed size is known before the children are measured; one that follows from the
    // content leaves the room at its default. A fixed width of 300 with borders of 1 and paddings
    // of 10 on both sides leaves 278, and padding larger than the box leaves 0 rather than a
    // negative room.
    if (state.Has(NodeState::WidthFixed)) {
        inner.availableWidth =
            std::max(0.0f, state.measuredWidth - state.Style().borderLeftWidth - state.Style().paddingLeft -
                               state.Style().paddingRight - state.Style().borderRightWidth);
    }
    if (state.Has(NodeState::HeightFixed)) {
        inner.availableHeight =
            std::max(0.0f, state.measuredHeight - state.Style().borderTopWidth - state.Style().paddingTop -
                               state.Style().paddingBottom - state.Style().borderBottomWidth);
    }
    inner.flexDirection = state.Style().flexDirection;
    const ObjectLocalPtr<dom::NodeStackingContext> stacking = state.stackingContext.Lock();
    // An element without a context of its own passes on the one it was given, so its descendants
    // join the nearest context above them.
    inner.stackingContext = stacking ? stacking : child.stackingContext;
    inner.styleScope = state.styleContext ? state.styleContext : child.styleScope;
    // Both flags include the ones handed in, so a node marked itself forces its whole subtree and
    // not just its children.
    inner.forceMeasure = child.forceMeasure || state.Has(NodeState::LayoutDirty);
    inner.forceRestyle = child.forceRestyle || state.Has(NodeState::StyleDirty);
    return inner;
}

void MeasurePass::MeasureChildren(dom::Node& node, const Renderer::ChildContext& inner)
{
    // Without forcing, only the marked children are measured, found in the node's list unless it has
    // too many of them.
    const bool quiet = !pass_.restyleEverything && !pass_.sheetsChanged && !inner.forceRestyle &&
                       !inner.forceMeasure && !IsChanged(inner.stackingContext);
    NodeRenderState& own = node.GetRenderState();
    // Null while the element itself is measured in full, because MeasureElement marks the line
    // stale first; the shares are then left for CountLine.
    dom::NodeLineState* line = KeptLine(own);
    const bool row = IsRowDirection(own.Style().flexDirection);
    bool measured = false;
    // Held while it is measured: a custom element that connects may change the tree.
    const auto measure = [&](const ObjectLocalPtr<dom::Node>& each) {
        NodeRenderState& state = each->GetRenderState();
        // A marked text counts as changed even if its size stays the same. MeasureText clears its
        // marks, so the parent's bit is what still tells the layout of it.
        const bool text = each->GetNodeType() == dom::NodeType::Text;
        // The values of before are read here because Measure overwrites them in place; the
        // comparison after it decides whether the parent is affected.
        const float width = state.measuredWidth;
        const float height = state.measuredHeight;
        const bool marked = state.Has(kMeasureMarks);
        const bool restyled = state.Has(NodeState::StyleDirty);
        const bool inFlow = state.Has(NodeState::InFlow);
        const std::array<float, 6> placing = Placing(state.Style());
        const MeasuredShare share = line != nullptr ? MeasuredShareOf(*each, row) : MeasuredShare();
        Measure(each, inner);
        // A restyled child with a percentage size counts as a change even when its numbers come
        // out equal. It also makes the line stale, so ResizeFromLine declines and the element is
        // measured in full.
        const bool percentage = restyled && HasPercentageSize(*each);
        // A child shown or hidden, or given other margins or growth, changes its siblings' places even
        // when its own size stays.
        measured = measured || (text && marked) || width != state.measuredWidth || height != state.measuredHeight ||
                   inFlow != state.Has(NodeState::InFlow) || percentage || Placing(state.Style()) != placing;
        if (line != nullptr) {
            CountMeasured(*line, *each, share, row);
            line->stale = line->stale || percentage;
        }
    };
    if (quiet && !own.Has(NodeState::ManyChildrenMarked)) {
        // By index: a child marked while the list is measured joins it at its end.
        for (std::size_t index = 0; own.markedChildren && index < own.markedChildren->size(); ++index) {
            dom::Node& child = *(*own.markedChildren)[index];
            // A listed child may have lost its marks since it was listed, and then there is
            // nothing to measure.
            if (child.GetRenderState().Has(kMeasureMarks)) {
                measure(child.GetObjectLocalPtr().Cast<dom::Node>());
            }
        }
    }
    // The bit is read again after the list was gone through: if it was set meanwhile, the walk
    // over all children finds those that still carry marks.
    if (!quiet || own.Has(NodeState::ManyChildrenMarked)) {
        for (const ObjectLocalPtr<dom::Node>* link = &node.FirstChild(); *link;) {
            if (quiet && !(*link)->GetRenderState().Has(kMeasureMarks)) {
                link = &(*link)->NextSibling();
                continue;
            }
            // The copy holds the child while it is measured, and the next link is read from the
            // child afterwards, so a sibling inserted right behind it meanwhile is visited too.
            const ObjectLocalPtr<dom::Node> each = *link;
            measure(each);
            link = &each->NextSibling();
        }
    }
    // An inserted, removed or moved child moves its siblings even when no size changed.
    if (measured || own.Has(NodeState::ChildListChanged)) {
        // Measure reads this bit right after the call, to decide whether the node's own size has
        // to be worked out again.
        own.Set(NodeState::ChildMeasured);
    }
}

// Adds up the outer sizes of the children in flow, line by line. With a room of 100, children of
// 60 by 20, 30 by 10 and 50 by 15 in a wrapping row give a first line of 90 by 20; the third would
// reach 140 and starts a new line at 20, so the content is 90 by 35.
void MeasurePass::SizeFromContent(dom::Node& node, const Renderer::ChildContext& inner)
{
    NodeRenderState& state = node.GetRenderState();
    const bool widthFixed = state.Has(NodeState::WidthFixed);
    const bool heightFixed = state.Has(NodeState::HeightFixed);
    if (widthFixed && heightFixed) {
        return;
    }
    const bool row = IsRowDirection(state.Style().flexDirection);
    // Lines break only where the size along the main axis is fixed; without it there is no limit
    // to break at, and all children count as one line.
    const bool wraps = state.Style().flexWrap != static_cast<std::int32_t>(cssom::FlexWrap::NoWrap) &&
                       (row ? widthFixed : heightFixed);
    const float room = row ? inner.availableWidth : inner.availableHeight;
    float lineLength = 0;
    float lineThickness = 0;
    float lineStart = 0;
    bool lineEmpty = true;
    float contentMain = 0;
    float contentCross = 0;
    for (const dom::Node* each = node.FirstChild().Get(); each != nullptr; each = each->NextSibling().Get()) {
        const NodeRenderState& child = each->GetRenderState();
        if (!child.Has(NodeState::InFlow)) {
            continue;
        }
        const float outerWidth = child.measuredWidth + child.Style().marginLeft + child.Style().marginRight;
        const float outerHeight = child.measuredHeight + child.Style().marginTop + child.Style().marginBottom;
        const float main = row ? outerWidth : outerHeight;
        const float cross = row ? outerHeight : outerWidth;
        // The first child stays on the first line even if it is larger than the room; otherwise an
        // empty line would come before it.
        if (wraps && !lineEmpty && lineLength + main > room) {
            // The extent reached so far across the lines is where the next line begins.
            lineStart = contentCross;
            lineLength = 0;
            lineThickness = 0;
        }
        lineEmpty = false;
        lineLength += main;
        lineThickness = std::max(lineThickness, cross);
        contentMain = std::max(contentMain, lineLength);
        contentCross = std::max(contentCross, lineStart + lineThickness);
    }
    SetContentSize(state, row ? contentMain : contentCross, row ? contentCross : contentMain);
}

// Turns a content size into a border box size and leaves a fixed side as FixSizes wrote it. A
// content width of 100 with borders of 1, paddings of 10 and a vertical scrollbar of 15 gives 137.
void MeasurePass::SetContentSize(NodeRenderState& state, float contentWidth, float contentHeight)
{
    if (!state.Has(NodeState::WidthFixed)) {
        state.measuredWidth = contentWidth + state.Style().borderLeftWidth + state.Style().borderRightWidth +
                              state.Style().paddingLeft + state.Style().paddingRight + state.verticalScrollbarWidth;
    }
    if (!state.Has(NodeState::HeightFixed)) {
        state.measuredHeight = contentHeight + state.Style().borderTopWidth + state.Style().borderBottomWidth +
                               state.Style().paddingTop + state.Style().paddingBottom + state.horizontalScrollbarHeight;
    }
}

}  // namespace norvane::tessel::detail
