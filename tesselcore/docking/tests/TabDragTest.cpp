/*
 * Drags tabs with simulated pointer input and checks the ghost, the drop zones and where the tab
 * ends up. A drag is a press on a label, a first move past the threshold that creates the ghost,
 * further moves that place it, and a release. The release docks the tab, pops its window out or
 * changes nothing, depending on what lies under the pointer. The coordinates are fixed for a 1000
 * by 600 frame, so a change to the layout's sizes means working them out again.
 */
#include "tesselcore/dom/Length.h"

#include "LayoutPage.h"
#include "PanelState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Tabs a and b in the left panel (0 to 498 across), c in the right one (502 to 1000), unless the
// test says otherwise; the press is on a's label.
class TabDragTest : public ::testing::Test {
protected:
    void Build(const std::wstring& right = Window({Item(L"c")}))
    {
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), right}));
        // The posted tab relayout has to be done before the press, since the pointer coordinates
        // count on the final tab positions.
        page.RunUntilIdle();
    }
    // The labels of the tabs of the panel around the window.
    std::vector<std::string> TabsBeside(const std::wstring& window)
    {
        std::vector<std::string> labels;
        page.OnShown(window, [&](Query found) {
            for (const Query::NodeHandle& label : found.Closest(Extend(L"panel")).Find(Extend(L"panel-title-item-label")).Get()) {
                labels.push_back(Utility::ConvertString(Query(label).Text()));
            }
        });
        return labels;
    }
    // The classes of the target's drag indicators in child order, without their common prefix.
    std::vector<std::string> Indicators()
    {
        std::vector<std::string> classes;
        page.OnLayout([&](Query layout) {
            for (const Query::NodeHandle& child : ui::detail::ElementChildren(layout).Get()) {
                const std::wstring html = Query(child).Html(false, false);
                const std::wstring prefix = L"tessel-ui-multiwnd-extend-drag-indicator-";
                const size_t at = html.find(prefix);
                // Passes over children without an indicator class and over the preview, whose
                // class continues with "frame" right after the prefix and which is no drop zone.
                if (at == std::wstring::npos || html.find(L"frame") == at + prefix.size()) {
                    continue;
                }
                // The rest of the class is read up to the closing quote, so the indicator class
                // has to be the last in its attribute; one ending in external-top yields
                // "external-top".
                const size_t end = html.find(L'"', at);
                classes.push_back(Utility::ConvertString(html.substr(at + prefix.size(), end - at - prefix.size())));
            }
        });
        return classes;
    }
    bool AllHidden()
    {
        // A layout without indicators also counts as hidden. Unlike Indicators, the check takes in
        // the preview frame.
        bool hidden = true;
        page.OnLayout([&](Query layout) {
            for (const Query::NodeHandle& child : ui::detail::ElementChildren(layout).Get()) {
                const std::wstring html = Query(child).Html(false, false);
                if (html.find(L"tessel-ui-multiwnd-extend-drag-indicator-") != std::wstring::npos) {
                    hidden = hidden && Query(child).IsDisplayNone();
                }
            }
        });
        return hidden;
    }

    LayoutPage page;
};

TEST_F(TabDragTest, SmallMovesChangeNothingBeyondTheSelection)
{
    Build();
    page.MouseDown(20, 12);
    // The move is 15 px on each axis, about 21.2 px in a straight line, and still starts no drag:
    // the limit of twenty does not apply to the straight-line distance.
    page.MouseMove(35, 27);
    page.MouseUp(35, 27);
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 0);
    EXPECT_EQ(page.Count(Extend(L"drag-indicator-frame")), 0);
    EXPECT_THAT(TabsBeside(L"#w-a"), ElementsAre("a", "b"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend"), 0);
}

TEST_F(TabDragTest, PastTwentyPixelsTheGhostAndTheIndicatorsShow)
{
    Build();
    page.MouseDown(20, 12);
    // 21 px along one axis, just past the limit.
    page.MouseMove(41, 12);
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 1);
    EXPECT_EQ(page.Box(Extend(L"drag-target")).top, -100) << "parked on the move that made it";
    EXPECT_EQ(page.Box(Extend(L"drag-target")).left, 0);
    EXPECT_THAT(Indicators(), ElementsAre("external-top", "external-bottom", "external-left", "external-right", "middle",
                                          "top", "bottom", "left", "right"));
    page.OnShown(Extend(L"drag-target"), [](Query ghost) {
        EXPECT_FLOAT_EQ(ghost.Css(CssPropertyName::Width).GetCssLength().value, 408);
        EXPECT_FLOAT_EQ(ghost.Find(Extend(L"panel-title-item-label")).Css(CssPropertyName::PaddingLeft).GetCssLength().value, 12);
        const Query buttons = ghost.Find(Extend(L"panel-title-item-close-img"));
        ASSERT_EQ(buttons.GetLength(), 3);
        EXPECT_EQ(buttons.Eq(0).Text(), L"\xe6ab");
        EXPECT_EQ(buttons.Eq(1).Text(), L"\xe72d");
        EXPECT_EQ(buttons.Eq(2).Text(), L"\xe6a6");
        EXPECT_EQ(ghost.Find(Extend(L"panel-title-item-right-separator")).GetLength(), 0);
        EXPECT_TRUE(ghost.HasClass(L"tessel-ui-multiwnd-extend-border-clear"));
    });
    // An outer zone is flush with the edge of the target and centred along it: 980 to 1000 across,
    // and 264 to 336 down, whose middle, 300, is half of the height of 600.
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-external-right")), Rect(980, 264, 1000, 336));
    page.MouseMove(300, 200);
    const Rect ghost = page.Box(Extend(L"drag-target"));
    // Half of the ghost's width of 408 is 204, so it starts at 96 with the pointer at its centre.
    EXPECT_EQ(ghost.left, 300 - 204);
    EXPECT_EQ((ghost.top + ghost.bottom) / 2, 200) << "centred from the next move";
    page.MouseUp(300, 200);
}

// Over the right panel (502, 0, 1000, 600) the cross's corner is at (736, 285).
TEST_F(TabDragTest, OverAnotherPanelItsCrossShowsAtItsCentre)
{
    Build();
    page.MouseDown(20, 12);
    // This move only creates the ghost; the next one brings the drag over the right panel.
    page.MouseMove(100, 100);
    page.MouseMove(800, 400);
    // The panel's centre is (751, 300), and the middle zone reaches 15 px from it each way, hence
    // 736 to 766 and 285 to 315. The four arms are 20 px deep and stand 3 px off: the left one
    // ends at 733.
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-middle")), Rect(736, 285, 766, 315));
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-left")), Rect(713, 285, 733, 315));
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-right")), Rect(769, 285, 789, 315));
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-top")), Rect(736, 262, 766, 282));
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-bottom")), Rect(736, 318, 766, 338));
    page.MouseMove(751, 300);
    EXPECT_FALSE(page.Hidden(Extend(L"drag-indicator-frame")));
    EXPECT_EQ(page.Box(Extend(L"drag-indicator-frame")), Rect(502, 0, 1000, 600)) << "the preview of the middle";
    EXPECT_TRUE(page.Has(Extend(L"drag-target"), L"tessel-ui-multiwnd-extend-drag-target-alpha"));
    page.MouseUp(751, 300);
    // A drop on the middle adds the tab after those already there.
    EXPECT_THAT(TabsBeside(L"#w-c"), ElementsAre("c", "a"));
    EXPECT_THAT(TabsBeside(L"#w-b"), ElementsAre("b"));
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 0);
    EXPECT_TRUE(AllHidden());
}

TEST_F(TabDragTest, AReleaseOverNoZonePopsTheWindowOutAtThePointer)
{
    Build();
    page.MouseDown(20, 12);
    page.MouseMove(100, 100);
    // The point lies in the left panel, clear of where a cross would be: centred at (249, 300),
    // its right arm would end at 287 and its top arm would begin at 262.
    page.MouseMove(300, 250);
    page.MouseUp(300, 250);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend"), 1);
    page.OnShown(L".tessel-ui-multiwnd-extend-panel-float", [](Query panel) { EXPECT_EQ(panel.Find(L"#w-a").GetLength(), 1); });
    const Rect dialog = page.Box(L".tessel-ui-dialog-extend");
    EXPECT_EQ(dialog.left, 300);
    EXPECT_EQ(dialog.top, 250);
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 0);
    EXPECT_TRUE(AllHidden());
}

// The right panel of 150 px cannot be split at its sides: the drop is no drop.
TEST_F(TabDragTest, ADropOnAForbiddenZoneLeavesTheTabInPlace)
{
    Build(Window({Item(L"c")}, L",\"size\":150"));
    page.MouseDown(20, 12);
    page.MouseMove(100, 100);
    // With 150 px the right panel runs from 850 to 1000 and has its centre at 925. The left arm of
    // its cross then spans 887 to 907, and 897 is its middle.
    page.MouseMove(897, 300);
    page.MouseUp(897, 300);
    EXPECT_THAT(TabsBeside(L"#w-a"), ElementsAre("a", "b"));
    EXPECT_THAT(TabsBeside(L"#w-c"), ElementsAre("c"));
    // A refused zone is still a zone, so the release must not pop the window out either.
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend"), 0);
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 0);
}

// The right panel holds no tab: dropped on its middle, the tab and its window become its own.
TEST_F(TabDragTest, APanelWithoutTabsKeepsATabDroppedOnItsMiddle)
{
    Build(Window({}));
    page.MouseDown(20, 12);
    page.MouseMove(100, 100);
    page.MouseMove(751, 300);
    page.MouseUp(751, 300);
    ASSERT_EQ(page.Count(L"#w-a"), 1) << "the window is kept";
    page.OnShown(L"#w-a", [](Query window) {
        const PanelState state = PanelStateOf(window.Closest(Extend(L"panel")));
        EXPECT_EQ(state.tabs, L"a");
        EXPECT_EQ(state.shown, L"w-a");
        // The right panel begins at 502, so a left edge above 500 rules out the left one.
        EXPECT_GT(window.Closest(Extend(L"panel")).OffsetRect().left, 500) << "in the right panel";
    });
    EXPECT_THAT(TabsBeside(L"#w-b"), ElementsAre("b"));
    // a was the window shown beside b, so once it has gone b has to become visible.
    EXPECT_FALSE(page.Hidden(L"#w-b"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend"), 0);
}

// A layout whose only tab is counted once neither docks nor pops it out.
TEST(TabDragCountTest, TheOnlyTabOfALayoutStays)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Window({Item(L"a")}));
    page.MouseDown(20, 12);
    page.MouseMove(100, 100);
    // The centre of the only panel, where the middle zone would be; the release there must neither
    // dock the tab nor pop it out.
    page.MouseMove(500, 300);
    page.MouseUp(500, 300);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend"), 0);
    EXPECT_EQ(page.Count(Extend(L"panel-title-item")), 1);
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
