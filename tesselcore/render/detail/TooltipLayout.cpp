/*
 * Sizes a tooltip's text and finds the place of the box around it. Layout restyles and measures
 * the text only while the node is marked StyleDirty, but works out the box anew on each call from
 * the node's absolute position, which must be set beforehand. ApplyStyle has to run before the
 * measuring, which reads the font from the style it writes. The outcome stays in the render state
 * as the painted rectangle and the paint offset.
 */
#include "tesselcore/render/detail/TooltipLayout.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/Utility.h"

#include <cmath>

namespace norvane::tessel::detail {

namespace {

namespace NodeState = dom::NodeState;

constexpr const wchar_t* kFontFamily = L"Microsoft YaHei";
constexpr float kFontSize = 12;
constexpr float kBorderWidth = 1;
constexpr float kPadding = 6;
// How far the box keeps from the viewport's edges and from the pointer.
constexpr float kEdgeGap = 5;
constexpr float kBesidePointer = 5;
constexpr float kBelowPointer = 20;
constexpr float kAbovePointer = 10;

// Takes the quotes off a family name, double ones first and then single ones.
std::wstring Unquoted(const std::wstring& value)
{
    return Utility::Trim(Utility::Trim(value, L'"', true, true), L'\'', true, true);
}

}  // namespace

TooltipLayout::TooltipLayout(Renderer& renderer, const ObjectLocalPtr<RenderingContext>& context)
    : renderer_(renderer), context_(context)
{
}

void TooltipLayout::Layout(dom::Text& tooltip)
{
    dom::NodeRenderState& s = tooltip.GetRenderState();
    const float viewportWidth = renderer_.GetViewportWidth();
    const float viewportHeight = renderer_.GetViewportHeight();
    if (s.Has(NodeState::StyleDirty)) {
        s.Clear(NodeState::StyleDirty);
        ApplyStyle(s);
        bool ellipsis = false;
        tessel::Size size;
        if (context_) {
            size = tooltip.Layout(context_, s.Style().fontFamily, s.Style().fontSize, viewportWidth * 0.5f, false,
                                  ellipsis);
        }
        // Rounding up gives the text whole pixels without cutting it: a width of 40.2 becomes 41.
        s.localBox = Rect(0, 0, std::ceil(size.width), std::ceil(size.height));
    }
    // Border and padding of one side; with the defaults 1 + 6 = 7. Text of 100 x 16 at (50, 50)
    // then gets the box (43, 43, 157, 73).
    const float edge = s.Style().borderTopWidth + s.Style().paddingTop;
    const Rect box(s.absoluteX - edge, s.absoluteY - edge, s.absoluteX + s.localBox.GetWidth() + edge,
                   s.absoluteY + s.localBox.GetHeight() + edge);
    // Adding the edge back makes the gap count from the outside of the border: the box at 43 moves
    // by 7 + 5 to 55, which is 5 right of the node's position. In the other case the right side is
    // pulled back to the limit: 820 in a viewport of 800 gives a shift of -25.
    const float dx =
        box.right > viewportWidth - kEdgeGap ? viewportWidth - kEdgeGap - box.right : edge + kBesidePointer;
    // Below, the top lands 20 under the node's position: 43 + 27 = 70 for a position of 50. Above,
    // the shift is 7 - 30 - 10 = -33, which puts the bottom at 40, 10 over the position.
    float dy = edge + kBelowPointer;
    if (box.bottom + dy > viewportHeight - kEdgeGap) {
        // No room below the pointer: the box goes above it.
        dy = edge - box.GetHeight() - kAbovePointer;
    }
    // The shift goes only into the painted rectangle and the paint offset. The absolute position
    // and local box stay unshifted, so shifts do not add up from one call to the next.
    s.paintedRect = box;
    s.paintedRect.Offset(dx, dy);
    s.MutableRare().paintOffset = Offset(dx, dy);
    // A frame that repaints the whole window has an empty region, which the box would narrow.
    const ObjectLocalPtr<dom::Document> document = renderer_.GetDocument();
    if (!document || !document->GetRenderState().Has(NodeState::RedrawAll | NodeState::StyleSheetDirty)) {
        renderer_.AddRepaintRect(s.paintedRect);
    }
}

// Collects the values in locals that start as defaults and writes them all at the end, so a
// restyle keeps nothing of an earlier value in these fields.
void TooltipLayout::ApplyStyle(dom::NodeRenderState& s) const
{
    std::wstring family = kFontFamily;
    float fontSize = kFontSize;
    Color background(1.0f, 1.0f, 1.0f, 1.0f);
    Color border;
    Color text;
    float borderWidth = kBorderWidth;
    float padding = kPadding;
    const ObjectLocalPtr<dom::Document> document = renderer_.GetDocument();
    // Without a document or a root style context the defaults stand as they are.
    if (const ObjectLocalPtr<dom::NodeStyleContext> rules = document ? document->GetRootStyleContext() : nullptr) {
        // An empty value counts as not given and leaves the default in place.
        const auto read = [&rules](const wchar_t* name, auto apply) {
            const std::wstring value = rules->GetCssCustomVariable(name);
            if (!value.empty()) {
                apply(value);
            }
        };
        read(L"--tooltip-font-family", [&](const std::wstring& value) { family = Unquoted(value); });
        read(L"--tooltip-font-size", [&](const std::wstring& value) { fontSize = cssom::Length(value).value; });
        read(L"--tooltip-bkgnd-color", [&](const std::wstring& value) { background = Color(value); });
        read(L"--tooltip-border-color", [&](const std::wstring& value) { border = Color(value); });
        read(L"--tooltip-text-color", [&](const std::wstring& value) { text = Color(value); });
        read(L"--tooltip-border-size", [&](const std::wstring& value) { borderWidth = cssom::Length(value).value; });
        read(L"--tooltip-padding", [&](const std::wstring& value) { padding = cssom::Length(value).value; });
    }
    dom::ComputedStyle& style = s.MutableStyle();
    style.fontFamily = family;
    style.fontSize = fontSize;
    // No custom property feeds these two; they are set to zero at every restyle.
    style.lineHeight = 0;
    style.fontWeight = 0;
    style.backgroundColor = background;
    style.borderTopColor = style.borderRightColor = style.borderBottomColor = style.borderLeftColor = border;
    style.textColor = text;
    // Layout measures all four sides by the top border and padding, so the sides must stay equal.
    style.borderTopWidth = style.borderRightWidth = style.borderBottomWidth = style.borderLeftWidth = borderWidth;
    style.paddingTop = style.paddingRight = style.paddingBottom = style.paddingLeft = padding;
}

}  // namespace norvane::tessel::detail
