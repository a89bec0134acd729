/*
 * Carries out canvas-style drawing calls on a render target. Setters write to the current state,
 * the last on a stack; path calls build one geometry; Fill, Stroke and Clip hand that geometry to
 * the target. While a path is being built, path_ and sink_ point to the same object. Fill, Stroke
 * and Clip close the sink first, so the path can be used again but takes more segments only after
 * BeginPath or Arc starts a new one. Save and Restore push and pop states, each of which records
 * its own clips so that they are undone in order. Without a target, states and paths still change
 * but nothing is drawn.
 */
#include "tesselcore/render/d2d/D2DRenderingContext.h"

#include "tesselcore/render/d2d/D2DGradients.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

graphics::Color ToDeviceColor(const Color& color)
{
    return graphics::Color{color.r, color.g, color.b, color.a};
}

std::shared_ptr<const graphics::Brush> OpaqueBlack()
{
    return graphics::Brush::Solid(graphics::Color{0, 0, 0, 1});
}

// Offsets are copied unchanged; a caller whose device scale differs, as for radial gradients, must
// convert the stops beforehand.
std::vector<graphics::GradientStop> DeviceStops(const std::vector<ColorStop>& stops)
{
    std::vector<graphics::GradientStop> result;
    result.reserve(stops.size());
    for (const ColorStop& stop : stops) {
        result.push_back(graphics::GradientStop{stop.offset, ToDeviceColor(stop.color)});
    }
    return result;
}

// Codes other than 1 and 2, unknown ones included, give a flat cap.
graphics::CapStyle DeviceCap(int cap)
{
    switch (cap) {
    case 1:
        return graphics::CapStyle::round;
    case 2:
        return graphics::CapStyle::square;
    default:
        return graphics::CapStyle::flat;
    }
}

// Here 0 has a case of its own, bevel; codes other than 0 and 1 give miter.
graphics::LineJoin DeviceJoin(int join)
{
    switch (join) {
    case 0:
        return graphics::LineJoin::bevel;
    case 1:
        return graphics::LineJoin::round;
    default:
        return graphics::LineJoin::miter;
    }
}

// An angle brought into 0 to 2π: its turns beyond a whole one dropped, a negative one made positive.
float NormalizeAngle(float angle)
{
    // The comparison is strict, so exactly 2π passes unchanged and a circle from 0 to 2π keeps two
    // distinct ends. 5π/2 is 1.25 turns, of which 0.25 stay: π/2.
    if (angle > kTwoPi || angle < -kTwoPi) {
        const float turns = angle / kTwoPi;
        angle = (turns - std::trunc(turns)) * kTwoPi;
    }
    // -π/2 becomes 3π/2, the same direction.
    if (angle < 0) {
        angle += kTwoPi;
    }
    return angle;
}

// The direction of a line leaving the corner, from 0 to 2π.
float LineDirection(float dx, float dy, float length)
{
    // acos covers only 0 to π, the half where dy is not negative; for a negative dy the angle is
    // mirrored. (0, -1) of length 1 gives π/2 and then 3π/2. The length must not be 0, which ArcTo
    // checks before calling.
    const float angle = std::acos(dx / length);
    return dy < 0 ? kTwoPi - angle : angle;
}

}  // namespace

// The stack starts with one default state because Current() takes its last element and needs one
// to be there.
D2DRenderingContext::D2DRenderingContext(std::shared_ptr<graphics::RenderTarget> target,
                                         std::shared_ptr<graphics::TextFactory> textFactory)
    : target_(std::move(target)), textFactory_(std::move(textFactory)), states_(1)
{
}

D2DRenderingContext::~D2DRenderingContext() = default;

void D2DRenderingContext::SetRenderTarget(std::shared_ptr<graphics::RenderTarget> target)
{
    target_ = std::move(target);
    // Without a target the transform stays in the state, from which the next target receives it
    // here.
    if (target_ != nullptr) {
        ++targetGeneration_;
        target_->SetTransform(Current().transform);
    }
}

void D2DRenderingContext::SetFillStyle(const Color& color)
{
    Current().fillBrush = graphics::Brush::Solid(ToDeviceColor(color));
}

void D2DRenderingContext::SetStrokeStyle(const Color& color)
{
    Current().strokeBrush = graphics::Brush::Solid(ToDeviceColor(color));
}

// Records the two points only. The device brush is made in SetFillStyle from the stops present
// then, so stops added later need another SetFillStyle to show.
ObjectLocalPtr<LinearGradient> D2DRenderingContext::CreateLinearGradient(float x0, float y0, float x1, float y1)
{
    return ObjectLocalPtr<LinearGradient>(new D2DLinearGradient(x0, y0, x1, y1));
}

ObjectLocalPtr<RadialGradient> D2DRenderingContext::CreateRadialGradient(float x0, float y0, float rx0, float ry0,
                                                                         float x1, float y1, float rx1, float ry1)
{
    return ObjectLocalPtr<RadialGradient>(new D2DRadialGradient(x0, y0, rx0, ry0, x1, y1, rx1, ry1));
}

void D2DRenderingContext::SetFillStyle(ObjectLocalPtr<LinearGradient> gradient)
{
    const auto* linear = dynamic_cast<const D2DLinearGradient*>(gradient.Get());
    // A gradient of another class, or one with fewer than two stops, leaves the present fill brush
    // in place.
    if (linear == nullptr || linear->stops.size() < 2) {
        return;
    }
    auto brush = graphics::Brush::LinearGradient({linear->x0, linear->y0}, {linear->x1, linear->y1},
                                                 DeviceStops(linear->stops));
    if (brush != nullptr) {
        Current().fillBrush = std::move(brush);
    }
}

void D2DRenderingContext::SetFillStyle(ObjectLocalPtr<RadialGradient> gradient)
{
    const auto* radial = dynamic_cast<const D2DRadialGradient*>(gradient.Get());
    // Refused gradients leave the present fill brush in place, as in the linear overload.
    if (radial == nullptr || radial->stops.size() < 2 || radial->rx0 < 0 || radial->ry0 < 0 || radial->rx1 < 0 ||
        radial->ry1 < 0) {
        return;
    }
    // The device measures stop positions from the gradient origin (0) to its ellipse (1): the larger of
    // the two ellipses, around the other one's centre. An ellipse of radius 0 there leaves no gradient.
    std::vector<ColorStop> stops = radial->stops;
    std::shared_ptr<const graphics::Brush> brush;
    // The second ellipse is the outer one, also when both x radii are equal. Its radii are checked
    // before the division by rx1.
    if (radial->rx0 <= radial->rx1) {
        if (!(radial->rx1 > 0 && radial->ry1 > 0)) {
            return;
        }
        for (ColorStop& stop : stops) {
            // Offsets are rescaled by the x radii so that 0 falls on the inner ellipse's edge and
            // not on the origin. With rx0 10 and rx1 50, the offsets 0, 0.5 and 1 become 0.2, 0.6
            // and 1.
            stop.offset = (radial->rx0 + (radial->rx1 - radial->rx0) * stop.offset) / radial->rx1;
        }
        brush = graphics::Brush::RadialGradient({radial->x1, radial->y1},
                                                {radial->x0 - radial->x1, radial->y0 - radial->y1}, radial->rx1,
                                                radial->ry1, DeviceStops(stops));
    } else {
        // The first ellipse is the outer one, so the stops run inwards while the device counts
        // outwards. Reversing the list keeps ascending offsets ascending once they are mirrored
        // below.
        std::reverse(stops.begin(), stops.end());
        for (ColorStop& stop : stops) {
            // With rx0 50 and rx1 10, offset 0 becomes 1 and offset 1 becomes 0.2. rx0 cannot be 0
            // here, being larger than an rx1 that is not negative.
            stop.offset = (radial->rx1 + (radial->rx0 - radial->rx1) * (1 - stop.offset)) / radial->rx0;
        }
        brush = graphics::Brush::RadialGradient({radial->x0, radial->y0},
                                                {radial->x1 - radial->x0, radial->y1 - radial->y0}, radial->rx0,
                                                radial->ry0, DeviceStops(stops));
    }
    if (brush != nullptr) {
        Current().fillBrush = std::move(brush);
    }
}

// The stroke style is built from the cap, join, miter limit and dashes and kept in the state. A
// setter of one of these must drop it, or Stroke would go on using the old value; setting an equal
// value keeps it.
void D2DRenderingContext::SetLineCap(int cap)
{
    DrawingState& state = Current();
    if (state.lineCap != cap) {
        state.lineCap = cap;
        state.strokeStyle.reset();
    }
}

void D2DRenderingContext::SetLineJoin(int join)
{
    DrawingState& state = Current();
    if (state.lineJoin != join) {
        state.lineJoin = join;
        state.strokeStyle.reset();
    }
}

// The width is no part of the kept stroke style: Stroke passes it to the target with each call, so
// nothing has to be dropped.
void D2DRenderingContext::SetLineWidth(float width)
{
    Current().lineWidth = width;
}

void D2DRenderingContext::SetMiterLimit(float limit)
{
    DrawingState& state = Current();
    if (state.miterLimit != limit) {
        state.miterLimit = limit;
        state.strokeStyle.reset();
    }
}

void D2DRenderingContext::SetLineDash(const std::vector<float>& pattern)
{
    DrawingState& state = Current();
    if (state.lineDash != pattern) {
        state.lineDash = pattern;
        state.strokeStyle.reset();
    }
}

void D2DRenderingContext::SetLineDashOffset(float offset)
{
    DrawingState& state = Current();
    if (state.lineDashOffset != offset) {
        state.lineDashOffset = offset;
        state.strokeStyle.reset();
    }
}

void D2DRenderingContext::PrepareStroke()
{
    DrawingState& state = Current();
    // The default brush is stored in the state, so states saved from it later start with it too.
    if (state.strokeBrush == nullptr) {
        state.strokeBrush = OpaqueBlack();
    }
    // Built only after a setter or ResetFrame has dropped the style; repeated strokes with the
    // same parameters reuse it.
    if (!state.strokeStyle) {
        graphics::StrokeStyle style;
        style.cap = DeviceCap(state.lineCap);
        style.join = DeviceJoin(state.lineJoin);
        style.miterLimit = state.miterLimit;
        // The dash offset matters only with a dash list, so a solid line leaves both at the
        // style's defaults.
        if (!state.lineDash.empty()) {
            style.dashes = state.lineDash;
            style.dashOffset = state.lineDashOffset;
        }
        state.strokeStyle = style;
    }
    CloseSink();
}

void D2DRenderingContext::SetShape(std::shared_ptr<const graphics::Geometry> shape, std::optional<graphics::Rect> rect)
{
    path_ = std::move(shape);
    pathRect_ = rect;
    // figureOpen_ may stay true here. It is read only while there is a sink, and OpenSink clears
    // it, so later MoveTo and LineTo calls do nothing until BeginPath or Arc opens a new sink.
    sink_.reset();
}

// The device wants edges, not a size: x 10 and width 5 give left 10 and right 15. The rectangle is
// also handed on as such, so that Clip can use the axis-aligned kind.
void D2DRenderingContext::Rect(float x, float y, float width, float height)
{
    const graphics::Rect rect{x, y, x + width, y + height};
    SetShape(graphics::Geometry::Rectangle(rect), rect);
}

// Passing no rectangle makes Clip use a layer, since the rounded corners do not fit an
// axis-aligned clip.
void D2DRenderingContext::RoundRect(float x, float y, float width, float height, float radius)
{
    SetShape(graphics::Geometry::RoundedRectangle({x, y, x + width, y + height}, radius, radius), std::nullopt);
}

void D2DRenderingContext::Ellipse(float cx, float cy, float rx, float ry)
{
    SetShape(graphics::Geometry::Ellipse({cx, cy}, rx, ry), std::nullopt);
}

// The rectangle replaces the current path and remains it afterwards: a path being built is lost,
// and a following Clip would clip to this rectangle. The other fill and stroke shorthands for
// shapes behave the same way.
void D2DRenderingContext::FillRect(float x, float y, float width, float height)
{
    Rect(x, y, width, height);
    Fill();
}

void D2DRenderingContext::StrokeRect(float x, float y, float width, float height)
{
    Rect(x, y, width, height);
    Stroke();
}

void D2DRenderingContext::FillRoundRect(float x, float y, float width, float height, float radius)
{
    RoundRect(x, y, width, height, radius);
    Fill();
}

void D2DRenderingContext::StrokeRoundRect(float x, float y, float width, float height, float radius)
{
    RoundRect(x, y, width, height, radius);
    Stroke();
}

void D2DRenderingContext::FillEllipse(float cx, float cy, float rx, float ry)
{
    Ellipse(cx, cy, rx, ry);
    Fill();
}

void D2DRenderingContext::StrokeEllipse(float cx, float cy, float rx, float ry)
{
    Ellipse(cx, cy, rx, ry);
    Stroke();
}

void D2DRenderingContext::ClearRect(float x, float y, float width, float height)
{
    if (target_ == nullptr) {
        return;
    }
    // Clear takes no rectangle, so a temporary clip confines it. The clip is popped at once and
    // therefore not recorded in the state; the current path is untouched.
    target_->PushAxisAlignedClip({x, y, x + width, y + height});
    target_->Clear(graphics::Color{0, 0, 0, 0});
    target_->PopAxisAlignedClip();
}

void D2DRenderingContext::OpenSink()
{
    sink_ = graphics::PathGeometry::Create();
    // Both pointers share one geometry: segments added through sink_ appear in path_, which is
    // what gets drawn.
    path_ = sink_;
    pathRect_.reset();
    figureOpen_ = false;
}

void D2DRenderingContext::CloseSink()
{
    if (sink_ == nullptr) {
        return;
    }
    // An open figure has to be ended before the geometry is closed.
    if (figureOpen_) {
        sink_->EndFigure(false);
        figureOpen_ = false;
    }
    sink_->Close();
    // Only the writing end is dropped. path_ keeps the finished geometry, so a Fill can be
    // followed by a Stroke of the same path.
    sink_.reset();
}

void D2DRenderingContext::BeginPath()
{
    OpenSink();
}

void D2DRenderingContext::MoveTo(float x, float y)
{
    if (sink_ == nullptr) {
        return;
    }
    // One path can hold several figures, but only one is open at a time, so the previous one is
    // ended first.
    if (figureOpen_) {
        sink_->EndFigure(false);
    }
    sink_->BeginFigure({x, y});
    figureStart_ = currentPoint_ = {x, y};
    figureOpen_ = true;
}

// Without an open figure the call is ignored; it does not start one at the given point.
void D2DRenderingContext::LineTo(float x, float y)
{
    if (sink_ == nullptr || !figureOpen_) {
        return;
    }
    sink_->AddLine({x, y});
    currentPoint_ = {x, y};
}

void D2DRenderingContext::ClosePath()
{
    if (sink_ == nullptr || !figureOpen_) {
        return;
    }
    // The outline is closed with an explicit line, and the figure stays open. A LineTo after this
    // goes on from the start point without a new MoveTo.
    sink_->AddLine(figureStart_);
    currentPoint_ = figureStart_;
}

void D2DRenderingContext::Arc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise)
{
    const float start = NormalizeAngle(startAngle);
    const float end = NormalizeAngle(endAngle);
    const float lo = std::min(start, end);
    const float hi = std::max(start, end);
    // The arc always runs from the point at lo to the point at hi.
    const bool counterClockwise = start <= end ? anticlockwise : !anticlockwise;
    // Clockwise from lo to hi spans hi - lo, counter-clockwise spans the rest of the turn. In the
    // example above hi - lo is 3π/2, so the counter-clockwise arc is the remaining quarter and
    // counts as small.
    const bool large = counterClockwise ? hi - lo <= kPi : hi - lo > kPi;
    const graphics::Point from{x + radius * std::cos(lo), y + radius * std::sin(lo)};
    graphics::Point to{x + radius * std::cos(hi), y + radius * std::sin(hi)};
    // A whole turn ends where it starts, which rounding of the two angles must not turn into a tiny arc.
    if (std::hypot(to.x - from.x, to.y - from.y) <= 1e-5f * std::max(1.0f, std::fabs(radius))) {
        to = from;
    }

    // Unlike MoveTo and LineTo, an arc starts a path by itself when none is being built, replacing
    // the current one.
    if (sink_ == nullptr) {
        OpenSink();
    }
    // An open figure is joined to the arc by a straight line; otherwise the arc's first point
    // starts the figure and is where ClosePath returns to.
    if (figureOpen_) {
        sink_->AddLine(from);
    } else {
        sink_->BeginFigure(from);
        figureStart_ = from;
        figureOpen_ = true;
    }
    graphics::ArcSegment arc;
    arc.point = to;
    arc.radiusX = arc.radiusY = radius;
    arc.sweep = counterClockwise ? graphics::SweepDirection::counterClockwise : graphics::SweepDirection::clockwise;
    arc.size = large ? graphics::ArcSize::large : graphics::ArcSize::small;
    sink_->AddArc(arc);
    currentPoint_ = to;
}

// Rounds the corner at (x1, y1) between the line from the current point and the line to (x2, y2).
// From (10, 0) around (0, 0) towards (0, 10) with radius 2, the angle between the lines is π/2,
// its half has tangent 1 and k is 2: a line to (2, 0), then a counter-clockwise arc to (0, 2).
void D2DRenderingContext::ArcTo(float x1, float y1, float x2, float y2, float radius)
{
    if (sink_ == nullptr || !figureOpen_) {
        return;
    }
    const float d1x = currentPoint_.x - x1;
    const float d1y = currentPoint_.y - y1;
    const float d2x = x2 - x1;
    const float d2y = y2 - y1;
    const float length1 = std::hypot(d1x, d1y);
    const float length2 = std::hypot(d2x, d2y);
    // With a point lying on the corner one line has no direction, and LineDirection would divide
    // by 0.
    if (length1 == 0 || length2 == 0) {
        return;
    }
    const float a1 = LineDirection(d1x, d1y, length1);
    const float a2 = LineDirection(d2x, d2y, length2);
    const float diff = a2 - a1;
    float theta = 0;
    bool counterClockwise = false;
    // theta becomes the smaller angle between the lines, 0 to π, whichever way round they lie.
    // Directions of π/4 and 7π/4 differ by 3π/2, so theta is π/2 and the sweep is clockwise.
    if (diff >= 0) {
        counterClockwise = diff <= kPi;
        theta = counterClockwise ? diff : kTwoPi - diff;
    } else {
        counterClockwise = diff < -kPi;
        theta = counterClockwise ? diff + kTwoPi : -diff;
    }
    const float t = std::tan(theta / 2);
    // Both lines leave the corner in the same direction, so no circle fits between them.
    if (t == 0) {
        return;
    }
    // The distance from the corner to the two points where the circle touches the lines.
    const float k = radius / t;
    // A NaN among the coordinates or the radius ends up here and is kept out of the geometry.
    if (std::isnan(k)) {
        return;
    }
    const graphics::Point t1{x1 + k * std::cos(a1), y1 + k * std::sin(a1)};
    const graphics::Point t2{x1 + k * std::cos(a2), y1 + k * std::sin(a2)};
    sink_->AddLine(t1);
    graphics::ArcSegment arc;
    arc.point = t2;
    arc.radiusX = arc.radiusY = radius;
    arc.sweep = counterClockwise ? graphics::SweepDirection::counterClockwise : graphics::SweepDirection::clockwise;
    // The arc spans π - theta, which is never more than half a turn.
    arc.size = graphics::ArcSize::small;
    sink_->AddArc(arc);
    currentPoint_ = t2;
}

void D2DRenderingContext::Fill()
{
    if (path_ == nullptr) {
        return;
    }
    DrawingState& state = Current();
    if (state.fillBrush == nullptr) {
        state.fillBrush = OpaqueBlack();
    }
    // Closing comes before the target check, so the path is finished even when there is nothing to
    // draw on.
    CloseSink();
    if (target_ != nullptr) {
        target_->FillGeometry(*path_, *state.fillBrush);
    }
}

void D2DRenderingContext::Stroke()
{
    if (path_ == nullptr) {
        return;
    }
    // This may store a brush and a style in the state, and both are dereferenced below.
    PrepareStroke();
    const DrawingState& state = Current();
    if (target_ != nullptr) {
        target_->DrawGeometry(*path_, *state.strokeBrush, state.lineWidth, *state.strokeStyle);
    }
}

void D2DRenderingContext::Clip()
{
    CloseSink();
    if (path_ == nullptr || target_ == nullptr) {
        return;
    }
    if (pathRect_) {
        target_->PushAxisAlignedClip(*pathRect_);
        // The kind is recorded only after a push on a target, so that PopClips can undo each clip
        // with the matching call.
        Current().clips.push_back(ClipKind::AxisAligned);
    } else {
        target_->PushLayer(*path_);
        Current().clips.push_back(ClipKind::Layer);
    }
}

// The state holds the transform and the target a copy of it. Going through here keeps the two
// equal; Restore and SetRenderTarget copy it again.
void D2DRenderingContext::ChangeTransform(const graphics::Matrix& transform)
{
    Current().transform = transform;
    if (target_ != nullptr) {
        target_->SetTransform(transform);
    }
}

// The new scale applies to points before the existing transform, so dx and dy stay. After
// Translate(10, 0), Scale(2, 2) takes (3, 0) to (16, 0).
void D2DRenderingContext::Scale(float x, float y)
{
    graphics::Matrix m = Current().transform;
    m.m11 *= x;
    m.m12 *= x;
    m.m21 *= y;
    m.m22 *= y;
    ChangeTransform(m);
}

// The rotation is applied before the existing transform and leaves the offset alone. From the
// identity, an angle of π/2 takes (1, 0) to (0, 1).
void D2DRenderingContext::Rotate(float angle)
{
    const graphics::Matrix m = Current().transform;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    ChangeTransform({c * m.m11 + s * m.m21, c * m.m12 + s * m.m22, c * m.m21 - s * m.m11, c * m.m22 - s * m.m12, m.dx,
                     m.dy});
}

void D2DRenderingContext::Translate(float x, float y)
{
    graphics::Matrix m = Current().transform;
    // The shift is measured in current units: under a scale of 2, Translate(5, 0) adds 10 to dx.
    m.dx = x * m.m11 + y * m.m21 + m.dx;
    m.dy = x * m.m12 + y * m.m22 + m.dy;
    ChangeTransform(m);
}

// Applies the given matrix before the current one. Scale, Rotate and Translate are special cases
// of this product, worked out with fewer terms.
void D2DRenderingContext::Transform(float a, float b, float c, float d, float e, float f)
{
    const graphics::Matrix m = Current().transform;
    ChangeTransform({a * m.m11 + b * m.m21, a * m.m12 + b * m.m22, c * m.m11 + d * m.m21, c * m.m12 + d * m.m22,
                     e * m.m11 + f * m.m21 + m.dx, e * m.m12 + f * m.m22 + m.dy});
}

// Replaces the transform instead of combining with it, so earlier scales, rotations and shifts of
// this state are gone.
void D2DRenderingContext::SetTransform(float a, float b, float c, float d, float e, float f)
{
    ChangeTransform({a, b, c, d, e, f});
}

tessel::Rect D2DRenderingContext::GetVisibleBounds()
{
    if (target_ == nullptr) {
        // Right and bottom lie before left and top, which makes the rectangle empty.
        return tessel::Rect(0, 0, -1, -1);
    }
    const graphics::Rect visible = target_->GetVisibleBounds();
    return tessel::Rect(visible.left, visible.top, visible.right, visible.bottom);
}

void D2DRenderingContext::DrawShadow(float x, float y, float width, float height, float blur, const Color& color)
{
    if (target_ != nullptr) {
        target_->DrawShadow({x, y, x + width, y + height}, blur, ToDeviceColor(color));
    }
}

void D2DRenderingContext::Save()
{
    DrawingState copy = Current();
    // The clips stay with the state that made them. If the copy kept them, Restore would pop them
    // from the target and the older state would pop them again.
    copy.clips.clear();
    states_.push_back(std::move(copy));
}

void D2DRenderingContext::PopClips(DrawingState& state)
{
    while (!state.clips.empty()) {
        // Without a target only the records are dropped, so the loop still ends with an empty
        // list.
        if (target_ != nullptr) {
            if (state.clips.back() == ClipKind::AxisAligned) {
                target_->PopAxisAlignedClip();
            } else {
                target_->PopLayer();
            }
        }
        state.clips.pop_back();
    }
}

void D2DRenderingContext::Restore()
{
    if (!MayRestore()) {
        return;
    }
    // Clips go first, while the state that lists them is still on the stack.
    PopClips(Current());
    states_.pop_back();
    DrawingState& top = Current();
    if (target_ != nullptr) {
        target_->SetTransform(top.transform);
    }
    // A saved state shares its text format with the one saved from, which may have changed its alignments.
    if (top.textFormat != nullptr) {
        ApplyTextAlignment(top);
    }
}

void D2DRenderingContext::ResetFrame()
{
    path_.reset();
    pathRect_.reset();
    sink_.reset();
    figureOpen_ = false;
    figureStart_ = currentPoint_ = {0, 0};
    // The count is taken once, before the loop. Restore may refuse to pop, and a loop waiting for
    // the size to reach 1 would then never end.
    for (std::size_t count = states_.size(); count > 1; --count) {
        Restore();
    }
    // States kept below a base depth carry over, but no clip outlives the frame.
    for (auto state = states_.rbegin(); state != states_.rend(); ++state) {
        PopClips(*state);
    }
    DrawingState& bottom = states_.front();
    const DrawingState initial;
    bottom.lineCap = initial.lineCap;
    bottom.lineJoin = initial.lineJoin;
    bottom.lineWidth = initial.lineWidth;
    bottom.miterLimit = initial.miterLimit;
    bottom.lineDashOffset = initial.lineDashOffset;
    bottom.fontFamily = initial.fontFamily;
    bottom.fontSize = initial.fontSize;
    bottom.fontWeight = initial.fontWeight;
    bottom.fontStyle = initial.fontStyle;
    bottom.textAlign = initial.textAlign;
    bottom.textBaseline = initial.textBaseline;
    // Both are derived from the parameters just reset and are made again when next needed.
    bottom.strokeStyle.reset();
    bottom.textFormat.reset();
}

ObjectLocalPtr<ImageData> D2DRenderingContext::CreateImageData(int, int)
{
    return ObjectLocalPtr<ImageData>();
}

}  // namespace norvane::tessel
