/*
 * Calls PopWindow directly on a docked tab and checks the dialog that results: its size, title,
 * position and contents, and the focus that follows later. PopB does the build, the pop and the
 * reading for the value tests and returns plain copies. The last test keeps its page, because it
 * has to look both before and after the posted task.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using Dock = ui::MultiWndExtendUtility;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

struct Popped {
    float width;
    float height;
    std::wstring title;
    Rect box;
};

// Pops b out of a horizontal split of a and b whose windows carry the data, at the offset.
Popped PopB(const std::vector<std::pair<std::wstring, std::wstring>>& data, Offset offset = Offset(-100, -100))
{
    // The data is set before the build, so that the windows of the split carry it by the time b is
    // popped out.
    LayoutPage page(OddBody());
    EXPECT_TRUE(page.LoadFrame(1001, 701));
    page.data = data;
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}));
    // Titles come in document order, a then b, so index 1 is b. The id lets the next callback find
    // the same tab again.
    page.OnLayout([](Query layout) { layout.Find(Extend(L"panel-title-item")).Eq(1).Attr(L"id", L"tab-b"); });
    page.Act([&](const DocumentHandle& shown) {
        // The handle passed in is const, so PopWindow is given a local copy that it may change.
        ObjectLocalPtr<dom::Document> document = shown;
        Query tab(shown, L"#tab-b");
        Dock::PopWindow(document, tab, offset);
    });
    Popped popped{};
    page.OnShown(L".tessel-ui-dialog-extend", [&](Query dialog) {
        popped.width = dialog.Css(CssPropertyName::Width).GetCssLength().value;
        popped.height = dialog.Css(CssPropertyName::Height).GetCssLength().value;
        popped.title = dialog.Find(L".tessel-ui-dialog-extend-title-label").Text();
        popped.box = dialog.OffsetRect();
    });
    return popped;
}

TEST(PopWindowTest, TheDialogHasHalfTheBodyUnlessBothPreferredValuesAreAboveZero)
{
    struct Case {
        std::vector<std::pair<std::wstring, std::wstring>> data;
        float width;
        float height;
    };
    // A usable pair is taken as it stands, fraction included: 420 by 260.5. If either value is 0,
    // absent or not a number, both are dropped, so a valid 260 next to "wide" still gives 501 by
    // 351.
    const std::vector<Case> cases = {
        {{}, 501, 351},
        {{{L"multiwnd-extend-preferred-width", L"420"}, {L"multiwnd-extend-preferred-height", L"260.5"}}, 420, 260.5f},
        {{{L"multiwnd-extend-preferred-width", L"0"}, {L"multiwnd-extend-preferred-height", L"260"}}, 501, 351},
        {{{L"multiwnd-extend-preferred-width", L"420"}}, 501, 351},
        {{{L"multiwnd-extend-preferred-width", L"wide"}, {L"multiwnd-extend-preferred-height", L"260"}}, 501, 351},
    };
    for (const Case& c : cases) {
        const Popped popped = PopB(c.data);
        EXPECT_FLOAT_EQ(popped.width, c.width);
        EXPECT_FLOAT_EQ(popped.height, c.height);
    }
}

TEST(PopWindowTest, TheTitleIsThePreferredNameWhenItIsText)
{
    EXPECT_EQ(PopB({}).title, L"悬浮窗口");
    EXPECT_EQ(PopB({{L"multiwnd-extend-preferred-name", L"行情"}}).title, L"行情");
    // An empty string is still text, so it replaces the default title; only an absent name leaves
    // the default.
    EXPECT_EQ(PopB({{L"multiwnd-extend-preferred-name", L""}}).title, L"");
}

TEST(PopWindowTest, AnOffsetMovesTheDialogUnlessItIsTheNoPositionValue)
{
    // The no-position value lets the dialog be placed by default, and that place must differ from
    // (300, 200), or the moved dialog would prove nothing.
    const Popped placed = PopB({}, Offset(-100, -100));
    const Popped moved = PopB({}, Offset(300, 200));
    EXPECT_EQ(moved.box.left, 300);
    EXPECT_EQ(moved.box.top, 200);
    EXPECT_FALSE(placed.box.left == 300 && placed.box.top == 200);
    // Half of the no-position value is an ordinary offset: -100 across with 250 down has to be
    // applied, which moves the left edge away from the default place.
    const Popped nearly = PopB({}, Offset(-100, 250));
    EXPECT_NE(nearly.box.left, placed.box.left) << "only (-100, -100) means no position";
}

// The window leaves the layout alone in a floating panel; the posted task focuses it and lays the
// rows out again.
TEST(PopWindowTest, ThePoppedWindowFloatsAloneAndIsFocusedAfterTheTask)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 700));
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b"), Item(L"c")})}));
    // Over both panels the tabs are a, b and c, so index 2 is c, which leaves b docked in the
    // right panel.
    page.OnLayout([](Query layout) { layout.Find(Extend(L"panel-title-item")).Eq(2).Attr(L"id", L"tab-c"); });
    page.Act([](const DocumentHandle& shown) {
        ObjectLocalPtr<dom::Document> document = shown;
        Query tab(shown, L"#tab-c");
        Dock::PopWindow(document, tab, Offset(-100, -100));
        // Focus is given by the posted task, which cannot run before this callback ends.
        EXPECT_FALSE(Query(shown, L".tessel-ui-multiwnd-extend-panel-float").IsFocus()) << "before the task";
    });
    page.OnShown(L".tessel-ui-multiwnd-extend-panel-float", [](Query panel) {
        ASSERT_EQ(panel.GetLength(), 1);
        // The title row is hidden but not removed: the tab is still found inside the panel below.
        EXPECT_TRUE(panel.Children(Extend(L"panel-title")).IsDisplayNone());
        EXPECT_EQ(panel.Find(L"#w-c").GetLength(), 1);
        EXPECT_TRUE(panel.Find(L"#tab-c").HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-grow"));
        EXPECT_EQ(panel.Find(L".multiwnd-extend-resize-custom").GetLength(), 1);
        EXPECT_EQ(panel.Closest(L".tessel-ui-dialog-extend-frame").Parent(L"").HasClass(L"main-frame"), true);
    });
    page.OnLayout([](Query layout) {
        // Searching from the docked container keeps the floating panel out of the result, so
        // finding no c there means that it really left the layout.
        const Query docked = layout.Children(Extend(L"container"));
        EXPECT_EQ(docked.Find(L"#w-c").GetLength(), 0);
        EXPECT_EQ(docked.Find(L"#w-b").GetLength(), 1);
    });
    // Runs the posted task, after which the panel has the focus and its tab an inline width.
    page.RunUntilIdle();
    page.OnShown(L".tessel-ui-multiwnd-extend-panel-float", [](Query panel) {
        EXPECT_TRUE(panel.IsFocus());
        EXPECT_TRUE(panel.Find(L"#tab-c").Css(CssPropertyName::Width).IsCssLength());
    });
}

}  // namespace
}  // namespace norvane::tessel::test
