/*
 * Checks how AddWindow of ui::MultiWnd places new windows: without a panel they float together in
 * one dialog, and with a panel they join it after its last tab. List writes the JSON, Float runs
 * the floating form and hands back the dialog's measures, and the tests read the rest from the
 * page. The page has to be loaded and built before WithPlain reaches the control. Further tests
 * cover a panel that cannot take windows, Empty and Config beside an open dialog, and text that
 * does not parse.
 */
#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The extra text goes in after the closing bracket of the items, so it must bring its own leading
// comma: L",\"width\":400" gives {"items":[...],"width":400}. The items are pasted in as they are
// and must be JSON already.
std::wstring List(const std::vector<std::wstring>& items, const std::wstring& extra = std::wstring())
{
    std::wstring text = L"{\"items\":[";
    for (size_t k = 0; k < items.size(); ++k) {
        text += (k ? L"," : L"") + items[k];
    }
    return text + L"]" + extra + L"}";
}

// Plain copies of what was read from the dialog, so that a test can compare them after the page
// callbacks have returned.
struct Floated {
    int dialogs;
    float width;
    float height;
    std::wstring title;
};

Floated Float(LayoutPage& page, const std::wstring& json)
{
    page.WithPlain([&](ui::MultiWnd& control, auto&) { control.AddWindow(json); });
    Floated floated{page.Count(L".tessel-ui-dialog"), 0, 0, L""};
    page.OnShown(L".tessel-ui-dialog", [&](Query dialog) {
        floated.width = dialog.Css(CssPropertyName::Width).GetCssLength().value;
        floated.height = dialog.Css(CssPropertyName::Height).GetCssLength().value;
        floated.title = dialog.Find(L".tessel-ui-dialog-title-label").Text();
    });
    return floated;
}

TEST(MultiWndAddTest, AFloatingDialogTakesTheListsSizeElseThePreferredElseHalfTheBody)
{
    struct Case {
        const char* what;
        std::wstring extra;
        std::vector<std::pair<std::wstring, std::wstring>> data;
        float width;
        float height;
    };
    // A size counts only as a pair: a width without a height is passed over, and so is a preferred
    // pair with a 0 in it, although its height is 240. Half of 1001 by 701 is 500.5 by 350.5,
    // expected as 501 by 351, so the odd sides also pin the rounding up.
    const std::vector<Case> cases = {
        {"width and height", L",\"width\":400,\"height\":300", {}, 400, 300},
        {"width alone, preferred", L",\"width\":400",
         {{L"multiwnd-preferred-width", L"320"}, {L"multiwnd-preferred-height", L"240"}}, 320, 240},
        {"width alone, a preferred 0", L",\"width\":400",
         {{L"multiwnd-preferred-width", L"0"}, {L"multiwnd-preferred-height", L"240"}}, 501, 351},
        {"nothing", L"", {}, 501, 351},
    };
    for (const Case& c : cases) {
        LayoutPage page(OddBody());
        ASSERT_TRUE(page.LoadFrame(1001, 701));
        page.BuildPlain(Window({Item(L"a")}));
        // Has to be filled before Float, since the preferred size is wanted for f and g, which are
        // added there.
        page.data = c.data;
        const Floated floated = Float(page, List({Item(L"f"), Item(L"g")}, c.extra));
        EXPECT_EQ(floated.dialogs, 1) << c.what;
        EXPECT_FLOAT_EQ(floated.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(floated.height, c.height) << c.what;
        EXPECT_EQ(floated.title, L"浮动窗口") << c.what;
        page.OnShown(L".tessel-ui-multiwnd-panel-float", [&](Query panel) {
            EXPECT_EQ(panel.Find(L".tessel-ui-multiwnd-panel-title-item").GetLength(), 2) << c.what;
            // The dialog's frame hangs directly under the layout element, so whatever replaces the
            // children of that element takes the dialog with it.
            EXPECT_EQ(panel.Closest(L".tessel-ui-dialog-frame").Parent(L"").Attr(L"id"), L"layout") << c.what;
        });
    }
}

TEST(MultiWndAddTest, WindowsJoinAPanelAfterItsLastTab)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildPlain(Window({Item(L"a"), Item(L"b")}));
    page.WithPlain([](ui::MultiWnd& control, const DocumentHandle& document) {
        control.AddWindow(List({Item(L"c"), Item(L"d")}), Query(document, L".tessel-ui-multiwnd-panel"));
    });
    page.OnLayout([](Query layout) {
        const Query tabs = layout.Find(Plain(L"panel-title-item"));
        ASSERT_EQ(tabs.GetLength(), 4);
        std::wstring order;
        for (const Query::NodeHandle& tab : tabs.Get()) {
            order += Query(tab).Find(Plain(L"panel-title-item-label")).Text();
        }
        EXPECT_EQ(order, L"abcd");
        // Index 2 is c, the first of the added windows: it takes the selection from a, and d stays
        // unselected.
        EXPECT_TRUE(tabs.Eq(2).HasClass(L"tessel-ui-multiwnd-panel-title-selected"));
        EXPECT_FALSE(tabs.Eq(0).HasClass(L"tessel-ui-multiwnd-panel-title-selected"));
        EXPECT_FALSE(tabs.HasClass(L"tessel-ui-multiwnd-panel-title-item-grow"));
        // The windows stand in the same order as their tabs, so an index means the same window in
        // both sets.
        const Query windows = ui::detail::ElementChildren(layout.Find(Plain(L"panel-content")));
        ASSERT_EQ(windows.GetLength(), 4);
        EXPECT_EQ(windows.Eq(2).Attr(L"id"), L"w-c");
        EXPECT_EQ(windows.Eq(3).Attr(L"id"), L"w-d");
        EXPECT_FALSE(windows.Eq(2).IsDisplayNone());
        EXPECT_TRUE(windows.Eq(0).IsDisplayNone());
        EXPECT_TRUE(layout.Find(Plain(L"panel")).IsFocus());
    });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog"), 0);
    // The joined windows are saved like the built ones, in tab order.
    EXPECT_EQ(page.PlainConfig(),
              L"{\"layout\":\"window\",\"items\":[{\"id\":\"a\",\"name\":\"a\",\"config\":null},{\"id\":\"b\",\"name\":"
              L"\"b\",\"config\":null},{\"id\":\"c\",\"name\":\"c\",\"config\":null},{\"id\":\"d\",\"name\":\"d\","
              L"\"config\":null}]}");
}

TEST(MultiWndAddTest, AJoinedLoneTabLosesItsGrow)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildPlain(Window({Item(L"a")}));
    page.WithPlain([](ui::MultiWnd& control, const DocumentHandle& document) {
        control.AddWindow(List({Item(L"b")}), Query(document, L".tessel-ui-multiwnd-panel"));
    });
    page.OnLayout([](Query layout) {
        const Query tabs = layout.Find(Plain(L"panel-title-item"));
        ASSERT_EQ(tabs.GetLength(), 2);
        EXPECT_FALSE(tabs.HasClass(L"tessel-ui-multiwnd-panel-title-item-grow"));
        EXPECT_TRUE(tabs.Eq(1).HasClass(L"tessel-ui-multiwnd-panel-title-selected"));
    });
}

// The factory is still asked, but a panel without a title item takes nothing.
TEST(MultiWndAddTest, APanelWithoutATitleItemTakesNothing)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildPlain(Window({Item(L"a")}));
    // Throws away the calls recorded during the build, so that the count below holds just the one
    // for b.
    page.TakeCalls();
    page.Act([](const DocumentHandle& document) {
        Query(document, L".tessel-ui-multiwnd-panel-title-item").Detach();
    });
    // Taken after the title item is detached, so the comparison shows only what AddWindow changes.
    const std::string before = page.Dump(L"body");
    page.WithPlain([](ui::MultiWnd& control, const DocumentHandle& document) {
        control.AddWindow(List({Item(L"b")}), Query(document, L".tessel-ui-multiwnd-panel"));
    });
    EXPECT_EQ(page.TakeCalls().size(), 1u);
    EXPECT_EQ(page.Dump(L"body"), before);
}

TEST(MultiWndAddTest, EmptyKeepsFloatingDialogsWhichIsEmptyIgnores)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildPlain(Window({Item(L"a")}));
    page.WithPlain([](ui::MultiWnd& control, auto&) {
        control.AddWindow(List({Item(L"f")}));
        // Not empty because of the docked a; once Empty has removed it, the dialog with f alone
        // does not count.
        EXPECT_FALSE(control.IsEmpty());
        control.Empty();
        EXPECT_TRUE(control.IsEmpty());
        EXPECT_EQ(control.Config(), L"null");
    });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog"), 1);
    EXPECT_EQ(page.Count(L"#w-f"), 1);
    page.WithPlain([](ui::MultiWnd& control, auto&) { control.Config(Window({Item(L"a")})); });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog"), 0) << "Config replaces every child of the target";
}

// Text that is no JSON floats an empty panel.
TEST(MultiWndAddTest, BadTextFloatsAnEmptyPanel)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildPlain(Window({Item(L"a")}));
    // The text breaks off inside the object, yet the dialog still opens, with a panel that has no
    // tabs.
    const Floated floated = Float(page, L"{items");
    EXPECT_EQ(floated.dialogs, 1);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-panel-float"), 1);
    page.OnShown(L".tessel-ui-multiwnd-panel-float",
                 [](Query panel) { EXPECT_EQ(panel.Find(L".tessel-ui-multiwnd-panel-title-item").GetLength(), 0); });
}

}  // namespace
}  // namespace norvane::tessel::test
