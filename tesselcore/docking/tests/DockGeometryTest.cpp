#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/DockGeometry.h"

#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace geometry = ui::detail::geometry;

// The external indicators of a layout box, for the drawing and the hit test alike.
TEST(DockGeometryTest, ExternalIndicatorsSitOnTheLayoutsEdges)
{
    struct Case {
        Rect box;
        Rect top, bottom, left, right;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1000, 600}, {464, 0, 536, 20}, {464, 580, 536, 600}, {0, 264, 20, 336}, {980, 264, 1000, 336}},
        {{0, 0, 1000, 700}, {464, 0, 536, 20}, {464, 680, 536, 700}, {0, 314, 20, 386}, {980, 314, 1000, 386}},
        // Centred on R / 2 and B / 2 and ending at 20, also for a box away from the origin.
        {{100, 50, 601, 451}, {265, 50, 337, 20}, {265, 431, 337, 451}, {100, 190, 20, 262}, {581, 190, 601, 262}},
        // An empty layout computes from zeros.
        {{0, 0, 0, 0}, {-36, 0, 36, 20}, {-36, -20, 36, 0}, {0, -36, 20, 36}, {-20, -36, 0, 36}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry::ExternalTop(c.box), c.top);
        EXPECT_EQ(geometry::ExternalBottom(c.box), c.bottom);
        EXPECT_EQ(geometry::ExternalLeft(c.box), c.left);
        EXPECT_EQ(geometry::ExternalRight(c.box), c.right);
    }
}

// Inclusive bounds; left, right, top, bottom in that order; nothing outside the box.
TEST(DockGeometryTest, ExternalZonesAndTheirPreviews)
{
    const Rect box{0, 0, 1000, 600};
    struct Case {
        float x, y;
        int zone;
        Rect preview;
    };
    const std::vector<Case> cases = {
        {990, 300, 9, {500, 0, 1000, 600}},
        {980, 264, 9, {500, 0, 1000, 600}},
        {979, 300, 0, {}},
        {10, 300, 8, {0, 0, 500, 600}},
        {20, 336, 8, {0, 0, 500, 600}},
        {500, 10, 7, {0, 0, 1000, 300}},
        {500, 590, 10, {0, 300, 1000, 600}},
        {536, 580, 10, {0, 300, 1000, 600}},
        {537, 590, 0, {}},
        {500, 300, 0, {}},
        {1001, 300, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry::ExternalZoneAt(box, c.x, c.y), c.zone) << c.x << ", " << c.y;
        EXPECT_EQ(geometry::ExternalPreview(box, c.zone), c.preview) << c.x << ", " << c.y;
    }
}

// A box that starts below 20 has a top indicator whose bottom lies above its top: never hit.
TEST(DockGeometryTest, ATopIndicatorAboveItsOwnTopIsNeverHit)
{
    const Rect box{0, 50, 1000, 650};
    for (float y = 0; y <= 70; y += 5) {
        EXPECT_NE(geometry::ExternalZoneAt(box, 500, y), 7) << y;
    }
}

// Left and right forbid more than width / 2 over 96 per side-by-side part, top and bottom more than
// height / 2 over 50; the comparison is strict.
TEST(DockGeometryTest, ExternalDockingIsForbiddenWhenThePartsWouldNotFit)
{
    struct Case {
        int zone, horizontal, vertical;
        Rect box;
        bool forbidden;
    };
    const std::vector<Case> cases = {
        {9, 5, 0, {0, 0, 1000, 600}, false},  // 480 against 500
        {9, 6, 0, {0, 0, 1000, 600}, true},   // 576
        {8, 1, 0, {0, 0, 192, 600}, false},   // 96 against 96
        {8, 1, 0, {0, 0, 190, 600}, true},
        {7, 0, 6, {0, 0, 1000, 600}, false},  // 300 against 300
        {10, 0, 7, {0, 0, 1000, 600}, true},
        {10, 9, 0, {0, 0, 1000, 600}, false}, // the other count does not matter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry::ExternalForbidden(c.zone, c.horizontal, c.vertical, c.box), c.forbidden) << c.zone;
    }
}

// A panel (0, 0, 400, 300): the cross's corner is N 185, K 135, the side indicators 3 px away.
TEST(DockGeometryTest, PanelZonesFollowTheCrossInTheirOrder)
{
    const Rect zone{0, 0, 400, 300};
    const geometry::Cross cross = geometry::CrossOf(zone);
    EXPECT_EQ(cross.n, 185);
    EXPECT_EQ(cross.k, 135);
    struct Case {
        float x, y;
        int hit;
        Rect preview;
    };
    const std::vector<Case> cases = {
        {195, 145, 6, {0, 0, 400, 300}},
        {170, 150, 5, {0, 0, 200, 300}},
        {162, 135, 5, {0, 0, 200, 300}},  // the left indicator's corner
        {182, 165, 5, {0, 0, 200, 300}},
        {183, 150, 0, {}},                // the gap
        {218, 150, 3, {200, 0, 400, 300}},
        {238, 165, 3, {200, 0, 400, 300}},
        {200, 112, 2, {0, 0, 400, 150}},
        {200, 132, 2, {0, 0, 400, 150}},
        {200, 168, 4, {0, 150, 400, 300}},
        {200, 188, 4, {0, 150, 400, 300}},
        {215, 165, 6, {0, 0, 400, 300}},
        {100, 100, 0, {}},
    };
    for (const Case& c : cases) {
        const int hit = geometry::PanelZoneAt(zone, c.x, c.y);
        EXPECT_EQ(hit, c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(geometry::PanelPreview(zone, hit), c.preview) << c.x << ", " << c.y;
    }
}

// The panel indicators share no edge (the arms end 3 px from the middle), so overlaps come from the
// external ones, where the order left, right, top, bottom decides.
TEST(DockGeometryTest, OnACommonEdgeOfTwoExternalIndicatorsTheEarlierWins)
{
    // A square layout of 40 px: left (0, -16, 20, 56) and top (-16, 0, 56, 20) share the corner.
    const Rect box{0, 0, 40, 40};
    EXPECT_EQ(geometry::ExternalZoneAt(box, 10, 10), 8);
    // Right (20, -16, 40, 56) and top: right wins over top.
    EXPECT_EQ(geometry::ExternalZoneAt(box, 30, 10), 9);
    // Right and bottom (-16, 20, 56, 40): right wins.
    EXPECT_EQ(geometry::ExternalZoneAt(box, 30, 30), 9);
}

TEST(DockGeometryTest, SplittingAPanelIsForbiddenBelowTwoMinimumParts)
{
    struct Case {
        int hit;
        float width, height;
        bool forbidden;
    };
    const std::vector<Case> cases = {
        {5, 191, 500, true}, {5, 192, 500, false}, {3, 191, 500, true}, {3, 192, 20, false},
        {2, 500, 99, true},  {2, 500, 100, false}, {4, 500, 99, true},  {4, 20, 100, false},
        {6, 10, 10, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry::PanelForbidden(c.hit, c.width, c.height), c.forbidden) << c.hit << " " << c.width;
    }
}

TEST(DockGeometryTest, TabSharesAndLabelMargins)
{
    struct Case {
        float row;
        int tabs;
        float width, margin;
    };
    const std::vector<Case> cases = {
        {420, 4, 98, 9.8f},  {300, 4, 70, 7},  {100, 5, 16, 6},       {250, 1, 250, 10},
        {2000, 2, 98, 9.8f}, {10, 2, -5, 6},   {60, 1, 60, 6},
    };
    for (const Case& c : cases) {
        const geometry::TabShare share = geometry::TabShareOf(c.row, c.tabs);
        EXPECT_FLOAT_EQ(share.width, c.width) << c.row << " / " << c.tabs;
        EXPECT_FLOAT_EQ(share.margin, c.margin) << c.row << " / " << c.tabs;
    }
}

TEST(DockGeometryTest, PartMinimaAndRounding)
{
    EXPECT_EQ(geometry::PartsMinimum(0), 50);
    EXPECT_EQ(geometry::PartsMinimum(1), 100);
    EXPECT_EQ(geometry::PartsMinimum(2, 96), 288);
    EXPECT_EQ(geometry::Round(150.5f), 151);
    EXPECT_EQ(geometry::Round(-150.5f), -151);
    EXPECT_EQ(geometry::Round(150.49f), 150);
}

// The constants live in the library: a caller may bind them to references and take their addresses.
TEST(DockGeometryTest, TheExportedConstantsCanBeBoundByReference)
{
    using Utility = ui::MultiWndExtendUtility;
    struct Case {
        const char* name;
        const int* constant;
        int value;
    };
    const std::vector<Case> cases = {
        {"iThresholdWidth", &Utility::iThresholdWidth, 98}, {"iMinThresholdWidth", &Utility::iMinThresholdWidth, 28},
        {"fMinWidht", &Utility::fMinWidht, 96},             {"fMinHeight", &Utility::fMinHeight, 50},
        {"iExternalWidth", &Utility::iExternalWidth, 72},   {"iExternalHeight", &Utility::iExternalHeight, 20},
        {"iIndicatorWidht", &Utility::iIndicatorWidht, 30}, {"iIndicatorHeight", &Utility::iIndicatorHeight, 20},
        {"iTabsRightSpaceWidth", &Utility::iTabsRightSpaceWidth, 20}, {"iMargin", &Utility::iMargin, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*c.constant, c.value) << c.name;
    }
    const bool* flags[] = {&Utility::bIsShowDebug, &Utility::bIsReleaseVersions};
    for (const bool* flag : flags) {
        EXPECT_FALSE(*flag);
    }
    EXPECT_EQ(std::max(40, Utility::fMinWidht), 96);
    EXPECT_EQ(Utility::fMinHeight, 50);
}

}  // namespace
}  // namespace norvane::tessel::test
