/*
 * Draws a frame onto a rendering context in one recursive walk. Paint sets the scale, the clip and
 * region_, then goes from the document's root stacking context through PaintStackingContext to
 * PaintNode, which draws a node and descends into its children in flow; the tooltip comes last.
 * region_ must be set before the walk, since nodes are chosen by it, and drawn_ counts on the way.
 * A clip made for a node lies between a Save and a Restore, so it ends with that node's children.
 */
#include "tesselcore/render/detail/PaintPass.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/RenderingContext.h"
#include "tesselcore/render/detail/BoxStyle.h"
#include "tesselcore/render/detail/LineState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace norvane::tessel::detail {

namespace {

namespace NodeState = dom::NodeState;

}  // namespace

PaintPass::PaintPass(const Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context)
    : renderer_(renderer), context_(context)
{
}

// Gives 0 without a context or a document. The count is not reset here, so a second call on the
// same object returns the sum of both.
std::int64_t PaintPass::Paint()
{
    const ObjectLocalPtr<dom::Document> document = renderer_.GetDocument();
    if (!context_ || !document) {
        return 0;
    }
    RenderingContext& drawing = *context_;
    drawing.Save();
    const float scale = renderer_.GetScale();
    // Scaled before the clip is set, so that the region, the viewport and the nodes' rectangles
    // share the same unscaled units.
    if (scale != 1) {
        drawing.Scale(scale, scale);
    }
    if (!renderer_.GetRepaintRegion().empty()) {
        const Rect& region = renderer_.GetRepaintRegion().front();
        // Nodes are chosen by this exact rectangle; the clip made below is slightly larger.
        region_ = region;
        // Off whole device pixels, anti-aliased edges reach a pixel further.
        if (scale == std::floor(scale)) {
            drawing.Rect(region.left, region.top, region.GetWidth() + 1, region.GetHeight() + 1);
        } else {
            // A region that starts at 10 and is 40 wide is clipped from 9 to 52: 1 more before it
            // and 2 more after it.
            drawing.Rect(region.left - 1, region.top - 1, region.GetWidth() + 3, region.GetHeight() + 3);
        }
        drawing.Clip();
    } else {
        region_ = Rect(0, 0, renderer_.GetViewportWidth(), renderer_.GetViewportHeight());
    }
    // What lies outside the window is not drawn.
    region_->Intersect(Rect(0, 0, renderer_.GetViewportWidth(), renderer_.GetViewportHeight()));
    if (const ObjectLocalPtr<dom::NodeStackingContext> root = document->GetRootStackingContext()) {
        PaintStackingContext(*root);
    }
    if (const ObjectLocalPtr<dom::Text> tooltip = document->GetTooltip()) {
        PaintTooltip(*tooltip);
    }
    // Takes back the scale and the clip together, so the caller gets its context as it was.
    drawing.Restore();
    return drawn_;
}

void PaintPass::PaintStackingContext(const dom::NodeStackingContext& context)
{
    // Without child contexts there is nothing to sort around the node, and no groups are built.
    if (context.GetChildren().empty()) {
        PaintNode(context.GetNode());
        return;
    }
    // Contexts below z 0 go first, so the owner's own box covers them. With children at -1, 0 and
    // 2 the order is -1, the owner with its content, 0, 2.
    PaintChildContexts(context, true);
    PaintNode(context.GetNode());
    PaintChildContexts(context, false);
}

void PaintPass::PaintChildContexts(const dom::NodeStackingContext& context, bool negative)
{
    // Held, since a node's drawing may run page code that changes the tree.
    std::vector<ObjectLocalPtr<dom::NodeStackingContext>> group;
    for (const ObjectLocalPtr<dom::NodeStackingContext>& child : context.GetChildren()) {
        // A z of exactly 0 belongs to the group painted after the owner.
        if ((child->GetZ() < 0) == negative) {
            group.push_back(child);
        }
    }
    const ObjectLocalPtr<dom::Node>& owner = context.GetNode();
    if (group.empty() || !owner) {
        return;
    }
    // Read once, since the flag could change while the children draw and the Restore must match
    // the Save.
    const bool clips = owner->GetRenderState().Has(NodeState::ClipsContent);
    if (clips) {
        context_->Save();
        ClipToNode(owner->GetRenderState());
    }
    for (const ObjectLocalPtr<dom::NodeStackingContext>& child : group) {
        PaintStackingContext(*child);
    }
    if (clips) {
        context_->Restore();
    }
}

void PaintPass::PaintNode(const ObjectLocalPtr<dom::Node>& node)
{
    if (!node) {
        return;
    }
    const dom::NodeRenderState& state = node->GetRenderState();
    // Returning here leaves out the children in flow too, untested. Visibility is asked of
    // elements alone, because a text node's style does not copy it from the parent.
    if ((node->GetNodeType() == dom::NodeType::Element &&
         state.Style().visibility == static_cast<std::int32_t>(cssom::Visibility::Hidden)) ||
        state.paintedRect.IsEmpty() || (region_ && !region_->IsIntersect(state.paintedRect))) {
        return;
    }
    // Drawn before the clip is set, so the node's own borders are not cut by the clip meant for
    // its children.
    node->Draw(context_);
    ++drawn_;
    const bool clips = state.Has(NodeState::ClipsContent);
    if (clips) {
        context_->Save();
        ClipToNode(state);
    }
    // Of a packed line only the children from the first that reaches the region to the last that
    // starts in it.
    dom::NodeLineState* line = PackedLine(node->GetRenderState());
    const bool row = IsRowDirection(state.Style().flexDirection);
    float last = 0;
    const ObjectLocalPtr<dom::Node>* link = &node->FirstChild();
    ObjectLocalPtr<dom::Node> first;
    if (line != nullptr && region_) {
        // Turns the region's edges into positions along the line. For a row at 100 scrolled by 30
        // the base is 70, so a region from 50 to 300 covers the line from -20 to 230.
        const float base = row ? state.absoluteX - state.Rare().scrollLeft : state.absoluteY - state.Rare().scrollTop;
        last = (row ? region_->right : region_->bottom) - base;
        if (dom::Node* reaching = FirstReaching(*node, *line, (row ? region_->left : region_->top) - base)) {
            first = reaching->GetObjectLocalPtr().Cast<dom::Node>();
        }
        // When no child reaches the region, first stays empty and the loop ends at once.
        link = &first;
    }
    while (*link) {
        const dom::NodeRenderState& child = (*link)->GetRenderState();
        // Stopping here relies on the items' starts not decreasing along the list.
        if (line != nullptr && IsLineItem(**link) && LineStart(**link, row) > last) {
            break;
        }
        if (!child.Has(NodeState::InFlow) || child.paintedRect.IsEmpty() ||
            (region_ && !region_->IsIntersect(child.paintedRect))) {
            // Stepping by the address of the link takes no reference on the children passed over.
            link = &(*link)->NextSibling();
            continue;
        }
        // Held while it draws, since drawing may run page code that changes the tree.
        const ObjectLocalPtr<dom::Node> held = *link;
        PaintNode(held);
        // Read from the held child, since the link that led to it may have changed while it drew.
        link = &held->NextSibling();
    }
    if (clips) {
        context_->Restore();
    }
}

// Callers Save first, as the clip set here lasts until their Restore.
void PaintPass::ClipToNode(const dom::NodeRenderState& s)
{
    RenderingContext& drawing = *context_;
    Rect box = PaddingBox(s);
    box.Offset(s.absoluteX, s.absoluteY);
    // The inner curve of a rounded border: the outer radius less the thicker adjacent border.
    const auto inner = [](float radius, float horizontal, float vertical) {
        // With a radius of 10 and borders of 4 and 2 the inner radius is 6; a radius of 3 beside a
        // border of 4 gives 0, a square corner.
        return std::max(0.0f, radius - std::max(horizontal, vertical));
    };
    const float tl = inner(s.Style().borderTopLeftRadius, s.Style().borderLeftWidth, s.Style().borderTopWidth);
    const float tr = inner(s.Style().borderTopRightRadius, s.Style().borderRightWidth, s.Style().borderTopWidth);
    const float br = inner(s.Style().borderBottomRightRadius, s.Style().borderRightWidth, s.Style().borderBottomWidth);
    const float bl = inner(s.Style().borderBottomLeftRadius, s.Style().borderLeftWidth, s.Style().borderBottomWidth);
    if (tl > 0 && tl == tr && tl == br && tl == bl) {
        drawing.RoundRect(box.left, box.top, box.GetWidth(), box.GetHeight(), tl);
    } else if (std::max({tl, tr, br, bl}) <= 0) {
        drawing.Rect(box.left, box.top, box.GetWidth(), box.GetHeight());
    } else {
        // Four unequal corners need a path. It runs clockwise from the end of the top left curve,
        // and a corner of radius 0 gets a plain line to its point.
        drawing.BeginPath();
        drawing.MoveTo(box.left + tl, box.top);
        tr > 0 ? drawing.ArcTo(box.right, box.top, box.right, box.top + tr, tr) : drawing.LineTo(box.right, box.top);
        br > 0 ? drawing.ArcTo(box.right, box.bottom, box.left, box.bottom, br)
               : drawing.LineTo(box.right, box.bottom);
        bl > 0 ? drawing.ArcTo(box.left, box.bottom, box.left, box.top, bl) : drawing.LineTo(box.left, box.bottom);
        tl > 0 ? drawing.ArcTo(box.left, box.top, box.right, box.top, tl) : drawing.LineTo(box.left, box.top);
        drawing.ClosePath();
    }
    drawing.Clip();
}

void PaintPass::PaintTooltip(dom::Text& tooltip)
{
    dom::NodeRenderState& s = tooltip.GetRenderState();
    // Both coordinates negative mean there is no tooltip to show; a single negative one still
    // paints.
    if (s.absoluteX < 0 && s.absoluteY < 0) {
        return;
    }
    const float x = s.absoluteX;
    const float y = s.absoluteY;
    // The shift is for the text's own drawing alone: the box below comes from paintedRect, and the
    // position is put back at the end so that shifts do not add up from frame to frame.
    s.absoluteX += s.Rare().paintOffset.x;
    s.absoluteY += s.Rare().paintOffset.y;
    RenderingContext& drawing = *context_;
    drawing.SetLineWidth(1);
    drawing.SetFillStyle(s.Style().backgroundColor);
    drawing.SetStrokeStyle(s.Style().borderTopColor);
    const Rect& box = s.paintedRect;
    const float border = s.Style().borderTopWidth;
    drawing.FillRect(box.left, box.top, box.GetWidth(), box.GetHeight());
    // A stroke lies half on either side of its path, so the path is moved in by half the border. A
    // box from 10, 100 wide with a border of 1, is stroked from 10.5 at a width of 99 and fills 10
    // to 110.
    drawing.StrokeRect(box.left + border / 2, box.top + border / 2, box.GetWidth() - border,
                       box.GetHeight() - border);
    tooltip.Draw(context_);
    s.absoluteX = x;
    s.absoluteY = y;
}

}  // namespace norvane::tessel::detail
