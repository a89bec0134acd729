/*
 * Computes where the docking drop indicators lie, which one a point hits, what area a drop would
 * take and whether the result would be too small. The functions keep no state and work on plain
 * numbers. Zone numbers tie them together: ExternalZoneAt and PanelZoneAt turn a point into a
 * number, which the matching preview and forbidden functions take, with 0 for no hit. External
 * zones belong to the whole layout box and panel zones to a single panel. Tab widths and the
 * minimum size of nested parts are worked out here as well.
 */
#include "tesselcore/docking/detail/DockGeometry.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel::ui::detail::geometry {

namespace {

constexpr float kExternalLong = 72;
constexpr float kExternalShort = 20;
constexpr float kIndicator = 30;
constexpr float kSideIndicator = 20;
constexpr float kGap = 3;
// The smallest part a split may leave. The forbidden tests for layout and panel share these two
// values, so a change affects both.
constexpr float kMinWidth = 96;
constexpr float kMinHeight = 50;
constexpr float kWidestTab = 98;
constexpr float kRightSpace = 20;

}  // namespace

float Round(float value)
{
    return std::round(value);
}

bool Inside(const Rect& box, float x, float y)
{
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

Rect ExternalTop(const Rect& box)
{
    // Centres the 72 px length on half the right edge. For a box from 0,0 to 1000,600 the left
    // edge is 500 - 36 = 464 and the indicator is 464,0 to 536,20.
    const float left = Round(box.right * 0.5f - kExternalLong / 2);
    return {left, Round(box.top), Round(left + kExternalLong), kExternalShort};
}

Rect ExternalBottom(const Rect& box)
{
    const float left = Round(box.right * 0.5f - kExternalLong / 2);
    const float top = Round(box.bottom - kExternalShort);
    return {left, top, Round(left + kExternalLong), Round(top + kExternalShort)};
}

Rect ExternalLeft(const Rect& box)
{
    const float top = Round(box.bottom * 0.5f - kExternalLong / 2);
    return {Round(box.left), top, kExternalShort, Round(top + kExternalLong)};
}

Rect ExternalRight(const Rect& box)
{
    const float top = Round(box.bottom * 0.5f - kExternalLong / 2);
    // In the same 1000 x 600 box this gives 980,264 to 1000,336, since the top is 300 - 36 = 264.
    return {Round(box.right) - kExternalShort, top, Round(box.right), Round(top + kExternalLong)};
}

int ExternalZoneAt(const Rect& box, float x, float y)
{
    // Indicators can stick out of a small box: at a width of 50 the top one starts at 25 - 36 =
    // -11. This test keeps points outside the box from hitting them.
    if (!Inside(box, x, y)) {
        return 0;
    }
    // In a small box the indicators may also overlap, and then the order of these tests decides
    // the zone.
    if (Inside(ExternalLeft(box), x, y)) {
        return 8;
    }
    if (Inside(ExternalRight(box), x, y)) {
        return 9;
    }
    if (Inside(ExternalTop(box), x, y)) {
        return 7;
    }
    if (Inside(ExternalBottom(box), x, y)) {
        return 10;
    }
    return 0;
}

Rect ExternalPreview(const Rect& box, int zone)
{
    switch (zone) {
    case 8: {
        const float left = Round(box.left);
        // The outer edges are rounded but the dividing edge is not: a box from 0 to 1001 is split
        // at 500.5.
        return {left, Round(box.top), left + (box.right - left) / 2, Round(box.bottom)};
    }
    case 9: {
        const float right = Round(box.right);
        return {box.left + (right - box.left) / 2, Round(box.top), right, Round(box.bottom)};
    }
    case 7: {
        const float top = Round(box.top);
        return {Round(box.left), top, Round(box.right), top + (box.bottom - top) / 2};
    }
    case 10:
        return {Round(box.left), box.top + (box.bottom - box.top) / 2, Round(box.right), Round(box.bottom)};
    default:
        return {};
    }
}

bool ExternalForbidden(int zone, int horizontalCount, int verticalCount, const Rect& box)
{
    if (zone == 8 || zone == 9) {
        // The existing parts must fit into the half that remains. At a width of 1000 that half is
        // 500, so five parts (480) are allowed and six (576) are not. An exact fit is allowed.
        return static_cast<float>(horizontalCount) * kMinWidth > Round(box.GetWidth() * 0.5f);
    }
    if (zone == 7 || zone == 10) {
        return static_cast<float>(verticalCount) * kMinHeight > Round(box.GetHeight() * 0.5f);
    }
    return false;
}

Cross CrossOf(const Rect& zone)
{
    return {zone.left + zone.GetWidth() / 2 - kIndicator / 2, zone.top + zone.GetHeight() / 2 - kIndicator / 2};
}

CrossRects CrossRectsOf(const Rect& box)
{
    // For a box from 0,0 to 400,300 the corner is 185,135. The middle then spans 185 to 215
    // across, the left indicator 162 to 182 and the right one 218 to 238.
    const Cross c = CrossOf(box);
    const float farSide = kIndicator + kGap;
    return {{c.n, c.k, c.n + kIndicator, c.k + kIndicator},
            {c.n - kSideIndicator - kGap, c.k, c.n - kGap, c.k + kIndicator},
            {c.n + farSide, c.k, c.n + farSide + kSideIndicator, c.k + kIndicator},
            {c.n, c.k - kSideIndicator - kGap, c.n + kIndicator, c.k - kGap},
            {c.n, c.k + farSide, c.n + kIndicator, c.k + farSide + kSideIndicator}};
}

int PanelZoneAt(const Rect& zone, float x, float y)
{
    const Cross c = CrossOf(zone);
    const float nearSide = kSideIndicator + kGap;
    const float farSide = kIndicator + kGap;
    struct Indicator {
        Rect box;
        int hit;
    };
    // These are the same five boxes that CrossRectsOf gives for drawing, so both must change
    // together or the hits no longer match the picture. The boxes do not overlap, and a point in
    // the 3 px gap between two of them yields 0.
    const Indicator indicators[] = {
        {{c.n - nearSide, c.k, c.n - kGap, c.k + kIndicator}, 5},
        {{c.n + farSide, c.k, c.n + farSide + kSideIndicator, c.k + kIndicator}, 3},
        {{c.n, c.k - nearSide, c.n + kIndicator, c.k - kGap}, 2},
        {{c.n, c.k + farSide, c.n + kIndicator, c.k + farSide + kSideIndicator}, 4},
        {{c.n, c.k, c.n + kIndicator, c.k + kIndicator}, 6},
    };
    for (const Indicator& indicator : indicators) {
        if (Inside(indicator.box, x, y)) {
            return indicator.hit;
        }
    }
    return 0;
}

Rect PanelPreview(const Rect& zone, int hit)
{
    const float midX = zone.left + zone.GetWidth() / 2;
    const float midY = zone.top + zone.GetHeight() / 2;
    switch (hit) {
    case 5:
        return {zone.left, zone.top, midX, zone.bottom};
    case 3:
        return {midX, zone.top, zone.right, zone.bottom};
    case 2:
        return {zone.left, zone.top, zone.right, midY};
    case 4:
        return {zone.left, midY, zone.right, zone.bottom};
    case 6:
        return zone;
    default:
        return {};
    }
}

bool PanelForbidden(int hit, float panelWidth, float panelHeight)
{
    if (hit == 5 || hit == 3) {
        // The panel is halved, so it needs twice the minimum: a width of 192 may be split, 191 may
        // not.
        return panelWidth < 2 * kMinWidth;
    }
    if (hit == 2 || hit == 4) {
        return panelHeight < 2 * kMinHeight;
    }
    return false;
}

TabShare TabShareOf(float rowWidth, int tabs)
{
    // Four tabs in a row of 500 would get 480 / 4 = 120 and are cut to 98, with a margin of 9.8.
    // Ten tabs get 48 each, where the tenth of 4.8 is raised to 6.
    const float width = tabs == 1 ? rowWidth : std::min(kWidestTab, (rowWidth - kRightSpace) / static_cast<float>(tabs));
    return {width, std::min(10.0f, std::max(6.0f, width * 0.1f))};
}

float PartsMinimum(int count, float perPart)
{
    // The count is one less than the number of parts: a count of 2 at 50 each gives 150, and 0
    // still asks for one part.
    return static_cast<float>(count + 1) * perPart;
}

}  // namespace norvane::tessel::ui::detail::geometry
