/*
 * Builds docking layouts from JSON in a 1000 x 600 page and checks the elements that result:
 * panels, tabs, borders, hidden titles and the config read back. A test first builds a layout
 * through the page, then looks at it in a callback that receives the layout or a found element, or
 * through the page's own queries. Several tests build again or change the live control to see that
 * state from before does not linger. The last one destroys the control and repeats the same input
 * on the elements left behind.
 */
#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

class DockingModelTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a loaded
    // frame.
    void SetUp() override { ASSERT_TRUE(page.LoadFrame(1000, 600)); }

    LayoutPage page;
};

TEST_F(DockingModelTest, TwoWindowsMakeOnePanelWithTheFirstTabSelected)
{
    page.BuildExtend(Window({Item(L"a"), Item(L"b")}));
    page.OnLayout([](Query layout) {
        const Query container = layout.Children(Extend(L"container"));
        EXPECT_TRUE(container.HasClass(L"tessel-ui-multiwnd-extend-container-window"));
        const Query panels = container.Children(Extend(L"panel"));
        // A failed ASSERT here returns from the lambda only; the checks after OnLayout still run.
        ASSERT_EQ(panels.GetLength(), 1);
        // The attribute is searched for as text, so this holds only while this form of Html writes
        // the value without quotes.
        EXPECT_NE(panels.Html(false, false).find(L"tabindex=0"), std::wstring::npos) << "focusable";
        const Query row = panels.Children(Extend(L"panel-title")).Children(Extend(L"panel-title-top"));
        const Query children = ui::detail::ElementChildren(row);
        // Two tabs and, after them, the resize element: indices 0, 1 and 2.
        ASSERT_EQ(children.GetLength(), 3);
        const Query first = children.Eq(0);
        EXPECT_TRUE(first.HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-select"));
        EXPECT_TRUE(first.Children(Extend(L"panel-title-item-label"))
                        .HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-label-active"));
        EXPECT_TRUE(first.Children(Extend(L"panel-title-item-right-separator"))
                        .HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-right-separator-active"));
        EXPECT_FALSE(children.Eq(1).HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-select"));
        EXPECT_FALSE(row.Find(Extend(L"panel-title-item")).HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-grow"));
        EXPECT_TRUE(children.Eq(2).HasClass(L"multiwnd-extend-resize-custom"));
        EXPECT_EQ(row.Find(L".multiwnd-extend-resize-custom").GetLength(), 1);
        EXPECT_EQ(first.Find(Extend(L"panel-title-item-close-img")).Text(), L"\xe6a6");
    });
    // Only the selected tab's window is shown. The other stays in the document, hidden, and still
    // carries its data.
    EXPECT_FALSE(page.Hidden(L"#w-a"));
    EXPECT_TRUE(page.Hidden(L"#w-b"));
    EXPECT_EQ(page.DataOfWindow(L"#w-b", L"tessel-ui-multiwnd-extend-name"), L"b");
}

TEST_F(DockingModelTest, OnlyTheLiteralFalseHidesALoneWindowsTitle)
{
    struct Case {
        const wchar_t* config;
        bool hidden;
    };
    // The string "false" and a missing key both leave the title shown; only the JSON boolean hides
    // it.
    const std::vector<Case> cases = {
        {L"{\"showTitle\":false}", true},
        {L"{\"showTitle\":\"false\"}", false},
        {L"{\"showTitle\":true}", false},
        {L"{}", false},
    };
    for (const Case& c : cases) {
        // Each case rebuilds on the same page, so a title hidden by the first case must be shown
        // again by the second.
        page.BuildExtend(Window({Item(L"a", c.config)}));
        EXPECT_EQ(page.Hidden(Extend(L"panel-title")), c.hidden) << Utility::ConvertString(c.config);
    }
    // The first window still asks for a hidden title, but with a second tab in the panel that
    // request has no effect.
    page.BuildExtend(Window({Item(L"a", L"{\"showTitle\":false}"), Item(L"b")}));
    EXPECT_FALSE(page.Hidden(Extend(L"panel-title"))) << "two windows always show their tabs";
}

TEST_F(DockingModelTest, BuildingTwiceLeavesOneRepeaterInTheMainFrame)
{
    page.BuildExtend(Window({Item(L"a")}));
    page.BuildExtend(Window({Item(L"b")}));
    page.OnShown(L".main-frame", [](Query frame) {
        const Query repeaters = frame.Children(L".multiwnd-extend-repeater");
        ASSERT_EQ(repeaters.GetLength(), 1);
        EXPECT_EQ(repeaters.Children(L".repeater-multiwnd-extend-resize-custom").GetLength(), 1);
    });
    // Counted over the whole page as well, which would reveal a leftover repeater that is not a
    // direct child of the main frame.
    EXPECT_EQ(page.Count(L".multiwnd-extend-repeater"), 1);
}

TEST_F(DockingModelTest, OnlyContainersFramingAPanelKeepTheirBorder)
{
    // Five containers: the vertical split, the horizontal split inside it, and one for each of the
    // three windows.
    page.BuildExtend(Split(L"vertical", {Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")})}),
                                         Window({Item(L"c")})}));
    page.OnLayout([](Query layout) {
        const Query containers = layout.Find(Extend(L"container"));
        ASSERT_EQ(containers.GetLength(), 5);
        for (const Query::NodeHandle& node : containers.Get()) {
            const Query container(node);
            // Only direct children count. A split container has panels deeper down but frames none
            // itself.
            const bool framesPanel = container.Children(Extend(L"panel")).GetLength() == 1;
            // The two flags must differ: the three window containers lack the clearing class and
            // the two split containers have it.
            EXPECT_NE(container.HasClass(L"tessel-ui-multiwnd-extend-container-clear-border"), framesPanel);
        }
    });
}

// The factory is optional: panels are built and nothing throws.
TEST_F(DockingModelTest, AnEmptyFactoryBuildsPanelsWithoutWindows)
{
    // The last argument leaves the factory out.
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}), false);
    EXPECT_EQ(page.Count(Extend(L"panel")), 2);
    EXPECT_EQ(page.Count(Extend(L"panel-title-item")), 0);
    EXPECT_EQ(page.Count(L".window"), 0);
    // The config read back keeps the split and both window nodes, but their items are empty
    // because no tab was made.
    EXPECT_EQ(page.ExtendConfig(),
              L"{\"layout\":\"horizontal\",\"items\":[{\"layout\":\"window\",\"items\":[]},"
              L"{\"layout\":\"window\",\"items\":[]}]}");
}

// Config(layout) forgets the minimised dialogs and hides lone titles over the whole main frame.
TEST_F(DockingModelTest, ConfigResetsTheMinimisedListAndRunsTheTitlePass)
{
    page.BuildExtend(Window({Item(L"a")}));
    // The list is planted by hand, so that its absence later can only come from the Config call.
    page.Act([](const DocumentHandle& document) { Query(document, L".main-frame").Data(L"min-list", Variant(L"[1]")); });
    page.WithExtend([](ui::MultiWndExtend& control, auto&) {
        control.Config(Split(L"horizontal", {Window({Item(L"a", L"{\"showTitle\":false}")}), Window({Item(L"b")})}));
    });
    // Starts as false, so the test also fails if the callback below never runs.
    bool listGone = false;
    page.OnShown(L".main-frame", [&](Query frame) { listGone = frame.Data(L"min-list").IsNull(); });
    EXPECT_TRUE(listGone);
    page.OnLayout([](Query layout) {
        // One title for each panel in layout order: the first window asked for a hidden title, the
        // second did not.
        const Query titles = layout.Find(Extend(L"panel-title"));
        ASSERT_EQ(titles.GetLength(), 2);
        EXPECT_TRUE(titles.Eq(0).IsDisplayNone());
        EXPECT_FALSE(titles.Eq(1).IsDisplayNone());
    });
}

// Events that reach the elements after the control is gone do nothing; while it lives they do: the
// hover mark of a tab, and the tab relayout that the repeater's message posts.
TEST_F(DockingModelTest, AControlDestroyedBeforeItsElementsHearsNothing)
{
    page.BuildExtend(Window({Item(L"a"), Item(L"b")}));
    // The id lets the page's selector-based calls name this tab, both now and after the control is
    // gone.
    page.OnLayout([](Query layout) { layout.Find(Extend(L"panel-title-item")).Eq(1).Attr(L"id", L"second"); });
    const Rect tab = page.Box(L"#second");
    const auto hovered = [&] {
        bool marked = false;
        page.OnShown(L"#second", [&](Query found) {
            marked = found.Find(Extend(L"panel-title-item-label"))
                         .HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-label-hover");
        });
        return marked;
    };
    // Clears the tab widths, sends the repeater's message and reports whether the second tab has a
    // width again. Without the clearing, a width left from the first layout would pass for a new
    // one.
    const auto relaidOut = [&] {
        page.Act([](const DocumentHandle& document) {
            Query(document, L".tessel-ui-multiwnd-extend-panel-title-item").Css(cssom::CssPropertyName::Width, Variant());
            Query(document, L".repeater-multiwnd-extend-resize-custom").Attr(L"multi-wnd-change", L"true");
        });
        // The relayout is posted rather than run at once, so the width may be read only after the
        // queue is empty.
        page.RunUntilIdle();
        return page.Style(L"#second", cssom::CssPropertyName::Width).IsCssLength();
    };
    // A point 8 px inside the tab's left edge, at half its height.
    const float x = tab.left + 8;
    const float y = (tab.top + tab.bottom) / 2;
    page.MouseMove(x, y);
    EXPECT_TRUE(hovered());
    // Far below the tab, so the hover mark must go. This also makes the later move back an entry
    // into the tab again.
    page.MouseMove(x, 300);
    EXPECT_FALSE(hovered());
    // Shows that both signals work while the control lives; otherwise the negative checks below
    // would prove nothing.
    EXPECT_TRUE(relaidOut());

    // Only the control goes. The same pointer move and the same message follow, so a different
    // result comes from its absence.
    page.DropExtend();
    page.MouseMove(x, y);
    EXPECT_FALSE(hovered());
    EXPECT_FALSE(relaidOut());
}

}  // namespace
}  // namespace norvane::tessel::test
