#pragma once

#include "tesselcore/runtime/Rect.h"

namespace norvane::tessel::ui::detail::geometry {

// The numbers of the docking layout's drop zones and tab rows, over plain rectangles, so that the
// element code only reads boxes and writes what these give.

// Round half away from zero.
float Round(float value);
// Whether the point lies in the rectangle, edges included.
bool Inside(const Rect& box, float x, float y);

// The four external indicators of a layout box. The centre is taken as right / 2 and bottom / 2 and the
// top and left indicators end at 20, which holds for a layout at the window origin; the indicator
// drawing uses the same numbers.
Rect ExternalTop(const Rect& box);
Rect ExternalBottom(const Rect& box);
Rect ExternalLeft(const Rect& box);
Rect ExternalRight(const Rect& box);
// The external zone (8 left, 9 right, 7 top, 10 bottom, tested in that order) whose indicator holds
// the point, or 0.
int ExternalZoneAt(const Rect& box, float x, float y);
// The half of the layout box on the zone's side.
Rect ExternalPreview(const Rect& box, int zone);
// Whether docking at the external zone would leave parts narrower than 96 or lower than 50, from the
// layout's side-by-side counts.
bool ExternalForbidden(int zone, int horizontalCount, int verticalCount, const Rect& box);

// The top-left corner of the 30 x 30 middle indicator centred on a panel's drop zone.
struct Cross {
    float n;
    float k;
};
Cross CrossOf(const Rect& zone);
// The five indicators of the cross drawn over a panel's box: middle, left, right, top, bottom.
struct CrossRects {
    Rect middle, left, right, top, bottom;
};
CrossRects CrossRectsOf(const Rect& box);
// The panel zone (5 left, 3 right, 2 top, 4 bottom, 6 middle, tested in that order) whose indicator
// holds the point, or 0.
int PanelZoneAt(const Rect& zone, float x, float y);
// Where a window dropped on the panel zone would appear, unrounded.
Rect PanelPreview(const Rect& zone, int hit);
// Whether splitting a panel of that size at the zone would leave parts narrower than 96 or lower
// than 50; the middle zone is never forbidden.
bool PanelForbidden(int hit, float panelWidth, float panelHeight);

// The width of each tab of a row and the left margin of its labels. A lone tab fills the row; more
// share the row less 20 px, at most 98 each; the margin is a tenth of that share within 6 and 10. The
// width is not yet floored at 28, which the caller does tab by tab.
struct TabShare {
    float width;
    float margin;
};
TabShare TabShareOf(float rowWidth, int tabs);

// The smallest size of a part holding count + 1 parts side by side: 50 each, or the given size each.
float PartsMinimum(int count, float perPart = 50);

}  // namespace norvane::tessel::ui::detail::geometry
