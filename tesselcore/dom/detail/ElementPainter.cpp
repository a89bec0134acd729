/*
 * Turns the style and geometry of one element into drawing calls, from back to front, so that a
 * later layer covers an earlier one. The constructor works out two rectangles once: the background
 * colour and the borders follow the border box, gradients and pictures the content box. Borders
 * are stroked along the middle of their width, as one closed outline when the four sides match and
 * otherwise side by side, each side also drawing the corner at its clockwise end. The steps share
 * the context's fill, stroke and dash settings, so a step sets the ones it depends on before it
 * draws.
 */
#include "tesselcore/dom/detail/ElementPainter.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/render/NodeBoxShadow.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel::dom::detail {

namespace {

constexpr float kMaximumAngle = 359.99f;

// A side counts only with a positive width and a style other than None and Hidden. The style is
// kept as a plain integer, hence the casts.
bool IsDrawn(float width, std::int32_t style)
{
    return width > 0 && style != static_cast<std::int32_t>(cssom::BorderStyle::None) &&
           style != static_cast<std::int32_t>(cssom::BorderStyle::Hidden);
}

// Works for both gradient types, which share AddColorStop. Positions are divided by 100, so a stop
// at 25 is added at 0.25.
template <typename Gradient>
void AddStops(ObjectLocalPtr<Gradient>& target, const std::vector<NodeBackgroundImage::Stop>& stops)
{
    for (const NodeBackgroundImage::Stop& stop : stops) {
        target->AddColorStop(stop.position.value / 100, stop.color);
    }
}

}  // namespace

// Keeps references to the state and the context, so both must outlive the painter. Scrollbars take
// their room on the right and at the bottom, so they shrink the content box without moving its
// origin: a width of 200 with side borders of 2 and a vertical scrollbar of 10 gives a content
// width of 186, starting 2 to the right of the border box. Nothing stops the size from going below
// zero when the borders are wider than the box.
ElementPainter::ElementPainter(const NodeRenderState& state, RenderingContext& context)
    : state_(state)
    , context_(context)
    , x_(state.absoluteX)
    , y_(state.absoluteY)
    , w_(state.width)
    , h_(state.height)
    , cx_(state.absoluteX + state.Style().borderLeftWidth)
    , cy_(state.absoluteY + state.Style().borderTopWidth)
    , cw_(state.width - state.Style().borderLeftWidth - state.Style().borderRightWidth - state.verticalScrollbarWidth)
    , ch_(state.height - state.Style().borderTopWidth - state.Style().borderBottomWidth -
          state.horizontalScrollbarHeight)
{
}

// The order is the stacking order: the borders go over the background and its image, and the
// scrollbars over all of them.
void ElementPainter::Paint()
{
    if (state_.Has(NodeState::HasBoxShadow)) {
        PaintShadow();
    }
    if (state_.Has(NodeState::HasBackground)) {
        PaintBackground();
    }
    if (state_.Has(NodeState::HasBackgroundImage)) {
        PaintBackgroundImage();
    }
    // With butt caps a stroke stops exactly at its end point, so the ends worked out for the
    // single sides hold and dashes do not grow into their gaps.
    context_.SetLineCap(static_cast<int>(LineCap::Butt));
    context_.SetLineDashOffset(0);
    PaintBorders();
    // A dotted or dashed side leaves its pattern in the context, so it is cleared for whatever is
    // stroked next.
    context_.SetLineDash();
    context_.SetLineDashOffset(0);
    // The bar lies against the inner edge of the bottom border. Its track begins at the inner edge
    // of the left border, and its length comes from the geometry.
    if (state_.Has(NodeState::HasHorizontalScrollbar)) {
        PaintScrollbar(ScrollbarGeometry::Horizontal(state_), false, x_ + state_.Style().borderLeftWidth,
                       y_ + h_ - state_.Style().borderBottomWidth - state_.horizontalScrollbarHeight,
                       state_.horizontalScrollbarHeight, state_.Has(NodeState::HorizontalThumbDragged),
                       state_.Has(NodeState::HorizontalThumbHovered));
    }
    // The same with the axes swapped: the track begins below the top border and lies against the
    // inner edge of the right one.
    if (state_.Has(NodeState::HasVerticalScrollbar)) {
        PaintScrollbar(ScrollbarGeometry::Vertical(state_), true, y_ + state_.Style().borderTopWidth,
                       x_ + w_ - state_.Style().borderRightWidth - state_.verticalScrollbarWidth,
                       state_.verticalScrollbarWidth, state_.Has(NodeState::VerticalThumbDragged),
                       state_.Has(NodeState::VerticalThumbHovered));
    }
}

// The shadow rectangle is relative to the border box's origin, so a left of -4 starts the shadow 4
// to the left of the element. A set flag without a shadow object draws nothing.
void ElementPainter::PaintShadow()
{
    const NodeBoxShadow* shadow = state_.Rare().boxShadow.Get();
    if (shadow == nullptr) {
        return;
    }
    const Rect& rect = shadow->shadowRect;
    context_.DrawShadow(x_ + rect.left, y_ + rect.top, rect.GetWidth(), rect.GetHeight(), shadow->blur.value,
                        shadow->color);
}

// Picks the simplest shape that fits the radii: a rounded rectangle for four equal positive ones,
// a plain rectangle when none is positive, and a path for a mix.
void ElementPainter::PaintBackground()
{
    const float rtl = state_.Style().borderTopLeftRadius;
    const float rtr = state_.Style().borderTopRightRadius;
    const float rbr = state_.Style().borderBottomRightRadius;
    const float rbl = state_.Style().borderBottomLeftRadius;
    context_.SetFillStyle(state_.Style().backgroundColor);
    if (rtl > 0 && rtl == rtr && rtl == rbr && rtl == rbl) {
        context_.FillRoundRect(x_, y_, w_, h_, rtl);
        return;
    }
    if (rtl <= 0 && rtr <= 0 && rbr <= 0 && rbl <= 0) {
        context_.FillRect(x_, y_, w_, h_);
        return;
    }
    // Runs clockwise from the end of the top left corner. An arc is given the corner point, a
    // point on the following side and the radius; no LineTo comes before it, so the straight edge
    // leading to the arc is left to ArcTo. A corner without a radius is a plain point. With radii
    // of 8, 0, 0 and 0 the path starts at x + 8, visits three square corners and comes back
    // through one arc.
    context_.BeginPath();
    context_.MoveTo(x_ + rtl, y_);
    if (rtr > 0) {
        context_.ArcTo(x_ + w_, y_, x_ + w_, y_ + rtr, rtr);
    } else {
        context_.LineTo(x_ + w_, y_);
    }
    if (rbr > 0) {
        context_.ArcTo(x_ + w_, y_ + h_, x_, y_ + h_, rbr);
    } else {
        context_.LineTo(x_ + w_, y_ + h_);
    }
    if (rbl > 0) {
        context_.ArcTo(x_, y_ + h_, x_, y_, rbl);
    } else {
        context_.LineTo(x_, y_ + h_);
    }
    if (rtl > 0) {
        context_.ArcTo(x_, y_, x_ + w_, y_, rtl);
    } else {
        context_.LineTo(x_, y_);
    }
    context_.ClosePath();
    context_.Fill();
}

// Dispatches on the kind of image; a kind that is neither Linear nor Radial is drawn as a picture.
// An image whose gradient or picture is not there draws nothing, which leaves the background
// colour showing.
void ElementPainter::PaintBackgroundImage()
{
    const NodeBackgroundImage* image = state_.Rare().backgroundImage.Get();
    if (image == nullptr) {
        return;
    }
    switch (image->kind) {
    case NodeBackgroundImage::Linear:
        if (image->linearGradient) {
            PaintLinearGradient(*image->linearGradient);
        }
        break;
    case NodeBackgroundImage::Radial:
        if (image->radialGradient) {
            PaintRadialGradient(*image->radialGradient);
        }
        break;
    default:
        if (image->picture) {
            PaintPicture(*image);
        }
        break;
    }
}

void ElementPainter::PaintLinearGradient(const NodeBackgroundImage::LinearGradient& gradient)
{
    const float angle = std::clamp(gradient.angle, 0.0f, kMaximumAngle);
    // Only the four axis directions are told apart; every other angle runs from top to bottom.
    float x0 = cx_ + cw_ / 2;
    float y0 = cy_;
    float x1 = cx_ + cw_ / 2;
    float y1 = cy_ + ch_;
    // The ends are set for top to bottom beforehand. An angle of 0 swaps them to run upwards, 90
    // runs left to right at half height and 270 the other way. For a content box at 10, 20 of 100
    // by 40, 270 gives a line from 110, 40 to 10, 40.
    if (angle == 0) {
        std::swap(y0, y1);
    } else if (angle == 90 || angle == 270) {
        x0 = cx_;
        x1 = cx_ + cw_;
        y0 = y1 = cy_ + ch_ / 2;
        if (angle == 270) {
            std::swap(x0, x1);
        }
    }
    ObjectLocalPtr<LinearGradient> brush = context_.CreateLinearGradient(x0, y0, x1, y1);
    // Without a brush the method leaves before touching the fill style, so the gradient is skipped
    // and the layers below stay as they are.
    if (!brush) {
        return;
    }
    AddStops(brush, gradient.stops);
    context_.SetFillStyle(brush);
    context_.FillRect(cx_, cy_, cw_, ch_);
}

// The ellipse is centred in the content box with half its width and height as radii. A box of 100
// by 40 gives 50 and 20, so the ellipse touches the middle of each edge and the box's corners lie
// outside it.
void ElementPainter::PaintRadialGradient(const NodeBackgroundImage::RadialGradient& gradient)
{
    const float centreX = cx_ + cw_ / 2;
    const float centreY = cy_ + ch_ / 2;
    ObjectLocalPtr<RadialGradient> brush =
        context_.CreateRadialGradient(centreX, centreY, 0, 0, centreX, centreY, cw_ / 2, ch_ / 2);
    if (!brush) {
        return;
    }
    AddStops(brush, gradient.stops);
    context_.SetFillStyle(brush);
    context_.FillRect(cx_, cy_, cw_, ch_);
}

// Starts from the whole content box as the target. Explicit lengths replace that size and centre
// the picture.
void ElementPainter::PaintPicture(const NodeBackgroundImage& image)
{
    float left = cx_;
    float top = cy_;
    float width = cw_;
    float height = ch_;
    if (image.sizeKeyword == static_cast<std::int32_t>(cssom::BackgroundSize::Lengths)) {
        width = image.sizeWidth.value;
        height = image.sizeHeight.value;
        // The width's unit decides for both.
        if (image.sizeWidth.unit == cssom::Unit::Percent) {
            width = std::round(width * cw_ / 100);
            height = std::round(height * ch_ / 100);
        }
        // Half of the free space goes to the left and above, rounded as well: 51 in 101 is moved
        // by 25. A picture larger than the box gets a negative offset, so 120 in 100 starts 10
        // before the content edge.
        left = cx_ + std::round((cw_ - width) * 0.5f);
        top = cy_ + std::round((ch_ - height) * 0.5f);
    }
    ObjectLocalPtr<Image> picture = image.picture;
    // Clips only when the picture sticks out on some side. Save and Restore enclose the clip
    // because it would otherwise stay in force and cut off the borders and scrollbars painted
    // afterwards.
    if (left < cx_ || top < cy_ || left + width > cx_ + cw_ || top + height > cy_ + ch_) {
        context_.Save();
        context_.Rect(cx_, cy_, cw_, ch_);
        context_.Clip();
        context_.DrawImage(picture, left, top, width, height);
        context_.Restore();
    } else {
        context_.DrawImage(picture, left, top, width, height);
    }
}

// Four sides with the same width, colour and style are stroked in one go, so the corners join and
// a dash pattern runs on around them. Otherwise each visible side is stroked alone with its own
// settings. Four equal but invisible sides fail the first test and are then skipped one by one.
void ElementPainter::PaintBorders()
{
    const float bt = state_.Style().borderTopWidth;
    const std::int32_t style = state_.Style().borderTopStyle;
    if (IsDrawn(bt, style) && bt == state_.Style().borderRightWidth && bt == state_.Style().borderBottomWidth &&
        bt == state_.Style().borderLeftWidth && state_.Style().borderTopColor == state_.Style().borderRightColor &&
        state_.Style().borderTopColor == state_.Style().borderBottomColor &&
        state_.Style().borderTopColor == state_.Style().borderLeftColor && style == state_.Style().borderRightStyle &&
        style == state_.Style().borderBottomStyle && style == state_.Style().borderLeftStyle) {
        PaintUniformBorder();
        return;
    }
    if (IsDrawn(bt, style)) {
        PaintTopBorder();
    }
    if (IsDrawn(state_.Style().borderRightWidth, state_.Style().borderRightStyle)) {
        PaintRightBorder();
    }
    if (IsDrawn(state_.Style().borderBottomWidth, state_.Style().borderBottomStyle)) {
        PaintBottomBorder();
    }
    if (IsDrawn(state_.Style().borderLeftWidth, state_.Style().borderLeftStyle)) {
        PaintLeftBorder();
    }
}

void ElementPainter::PaintUniformBorder()
{
    const float bt = state_.Style().borderTopWidth;
    // A stroke spreads half its width to both sides of its path, so the path is moved inwards by
    // that half. With a width of 4 it runs 2 inside the box and covers 0 to 4.
    const float k = bt / 2;
    const float rtl = state_.Style().borderTopLeftRadius;
    const float rtr = state_.Style().borderTopRightRadius;
    const float rbr = state_.Style().borderBottomRightRadius;
    const float rbl = state_.Style().borderBottomLeftRadius;
    SetDash(state_.Style().borderTopStyle);
    context_.SetLineWidth(bt);
    context_.SetStrokeStyle(state_.Style().borderTopColor);
    // Differing radii need a path. Its corners follow the middle of the stroke, so an outer radius
    // of 10 with a width of 4 becomes 8. A radius of no more than half the width would leave
    // nothing or a negative value, so that corner becomes a point.
    if (rtl != rtr || rtl != rbr || rtl != rbl) {
        context_.BeginPath();
        // Starts one border width past the top left arc. That arc ends at x + k + (rtl - k), which
        // is x + rtl, and ClosePath adds the short piece back to the start.
        context_.MoveTo(x_ + rtl + bt, y_ + k);
        if (rtr > k) {
            context_.ArcTo(x_ + w_ - k, y_ + k, x_ + w_ - k, y_ + rtr, rtr - k);
        } else {
            context_.LineTo(x_ + w_ - k, y_ + k);
        }
        if (rbr > k) {
            context_.ArcTo(x_ + w_ - k, y_ + h_ - k, x_ + k, y_ + h_ - k, rbr - k);
        } else {
            context_.LineTo(x_ + w_ - k, y_ + h_ - k);
        }
        if (rbl > k) {
            context_.ArcTo(x_ + k, y_ + h_ - k, x_ + k, y_ + k, rbl - k);
        } else {
            context_.LineTo(x_ + k, y_ + h_ - k);
        }
        if (rtl > k) {
            context_.ArcTo(x_ + k, y_ + k, x_ + w_ - k, y_ + k, rtl - k);
        } else {
            context_.LineTo(x_ + k, y_ + k);
        }
        context_.ClosePath();
        context_.Stroke();
    } else if (rtl != 0) {
        // A radius within the half line width leaves a square inner corner, as the path form does.
        context_.StrokeRoundRect(x_ + k, y_ + k, w_ - bt, h_ - bt, std::max(0.0f, rtl - k));
    } else {
        context_.StrokeRect(x_ + k, y_ + k, w_ - bt, h_ - bt);
    }
}

// Runs from the end of the top left corner, which belongs to the left side, through the top right
// one. A rounded corner is drawn whole in this side's width and colour. A square one ends in the
// middle of the right border: with a right width of 6 it stops 3 short of the outer edge, and the
// right side, starting at the very top, covers the rest.
void ElementPainter::PaintTopBorder()
{
    const float k = state_.Style().borderTopWidth / 2;
    const float rtr = state_.Style().borderTopRightRadius;
    context_.BeginPath();
    context_.MoveTo(x_ + state_.Style().borderTopLeftRadius, y_ + k);
    if (rtr > k) {
        context_.ArcTo(x_ + w_ - k, y_ + k, x_ + w_ - k, y_ + rtr, rtr - k);
    } else {
        context_.LineTo(x_ + w_ - state_.Style().borderRightWidth / 2, y_ + k);
    }
    StrokeSide(state_.Style().borderTopStyle, state_.Style().borderTopWidth, state_.Style().borderTopColor);
}

// Starts where the top side's corner ends and runs down through the bottom right corner. The point
// on the bottom edge passed to ArcTo gives the direction in which the arc leaves.
void ElementPainter::PaintRightBorder()
{
    const float k = state_.Style().borderRightWidth / 2;
    const float rbr = state_.Style().borderBottomRightRadius;
    context_.BeginPath();
    context_.MoveTo(x_ + w_ - k, y_ + state_.Style().borderTopRightRadius);
    if (rbr > k) {
        context_.ArcTo(x_ + w_ - k, y_ + h_ - k, x_ + state_.Style().borderLeftWidth / 2, y_ + h_ - k, rbr - k);
    } else {
        context_.LineTo(x_ + w_ - k, y_ + h_ - state_.Style().borderBottomWidth / 2);
    }
    StrokeSide(state_.Style().borderRightStyle, state_.Style().borderRightWidth, state_.Style().borderRightColor);
}

// Runs from right to left and takes the bottom left corner with it. The radius is again reduced by
// half this side's own width, whatever width the left side has.
void ElementPainter::PaintBottomBorder()
{
    const float k = state_.Style().borderBottomWidth / 2;
    const float rbl = state_.Style().borderBottomLeftRadius;
    context_.BeginPath();
    context_.MoveTo(x_ + w_ - state_.Style().borderBottomRightRadius, y_ + h_ - k);
    if (rbl > k) {
        context_.ArcTo(x_ + k, y_ + h_ - k, x_ + k, y_ + k, rbl - k);
    } else {
        context_.LineTo(x_ + state_.Style().borderLeftWidth / 2, y_ + h_ - k);
    }
    StrokeSide(state_.Style().borderBottomStyle, state_.Style().borderBottomWidth, state_.Style().borderBottomColor);
}

// Runs upwards and ends with the top left corner, which closes the round of corners. Without a top
// border the square end falls on the outer edge, since half of 0 is taken off.
void ElementPainter::PaintLeftBorder()
{
    const float k = state_.Style().borderLeftWidth / 2;
    const float rtl = state_.Style().borderTopLeftRadius;
    context_.BeginPath();
    context_.MoveTo(x_ + k, y_ + h_ - state_.Style().borderBottomLeftRadius);
    if (rtl > k) {
        context_.ArcTo(x_ + k, y_ + k, x_ + w_ - k, y_ + k, rtl - k);
    } else {
        context_.LineTo(x_ + k, y_ + state_.Style().borderTopWidth / 2);
    }
    StrokeSide(state_.Style().borderLeftStyle, state_.Style().borderLeftWidth, state_.Style().borderLeftColor);
}

void ElementPainter::StrokeSide(std::int32_t style, float width, const Color& color)
{
    SetDash(style);
    context_.SetLineWidth(width);
    context_.SetStrokeStyle(color);
    context_.Stroke();
}

// Solid passes no lengths, which removes the pattern a side drawn earlier may have left.
void ElementPainter::SetDash(std::int32_t style)
{
    switch (static_cast<cssom::BorderStyle>(style)) {
    case cssom::BorderStyle::Dotted:
        context_.SetLineDash(1.0f);
        break;
    case cssom::BorderStyle::Dashed:
        context_.SetLineDash(2.0f, 1.0f);
        break;
    case cssom::BorderStyle::Solid:
        context_.SetLineDash();
        break;
    default:
        break;
    }
}

void ElementPainter::PaintScrollbar(const ScrollbarGeometry& geometry, bool vertical, float start, float across,
                                    float thickness, bool dragged, bool hovered)
{
    const float track = geometry.trackLength;
    context_.SetFillStyle(state_.Rare().scrollbarTrackColor);
    FillAlong(vertical, start, across, track, thickness, 0);
    // A thumb as long as the track means there is nothing to scroll, so only the track is shown.
    if (track <= geometry.thumbLength) {
        return;
    }
    // A copy, so dimming it leaves the colour in the render state alone. Dragging wins when the
    // thumb is hovered as well.
    Color thumb = state_.Rare().scrollbarThumbColor;
    if (dragged) {
        thumb.AdjustBrightness(0.6f);
    } else if (hovered) {
        thumb.AdjustBrightness(0.8f);
    }
    context_.SetFillStyle(thumb);
    float thumbStart = start + geometry.thumbOffset;
    float thumbLength = geometry.thumbLength;
    // A thumb shorter than twice the bar's thickness, so under 20 for a thickness of 10, is
    // replaced by a grown one.
    if (geometry.thumbLength < 2 * thickness) {
        // The grown thumb stays inside the track.
        const ScrollbarGeometry grown = geometry.WithMinimumThumb(thickness);
        const float grownStart = start + grown.thumbOffset;
        // Cuts the grown thumb at both ends of the track. On a track from 0 to 100, a thumb from
        // -5 with length 20 becomes 0 to 15, and one from 90 with length 20 becomes 90 to 100.
        thumbStart = std::max(start, grownStart);
        thumbLength = std::min(start + track, grownStart + grown.thumbLength) - thumbStart;
    }
    FillAlong(vertical, thumbStart, across, thumbLength, thickness, state_.Rare().scrollbarThumbRadius);
}

void ElementPainter::FillAlong(bool vertical, float along, float across, float length, float thickness, float radius)
{
    // A bar of length 100 and thickness 8 becomes 8 wide and 100 high when vertical, and 100 wide
    // and 8 high otherwise.
    const float x = vertical ? across : along;
    const float y = vertical ? along : across;
    const float width = vertical ? thickness : length;
    const float height = vertical ? length : thickness;
    if (radius != 0) {
        context_.FillRoundRect(x, y, width, height, radius);
    } else {
        context_.FillRect(x, y, width, height);
    }
}

}  // namespace norvane::tessel::dom::detail
