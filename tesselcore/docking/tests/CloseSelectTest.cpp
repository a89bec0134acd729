/*
 * Tests closing, selecting and pressing docked tabs by calling the static functions of
 * MultiWndExtendUtility directly. WindowsPage builds a layout from a configuration string, finds a
 * tab by its label and hands it to the utility; the tests then read back classes, visibility, the
 * container structure and the exported configuration. A handler on the main frame writes change
 * events to the page's journal, and Heard returns and empties it. Load has to come before Build,
 * and Build before a tab is looked up.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Length.h"

#include "LayoutPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Dock = ui::MultiWndExtendUtility;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// These four are bare class names for HasClass, so they have no leading dot, unlike the selectors
// given to Query and Find.
constexpr const wchar_t* kSelect = L"tessel-ui-multiwnd-extend-panel-title-item-select";
constexpr const wchar_t* kGrow = L"tessel-ui-multiwnd-extend-panel-title-item-grow";
constexpr const wchar_t* kShadow = L"tessel-ui-multiwnd-extend-panel-title-item-close-shadow";
constexpr const wchar_t* kClick = L"tessel-ui-multiwnd-extend-panel-title-item-label-click";

// A layout page whose main frame notes the change element's events as "<uri> with <n> containers".
class WindowsPage : public LayoutPage {
public:
    explicit WindowsPage(PageHarness::Settings settings = PageHarness::Settings()) : LayoutPage(settings) {}

    void Load(int width = 1000, int height = 600)
    {
        // ASSERT_TRUE leaves only the function it stands in, so after a failed load the calling
        // test still goes on, with the failure recorded.
        ASSERT_TRUE(LoadFrame(width, height));
    }

    // Each call adds a handler to .main-frame, so the tests compare the noted events only after
    // the first Build of a page.
    void Build(const std::wstring& layout)
    {
        BuildExtend(layout);
        // The handler lives on in the document after this call, so it holds its own copy of the
        // journal pointer and does not refer to the page.
        Act([journal = harness().journal](const DocumentHandle& document) {
            Query(document, L".main-frame").Custom([journal](ObjectLocalPtr<dom::Event> event) {
                const auto custom = event.Cast<dom::CustomEvent>();
                // A search from position 0 can only match at the start, which makes this a prefix
                // test: "/agency-message" and "/agency-message-empty" both pass it.
                if (custom->GetUri().rfind(L"/agency-message", 0) == 0) {
                    // Counted while the event is being handled, so the note tells whether a
                    // container was still in the document when the signal came.
                    const int containers =
                        Query(event->GetCurrentTarget()).Find(L".tessel-ui-multiwnd-extend-container").GetLength();
                    journal->Write(Utility::ConvertString(custom->GetUri()) + " with " + std::to_string(containers));
                }
            });
        });
        // Drops what building the layout has noted, so that the next Heard holds only the events
        // of the action under test.
        Heard();
    }

    // Runs fn with the tab whose label is the name.
    void OnTab(const std::wstring& name, const std::function<void(Query tab, ObjectLocalPtr<dom::Document>& document)>& fn)
    {
        Act([&](const DocumentHandle& shown) {
            // fn takes the document by non-const reference, to which the const handle cannot bind,
            // hence the local copy.
            ObjectLocalPtr<dom::Document> document = shown;
            for (const Query::NodeHandle& node : Query(shown, L".tessel-ui-multiwnd-extend-panel-title-item").Get()) {
                Query tab(node);
                // The whole label text must match and the search ends at the first hit, so a
                // layout should not use a label twice.
                if (tab.Find(L".tessel-ui-multiwnd-extend-panel-title-item-label").Text() == name) {
                    fn(tab, document);
                    return;
                }
            }
            // Reached only when no tab matched. The failure is recorded but the test goes on, and
            // fn has not run, so TabHas then returns false.
            ADD_FAILURE() << "no tab " << Utility::ConvertString(name);
        });
    }
    void Close(const std::wstring& name)
    {
        OnTab(name, [](Query tab, auto& document) {
            Query image = tab.Find(L".tessel-ui-multiwnd-extend-panel-title-item-close-img");
            // ProcessCloseWindow starts from the close image inside the tab, not from the tab
            // itself. It is called directly, without a simulated click.
            Dock::ProcessCloseWindow(document, image);
        });
    }
    void Select(const std::wstring& name)
    {
        OnTab(name, [](Query tab, auto&) { Dock::ProcessSelectWindow(tab, false); });
    }
    bool TabHas(const std::wstring& name, const wchar_t* className)
    {
        bool has = false;
        // The result is written to a local variable, which works because the callback has run by
        // the time OnTab returns.
        OnTab(name, [&](Query tab, auto&) { has = tab.HasClass(className); });
        return has;
    }
    // The labels of the tabs in document order, the selected ones marked with "*".
    std::vector<std::string> Tabs()
    {
        std::vector<std::string> tabs;
        OnShown(L".tessel-ui-multiwnd-extend-panel-title-item", [&](Query found) {
            for (const Query::NodeHandle& node : found.Get()) {
                const Query tab(node);
                // A tab alone in its row does not carry the select class, so it is listed without
                // the star although its window is shown.
                tabs.push_back(Utility::ConvertString(tab.Find(L".tessel-ui-multiwnd-extend-panel-title-item-label").Text()) +
                               (tab.HasClass(kSelect) ? "*" : ""));
            }
        });
        return tabs;
    }
};

// Three tabs in one panel, which gives "b" a neighbour on both sides and leaves "c" without one on
// the right.
const std::wstring kABC = Window({Item(L"a"), Item(L"b"), Item(L"c")});

// Closing "b" hands the selection to "c" on its right. In the second layout "c" has nothing to its
// right, so "b" on its left takes over. In both cases the window of the newly selected tab is
// shown and that of "a" stays hidden.
TEST(CloseWindowTest, ClosingOneOfSeveralTabsSelectsItsRightNeighbourOrElseItsLeft)
{
    WindowsPage page;
    page.Load();
    page.Build(kABC);
    page.Select(L"b");
    page.Close(L"b");
    EXPECT_THAT(page.Tabs(), ElementsAre("a", "c*"));
    EXPECT_TRUE(page.Hidden(L"#w-a"));
    EXPECT_FALSE(page.Hidden(L"#w-c"));
    EXPECT_EQ(page.Count(L"#w-b"), 0);
    // One close gives one event, and the container is still there because two tabs remain in it.
    EXPECT_THAT(page.Heard(), ElementsAre("/agency-message with 1"));

    // Starts again from three tabs; this time the test closes "c" without selecting it first.
    page.Build(kABC);
    page.Close(L"c");
    EXPECT_THAT(page.Tabs(), ElementsAre("a", "b*"));
    EXPECT_FALSE(page.Hidden(L"#w-b"));
    EXPECT_TRUE(page.Hidden(L"#w-a"));
}

// When "a" goes, "b" is alone in its row: it gets the grow class instead of the select class, and
// its own showTitle setting now decides whether the panel title is visible.
TEST(CloseWindowTest, TheLastTabOfARowGrowsAndHonoursItsShowTitle)
{
    for (const bool hides : {false, true}) {
        WindowsPage page;
        page.Load();
        // Only the boolean false hides the title. The string "false" is a different JSON value and
        // leaves it visible, which is why both are tried.
        page.Build(Window({Item(L"a"), Item(L"b", hides ? L"{\"showTitle\":false}" : L"{\"showTitle\":\"false\"}")}));
        page.Close(L"a");
        EXPECT_TRUE(page.TabHas(L"b", kGrow));
        EXPECT_FALSE(page.TabHas(L"b", kSelect)) << "a lone tab loses the select look";
        EXPECT_FALSE(page.Hidden(L"#w-b"));
        EXPECT_EQ(page.Hidden(Extend(L"panel-title")), hides);
    }
}

// Closing "a" leaves the inner horizontal split with "b" alone. A split of one part is not kept:
// its place is taken by a plain window container holding the panel of "b".
TEST(CloseWindowTest, TheLastWindowOfATwoWaySplitCollapsesItIntoTheSibling)
{
    WindowsPage page;
    page.Load();
    page.Build(Split(L"vertical", {Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}),
                                   Window({Item(L"c")})}));
    page.Close(L"a");
    page.OnLayout([](Query layout) {
        const Query top = layout.Children(Extend(L"container"));
        // The letters stand for the children in order, container, resizer, container, so the outer
        // split keeps both its parts.
        EXPECT_EQ(LayoutPage::Shape(top), "CRC");
        const Query former = top.Children(Extend(L"container")).Eq(0);
        EXPECT_TRUE(former.HasClass(L"tessel-ui-multiwnd-extend-container-window"));
        EXPECT_FALSE(former.HasClass(L"tessel-ui-multiwnd-extend-container-horizontal"));
        EXPECT_EQ(former.Children(Extend(L"panel")).Find(L"#w-b").GetLength(), 1);
    });
    // The three are the vertical container and those of "b" and "c"; before the close there were
    // five, with the inner split and the container of "a".
    EXPECT_THAT(page.Heard(), ElementsAre("/agency-message with 3"));
    // The exported configuration must agree with the elements: the horizontal level has
    // disappeared from it as well.
    EXPECT_EQ(page.ExtendConfig(), L"{\"layout\":\"vertical\",\"items\":[{\"layout\":\"window\",\"items\":[{\"id\":\"b\","
                                   L"\"name\":\"b\",\"config\":null}]},{\"layout\":\"window\",\"items\":[{\"id\":\"c\","
                                   L"\"name\":\"c\",\"config\":null}]}]}");
}

// Only one container and one resizer beside it go; the split and the rest of its parts stay whole.
TEST(CloseWindowTest, AThreeWaySplitLosesOneContainerAndOneResizer)
{
    // The position matters for the choice of the resizer: "a" has one only on its right, "c" only
    // on its left, and "b" has one on either side.
    for (const std::wstring closed : {L"a", L"b", L"c"}) {
        WindowsPage page;
        page.Load();
        page.Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")}), Window({Item(L"c")})}));
        page.Close(closed);
        page.OnLayout([&](Query layout) {
            const Query top = layout.Children(Extend(L"container"));
            EXPECT_TRUE(top.HasClass(L"tessel-ui-multiwnd-extend-container-horizontal")) << Utility::ConvertString(closed);
            // The split goes from CRCRC to CRC, whichever part was closed.
            EXPECT_EQ(LayoutPage::Shape(top), "CRC") << Utility::ConvertString(closed);
            for (const Query::NodeHandle& part : top.Children(Extend(L"container")).Get()) {
                EXPECT_EQ(Query(part).Children(Extend(L"panel")).GetLength(), 1);
            }
        });
        EXPECT_EQ(page.Count(L"#w-" + closed), 0);
        EXPECT_EQ(page.Count(L".window"), 2);
    }
}

// The order of the two events is part of the contract: the empty signal comes while the container
// is still in the document, hence the 1, and the ordinary change signal after its removal, hence
// the 0.
TEST(CloseWindowTest, TheLastContainerSignalsEmptyBeforeItGoes)
{
    WindowsPage page;
    page.Load();
    page.Build(Window({Item(L"a")}));
    page.Close(L"a");
    EXPECT_THAT(page.Heard(), ElementsAre("/agency-message-empty with 1", "/agency-message with 0"));
    // With no container left the configuration is the JSON value null, not an empty layout.
    EXPECT_EQ(page.ExtendConfig(), L"null");
}

TEST(CloseWindowTest, AFloatingLoneTabClosesItsDialogAndSignalsNothing)
{
    WindowsPage page;
    page.Load();
    page.Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}));
    page.OnTab(L"b", [](Query tab, auto& document) { Dock::PopWindow(document, tab, Offset(-100, -100)); });
    // Clears whatever popping the tab out has signalled, so that the final check sees only the
    // close.
    page.Heard();
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 1);
    // OnTab searches the whole document, so it finds the tab inside the dialog too.
    page.Close(L"b");
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0);
    EXPECT_EQ(page.Count(L"#w-b"), 0);
    EXPECT_THAT(page.Heard(), IsEmpty());
}

TEST(SelectWindowTest, SelectingALoneTabSetsNoClassButShowsItsWindow)
{
    WindowsPage page;
    page.Load();
    page.Build(Window({Item(L"a")}));
    // Hidden by hand first, so that its being visible afterwards can only come from the selection.
    page.Act([](const DocumentHandle& document) { Query(document, L"#w-a").Hide(); });
    page.Select(L"a");
    EXPECT_FALSE(page.Hidden(L"#w-a"));
    EXPECT_FALSE(page.TabHas(L"a", kSelect));
    EXPECT_FALSE(page.TabHas(L"a", L"tessel-ui-multiwnd-extend-panel-title-item-close-active"));

    page.Build(kABC);
    page.Select(L"c");
    EXPECT_THAT(page.Tabs(), ElementsAre("a", "b", "c*"));
    EXPECT_FALSE(page.Hidden(L"#w-c"));
    EXPECT_TRUE(page.Hidden(L"#w-a"));
    // "b" stands directly before the selected "c", so the separator on its right borders the
    // selected tab and becomes active.
    page.OnTab(L"b", [](Query tab, auto&) {
        EXPECT_TRUE(tab.Find(Extend(L"panel-title-item-right-separator"))
                        .HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-right-separator-active"))
            << "the separator before the selected tab";
    });
}

TEST(SingleContainerTest, OnlyOnePanelWithOneTabIsTheOnlyStaticContainer)
{
    struct Case {
        std::wstring layout;
        bool only;
    };
    // A second tab in the same panel and a second panel are each enough to make the answer false.
    const std::vector<Case> cases = {
        {Window({Item(L"a")}), true},
        {Window({Item(L"a"), Item(L"b")}), false},
        {Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}), false},
    };
    for (const Case& c : cases) {
        WindowsPage page;
        page.Load();
        page.Build(c.layout);
        // For the split, Find returns two panels, and the function receives both in one query.
        page.OnLayout([&](Query layout) { EXPECT_EQ(Dock::IsOnlyOneStaticContainer(layout.Find(Extend(L"panel"))), c.only); });
    }
    WindowsPage page;
    page.Load();
    page.Build(Window({Item(L"a")}));
    // An empty query counts as no container: the answer is false and not an error.
    page.OnLayout([](Query) { EXPECT_FALSE(Dock::IsOnlyOneStaticContainer(Query())); });
}

// Hidden at once; shown again only after the posted task.
TEST(SingleContainerTest, TheLoneCloseButtonHidesAtOnceAndShowsAfterTheTask)
{
    WindowsPage page;
    page.Load();
    page.Build(Window({Item(L"a")}));
    page.OnTab(L"a", [](Query tab, auto& document) { Dock::HideOnlyOneContainerCloseBtn(tab, document); });
    EXPECT_TRUE(page.Hidden(Extend(L"panel-title-item-close")));
    // A second window joins in the same task; its close buttons come back only after the task.
    page.WithExtend([](ui::MultiWndExtend& control, const DocumentHandle& document) {
        // A modifiable copy of the handle for the utility call. The name hides the outer page,
        // which this lambda does not capture.
        ObjectLocalPtr<dom::Document> page = document;
        control.Config(Window({Item(L"a"), Item(L"b")}));
        Query closes(document, L".tessel-ui-multiwnd-extend-panel-title-item-close");
        // Hidden by hand, so that the loop below can tell whether the call showed the buttons too
        // early.
        closes.Hide();
        Dock::HideOnlyOneContainerCloseBtn(Query(document, L".tessel-ui-multiwnd-extend-panel-title-top"), page);
        for (const Query::NodeHandle& close : closes.Get()) {
            EXPECT_TRUE(Query(close).IsDisplayNone()) << "before the task";
        }
    });
    // Lets the posted task run; with two tabs in the row the close buttons are then displayed
    // again.
    page.RunUntilIdle();
    page.OnLayout([](Query layout) {
        for (const Query::NodeHandle& close : layout.Find(Extend(L"panel-title-item-close")).Get()) {
            EXPECT_FALSE(Query(close).IsDisplayNone());
        }
    });
}

TEST(TabPressTest, ThePressedLookNeedsARowOfTwoAndLastsUntilTheNextMouseUp)
{
    for (const bool lone : {true, false}) {
        WindowsPage page;
        page.Load();
        page.Build(lone ? Window({Item(L"a")}) : Window({Item(L"a"), Item(L"b")}));
        page.OnTab(L"a", [](Query tab, auto& document) {
            Query label = tab.Find(Extend(L"panel-title-item-label"));
            // Here the label is passed, in the next test the tab itself; SelectTabItem works from
            // either.
            Dock::SelectTabItem(document, label);
        });
        page.OnTab(L"a", [&](Query tab, auto&) { EXPECT_EQ(tab.Find(Extend(L"panel-title-item-label")).HasClass(kClick), !lone); });
        // The mouse goes up at a fixed point and not on the label, as the pressed look must end
        // wherever the button is released.
        page.MouseUp(900, 500);
        page.OnTab(L"a", [](Query tab, auto&) { EXPECT_FALSE(tab.Find(Extend(L"panel-title-item-label")).HasClass(kClick)); });
    }
}

// In a row of three tabs of the given width, the pressed middle one shows its close button.
TEST(TabPressTest, ANarrowPressedTabShowsItsOwnCloseButton)
{
    struct Case {
        float width;
        bool shadow;
    };
    // Both widths show the close button on the pressed tab, but only the 60 px tab adds the shadow
    // class to it; at 28 px it is left out.
    for (const Case& c : {Case{60, true}, Case{28, false}}) {
        WindowsPage page;
        page.Load();
        page.Build(kABC);
        // The widths must be set before the press, because the result of SelectTabItem depends on
        // them.
        page.Act([&](const DocumentHandle& document) {
            Query(document, L".tessel-ui-multiwnd-extend-panel-title-item")
                .Css(CssPropertyName::Width, cssom::Length(c.width, cssom::Unit::Pixels));
        });
        page.OnTab(L"b", [](Query tab, auto& document) { Dock::SelectTabItem(document, tab); });
        for (const std::wstring name : {L"a", L"b", L"c"}) {
            page.OnTab(name, [&](Query tab, auto&) {
                const bool pressed = name == L"b";
                const Query close = tab.Find(Extend(L"panel-title-item-close"));
                EXPECT_EQ(close.IsDisplayNone(), !pressed) << c.width << " " << Utility::ConvertString(name);
                EXPECT_EQ(close.HasClass(kShadow), pressed && c.shadow) << c.width << " " << Utility::ConvertString(name);
                // The right shadow is the reverse of the close button: hidden on "b" and displayed
                // on "a" and "c".
                EXPECT_EQ(tab.Find(Extend(L"panel-title-item-right-shadow")).IsDisplayNone(), pressed)
                    << c.width << " " << Utility::ConvertString(name);
            });
        }
    }
}

TEST(BorderTest, TheBorderPassStartsFromAnElementInsideAMainFrame)
{
    WindowsPage page;
    page.Load();
    page.Build(Split(L"vertical", {Window({Item(L"a")}), Window({Item(L"b")})}));
    page.Act([](const DocumentHandle& document) {
        // Takes the class off first, so that finding it later proves that the border pass has set
        // it.
        Query(document, L".tessel-ui-multiwnd-extend-container").RemoveClass(L"tessel-ui-multiwnd-extend-container-clear-border");
        Dock::ClearWindowBorder(Query(document, L".main-frame"));
    });
    EXPECT_FALSE(page.Has(Extend(L"container-vertical"), L"tessel-ui-multiwnd-extend-container-clear-border"))
        << "the main frame itself does not count";
    // The same call from a window inside the frame does take effect: it marks the vertical split
    // but not the window containers in it.
    page.Act([](const DocumentHandle& document) { Dock::ClearWindowBorder(Query(document, L"#w-a")); });
    page.OnLayout([](Query layout) {
        EXPECT_TRUE(layout.Find(Extend(L"container-vertical")).HasClass(L"tessel-ui-multiwnd-extend-container-clear-border"));
        EXPECT_FALSE(layout.Find(Extend(L"container-window")).HasClass(L"tessel-ui-multiwnd-extend-container-clear-border"));
    });
    // Given the main frame itself, ShowHorizontalStatus must leave the body exactly as it was,
    // which the two dumps compare.
    const std::string before = page.Dump(L"body");
    page.Act([](const DocumentHandle& document) { Dock::ShowHorizontalStatus(Query(document, L".main-frame")); });
    EXPECT_EQ(page.Dump(L"body"), before);
}

}  // namespace
}  // namespace norvane::tessel::test
