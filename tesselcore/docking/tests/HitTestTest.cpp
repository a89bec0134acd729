/*
 * Checks which drop zone a dragged tab or window would hit at a given point of a docking layout.
 * Each hit carries a zone number, the target element, a preview rectangle and a flag that forbids
 * the drop. Zones 2 to 6 belong to the cross over a panel (top, right, bottom, left, middle), 7 to
 * 10 to the layout's outer edges (top, left, right, bottom), and 0 means no zone. Most tests build
 * a layout of known size and probe points through HitAt, so the expected numbers follow from the
 * frame's size.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using Dock = ui::MultiWndExtendUtility;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The hit at the point, the main frame being the layout and the dragged element the one the selector
// names (the body, which lies in no panel, by default).
Dock::HitTestWindowResult HitAt(LayoutPage& page, float x, float y, const std::wstring& dragged = L"body")
{
    // Filled inside the callback; if that does not run, the result is returned as constructed.
    Dock::HitTestWindowResult hit;
    page.OnShown(L".main-frame", [&](Query frame) {
        const Query body = frame.ClosestEx(L"body");
        Query element = dragged == L"body" ? body : body.Find(dragged);
        hit = Dock::HitTestWindow(frame, x, y, element, false);
    });
    return hit;
}

TEST(HitTestTest, TheExternalIndicatorsOfALayoutAtTheOriginAndTheirZones)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}));
    page.OnShown(L".main-frame", [](Query frame) {
        // Each outer indicator is 72 long and 20 deep, centred on its edge: (1000 - 72) / 2 = 464
        // across and (600 - 72) / 2 = 264 down.
        EXPECT_EQ(Dock::GetIndicatorExternalRectTop(frame), Rect(464, 0, 536, 20));
        EXPECT_EQ(Dock::GetIndicatorExternalRectBottom(frame), Rect(464, 580, 536, 600));
        EXPECT_EQ(Dock::GetIndicatorExternalRectLeft(frame), Rect(0, 264, 20, 336));
        EXPECT_EQ(Dock::GetIndicatorExternalRectRight(frame), Rect(980, 264, 1000, 336));
    });
    struct Case {
        float x, y;
        int zone;
        Rect preview;
        bool forbidden;
    };
    // Each point is the centre of one indicator, and the preview is the half of the layout on that
    // side: the right one at (990, 300) gives 500 to 1000 at full height.
    const std::vector<Case> cases = {
        {990, 300, 9, {500, 0, 1000, 600}, false}, {10, 300, 8, {0, 0, 500, 600}, false},
        {500, 10, 7, {0, 0, 1000, 300}, false},   {500, 590, 10, {0, 300, 1000, 600}, false},
    };
    for (const Case& c : cases) {
        const Dock::HitTestWindowResult hit = HitAt(page, c.x, c.y);
        EXPECT_EQ(hit.iHitType, c.zone) << c.x << ", " << c.y;
        EXPECT_EQ(hit.rcPreview, c.preview) << c.x << ", " << c.y;
        EXPECT_EQ(hit.bIsForbidden, c.forbidden);
        // An outer zone targets the main frame, not the panel that lies under the point.
        EXPECT_TRUE(hit.qTarget.HasClass(L"main-frame"));
    }
}

TEST(HitTestTest, ALayoutWithoutPanelsHasNoZoneEvenOnAnIndicator)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Window({Item(L"a")}));
    page.WithExtend([](ui::MultiWndExtend& control, auto&) { control.Empty(); });
    // The same point hits zone 9 when the layout has panels, as the test above shows.
    const Dock::HitTestWindowResult hit = HitAt(page, 990, 300);
    EXPECT_EQ(hit.iHitType, 0);
    EXPECT_FALSE(hit.qTarget);
    EXPECT_EQ(hit.rcPreview, Rect());
    EXPECT_FALSE(hit.bIsForbidden);
}

// A panel (0, 0, 400, 300) whose content starts under the 24 px title row, or at 0 with the title
// hidden: the drop zone is the whole panel either way.
TEST(HitTestTest, APanelsZonesCoverItsContentAndTitleRow)
{
    for (const bool hidden : {false, true}) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(400, 300));
        // A lone window is needed here, since showTitle has no effect once the panel has two tabs.
        page.BuildExtend(Window({Item(L"a", hidden ? L"{\"showTitle\":false}" : L"{}")}));
        EXPECT_EQ(page.Box(Extend(L"panel")), Rect(0, 0, 400, 300));
        EXPECT_EQ(page.Box(Extend(L"panel-content")).top, hidden ? 0 : 24);
        struct Case {
            float x, y;
            int zone;
            Rect preview;
        };
        // The cross is centred on the whole panel, at (200, 150), with the title row or without
        // it. Its middle square reaches 15 px each way, so (195, 145) is zone 6. The left
        // indicator begins 38 px from the centre, which makes (162, 135) its top left corner,
        // still inside. (100, 100) lies in the panel but off the cross and hits nothing.
        const std::vector<Case> cases = {
            {195, 145, 6, {0, 0, 400, 300}}, {170, 150, 5, {0, 0, 200, 300}}, {162, 135, 5, {0, 0, 200, 300}},
            {228, 150, 3, {200, 0, 400, 300}}, {200, 120, 2, {0, 0, 400, 150}}, {200, 180, 4, {0, 150, 400, 300}},
            {100, 100, 0, {}},
        };
        for (const Case& c : cases) {
            const Dock::HitTestWindowResult hit = HitAt(page, c.x, c.y);
            EXPECT_EQ(hit.iHitType, c.zone) << c.x << ", " << c.y << (hidden ? " hidden" : " shown");
            EXPECT_EQ(hit.rcPreview, c.preview) << c.x << ", " << c.y;
            // Without a zone there is no panel to look at, so the target is checked for real hits
            // only.
            if (c.zone != 0) {
                EXPECT_TRUE(hit.qTarget.HasClass(L"tessel-ui-multiwnd-extend-panel"));
                EXPECT_FALSE(hit.bIsForbidden);
            }
        }
    }
}

// A 191 x 99 panel cannot be split at any side; at 192 x 100 it can; its middle always takes a tab.
TEST(HitTestTest, SplittingIsForbiddenUnderTwiceTheMinimumSize)
{
    struct Point {
        float x, y;
        int zone;
    };
    // The cross of a 191 x 99 zone has its corner at (80.5, 34.5); of 192 x 100 at (81, 35).
    const std::vector<Point> points = {{70, 50, 5}, {120, 50, 3}, {95, 25, 2}, {95, 72, 4}, {95, 50, 6}};
    for (const bool small : {true, false}) {
        LayoutPage page;
        // At 192 x 100 a split leaves halves of 96 or 50, just the minimum; one pixel less each
        // way falls short.
        ASSERT_TRUE(page.LoadFrame(small ? 191 : 192, small ? 99 : 100));
        page.BuildExtend(Window({Item(L"a")}));
        for (const Point& point : points) {
            const Dock::HitTestWindowResult hit = HitAt(page, point.x, point.y);
            EXPECT_EQ(hit.iHitType, point.zone) << point.x << ", " << point.y;
            // A forbidden side is still reported with its zone number, so callers have to read the
            // flag as well as the zone.
            EXPECT_EQ(hit.bIsForbidden, small && point.zone != 6) << point.zone << (small ? " small" : " large");
        }
    }
}

TEST(HitTestTest, FloatingPanelsAndTheDraggedLoneTabsOwnPanelTakeNoDrop)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(400, 300));
    page.BuildExtend(Window({Item(L"a")}));
    page.OnLayout([](Query layout) { layout.Find(Extend(L"panel-title-item")).Attr(L"id", L"tab"); });
    EXPECT_EQ(HitAt(page, 195, 145, L"#tab").iHitType, 0) << "the lone tab over its own panel";
    // The same point with the body as the dragged element hits the middle, so the miss above is
    // due to the dragged tab alone.
    EXPECT_EQ(HitAt(page, 195, 145).iHitType, 6);
    page.Act([](const DocumentHandle& document) {
        // The class alone marks the panel as floating; the layout is not changed otherwise.
        Query(document, L".tessel-ui-multiwnd-extend-panel").AddClass(L"tessel-ui-multiwnd-extend-panel-float");
    });
    EXPECT_EQ(HitAt(page, 195, 145).iHitType, 0) << "a floating panel";

    // Building again replaces the panel and with it the floating class added above.
    page.BuildExtend(Window({Item(L"a"), Item(L"b")}));
    page.OnLayout([](Query layout) { layout.Find(Extend(L"panel-title-item")).Eq(1).Attr(L"id", L"tab"); });
    // With another tab staying behind, the tab's own panel remains a valid target.
    EXPECT_EQ(HitAt(page, 195, 145, L"#tab").iHitType, 6) << "one of two tabs over its own panel";
}

// Over the right of two panels its own middle indicator is found.
TEST(HitTestTest, TheMiddleOfTheRightPanelTakesATab)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(400, 300));
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}));
    const Rect right = page.Box(L"#w-b");
    // The window starts below the 24 px title row, so its middle lies 12 px lower than the
    // panel's: from 24 to 300 it is 162, and 162 - 12 = 150 is the centre of the cross.
    const Dock::HitTestWindowResult hit = HitAt(page, (right.left + right.right) / 2, (right.top + right.bottom) / 2 - 12);
    EXPECT_EQ(hit.iHitType, 6);
    // Both panels have the same class, so the window inside tells that the right one was hit.
    EXPECT_EQ(hit.qTarget.Find(L"#w-b").GetLength(), 1);
}

TEST(HitTestTest, TitleItemIndices)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal",
                           {Window({Item(L"a"), Item(L"b"), Item(L"c"), Item(L"d")}), Window({Item(L"e")})}));
    page.OnLayout([](Query layout) {
        // Holds the tabs of both panels in layout order: 0 to 3 from the first, 4 from the second.
        const Query tabs = layout.Find(Extend(L"panel-title-item"));
        for (int k = 0; k < 4; ++k) {
            Query tab = tabs.Eq(k);
            EXPECT_EQ(Dock::GetTitleItemIndex(tab), k);
        }
        Query lone = tabs.Eq(4);
        // Fifth in the whole list but first in its own row: the index counts within one panel.
        EXPECT_EQ(Dock::GetTitleItemIndex(lone), 0) << "a lone tab beside its row's resize element";
        Query nowhere;
        // An empty query gives 0 too, so the result alone cannot tell a first tab from no tab.
        EXPECT_EQ(Dock::GetTitleItemIndex(nowhere), 0);
    });
}

}  // namespace
}  // namespace norvane::tessel::test
