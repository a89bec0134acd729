/*
 * Turns an element's size, borders and scroll range into the track and thumb of a scrollbar. Both
 * axes share Compute, and WithMinimumThumb then derives an enlarged copy.
 */
#include "tesselcore/dom/ScrollbarGeometry.h"

#include <cmath>

namespace norvane::tessel::dom {

namespace {

ScrollbarGeometry Compute(float track, float scroll, float minimum, float maximum)
{
    ScrollbarGeometry geometry;
    geometry.trackLength = track;
    geometry.contentExtent = track + maximum - minimum;
    // Without an extent there is nothing to show; the thumb stays 0 long at the start.
    if (geometry.contentExtent > 0) {
        // With a track of 100, a range of 0 to 300 and a scroll of 100, the extent is 400, the
        // offset 25 and the length 25.
        geometry.thumbOffset = std::round((scroll - minimum) / geometry.contentExtent * track);
        geometry.thumbLength = std::round(track / geometry.contentExtent * track);
    }
    return geometry;
}

}  // namespace

ScrollbarGeometry ScrollbarGeometry::Horizontal(const NodeRenderState& state)
{
    // The other bar's width is taken off too, so the track ends where that bar begins.
    return Compute(state.width - state.Style().borderLeftWidth - state.Style().borderRightWidth -
                       state.verticalScrollbarWidth,
                   state.Rare().scrollLeft, state.Rare().scrollLeftMin, state.Rare().scrollLeftMax);
}

ScrollbarGeometry ScrollbarGeometry::Vertical(const NodeRenderState& state)
{
    return Compute(state.height - state.Style().borderTopWidth - state.Style().borderBottomWidth -
                       state.horizontalScrollbarHeight,
                   state.Rare().scrollTop, state.Rare().scrollTopMin, state.Rare().scrollTopMax);
}

ScrollbarGeometry ScrollbarGeometry::WithMinimumThumb(float thickness) const
{
    ScrollbarGeometry adjusted = *this;
    if (thumbLength < 2 * thickness) {
        // For a thickness of 20, a thumb of 25 at offset 25 becomes 40 long at 18: half the growth
        // is 7.5, floored to 7.
        adjusted.thumbOffset -= std::floor((2 * thickness - thumbLength) * 0.5f);
        adjusted.thumbLength = 2 * thickness;
    }
    return adjusted;
}

}  // namespace norvane::tessel::dom
