#pragma once

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/render/Image.h"
#include "tesselcore/render/ImageData.h"
#include "tesselcore/render/LinearGradient.h"
#include "tesselcore/render/RadialGradient.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::tessel {

// The codes of SetLineCap and SetLineJoin.
enum class LineCap : std::int32_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::int32_t { Bevel = 0, Round = 1, Miter = 2 };

// The canvas-like drawing interface of one window: a current path, a stack of drawing states (brushes,
// line and dash parameters, font, text anchoring, clips, transform), text, images, gradients and
// shadows. Used only on its window's thread.
//
// Text alignment codes are the CSS text-align numbers: 0 start and 3 left put the start of the text at
// x, 1 end and 4 right its end, 2 centres it. Baseline codes 1 and 2 put the top of the line at y, 3
// centres the line on y, any other the bottom of the line.
class RenderingContext : public Object {
public:
    // Ignored when the gradient has fewer than two stops (or, radial, a negative radius).
    virtual void SetFillStyle(ObjectLocalPtr<RadialGradient> gradient) = 0;
    virtual void SetFillStyle(ObjectLocalPtr<LinearGradient> gradient) = 0;
    virtual void SetFillStyle(const Color& color) = 0;
    virtual void SetStrokeStyle(const Color& color) = 0;
    // A gradient without stops; an empty handle when it cannot be made.
    virtual ObjectLocalPtr<LinearGradient> CreateLinearGradient(float x0, float y0, float x1, float y1) = 0;
    virtual ObjectLocalPtr<RadialGradient> CreateRadialGradient(float x0, float y0, float rx0, float ry0, float x1,
                                                                float y1, float rx1, float ry1) = 0;
    virtual void SetLineCap(int cap) = 0;
    virtual void SetLineJoin(int join) = 0;
    // Initially 1.
    virtual void SetLineWidth(float width) = 0;
    // Initially 10.
    virtual void SetMiterLimit(float limit) = 0;
    // Dash, gap, dash, …; an empty list means solid lines.
    virtual void SetLineDash(const std::vector<float>& pattern) = 0;
    virtual void SetLineDashOffset(float offset) = 0;
    // The current path becomes this one rectangle; the path being built is dropped.
    virtual void Rect(float x, float y, float width, float height) = 0;
    // Rect then Fill, or Rect then Stroke: the rectangle stays the current path.
    virtual void FillRect(float x, float y, float width, float height) = 0;
    virtual void StrokeRect(float x, float y, float width, float height) = 0;
    // Makes the pixels transparent black; the path is unchanged.
    virtual void ClearRect(float x, float y, float width, float height) = 0;
    virtual void Fill() = 0;
    virtual void Stroke() = 0;
    virtual void BeginPath() = 0;
    virtual void MoveTo(float x, float y) = 0;
    virtual void ClosePath() = 0;
    // Does nothing while no figure is started.
    virtual void LineTo(float x, float y) = 0;
    // Intersects the current state's clip with the current path until the state is restored.
    virtual void Clip() = 0;
    virtual void Arc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise) = 0;
    // A line towards (x1, y1) and an arc of the radius tangent to both lines; nothing when the current
    // point equals (x1, y1), (x1, y1) equals (x2, y2) or the lines are parallel.
    virtual void ArcTo(float x1, float y1, float x2, float y2, float radius) = 0;
    virtual void Scale(float x, float y) = 0;
    virtual void Rotate(float angle) = 0;
    virtual void Translate(float x, float y) = 0;
    virtual void Transform(float a, float b, float c, float d, float e, float f) = 0;
    virtual void SetTransform(float a, float b, float c, float d, float e, float f) = 0;
    // The size is at least 1.
    virtual void SetFont(const wchar_t* family, float size, cssom::FontWeight weight, cssom::FontStyle style) = 0;
    virtual void SetTextAlign(int align) = 0;
    virtual void SetTextBaseline(int baseline) = 0;
    // Callers pass maxWidth 0 (no limit).
    virtual void FillText(const wchar_t* text, float x, float y, float maxWidth) = 0;
    virtual void StrokeText(const wchar_t* text, float x, float y, float maxWidth) = 0;
    // Width (trailing blanks included) and height of the text on one line in the current font.
    virtual tessel::Size MeasureText(const wchar_t* text) = 0;
    // Draws the source rectangle of the image into the destination rectangle; the handle is not empty.
    virtual void DrawImage(ObjectLocalPtr<Image>& image, float sx, float sy, float sw, float sh, float dx, float dy,
                           float dw, float dh) = 0;
    // A block of pixels of the size; an empty handle when the context makes none.
    virtual ObjectLocalPtr<ImageData> CreateImageData(int width, int height) = 0;
    virtual void Save() = 0;
    // Pops the current state and the clips made in it; never below the base depth.
    virtual void Restore() = 0;
    // The current path becomes one rectangle with rounded corners.
    virtual void RoundRect(float x, float y, float width, float height, float radius) = 0;
    virtual void FillRoundRect(float x, float y, float width, float height, float radius) = 0;
    virtual void StrokeRoundRect(float x, float y, float width, float height, float radius) = 0;
    // The current path becomes one ellipse.
    virtual void Ellipse(float cx, float cy, float rx, float ry) = 0;
    virtual void FillEllipse(float cx, float cy, float rx, float ry) = 0;
    virtual void StrokeEllipse(float cx, float cy, float rx, float ry) = 0;
    // The soft shadow of a width by height rectangle at (x, y), blurred with blur as standard deviation.
    virtual void DrawShadow(float x, float y, float width, float height, float blur, const Color& color) = 0;
    // The image stored under the resource path: the same handle for the same path; an image of 0 by 0
    // when the file cannot be loaded.
    virtual ObjectLocalPtr<Image> LoadImage(std::wstring path) = 0;
    // The box in the current user space around what drawing can still change: the surface inside the
    // clips, through the transform; empty when nothing can be drawn. This one knows no surface: the whole
    // plane.
    virtual tessel::Rect GetVisibleBounds();

    // Solid lines.
    void SetLineDash();
    void SetLineDash(float dash);
    void SetLineDash(float dash, float gap);
    void SetLineDash(float dash1, float gap1, float dash2, float gap2);
    void SetLineDash(float dash1, float gap1, float dash2, float gap2, float dash3, float gap3);
    void Rect(const tessel::Rect& rect);
    void FillRect(const tessel::Rect& rect);
    void StrokeRect(const tessel::Rect& rect);
    void ClearRect(const tessel::Rect& rect);
    void SetFont(const std::wstring& family, float size, cssom::FontWeight weight, cssom::FontStyle style);
    void FillText(const std::wstring& text, float x, float y, float maxWidth);
    void StrokeText(const std::wstring& text, float x, float y, float maxWidth);
    tessel::Size MeasureText(const std::wstring& text);
    // The whole image at its natural size.
    void DrawImage(ObjectLocalPtr<Image>& image, float x, float y);
    // The whole image scaled into the box.
    void DrawImage(ObjectLocalPtr<Image>& image, float x, float y, float width, float height);
    // A block of the size of the given one.
    ObjectLocalPtr<ImageData> CreateImageData(ObjectLocalPtr<ImageData>& data);
    // Circles instead of ellipses.
    ObjectLocalPtr<RadialGradient> CreateRadialGradient(float x0, float y0, float r0, float x1, float y1, float r1);
};

}  // namespace norvane::tessel
