/*
 * Checks dragging in the docking layout at two levels. Hit calls LayoutDrag::HitTest directly and
 * looks at the zone and the indicator's box for a point, without a mouse event. Drag and DragTab
 * send a full press, moves and release, after which the tests read the page to see where the
 * windows ended up. Both levels depend on pixel positions, so the layout is built first and boxes
 * are measured from it before a drag changes them.
 */
#include "tesselcore/docking/detail/LayoutDrag.h"

#include "tesselcore/dom/Length.h"

#include "LayoutPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;
namespace mw = ui::detail::multiwnd;

// Owns one page per test and turns labels into boxes and points, so that the tests do not depend
// on the width of a tab's text.
class MultiWndDragTest : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the calling test.
    void Build(const std::wstring& layout)
    {
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildPlain(layout);
    }
    // The box of the tab with the label, or of its label.
    Rect TabBox(const std::wstring& label, bool labelOnly = false)
    {
        // Stays a default box when no tab has the label. With equal labels the last one in the
        // page wins, so the tests give their tabs distinct labels.
        Rect box;
        page.OnShown(Plain(L"panel-title-item"), [&](Query tabs) {
            for (const Query::NodeHandle& node : tabs.Get()) {
                const Query found = Query(node).Find(Plain(L"panel-title-item-label"));
                if (found.Text() == label) {
                    box = labelOnly ? found.OffsetRect() : Query(node).OffsetRect();
                }
            }
        });
        return box;
    }
    // Drags the tab by its label.
    void DragTab(const std::wstring& label, float x, float y) { Drag(TabBox(label, true), x, y); }
    // Looks the dragged tab up by its label and passes it along, because the answer depends on it:
    // the same point may be a zone for one tab and None for another. When no tab matches, the item
    // stays an empty Query.
    mw::DropTarget Hit(float x, float y, const std::wstring& dragged, bool panelMode = false)
    {
        mw::DropTarget hit;
        page.OnLayout([&](Query layout) {
            Query item;
            for (const Query::NodeHandle& node : layout.Find(Plain(L"panel-title-item")).Get()) {
                if (Query(node).Find(Plain(L"panel-title-item-label")).Text() == dragged) {
                    item = Query(node);
                }
            }
            hit = mw::LayoutDrag::HitTest(layout, x, y, item, panelMode);
        });
        return hit;
    }
    // The labels of the tabs of the panel around the window.
    std::vector<std::string> TabsBeside(const std::wstring& window)
    {
        std::vector<std::string> labels;
        page.OnShown(window, [&](Query found) {
            for (const Query::NodeHandle& label : found.Closest(Plain(L"panel")).Find(Plain(L"panel-title-item-label")).Get()) {
                // Converted to narrow strings so that ElementsAre can compare them with plain
                // literals.
                labels.push_back(Utility::ConvertString(Query(label).Text()));
            }
        });
        return labels;
    }
    // Presses in the middle of the given box. The caller chooses what is dragged by that box: a
    // tab's label drags the tab, a stretch of the title row beside the tabs drags the whole panel.
    void Drag(const Rect& from, float x, float y)
    {
        const float fromX = (from.left + from.right) / 2;
        const float fromY = (from.top + from.bottom) / 2;
        page.MouseDown(fromX, fromY);
        // 30 px on both axes is past the 20 px that still count as no drag, so the drag has begun
        // before the pointer jumps to its goal.
        page.MouseMove(fromX + 30, fromY + 30);
        page.MouseMove(x, y);
        page.MouseUp(x, y);
    }

    LayoutPage page;
};

// The left panel of the split (0 to 498) holds a and b; the right one c; contents from 24 to 600.
TEST_F(MultiWndDragTest, TheHitTestFindsTabsTitleRowsAndContentQuarters)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    const Rect a = TabBox(L"a");
    const Rect b = TabBox(L"b");
    const float aCentre = (a.left + a.right) / 2;
    const float bCentre = (b.left + b.right) / 2;
    // At y 12 the point is in the title row, which ends at 24. A drop before b would leave a where
    // it already is, so there is no zone.
    EXPECT_EQ(Hit(bCentre - 2, 12, L"a").zone, mw::None) << "the left half of the right neighbour";
    EXPECT_EQ(Hit(bCentre + 2, 12, L"a").zone, mw::AfterTab) << "its right half";
    EXPECT_EQ(Hit(aCentre + 2, 12, L"b").zone, mw::None) << "the right half of the left neighbour";
    EXPECT_EQ(Hit(aCentre - 2, 12, L"b").zone, mw::BeforeTab);
    const mw::DropTarget row = Hit(450, 12, L"c");
    EXPECT_EQ(row.zone, mw::AfterTab) << "the row after the last tab";
    // The indicator starts 1 px to the right of the last tab.
    EXPECT_EQ(row.rect.left, b.right + 1);
    // The right content (502, 24, 1000, 600), 576 high: quarters of 144.
    const mw::DropTarget top = Hit(750, 100, L"a");
    // The top quarter ends at 24 + 144 = 168, so y 100 is inside it. The indicator covers half the
    // content, not a quarter: 24 + 288 = 312.
    EXPECT_EQ(top.zone, mw::Top);
    EXPECT_EQ(top.rect.bottom, 312);
    const mw::DropTarget bottom = Hit(750, 500, L"a");
    // The bottom quarter starts at 600 - 144 = 456, so y 500 is inside it.
    EXPECT_EQ(bottom.zone, mw::Bottom);
    EXPECT_EQ(bottom.rect.top, 312);
    EXPECT_EQ(Hit(750, 312, L"a").zone, mw::None) << "the centre of a content";
    // The content is 498 wide, so its side quarters are 124.5: x above 875.5 is right, x below
    // 626.5 is left.
    EXPECT_EQ(Hit(980, 312, L"a").zone, mw::Right);
    EXPECT_EQ(Hit(520, 312, L"a").zone, mw::Left);
    // Splitting the panel of a lone tab with that same tab would change nothing.
    EXPECT_EQ(Hit(750, 100, L"c").zone, mw::None) << "a lone tab's own content";
    EXPECT_EQ(Hit(250, 100, L"a").zone, mw::Top) << "a tab of two splits its own panel";
}

// Over content 400 high at top 100: y 199 is in the top quarter with the indicator's bottom at 300.
TEST_F(MultiWndDragTest, ContentQuartersOfAContent400High)
{
    ASSERT_TRUE(page.LoadFrame(1000, 600,
                               ".tessel-ui-multiwnd-panel-content { margin-top: 76px; flex-grow: 0; height: 400px; }\n"));
    page.BuildPlain(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    const Rect content = page.Box(Plain(L"panel-content"));
    // The points below are worked out from this top and height, so the test stops here if the
    // layout differs.
    ASSERT_EQ(content.top, 100);
    ASSERT_EQ(content.GetHeight(), 400);
    const mw::DropTarget top = Hit(750, 199, L"a");
    EXPECT_EQ(top.zone, mw::Top);
    EXPECT_EQ(top.rect.bottom, 300);
    const mw::DropTarget bottom = Hit(750, 401, L"a");
    // The quarters are 100 high: the bottom one starts at 400, and y 250 lies between them in no
    // zone.
    EXPECT_EQ(bottom.zone, mw::Bottom);
    EXPECT_EQ(bottom.rect.top, 300);
    EXPECT_EQ(Hit(750, 250, L"a").zone, mw::None);
}

TEST_F(MultiWndDragTest, AnEmptyLayoutTakesAnyDrop)
{
    Build(Window({Item(L"a")}));
    // Leaves no tab to find, so Hit passes an empty item.
    page.WithPlain([](ui::MultiWnd& control, auto&) { control.Empty(); });
    EXPECT_EQ(Hit(500, 300, L"").zone, mw::EmptyLayout);
}

TEST_F(MultiWndDragTest, TwentyPixelsShowNothingAndTwentyOneTheIndicatorAndTheGhost)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    const Rect a = TabBox(L"a", true);
    const float x = (a.left + a.right) / 2;
    const float y = (a.top + a.bottom) / 2;
    page.MouseDown(x, y);
    // Exactly 20 px is still a click; the drag starts at 21.
    page.MouseMove(x + 20, y);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-drag-indicator"), 0);
    page.MouseMove(x + 21, y);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-drag-indicator"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-drag-target"), 1);
    page.MouseUp(x + 21, y);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-drag-indicator"), 0);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-drag-target"), 0);
}

// A Right drop splits the panel's container: old part, horizontal resizer, new part of half the width.
TEST_F(MultiWndDragTest, ARightDropSplitsThePanelWithTheNewPartAtHalfItsWidth)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    float width = 0;
    // Measured before the drop, which halves the container.
    page.OnShown(L"#w-c", [&](Query window) { width = window.Closest(Plain(L"container")).Width(); });
    DragTab(L"a", 980, 312);
    page.OnShown(L"#w-c", [&](Query window) {
        const Query split = window.Closest(Plain(L"container-horizontal"));
        EXPECT_EQ(LayoutPage::Shape(split), "CRC");
        // The outer split has the shape CRC as well; c in the first part and a in the last show
        // that this is the new inner one. For a container 498 wide the new part gets 249.
        const Query parts = ui::detail::ElementChildren(split);
        EXPECT_EQ(parts.Eq(0).Find(L"#w-c").GetLength(), 1);
        EXPECT_EQ(parts.Eq(2).Find(L"#w-a").GetLength(), 1);
        EXPECT_FLOAT_EQ(parts.Eq(2).Css(CssPropertyName::FlexBasis).GetCssLength().value, std::round(width / 2));
    });
    EXPECT_THAT(TabsBeside(L"#w-b"), ElementsAre("b"));
}

TEST_F(MultiWndDragTest, ATabDroppedOnItsOwnPlaceStays)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    const Rect b = TabBox(L"b");
    // Just inside b's left edge, where the hit test gives None for a. In the title row that means
    // the tab stays, while None over a content makes it float, hence the check for no dialog.
    DragTab(L"a", b.left + 3, 12);
    EXPECT_THAT(TabsBeside(L"#w-a"), ElementsAre("a", "b"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog"), 0);
}

TEST_F(MultiWndDragTest, ATabDroppedAfterTheLastTabJoinsThatPanel)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    DragTab(L"a", 900, 12);
    EXPECT_THAT(TabsBeside(L"#w-c"), ElementsAre("c", "a"));
    // The dropped tab becomes the selected one, so its window is shown and c's is hidden.
    EXPECT_FALSE(page.Hidden(L"#w-a"));
    EXPECT_TRUE(page.Hidden(L"#w-c"));
}

// Outside every zone a tab floats in a dialog of its preferred size and name.
TEST_F(MultiWndDragTest, ATabDroppedOutsideFloatsInADialog)
{
    // Filled before Build, as a is made there.
    page.data = {{L"multiwnd-preferred-width", L"320"}, {L"multiwnd-preferred-height", L"240"},
                 {L"multiwnd-extend-preferred-name", L"行情"}};
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    DragTab(L"a", 750, 312);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog"), 1);
    page.OnShown(L".tessel-ui-dialog", [](Query dialog) {
        EXPECT_FLOAT_EQ(dialog.Css(CssPropertyName::Width).GetCssLength().value, 320);
        EXPECT_EQ(dialog.Find(L".tessel-ui-dialog-title-label").Text(), L"行情");
        EXPECT_EQ(dialog.Find(L"#w-a").GetLength(), 1);
    });
}

TEST_F(MultiWndDragTest, AFloatingPanelDroppedOutsideStaysFloating)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    page.WithPlain([](ui::MultiWnd& control, auto&) {
        control.AddWindow(L"{\"width\":300,\"height\":200,\"items\":[" + Item(L"f") + L"]}");
    });
    const Rect f = TabBox(L"f");
    // The middle of this box is 20 px to the right of the tab, so the press takes the panel and
    // not the tab f.
    Drag(Rect(f.right + 10, f.top, f.right + 30, f.bottom), 750, 312);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog"), 1);
    page.OnShown(L"#w-f", [](Query window) {
        EXPECT_TRUE(window.Closest(Plain(L"panel")).HasClass(L"tessel-ui-multiwnd-panel-float"));
    });
}

// The third and the fourth panel hold no tab: the first panel, dragged by its title row, and the tab
// "c" dropped on their title rows become their own, the first dropped tab selected with its window
// alone shown.
TEST_F(MultiWndDragTest, APanelWithoutTabsKeepsWhatIsDroppedOnItsTitleRow)
{
    // Four panels side by side, the last two with no items.
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c"), Item(L"d")}), Window({}), Window({})}));
    std::vector<Rect> rows;
    page.OnShown(Plain(L"panel-title-top"), [&](Query found) {
        for (const Query::NodeHandle& row : found.Get()) {
            rows.push_back(Query(row).OffsetRect());
        }
    });
    // The rows are indexed up to 3 below, so a wrong count must stop the test.
    ASSERT_EQ(rows.size(), 4u);
    const float y = (rows[2].top + rows[2].bottom) / 2;
    const float third = (rows[2].left + rows[2].right) / 2;
    // Measured once, before the first drop removes a container. With equal shares and 4 px
    // resizers the middle of the last of four is near 876, and the last of three then runs from
    // about 669 to 1000, so the point still hits it.
    const float fourth = (rows[3].left + rows[3].right) / 2;
    EXPECT_EQ(Hit(third, y, L"c").zone, mw::AfterTab);

    const Rect b = TabBox(L"b");
    Drag(Rect(b.right + 10, b.top, b.right + 30, b.bottom), third, y);
    EXPECT_EQ(page.Count(L"#w-a"), 1) << "the panel's windows are kept";
    EXPECT_EQ(page.Count(L"#w-b"), 1);
    EXPECT_THAT(TabsBeside(L"#w-a"), ElementsAre("a", "b"));
    page.OnShown(L"#w-a", [](Query window) {
        const Query tabs = window.Closest(Plain(L"panel")).Find(Plain(L"panel-title-item"));
        EXPECT_TRUE(tabs.Eq(0).HasClass(L"tessel-ui-multiwnd-panel-title-selected"));
        EXPECT_FALSE(tabs.Eq(1).HasClass(L"tessel-ui-multiwnd-panel-title-selected"));
    });
    EXPECT_FALSE(page.Hidden(L"#w-a"));
    EXPECT_TRUE(page.Hidden(L"#w-b"));

    DragTab(L"c", fourth, y);
    EXPECT_EQ(page.Count(L"#w-c"), 1) << "the tab's window is kept";
    EXPECT_THAT(TabsBeside(L"#w-c"), ElementsAre("c"));
    EXPECT_FALSE(page.Hidden(L"#w-c"));
    EXPECT_THAT(TabsBeside(L"#w-d"), ElementsAre("d"));
    // The first panel went away when its tabs moved, which leaves those of d, of a and b, and of
    // c.
    EXPECT_EQ(page.Count(Plain(L"panel")), 3);
}

}  // namespace
}  // namespace norvane::tessel::test
