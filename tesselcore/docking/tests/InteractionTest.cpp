/*
 * Plays mouse and focus input into built layouts and checks what the control makes of it. The
 * resizer tests press, move and release on a resizer, then read the flex basis of the part beside
 * it and the last word written to the repeater's change element. The press tests select and close
 * tabs, where a close takes both a press and a release on the same image. The focus tests follow
 * the active mark from container to container. Positions are measured from the page after the
 * layout is built, because the input is sent by coordinates.
 */
#include "tesselcore/docking/detail/ResizerDrag.h"
#include "tesselcore/dom/Length.h"

#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;
using ui::detail::ResizerDrag;

// Direction 2 gives mode 2 when the next part's basis is a length and 0 when it is not. Directions
// 0 and 3 give 1 and 3 for the same question, and direction 1 is tried without a length, giving 3.
TEST(ResizerDragTest, TheModeFollowsTheSplitsDirectionAndTheNextPartsBasis)
{
    struct Case {
        int direction;
        bool nextLength;
        int mode;
    };
    const std::vector<Case> cases = {
        {2, true, 2}, {2, false, 0}, {0, true, 1}, {0, false, 3}, {1, false, 3}, {3, true, 1}, {3, false, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResizerDrag::ModeOf(c.direction, c.nextLength), c.mode) << c.direction << " " << c.nextLength;
    }
}

// A page whose repeater is hidden, so that its change element, out of the page's display, keeps what
// the drag writes to it.
class ResizerPage : public LayoutPage {
public:
    void Build(const std::wstring& layout)
    {
        // A failing ASSERT returns from Build alone; the test that called it goes on.
        ASSERT_TRUE(LoadFrame(1000, 600));
        BuildExtend(layout);
        Act([](const DocumentHandle& document) { Query(document, L".multiwnd-extend-repeater").Hide(); });
    }
    Rect Resizer() { return Box(L".tessel-ui-multiwnd-extend-resizer"); }
    std::wstring Relay()
    {
        std::wstring value;
        // The attribute holds the latest value written, so a test has to read it between two
        // events to see both.
        OnShown(L".repeater-multiwnd-extend-resize-custom", [&](Query relay) { value = relay.Attr(L"multi-wnd-change"); });
        return value;
    }
    float Basis(const std::wstring& window)
    {
        // A part whose basis is not a length reads as -1, which no valid flex basis can be.
        float basis = -1;
        OnShown(window, [&](Query found) {
            // Closest stops at the innermost container, which is the window's own part of the
            // split.
            const Variant value = found.Closest(Extend(L"container")).Css(CssPropertyName::FlexBasis);
            basis = value.IsCssLength() ? value.GetCssLength().value : -1;
        });
        return basis;
    }
};

// The upper part, fixed at 200, follows the pointer and stops at 50 x (its count + 1).
TEST(ResizerDragTest, TheUpperPartOfAVerticalSplitStopsAtItsMinimum)
{
    // The upper part starts at 200. Moving the pointer down by 40 gives 240, and moving it up to
    // 10 would leave less than the minimum, so the part stops at 50. Moving it down to 590 stops
    // at 600 - 54 = 546.
    ResizerPage page;
    page.Build(Split(L"vertical", {Window({Item(L"a")}, L",\"size\":200"), Window({Item(L"b")})}));
    const Rect resizer = page.Resizer();
    // Pressing at the resizer's middle keeps the press on it although it is just a few pixels
    // thick.
    const float x = (resizer.left + resizer.right) / 2;
    const float y = (resizer.top + resizer.bottom) / 2;
    page.MouseDown(x, y);
    page.MouseMove(x, y + 40);
    EXPECT_FLOAT_EQ(page.Basis(L"#w-a"), 240);
    EXPECT_EQ(page.Relay(), L"MouseMove");
    page.MouseMove(x, 10);
    EXPECT_FLOAT_EQ(page.Basis(L"#w-a"), 50);
    page.MouseMove(x, 590);
    EXPECT_FLOAT_EQ(page.Basis(L"#w-a"), 600 - (4 + 50)) << "the lower part keeps its resizer and 50";
    page.MouseUp(x, 590);
    EXPECT_EQ(page.Relay(), L"MouseUp");
    page.OnLayout([](Query layout) {
        // The layout is loaded with a width in its style sheet; what is checked here is the width
        // of the container inside it after the release.
        EXPECT_TRUE(layout.Children(Extend(L"container")).Css(CssPropertyName::Width).IsCssLength())
            << "the release fixed the layout";
    });
}

// The right part, length-based, widens by what the pointer moves left and never narrows below 96.
TEST(ResizerDragTest, TheRightPartOfAHorizontalSplitFollowsThePointer)
{
    // The right part starts at 300, so 30 to the left makes it 330. With the pointer at 990 of
    // 1000 hardly any width would remain, and the part stops at 96.
    ResizerPage page;
    page.Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")}, L",\"size\":300")}));
    const Rect resizer = page.Resizer();
    const float x = (resizer.left + resizer.right) / 2;
    const float y = (resizer.top + resizer.bottom) / 2;
    page.MouseDown(x, y);
    page.MouseMove(x - 30, y);
    EXPECT_FLOAT_EQ(page.Basis(L"#w-b"), 330);
    page.MouseMove(990, y);
    EXPECT_FLOAT_EQ(page.Basis(L"#w-b"), 96);
    page.MouseUp(990, y);
    EXPECT_EQ(page.Relay(), L"MouseUp");
}

TEST(ResizerDragTest, APageWithoutARepeaterDragsAllTheSame)
{
    ResizerPage page;
    page.Build(Split(L"horizontal", {Window({Item(L"a")}), Window({Item(L"b")}, L",\"size\":300")}));
    // Taken out after the layout is built, so the drag finds no element to write its progress to.
    // The part must still grow from 300 to 350.
    page.Act([](const DocumentHandle& document) { Query(document, L".multiwnd-extend-repeater").Detach(); });
    const Rect resizer = page.Resizer();
    const float x = (resizer.left + resizer.right) / 2;
    page.MouseDown(x, 300);
    page.MouseMove(x - 50, 300);
    page.MouseUp(x - 50, 300);
    EXPECT_FLOAT_EQ(page.Basis(L"#w-b"), 350);
}

// Presses and releases on tabs and their close images.
class PressTest : public ::testing::Test {
protected:
    // Lets queued work finish before a test measures boxes, since a later change of layout would
    // move the press off its target.
    void Build(const std::wstring& layout)
    {
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(layout);
        page.RunUntilIdle();
    }
    Rect CloseOf(int tab)
    {
        Rect box;
        // Counts the close images through the whole layout in document order, so the index is the
        // tab's position across panels.
        page.OnLayout([&](Query layout) { box = layout.Find(Extend(L"panel-title-item-close-img")).Eq(tab).OffsetRect(); });
        return box;
    }
    void PressOn(const Rect& box) { page.MouseDown((box.left + box.right) / 2, (box.top + box.bottom) / 2); }
    void ReleaseOn(const Rect& box) { page.MouseUp((box.left + box.right) / 2, (box.top + box.bottom) / 2); }

    // The test framework makes a new fixture for each test, so no press or layout carries over.
    LayoutPage page;
};

TEST_F(PressTest, APressOnATabSelectsIt)
{
    Build(Window({Item(L"a"), Item(L"b")}));
    Rect tab;
    // The label is pressed rather than the whole tab, whose middle could lie closer to the close
    // image.
    page.OnLayout([&](Query layout) { tab = layout.Find(Extend(L"panel-title-item-label")).Eq(1).OffsetRect(); });
    PressOn(tab);
    ReleaseOn(tab);
    EXPECT_TRUE(page.Hidden(L"#w-a"));
    EXPECT_FALSE(page.Hidden(L"#w-b"));
    // A press and release on one spot is no drag, so no drag target may be left on the page.
    EXPECT_EQ(page.Count(Extend(L"drag-target")), 0);
}

// How many windows a press and release on the first close image of the layout closes.
int ClosedBy(const std::wstring& layout)
{
    LayoutPage page;
    // EXPECT is used because ASSERT needs a function that returns void. Each call has a page of
    // its own, so the results do not depend on one another.
    EXPECT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(layout);
    page.RunUntilIdle();
    // A lone window's close button is hidden; the press is on the image all the same.
    page.Act([](const DocumentHandle& document) {
        Query(document, L".tessel-ui-multiwnd-extend-panel-title-item-close").Show();
    });
    const int before = page.Count(L".window");
    // Measured after the button is shown, since a hidden element has no box to press on.
    const Rect close = page.Box(Extend(L"panel-title-item-close-img"));
    page.MouseDown((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    page.MouseUp((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    return before - page.Count(L".window");
}

// The count takes a tab once for every container around it: one tab alone in the layout does not
// close, while a split around it makes it count twice.
TEST(CloseTest, ACloseClosesWhenTheLayoutHoldsMoreThanOneTabCount)
{
    // The three layouts count 1, 2 and 2. A count of 1 closes nothing; at 2 exactly one window
    // goes, so the second layout loses its last one.
    EXPECT_EQ(ClosedBy(Window({Item(L"a")})), 0);
    EXPECT_EQ(ClosedBy(Split(L"horizontal", {Window({Item(L"a")})})), 1);
    EXPECT_EQ(ClosedBy(Window({Item(L"a"), Item(L"b")})), 1);
}

// Released elsewhere, a close press is over: the click look goes and a later release closes nothing.
TEST_F(PressTest, ACloseReleasedElsewhereClosesNothingLater)
{
    // The press leaves two traces, a class for the look and a data entry on the image. Both must
    // be gone after the release elsewhere, or the later release would be taken as the end of that
    // press.
    Build(Window({Item(L"a"), Item(L"b")}));
    const Rect close = CloseOf(0);
    PressOn(close);
    page.OnLayout([](Query layout) {
        EXPECT_TRUE(layout.Find(Extend(L"panel-title-item-close-img")).Eq(0).HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-close-click"));
    });
    page.MouseUp(500, 400);
    page.OnLayout([](Query layout) {
        const Query image = layout.Find(Extend(L"panel-title-item-close-img")).Eq(0);
        EXPECT_FALSE(image.HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-close-click"));
        EXPECT_TRUE(image.Data(L"close-btn-down").IsNull());
    });
    // Brings the pointer back over the image first, so that the release lands there with no new
    // press before it.
    page.MouseMove((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    ReleaseOn(close);
    EXPECT_EQ(page.Count(L".window"), 2);
}

TEST(FocusTest, FocusInAPanelMarksItsContainersAndClearsTheOthers)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a")}), Split(L"vertical", {Window({Item(L"b")}), Window({Item(L"c")})})}));
    // Looks at the window's innermost container; a mark on a split further out does not count
    // here.
    const auto active = [&](const std::wstring& window) {
        bool marked = false;
        page.OnShown(window, [&](Query found) {
            marked = found.Closest(Extend(L"container")).HasClass(L"tessel-ui-multiwnd-extend-container-active");
        });
        return marked;
    };
    page.Act([](const DocumentHandle& document) {
        Query(document, L"#w-b").Closest(L".tessel-ui-multiwnd-extend-panel").Focus();
    });
    EXPECT_TRUE(active(L"#w-b"));
    EXPECT_FALSE(active(L"#w-a"));
    // The window c shares a split with b, so this shows that the mark stays with the focused
    // window's container and does not spread to its neighbour.
    EXPECT_FALSE(active(L"#w-c"));
    page.Act([](const DocumentHandle& document) {
        Query(document, L"#w-a").Closest(L".tessel-ui-multiwnd-extend-panel").Focus();
    });
    EXPECT_TRUE(active(L"#w-a"));
    EXPECT_FALSE(active(L"#w-b"));
}

TEST(FocusTest, FocusInAMinimisedDialogMarksItsTitleAsMinimised)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Window({Item(L"a")}));
    // Adds "f" to the running control; the test then finds it as a floating panel inside a dialog.
    page.WithExtend([](ui::MultiWndExtend& control, auto&) { control.AddWindow(L"{\"items\":[" + Item(L"f") + L"]}"); });
    // The normal state has to come first, because the class added in the second round is never
    // removed.
    for (const bool minimised : {false, true}) {
        page.Act([&](const DocumentHandle& document) {
            Query dialog(document, L".tessel-ui-dialog-extend");
            if (minimised) {
                dialog.AddClass(L"tessel-ui-dialog-extend-min-status");
            }
            // Focus goes to the docked panel before each round. Otherwise the floating panel would
            // still hold it in the second round and there would be no change of focus to react to.
            Query(document, L"#w-a").Closest(L".tessel-ui-multiwnd-extend-panel").Focus();
            Query(document, L".tessel-ui-multiwnd-extend-panel-float").Focus();
        });
        page.OnShown(L".tessel-ui-dialog-extend-title", [&](Query title) {
            EXPECT_EQ(title.HasClass(L"tessel-ui-dialog-extend-title-select-min"), minimised);
            EXPECT_EQ(title.HasClass(L"tessel-ui-dialog-extend-title-select"), !minimised);
        });
        EXPECT_EQ(page.Count(Extend(L"container-active")), 0) << "the layout's marks were cleared";
    }
}

// After the control is gone a press on a tab and a focus change do nothing.
TEST(FocusTest, AControlDestroyedBeforeItsElementsHearsNoPressOrFocus)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Window({Item(L"a"), Item(L"b")}));
    // Destroys the control and leaves its elements on the page, so handlers that still used the
    // control would run without it.
    page.DropExtend();
    Rect tab;
    page.OnLayout([&](Query layout) { tab = layout.Find(Extend(L"panel-title-item-label")).Eq(1).OffsetRect(); });
    page.MouseDown(tab.left + 5, tab.top + 5);
    page.MouseUp(tab.left + 5, tab.top + 5);
    page.Act([](const DocumentHandle& document) { Query(document, L".tessel-ui-multiwnd-extend-panel").Focus(); });
    // The selection stays as it was built, with a shown and b hidden, although the press was on
    // b's label.
    EXPECT_FALSE(page.Hidden(L"#w-a"));
    EXPECT_TRUE(page.Hidden(L"#w-b"));
    EXPECT_EQ(page.Count(Extend(L"container-active")), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
