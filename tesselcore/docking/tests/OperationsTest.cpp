/*
 * Drives the docking control on a loaded page and reads the outcome back from the document as
 * classes, inline styles, boxes and ids. A test loads the frame first, usually builds a layout
 * from JSON text next, and then calls an operation or sends pointer input. Some relayouts are
 * posted rather than done at once, so whether a check stands before or after RunUntilIdle is part
 * of what is tested. Float makes a page of its own for each call and hands back plain values,
 * while the menu tests share one page through their fixture.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/runtime/Exception.h"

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

// The extra text goes in after the closing bracket of the array, so it has to bring its own
// leading comma: items x and y with extra ,"width":400 give {"items":[x,y],"width":400}. An empty
// vector gives {"items":[]}.
std::wstring List(const std::vector<std::wstring>& items, const std::wstring& extra = std::wstring())
{
    std::wstring text = L"{\"items\":[";
    for (size_t k = 0; k < items.size(); ++k) {
        text += (k ? L"," : L"") + items[k];
    }
    return text + L"]" + extra + L"}";
}

// Whether every tab of the page has an inline width, which a tab relayout gives.
bool AllTabsLaidOut(LayoutPage& page)
{
    // Starting from true means that a page without tabs also counts as laid out, so callers need a
    // layout that has tabs.
    bool all = true;
    page.OnShown(L".tessel-ui-multiwnd-extend-panel-title-item", [&](Query tabs) {
        for (const Query::NodeHandle& tab : tabs.Get()) {
            all = all && Query(tab).Css(CssPropertyName::Width).IsCssLength();
        }
    });
    return all;
}

// Takes away the widths left by earlier relayouts, so that a width found later proves a new one.
// The empty Variant removes the inline value, which the check for no CSS length in the AmendLayout
// test relies on.
void ClearTabWidths(LayoutPage& page)
{
    page.Act([](const DocumentHandle& document) {
        Query(document, L".tessel-ui-multiwnd-extend-panel-title-item").Css(CssPropertyName::Width, Variant());
    });
}

// Each AmendLayout makes the repeater send one message, and each message posts one tab relayout.
TEST(OperationsTest, AmendLayoutSendsTheRepeatersMessageAndRelaysTheTabsOutAfterTheTask)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"vertical", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    // Work posted by the build has to finish before the widths are cleared, or a late relayout
    // could set them again and the final check would pass without AmendLayout.
    page.RunUntilIdle();
    ClearTabWidths(page);
    // The journal is captured by value in both lambdas because the handler stays registered after
    // this callback has returned.
    page.Act([journal = page.harness().journal](const DocumentHandle& document) {
        Query(document, L".main-frame").Custom([journal](ObjectLocalPtr<dom::Event> event) {
            journal->Write(Utility::ConvertString(event.Cast<dom::CustomEvent>()->GetUri()));
        });
    });
    // Discards what was heard up to here, so that the exact match below sees just the messages of
    // the two AmendLayout calls.
    page.Heard();
    page.WithExtend([](ui::MultiWndExtend& control, const DocumentHandle& document) {
        control.AmendLayout();
        control.AmendLayout();
        // Checked inside the same callback as the calls, since posted work can run only once this
        // task has ended.
        EXPECT_FALSE(Query(document, L".tessel-ui-multiwnd-extend-panel-title-item").Css(CssPropertyName::Width).IsCssLength())
            << "before the posted relayouts";
    });
    EXPECT_THAT(page.Heard(), ElementsAre("/agency-message", "/agency-message"));
    page.RunUntilIdle();
    EXPECT_TRUE(AllTabsLaidOut(page));
    EXPECT_TRUE(page.Style(Extend(L"container-window"), CssPropertyName::FlexBasis).IsCssLength())
        << "the vertical amendment fixed the upper pane";
}

// AddWindow without a place floats its windows, so there are title rows both in the docked panels
// (a, b and c) and in the dialog (f and g). No RunUntilIdle stands between AmendTab and the check:
// unlike AmendLayout, it has to set the widths before it returns.
TEST(OperationsTest, AmendTabRelaysOutEveryTitleRowAtOnce)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    page.WithExtend([](ui::MultiWndExtend& control, auto&) { control.AddWindow(List({Item(L"f"), Item(L"g")})); });
    page.RunUntilIdle();
    ClearTabWidths(page);
    page.WithExtend([](ui::MultiWndExtend& control, auto&) { control.AmendTab(); });
    EXPECT_TRUE(AllTabsLaidOut(page));
}

// Plain copies of what the dialog showed, so that they outlive the page, which is destroyed when
// Float returns.
struct Floated {
    bool resizable;
    float width;
    float height;
    std::wstring title;
    bool notUserLayout;
    bool inTarget;
};

// Floats the windows of the JSON text over a layout of one docked window and reports the resulting
// dialog. The data is set after the build and before AddWindow, so it is in place for the added
// windows but was not there when the docked one was built.
Floated Float(const std::wstring& json, const std::vector<std::pair<std::wstring, std::wstring>>& data = {})
{
    LayoutPage page(OddBody());
    // The checks here use EXPECT because a gtest ASSERT needs a function that returns void. The
    // odd size makes rounding visible: half of 1001 by 701 is 500.5 by 350.5, and the tests expect
    // 501 by 351.
    EXPECT_TRUE(page.LoadFrame(1001, 701));
    page.BuildExtend(Window({Item(L"a")}));
    page.data = data;
    page.WithExtend([&](ui::MultiWndExtend& control, auto&) { control.AddWindow(json); });
    // Zeroed first, so that a missing dialog gives zeros and false instead of indeterminate
    // values.
    Floated floated{};
    page.OnShown(L".tessel-ui-dialog-extend", [&](Query dialog) {
        EXPECT_EQ(dialog.GetLength(), 1);
        floated.resizable = dialog.HasClass(L"tessel-ui-dialog-extend-resizable");
        floated.width = dialog.Css(CssPropertyName::Width).GetCssLength().value;
        floated.height = dialog.Css(CssPropertyName::Height).GetCssLength().value;
        floated.title = dialog.Find(L".tessel-ui-dialog-extend-title-label").Text();
        floated.notUserLayout = dialog.Find(Extend(L"panel")).HasClass(L"tessel-ui-multiwnd-extend-not-user-layout");
        // True only when the dialog's frame hangs directly under the layout target; a frame
        // attached deeper or elsewhere gives false.
        floated.inTarget = dialog.Closest(L".tessel-ui-dialog-extend-frame").Parent(L"").Attr(L"id") == L"layout";
    });
    return floated;
}

TEST(OperationsTest, AddWindowSizesTheFloatingDialog)
{
    struct Case {
        const char* what;
        std::wstring extra;
        std::vector<std::pair<std::wstring, std::wstring>> data;
        float width;
        float height;
    };
    // A width without a height is not used: 400 alone yields the preferred 320 by 240 or, without
    // preferred values, half the body. The preferred values also count only as a pair, so a width
    // of 0 discards the valid height of 240 and the result is 501 by 351.
    const std::vector<Case> cases = {
        {"width and height", L",\"width\":400,\"height\":300", {}, 400, 300},
        {"width alone, the preferred size", L",\"width\":400",
         {{L"multiwnd-extend-preferred-width", L"320"}, {L"multiwnd-extend-preferred-height", L"240"}}, 320, 240},
        {"width alone, no preferred size", L",\"width\":400", {}, 501, 351},
        {"a preferred width of 0", L"",
         {{L"multiwnd-extend-preferred-width", L"0"}, {L"multiwnd-extend-preferred-height", L"240"}}, 501, 351},
    };
    for (const Case& c : cases) {
        const Floated floated = Float(List({Item(L"f"), Item(L"g")}, c.extra), c.data);
        EXPECT_FLOAT_EQ(floated.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(floated.height, c.height) << c.what;
        EXPECT_TRUE(floated.inTarget) << c.what;
    }
}

TEST(OperationsTest, TheFirstItemsConfigDecidesResizingAndDocking)
{
    struct Case {
        const wchar_t* config;
        bool resizable;
        bool notUserLayout;
    };
    // Only the boolean false switches something off. A missing key keeps the dialog resizable and
    // free of the not-user-layout class, and so does the string "false" for userLayout. The two
    // settings are independent: userLayout false still leaves the dialog resizable.
    const std::vector<Case> cases = {
        {L"{\"userResizable\":false}", false, false}, {L"{\"userResizable\":true}", true, false},
        {L"{}", true, false},                         {L"{\"userLayout\":false}", true, true},
        {L"{\"userLayout\":\"false\"}", true, false},
    };
    for (const Case& c : cases) {
        // Only f carries the config and g has none, so the outcome shows that the first item
        // decides for the whole dialog.
        const Floated floated = Float(List({Item(L"f", c.config), Item(L"g")}));
        EXPECT_EQ(floated.resizable, c.resizable) << Utility::ConvertString(c.config);
        EXPECT_EQ(floated.notUserLayout, c.notUserLayout) << Utility::ConvertString(c.config);
    }
}

TEST(OperationsTest, TheDialogIsTitledByTheFirstName)
{
    EXPECT_EQ(Float(List({Item(L"f")})).title, L"f");
    // An empty name falls back to the default title here, whereas PopWindow shows an empty
    // preferred name as it is.
    EXPECT_EQ(Float(List({L"{\"id\":\"f\",\"name\":\"\"}"})).title, L"悬浮窗口");
    const Floated none = Float(L"{\"width\":300}");
    EXPECT_EQ(none.title, L"悬浮窗口") << "a list without items floats an empty panel";
}

// The windows join the place's panel after its last tab, the first of them selected and alone shown;
// a panel without a tab keeps them as its own.
TEST(OperationsTest, AddWindowWithAPlaceJoinsItsPanelAfterTheLastTabAndShowsTheFirstAdded)
{
    struct Case {
        const char* what;
        std::wstring right;
        // The place: the index-th element of the selector.
        const wchar_t* place;
        int index;
        // Written as PanelStateOf reports it: abf*g means the tabs a, b, f and g in that order
        // with f selected, and w-f as the shown text means that no other window of the panel is
        // visible.
        const wchar_t* tabs;
        const wchar_t* shown;
    };
    // The empty panel has no window id to be found by, so it is addressed as the second panel of
    // the split, index 1.
    const std::vector<Case> cases = {
        {"a panel of two tabs", Window({Item(L"c")}), L"#w-a", 0, L"abf*g", L"w-f"},
        {"a panel without tabs", Window({}), L".tessel-ui-multiwnd-extend-panel", 1, L"f*g", L"w-f"},
    };
    for (const Case& c : cases) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), c.right}));
        page.WithExtend([&](ui::MultiWndExtend& control, const DocumentHandle& document) {
            control.AddWindow(List({Item(L"f"), Item(L"g")}), Query(document, c.place).Eq(c.index));
        });
        // With a place given, the windows are docked and no dialog may appear.
        EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend"), 0) << c.what;
        ASSERT_EQ(page.Count(L"#w-f"), 1) << c.what << ": the windows are kept";
        page.OnShown(L"#w-f", [&](Query window) {
            const Query panel = window.Closest(Extend(L"panel"));
            const PanelState state = PanelStateOf(panel);
            EXPECT_EQ(state.tabs, c.tabs) << c.what;
            EXPECT_EQ(state.shown, c.shown) << c.what;
            EXPECT_EQ(panel.Find(L".multiwnd-extend-resize-custom").GetLength(), 1) << c.what;
            EXPECT_FALSE(panel.Find(Extend(L"panel-title")).IsDisplayNone()) << c.what;
        });
    }
}

// The control is constructed directly on the target without a build. Comparing the dumps of the
// body shows that the silent operations leave the document untouched, and AddWindow is the one
// call here that reports the missing build.
TEST(OperationsTest, BeforeABuildTheOperationsDoNothingAndAddWindowThrows)
{
    LayoutPage page;
    // The extra element gives PopWindow a real target, so that its doing nothing comes from the
    // missing build and not from an empty query.
    ASSERT_TRUE(page.LoadFrame(1000, 600, "", "<div id=\"other\"></div>"));
    const std::string before = page.Dump(L"body");
    std::string thrown;
    page.Act([&](const DocumentHandle& document) {
        ui::MultiWndExtend control(Query(document, L"#layout"));
        control.PopWindow(Query(document, L"#other"));
        control.AmendLayout();
        control.HideOnlyOneContainerCloseBtn();
        control.AmendFrameHeight();
        control.AmendTab();
        // Caught inside the callback, so that the exception does not travel out through Act; the
        // text is compared afterwards.
        try {
            control.AddWindow(List({Item(L"f")}));
        } catch (const Exception& failure) {
            thrown = Utility::ConvertString(failure.GetMessageAsString());
        }
    });
    EXPECT_EQ(thrown, "StatusError: have not built control");
    EXPECT_EQ(page.Dump(L"body"), before);
    EXPECT_TRUE(page.TakeCalls().empty());
}

// The context menu of a panel's content and its entry.
class PopOutMenuTest : public ::testing::Test {
protected:
    void Build(const std::wstring& layout)
    {
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(layout);
    }
    // Presses 40 px right of and 60 px below the window's top left corner.
    // TwoWindowsOpenTheMenuAtThePointer expects the popup at the same distances, so both have to
    // change together.
    void RightClick(const std::wstring& window)
    {
        const Rect box = page.Box(window);
        page.ContextMenu(box.left + 40, box.top + 60);
    }
    // Needs an open menu. The entry's box is read at the time of the click because the menu's
    // position follows the pointer.
    void ChooseEntry()
    {
        const Rect entry = page.Box(L".container-droup-down-pop-item");
        page.Click((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
    }
    // The ids of the windows in floating panels.
    std::vector<std::string> Floating()
    {
        // The ids come in document order over all floating panels, which is the order that the
        // ElementsAre checks compare.
        std::vector<std::string> ids;
        page.OnShown(L".tessel-ui-multiwnd-extend-panel-float", [&](Query panels) {
            for (const Query::NodeHandle& window : panels.Find(L".window").Get()) {
                ids.push_back(Utility::ConvertString(Query(window).Attr(L"id")));
            }
        });
        return ids;
    }

    // gtest constructs a new fixture for each test, so no layout carries over; Build has to run
    // before the other helpers.
    LayoutPage page;
};

TEST_F(PopOutMenuTest, ALoneWindowOffersNoMenu)
{
    Build(Window({Item(L"a")}));
    RightClick(L"#w-a");
    EXPECT_EQ(page.Count(L".container-droup-down-pop-frame"), 0);
}

TEST_F(PopOutMenuTest, TwoWindowsOpenTheMenuAtThePointer)
{
    Build(Window({Item(L"a"), Item(L"b")}));
    const Rect window = page.Box(L"#w-a");
    RightClick(L"#w-a");
    EXPECT_EQ(page.Count(L".container-droup-down-pop-frame"), 1);
    const Rect popup = page.Box(L".tessel-ui-popup");
    EXPECT_EQ(popup.left, window.left + 40);
    EXPECT_EQ(popup.top, window.top + 60);
}

TEST_F(PopOutMenuTest, TheEntryPopsOutALoneTabOrElseTheSelectedOne)
{
    // The first right click is on a, which is alone in its panel, so a itself pops out. The second
    // is in the panel of b and c, where the selected tab is the one to go.
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b"), Item(L"c")})}));
    RightClick(L"#w-a");
    ChooseEntry();
    EXPECT_THAT(Floating(), ElementsAre("w-a"));
    EXPECT_EQ(page.Count(L".container-droup-down-pop-frame"), 0) << "the menu closed";

    page.OnShown(Extend(L"panel-title-item"), [](Query tabs) {
        ASSERT_EQ(tabs.GetLength(), 3);
    });
    // Starting from the docked container leaves out the tab of a, which now floats. The remaining
    // tabs are b and c, so index 1 is c, and selecting it shows the window that the next right
    // click needs.
    page.OnLayout([](Query layout) {
        Query tab = layout.Children(Extend(L"container")).Find(Extend(L"panel-title-item")).Eq(1);
        ui::MultiWndExtendUtility::ProcessSelectWindow(tab, false);
    });
    RightClick(L"#w-c");
    ChooseEntry();
    EXPECT_THAT(Floating(), ElementsAre("w-a", "w-c"));
}

// The only tab counts once for each container around it: two, so it still pops out.
TEST_F(PopOutMenuTest, ASplitWithOneTabStillPopsItOutAndTheLayoutIsFixedAfterTheTask)
{
    // Has to be set before Build: b then gets no tab, which leaves a as the only tab inside a
    // split.
    page.missing = {L"b"};
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}));
    RightClick(L"#w-a");
    ChooseEntry();
    EXPECT_THAT(Floating(), ElementsAre("w-a"));
    EXPECT_EQ(page.Count(L".container-droup-down-pop-frame"), 0);
    // The width of the top container is fixed by posted work, so it can be checked only after the
    // queue has run.
    page.RunUntilIdle();
    page.OnLayout([](Query layout) {
        const Query top = layout.Children(Extend(L"container"));
        EXPECT_TRUE(top.Css(CssPropertyName::Width).IsCssLength()) << "the fixed model of the top container";
    });
}

TEST_F(PopOutMenuTest, ALoneTabGetsNoHoverMarkAndLeavingAlwaysClearsIt)
{
    // Alone means alone in its panel: the layout has three tabs, yet a must not be marked.
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b"), Item(L"c")})}));
    const auto hovered = [&](const std::wstring& window) {
        bool marked = false;
        page.OnShown(window, [&](Query found) {
            const Query panel = found.Closest(Extend(L"panel"));
            marked = panel.Find(Extend(L"panel-title-item-label")).HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-label-hover");
        });
        return marked;
    };
    const Rect lone = page.Box(L"#w-a");
    // A point 8 px in and 12 px above the window's top edge lies in the title row, over the
    // panel's first tab.
    page.MouseMove(lone.left + 8, lone.top - 12);
    EXPECT_FALSE(hovered(L"#w-a"));
    const Rect pair = page.Box(L"#w-b");
    page.MouseMove(pair.left + 8, pair.top - 12);
    EXPECT_TRUE(hovered(L"#w-b"));
    // Going 100 px down into the content takes the pointer off the title row, which has to clear
    // the mark.
    page.MouseMove(pair.left + 8, pair.top + 100);
    EXPECT_FALSE(hovered(L"#w-b"));
}

}  // namespace
}  // namespace norvane::tessel::test
