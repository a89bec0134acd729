/*
 * Drives the frames of a page: Draw gathers changed style sheets, reflows the page from the body
 * down, places the tooltip and paints what changed. The work to do is read from the marks on the
 * document node's state word, which are cleared once they are served. Within a reflow the measure
 * pass runs before the layout pass, because the body's box is taken from its measured size. The
 * passes are objects made for a single call, so what must last from frame to frame, such as the
 * scrollbar metrics and the repaint region, is kept in the renderer.
 */
#include "tesselcore/render/Renderer.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/render/detail/BoxStyle.h"
#include "tesselcore/render/detail/ComputedStyleCache.h"
#include "tesselcore/render/detail/FlexLayout.h"
#include "tesselcore/render/detail/MeasurePass.h"
#include "tesselcore/render/detail/PaintPass.h"
#include "tesselcore/render/detail/StyleComputer.h"
#include "tesselcore/render/detail/StyleSheetCollector.h"
#include "tesselcore/render/detail/TooltipLayout.h"

namespace norvane::tessel {

namespace {

namespace NodeState = dom::NodeState;

using detail::kLayoutMarks;

// The marks of the document node that ask for a reflow.
constexpr std::uint64_t kReflowMarks = NodeState::RedrawAll | NodeState::StyleSheetDirty | kLayoutMarks;
// The marks of the document node that ask for a paint.
constexpr std::uint64_t kPaintMarks = NodeState::RedrawAll | NodeState::StyleSheetDirty | NodeState::TooltipChanged;

// The text style of the html element, from which <body> and everything below inherit.
constexpr const wchar_t* kRootFontFamily = L"微软雅黑";
constexpr float kRootFontSize = 12;

// The html element's record: the initial one with the root's text style. One record for every frame,
// so that the body's sources stay the same from frame to frame.
const std::shared_ptr<const dom::ComputedStyle>& RootStyle()
{
    // The static keeps a reference of its own, so a node holding this record is not its sole owner
    // and MutableStyle copies it rather than writing into it.
    static const std::shared_ptr<const dom::ComputedStyle> root = [] {
        dom::ComputedStyle style = *dom::ComputedStyle::Initial();
        style.textColor = Color();
        style.fontFamily = kRootFontFamily;
        style.fontSize = kRootFontSize;
        style.lineHeight = 0;
        style.fontStyle = static_cast<std::int32_t>(cssom::FontStyle::Normal);
        style.fontWeight = static_cast<std::int32_t>(cssom::FontWeight::Normal);
        style.textAlign = static_cast<std::int32_t>(cssom::TextAlign::Left);
        return std::make_shared<const dom::ComputedStyle>(std::move(style));
    }();
    return root;
}

// Defaults for sheets that set no scrollbar properties. The greys are 255-based channels scaled to
// 0 to 1: 241 gives about 0.945.
constexpr float kScrollbarSize = 8;
constexpr float kScrollbarTrackGrey = 241.0f / 255.0f;
constexpr float kScrollbarThumbGrey = 129.0f / 255.0f;

// A context stays changed for the measure pass of the frame that changed it.
void ClearChanged(dom::NodeStackingContext& context)
{
    context.SetChanged(0);
    for (const ObjectLocalPtr<dom::NodeStackingContext>& child : context.GetChildren()) {
        ClearChanged(*child);
    }
}

// The value of a custom property, when the scope defines it and it is not empty.
bool FindCustomProperty(const dom::NodeStyleContext& scope, const wchar_t* name, std::wstring& value)
{
    // An absent property and one with empty text both read as empty, so either leaves the caller's
    // default in force.
    value = scope.GetCssCustomVariable(name);
    return !value.empty();
}

}  // namespace

Renderer::Renderer()
    : computedStyles_(std::make_unique<detail::ComputedStyleCache>())
{
}

// Defined where ComputedStyleCache is a complete type, which the unique_ptr needs to delete it.
Renderer::~Renderer() = default;

// With deferPaint the frame is still styled and laid out but not painted; deferred_ carries the
// debt to the next call, which then has a paint due even if nothing else changed.
void Renderer::Draw(bool deferPaint)
{
    CachedRenderingContext();
    if (document_) {
        dom::NodeRenderState& marks = document_->GetRenderState();
        if (marks.Has(NodeState::StyleSheetDirty)) {
            // Scopes record the generation they were built for, so raising it tells those of the
            // old sheets apart from new ones.
            ++styleGeneration_;
            computedStyles_->Clear();
            document_->SetRootStyleContext(detail::StyleSheetCollector(*this, *document_).Collect());
            marks.Set(NodeState::StyleDirty);
        }
        // The window thread marks a restarted caret; the host then takes the keyboard focus once.
        if (marks.Has(NodeState::FocusDisplayChanged)) {
            if (document_->GetActiveElement()) {
                RequestFocus();
            }
            marks.Clear(NodeState::ActiveElementChanged | NodeState::FocusDisplayChanged);
        }
        // RedrawAll and StyleSheetDirty outlast the reflow, because the paint test further down
        // still has to see them.
        if (marks.Has(kReflowMarks)) {
            Reflow();
            marks.Clear(kLayoutMarks);
            marks.ClearMarkedChildren();
        } else {
            // Reflow takes the document's dirty rectangles itself; without a reflow they are
            // collected here, so a repaint needs no layout.
            for (const Rect& rect : document_->TakeDirtyRects()) {
                AddRepaintRect(rect);
            }
        }
        if (const ObjectLocalPtr<dom::Text> tooltip = document_->GetTooltip()) {
            LayoutTooltip(tooltip);
        }
        // Tested only now because the reflow above may have added to the region.
        const bool paintDue = marks.Has(kPaintMarks) || !repaintRegion_.empty() || deferred_;
        if (paintDue && !deferPaint) {
            // The paint the previous frame deferred lost its region: everything is painted.
            if (deferred_) {
                repaintRegion_.clear();
            }
            if (BeginDraw()) {
                Paint();
                EndDraw();
            }
        }
        // A deferred paint drops its marks and region too: deferred_ stands in for them, at the
        // price of a full paint later.
        if (paintDue) {
            marks.Clear(kPaintMarks);
            repaintRegion_.clear();
        }
        // Read after the reflow, so a cursor style changed in this frame applies at once.
        const ObjectLocalPtr<dom::Element> hovered = document_->GetHoveredElement();
        SetCursor(hovered ? hovered->GetRenderState().Style().cursor : 0);
    }
    deferred_ = deferPaint;
}

// Null is accepted and leaves Draw nothing to style or paint. A document gets both marks, so the
// next frame gathers its sheets and restyles and paints all of it.
void Renderer::SetDocument(ObjectLocalPtr<dom::Document> document)
{
    document_ = std::move(document);
    if (document_) {
        document_->GetRenderState().Set(NodeState::RedrawAll | NodeState::StyleSheetDirty);
    }
}

// Repeating the current values marks nothing. Without a document they are just stored, since
// SetDocument marks the next one for a full redraw anyway.
void Renderer::SetViewport(float width, float height, float scale)
{
    // Everything is laid out against the viewport: a new one lays the page out and paints it anew.
    if (document_ && (width != viewportWidth_ || height != viewportHeight_ || scale != scale_)) {
        document_->GetRenderState().Set(NodeState::RedrawAll);
    }
    viewportWidth_ = width;
    viewportHeight_ = height;
    scale_ = scale;
}

void Renderer::SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url)
{
    globalStyleSheets_[name] = url;
}

// Keeps at most one rectangle, the bounds of all that were added: (0,0)-(10,10) and
// (90,90)-(100,100) become (0,0)-(100,100). Empty ones are dropped, as an entry in the region is
// enough to make a paint due.
void Renderer::AddRepaintRect(const Rect& rect)
{
    if (rect.IsEmpty()) {
        return;
    }
    if (repaintRegion_.empty()) {
        repaintRegion_.push_back(rect);
    } else {
        repaintRegion_.front().Expand(rect);
    }
}

void Renderer::ComputeNodeStyle(const ObjectLocalPtr<dom::Node>& node, const PassContext& pass,
                                const ChildContext& child)
{
    ++styledNodes_;
    detail::StyleComputer(*this, CachedRenderingContext(), pass, child).Compute(node);
}

const ObjectLocalPtr<RenderingContext>& Renderer::CachedRenderingContext()
{
    // The context is kept once obtained; while none is available, each call asks again.
    if (!renderingContext_) {
        renderingContext_ = GetRenderingContext();
    }
    return renderingContext_;
}

void Renderer::Reflow()
{
    const ObjectLocalPtr<dom::Element> html = document_->GetDocumentElement();
    const ObjectLocalPtr<dom::HtmlBodyElement> body = document_->GetBody();
    if (!html || !body) {
        return;
    }
    dom::NodeRenderState& root = html->GetRenderState();
    // The passes start at the body, so the html element's marks are cleared and its style is set
    // by hand.
    root.Clear(kLayoutMarks);
    root.ClearMarkedChildren();
    root.style = RootStyle();

    const dom::NodeRenderState& marks = document_->GetRenderState();
    PassContext pass;
    // A new viewport sets RedrawAll alone: everything is restyled, but sheetsChanged stays false
    // and the scrollbar metrics of earlier frames are reused.
    pass.restyleEverything = marks.Has(NodeState::RedrawAll | NodeState::StyleSheetDirty);
    pass.sheetsChanged = marks.Has(NodeState::StyleSheetDirty);
    pass.viewportWidth = viewportWidth_;
    pass.viewportHeight = viewportHeight_;
    const ObjectLocalPtr<dom::NodeStyleContext> ruleIndex = document_->GetRootStyleContext();
    if (pass.sheetsChanged && ruleIndex) {
        ReadScrollbarMetrics(*ruleIndex);
    }
    pass.scrollbar = scrollbar_;

    dom::NodeRenderState& box = body->GetRenderState();
    ChildContext child;
    // The body is measured as if the viewport were its parent, a flex row offering its full width
    // and height.
    child.parentKind = 0;
    child.availableWidth = viewportWidth_;
    child.availableHeight = viewportHeight_;
    child.flexDirection = static_cast<std::int32_t>(cssom::FlexDirection::Row);
    child.stackingContext = document_->GetRootStackingContext();
    child.styleScope = ruleIndex;
    child.forceMeasure = box.Has(NodeState::LayoutDirty);
    child.forceRestyle = box.Has(NodeState::StyleDirty);
    StyleNode(body, pass, child);
    if (const ObjectLocalPtr<dom::NodeStackingContext> stacking = document_->GetRootStackingContext()) {
        ClearChanged(*stacking);
    }

    // No parent places the body, so it takes its measured size and the page origin here, before
    // the layout pass works from that box.
    box.width = box.measuredWidth;
    box.height = box.measuredHeight;
    box.x = box.y = box.absoluteX = box.absoluteY = 0;
    LayoutContext layout;
    // Read from the state word again rather than copied from child, so that changes the measure
    // pass made to the body's marks count.
    layout.forceMeasure = box.Has(NodeState::LayoutDirty);
    layout.forceRestyle = box.Has(NodeState::StyleDirty);
    LayoutNode(body, pass, layout);

    // Taken after both passes to include what they reported, and taken even when everything is
    // repainted, so that old rectangles do not reach the next frame. The region is then left empty
    // and the document's marks make the paint due.
    const std::vector<Rect> dirty = document_->TakeDirtyRects();
    if (pass.restyleEverything) {
        repaintRegion_.clear();
        return;
    }
    for (const Rect& rect : dirty) {
        AddRepaintRect(rect);
    }
}

void Renderer::ReadScrollbarMetrics(const dom::NodeStyleContext& scope)
{
    // The defaults are restored first, so a property that the new sheets no longer define does not
    // keep its former value.
    scrollbar_.width = kScrollbarSize;
    scrollbar_.height = kScrollbarSize;
    scrollbar_.thumbRadius = 0;
    scrollbar_.trackColor = Color(kScrollbarTrackGrey, kScrollbarTrackGrey, kScrollbarTrackGrey, 1.0f);
    scrollbar_.thumbColor = Color(kScrollbarThumbGrey, kScrollbarThumbGrey, kScrollbarThumbGrey, 1.0f);
    std::wstring value;
    if (FindCustomProperty(scope, L"--scrollbar-width", value)) {
        // The length's number is used as it stands: 12px gives 12.
        scrollbar_.width = cssom::Length(value).value;
    }
    if (FindCustomProperty(scope, L"--scrollbar-height", value)) {
        scrollbar_.height = cssom::Length(value).value;
    }
    if (FindCustomProperty(scope, L"--scrollbar-thumb-radius", value)) {
        scrollbar_.thumbRadius = cssom::Length(value).value;
    }
    if (FindCustomProperty(scope, L"--scrollbar-track-color", value)) {
        scrollbar_.trackColor = Color(value);
    }
    if (FindCustomProperty(scope, L"--scrollbar-thumb-color", value)) {
        scrollbar_.thumbColor = Color(value);
    }
}

void Renderer::StyleNode(const ObjectLocalPtr<dom::Node>& node, const PassContext& pass, const ChildContext& child)
{
    // Yields the measured size that Reflow copies into the body's box, so it has to run before
    // LayoutNode.
    detail::MeasurePass(*this, CachedRenderingContext(), pass).Measure(node, child);
}

void Renderer::LayoutNode(const ObjectLocalPtr<dom::Node>& node, const PassContext& pass, const LayoutContext& layout)
{
    detail::FlexLayout(*this, pass).Layout(node, layout);
}

void Renderer::LayoutTooltip(const ObjectLocalPtr<dom::Text>& tooltip)
{
    detail::TooltipLayout(*this, CachedRenderingContext()).Layout(*tooltip);
}

void Renderer::Paint()
{
    // The count adds up over frames; Draw calls this only between a successful BeginDraw and
    // EndDraw.
    visits_.painted += detail::PaintPass(*this, CachedRenderingContext()).Paint();
}

}  // namespace norvane::tessel
