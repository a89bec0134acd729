#pragma once

#include "tesselcore/render/NodeRenderState.h"

namespace norvane::tessel::dom {

// The track and thumb of one of an element's scrollbars along its axis: one rule for hit testing,
// paging, dragging and painting. Offsets run from the start of the track.
struct ScrollbarGeometry {
    float trackLength = 0;
    // Track length plus the scroll range.
    float contentExtent = 0;
    float thumbOffset = 0;
    float thumbLength = 0;

    static ScrollbarGeometry Horizontal(const NodeRenderState& state);
    static ScrollbarGeometry Vertical(const NodeRenderState& state);
    // A thumb shorter than twice the bar's thickness grows to that length, moved back by half the growth.
    ScrollbarGeometry WithMinimumThumb(float thickness) const;
};

}  // namespace norvane::tessel::dom
