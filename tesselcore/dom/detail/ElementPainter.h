#pragma once

#include "tesselcore/dom/ScrollbarGeometry.h"
#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/render/NodeRenderState.h"
#include "tesselcore/render/RenderingContext.h"

namespace norvane::tessel::dom::detail {

// Paints the box of one element from its render state through a rendering context: box shadow,
// background, background image, borders and scrollbars. Leaves the fill and stroke styles, the line
// width and the cap as it set them, and the dash solid with offset 0.
class ElementPainter {
public:
    ElementPainter(const NodeRenderState& state, RenderingContext& context);

    void Paint();

private:
    void PaintShadow();
    void PaintBackground();
    void PaintBackgroundImage();
    void PaintLinearGradient(const NodeBackgroundImage::LinearGradient& gradient);
    void PaintRadialGradient(const NodeBackgroundImage::RadialGradient& gradient);
    void PaintPicture(const NodeBackgroundImage& image);
    void PaintBorders();
    void PaintUniformBorder();
    void PaintTopBorder();
    void PaintRightBorder();
    void PaintBottomBorder();
    void PaintLeftBorder();
    // Sets the dash, width and colour of a side and strokes the path built for it.
    void StrokeSide(std::int32_t style, float width, const Color& color);
    void SetDash(std::int32_t style);
    // One scrollbar: start is where its track begins along the axis, across the track's position on the
    // other axis and thickness its size there.
    void PaintScrollbar(const ScrollbarGeometry& geometry, bool vertical, float start, float across, float thickness,
                        bool dragged, bool hovered);
    // Fills a rectangle given along and across a scrollbar's axis.
    void FillAlong(bool vertical, float along, float across, float length, float thickness, float radius);

    const NodeRenderState& state_;
    RenderingContext& context_;
    // The border box.
    float x_;
    float y_;
    float w_;
    float h_;
    // The content box: inside the borders and outside the scrollbars.
    float cx_;
    float cy_;
    float cw_;
    float ch_;
};

}  // namespace norvane::tessel::dom::detail
