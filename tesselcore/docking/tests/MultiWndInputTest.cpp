/*
 * Checks what presses, focus and resizer drags do to a built layout: selecting and closing tabs,
 * the active mark, the collapse of a split, the fit of a floating dialog and the bounds of a sized
 * part. The tests go through real mouse events at measured positions: Part finds a piece of a tab,
 * PressOn clicks its middle, and Tabs sums up the state of the page in short strings. A box is
 * measured anew for each press, because closing or selecting may move the tabs. The last test asks
 * SplitResize::Clamp directly for the same bounds.
 */
#include "tesselcore/docking/detail/SplitResize.h"

#include "LayoutPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Bare class names for HasClass, without the dot that a selector needs.
constexpr const wchar_t* kSelected = L"tessel-ui-multiwnd-panel-title-selected";
constexpr const wchar_t* kActive = L"tessel-ui-multiwnd-panel-title-active";

// Keeps the page and the helpers; a second Build in the same test loads a new frame, so nothing of
// the earlier layout carries over.
class MultiWndInputTest : public ::testing::Test {
protected:
    void Build(const std::wstring& layout, int width = 1000)
    {
        ASSERT_TRUE(page.LoadFrame(width, 600));
        page.BuildPlain(layout);
    }
    // The page box of the part of the tab with the label.
    Rect Part(const std::wstring& label, const std::wstring& part)
    {
        // Remains a default box when no tab has the label, and PressOn would then press at that
        // box.
        Rect box;
        page.OnShown(Plain(L"panel-title-item"), [&](Query tabs) {
            for (const Query::NodeHandle& node : tabs.Get()) {
                const Query tab(node);
                if (tab.Find(Plain(L"panel-title-item-label")).Text() == label) {
                    box = tab.Find(Plain(part)).OffsetRect();
                }
            }
        });
        return box;
    }
    void PressOn(const Rect& box)
    {
        // Press and release share one point, so the pointer does not move and no drag begins.
        page.MouseDown((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        page.MouseUp((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    // The labels in document order, the selected one marked "*" and an active one "!".
    std::vector<std::string> Tabs()
    {
        std::vector<std::string> labels;
        page.OnShown(Plain(L"panel-title-item"), [&](Query tabs) {
            for (const Query::NodeHandle& node : tabs.Get()) {
                const Query tab(node);
                // The selection mark comes first, so a tab that is both reads "b*!". The list runs
                // over all panels, and each panel with tabs has its own selected one.
                labels.push_back(Utility::ConvertString(tab.Find(Plain(L"panel-title-item-label")).Text()) +
                                 (tab.HasClass(kSelected) ? "*" : "") + (tab.HasClass(kActive) ? "!" : ""));
            }
        });
        return labels;
    }

    LayoutPage page;
};

TEST_F(MultiWndInputTest, APressOnALabelSelectsItsTabAndALoneTabNeverChanges)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    // The press also focuses the panel, whose selected tab shows the active mark ("!").
    PressOn(Part(L"b", L"panel-title-item-label"));
    EXPECT_THAT(Tabs(), ElementsAre("a", "b*!", "c*"));
    EXPECT_TRUE(page.Hidden(L"#w-a"));
    EXPECT_FALSE(page.Hidden(L"#w-b"));
    // Hidden by hand as a probe: selecting c again would show the window, so its staying hidden
    // proves that the press left the selection alone.
    page.Act([](const DocumentHandle& document) { Query(document, L"#w-c").Hide(); });
    PressOn(Part(L"c", L"panel-title-item-label"));
    EXPECT_THAT(Tabs(), ElementsAre("a", "b*", "c*!"));
    EXPECT_TRUE(page.Hidden(L"#w-c")) << "the lone tab's window is left as it was";
}

TEST_F(MultiWndInputTest, TheActiveMarkFollowsTheFocusAndTheSelection)
{
    Build(Split(L"horizontal", {Window({Item(L"a"), Item(L"b")}), Window({Item(L"c")})}));
    page.Act([](const DocumentHandle& document) { Query(document, L".tessel-ui-multiwnd-panel").Eq(0).Focus(); });
    EXPECT_THAT(Tabs(), ElementsAre("a*!", "b", "c*"));
    // The bar under the titles carries the active class too, not just the selected tab.
    EXPECT_TRUE(page.Has(Plain(L"panel-title-bottom"), kActive));
    // The panel keeps the focus here, so only the selection moves and the mark goes with it from a
    // to b.
    PressOn(Part(L"b", L"panel-title-item-label"));
    EXPECT_THAT(Tabs(), ElementsAre("a", "b*!", "c*"));
    page.Act([](const DocumentHandle& document) { Query(document, L".tessel-ui-multiwnd-panel").Eq(1).Focus(); });
    EXPECT_THAT(Tabs(), ElementsAre("a", "b*", "c*!"));
}

TEST_F(MultiWndInputTest, ClosingTheSelectedLastOrFirstOfThreeSelectsItsNeighbour)
{
    Build(Window({Item(L"a"), Item(L"b"), Item(L"c")}));
    // The press selects c and also focuses the panel, which is why b gets both marks after the
    // close.
    PressOn(Part(L"c", L"panel-title-item-label"));
    PressOn(Part(L"c", L"panel-title-item-close"));
    EXPECT_THAT(Tabs(), ElementsAre("a", "b*!")) << "the selection and the focused panel's mark go to b";
    EXPECT_FALSE(page.Hidden(L"#w-b"));
    EXPECT_EQ(page.Count(L"#w-c"), 0);

    Build(Window({Item(L"a"), Item(L"b"), Item(L"c")}));
    PressOn(Part(L"a", L"panel-title-item-close"));
    // With no tab before it the next one is selected. There is no "!" because this fresh panel was
    // not focused, and a press on the close part does not focus it.
    EXPECT_THAT(Tabs(), ElementsAre("b*", "c"));
    EXPECT_FALSE(page.Hidden(L"#w-b"));

    Build(Window({Item(L"a"), Item(L"b"), Item(L"c")}));
    PressOn(Part(L"c", L"panel-title-item-close"));
    EXPECT_THAT(Tabs(), ElementsAre("a*", "b")) << "a tab that was not selected changes nothing else";
}

// The mended collapse: one container and one resizer go, the split of the other two stays.
TEST_F(MultiWndInputTest, ClosingALoneTabTakesItsContainerOutOfTheSplit)
{
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")}), Window({Item(L"c")})}));
    PressOn(Part(L"b", L"panel-title-item-close"));
    page.OnLayout([](Query layout) {
        // Children looks only one level down, so the split must still sit directly in the layout
        // after b has gone from the middle.
        const Query split = layout.Children(Plain(L"container-horizontal"));
        EXPECT_EQ(LayoutPage::Shape(split), "CRC");
    });
    PressOn(Part(L"c", L"panel-title-item-close"));
    page.OnLayout([](Query layout) {
        const Query top = layout.Children(Plain(L"container"));
        // With a single part left the split itself goes, and a's window container takes its place
        // at the top.
        EXPECT_TRUE(top.HasClass(L"tessel-ui-multiwnd-container-window"));
        EXPECT_EQ(top.Children(Plain(L"panel")).Find(L"#w-a").GetLength(), 1);
    });
    PressOn(Part(L"a", L"panel-title-item-close"));
    EXPECT_EQ(page.PlainConfig(), L"null");
}

TEST_F(MultiWndInputTest, ClosingTheLoneTabOfAFloatingPanelClosesItsDialog)
{
    Build(Window({Item(L"a")}));
    page.WithPlain([](ui::MultiWnd& control, auto&) { control.AddWindow(L"{\"items\":[" + Item(L"f") + L"]}"); });
    // Counted before the close, so that the 0 below shows a dialog that went away and not one that
    // did not open.
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 1);
    PressOn(Part(L"f", L"panel-title-item-close"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);
    EXPECT_EQ(page.Count(L"#w-f"), 0);
}

// Selecting a tab of a floating panel fits the dialog to the window's preferred size.
TEST_F(MultiWndInputTest, SelectingAFloatingTabFitsTheDialogToItsWindow)
{
    Build(Window({Item(L"a")}));
    page.data = {{L"multiwnd-preferred-width", L"320"}, {L"multiwnd-preferred-height", L"240"}};
    page.WithPlain([](ui::MultiWnd& control, auto&) {
        control.AddWindow(L"{\"width\":500,\"height\":400,\"items\":[" + Item(L"f") + L"," + Item(L"g") + L"]}");
    });
    // On opening the list's own 500 by 400 wins over the preferred size; only the selection of g
    // brings in 320 by 240.
    EXPECT_FLOAT_EQ(page.Style(L".tessel-ui-dialog", CssPropertyName::Width).GetCssLength().value, 500);
    PressOn(Part(L"g", L"panel-title-item-label"));
    EXPECT_FLOAT_EQ(page.Style(L".tessel-ui-dialog", CssPropertyName::Width).GetCssLength().value, 320);
    EXPECT_FLOAT_EQ(page.Style(L".tessel-ui-dialog", CssPropertyName::Height).GetCssLength().value, 240);
    EXPECT_FALSE(page.Hidden(L"#w-g"));
}

// In a split 600 wide with a 4 px resizer the sized part stays within 38 and 558.
TEST_F(MultiWndInputTest, AResizerKeepsTheSizedPartWithinItsBounds)
{
    Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")}, L",\"size\":300")}), 600);
    const Rect resizer = page.Box(Plain(L"resizer"));
    // The bounds rest on this width: 600 - 4 - 38 = 558.
    ASSERT_EQ(resizer.GetWidth(), 4);
    const float x = (resizer.left + resizer.right) / 2;
    // Reads the size afresh from b's container on each call, since it changes with every move.
    const auto sized = [&] {
        float value = 0;
        page.OnShown(L"#w-b", [&](Query window) {
            value = window.Closest(Plain(L"container")).Css(CssPropertyName::FlexBasis).GetCssLength().value;
        });
        return value;
    };
    page.MouseDown(x, 300);
    page.MouseMove(x - 50, 300);
    // The sized part is on the right, so a move of 50 to the left makes it larger: 300 + 50.
    EXPECT_FLOAT_EQ(sized(), 350);
    page.MouseMove(0, 300);
    // The resizer starts around x 298, so the move to 0 asks for about 598 and is cut to 558; the
    // move to 599 asks for about -1 and is raised to 38.
    EXPECT_FLOAT_EQ(sized(), 558);
    page.MouseMove(599, 300);
    EXPECT_FLOAT_EQ(sized(), 38);
    page.MouseUp(599, 300);
    // The bounded size is also what the saved configuration holds.
    EXPECT_NE(page.PlainConfig().find(L"\"size\":38"), std::wstring::npos);
}

TEST(SplitResizeTest, TheSizeStaysWithinThirtyEightAndTheRoomLeft)
{
    using ui::detail::multiwnd::SplitResize;
    EXPECT_EQ(SplitResize::Clamp(300, 600, 4), 300);
    EXPECT_EQ(SplitResize::Clamp(900, 600, 4), 558);
    EXPECT_EQ(SplitResize::Clamp(-10, 600, 4), 38);
    // The upper bound would be 60 - 4 - 38 = 18, below the lower one; the lower bound wins.
    EXPECT_EQ(SplitResize::Clamp(50, 60, 4), 38) << "a split too small for both keeps 38";
}

}  // namespace
}  // namespace norvane::tessel::test
