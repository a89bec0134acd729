/*
 * Tests resizing a docking dialog by dragging its edges with simulated mouse input. A move over
 * the edge band puts a hover class on the dialog and stores the zone as its "resizable-type"; a
 * press, a move and a release then resize by that stored type, so the tests hover before they
 * press. Results are read back from the laid-out box or from data values on the dialog and its
 * buttons.
 */
#include "tesselcore/dom/Length.h"

#include "DockPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

constexpr const wchar_t* kHoverClasses[] = {
    L"tessel-ui-dialog-extend-resizer-vertical", L"tessel-ui-dialog-extend-resizer-horizontal",
    L"tessel-ui-dialog-extend-resizer-se", L"tessel-ui-dialog-extend-resizer-ne"};

// A dialog "d" of 400 x 300 at (300, 200) in the 1000 x 700 main frame, resizable unless asked.
class DialogResizeTest : public ::testing::Test {
protected:
    void Open(bool resizable = true)
    {
        // A failed ASSERT in this helper returns from Open only; the calling test goes on with a
        // box that was never measured.
        ASSERT_TRUE(page.LoadMainFrame());
        page.Make(L"d", [resizable](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build(document).SetResizable(resizable).SetSize(400, 300).Open();
            dialog.SetOffset(Offset(300, 200));
        });
        // Measured once, after the offset is set. HoverAt and the presses stay relative to this
        // starting box, so a result after a drag has to come from page.BoxRect again.
        box = page.BoxRect(L"d");
    }
    // The hover class the dialog carries, or "" for none, and its "resizable-type".
    std::wstring HoverClass()
    {
        std::wstring found;
        page.OnPart(L"d", L".tessel-ui-dialog-extend", [&](Query dialog) {
            // There is no break: if the dialog carried several of these classes, the last one in
            // the order of kHoverClasses would be returned.
            for (const wchar_t* name : kHoverClasses) {
                if (dialog.HasClass(name)) {
                    found = name;
                }
            }
        });
        return found;
    }
    std::wstring Type() { return page.DataOf(L"d", L".tessel-ui-dialog-extend", L"resizable-type").GetString(); }
    void HoverAt(float r, float s) { page.MouseMove(box.left + r, box.top + s); }

    DockPage page;
    Rect box;
};

TEST_F(DialogResizeTest, TheEdgeBandGivesEachZoneItsClassAndType)
{
    Open();
    ASSERT_EQ(box.GetWidth(), 400);
    ASSERT_EQ(box.GetHeight(), 300);
    struct Case {
        float r, s;
        const wchar_t* type;
        const wchar_t* hover;
    };
    // Offsets count from the box's corner at (300, 200), so {397, 150} is the page point (697,
    // 350), 3 px inside the right edge at 700. Opposite corners share a hover class and only the
    // type tells them apart. The left case has to stay last, because the checks after the loop
    // expect its type to remain.
    const std::vector<Case> cases = {
        {397, 150, L"right", L"tessel-ui-dialog-extend-resizer-horizontal"},
        {2, 2, L"left-top", L"tessel-ui-dialog-extend-resizer-se"},
        {398, 298, L"right-bottom", L"tessel-ui-dialog-extend-resizer-se"},
        {397, 2, L"right-top", L"tessel-ui-dialog-extend-resizer-ne"},
        {200, 3, L"top", L"tessel-ui-dialog-extend-resizer-vertical"},
        {5, 150, L"left", L"tessel-ui-dialog-extend-resizer-horizontal"},
    };
    for (const Case& c : cases) {
        HoverAt(c.r, c.s);
        EXPECT_EQ(HoverClass(), c.hover) << c.r << ", " << c.s;
        EXPECT_EQ(Type(), c.type) << c.r << ", " << c.s;
    }
    // An offset of 5 still hit the left zone in the table; 6 is the first one past it.
    HoverAt(6, 150);
    EXPECT_EQ(HoverClass(), L"") << "over the border child: the mouse-out took the class away";
    EXPECT_EQ(Type(), L"left") << "the type stays the last one";
}

TEST_F(DialogResizeTest, WithoutTheResizableClassThereIsNeitherClassNorType)
{
    Open(false);
    HoverAt(397, 150);
    EXPECT_EQ(HoverClass(), L"");
    EXPECT_TRUE(page.DataOf(L"d", L".tessel-ui-dialog-extend", L"resizable-type").IsNull());
}

TEST_F(DialogResizeTest, AMinimisedDialogShowsNoCursorAndStartsNoResize)
{
    Open();
    page.With(L"d", [](ui::DialogExtend&, const DocumentHandle& document) {
        Query(document, L".tessel-ui-dialog-extend").AddClass(L"tessel-ui-dialog-extend-min-status");
    });
    HoverAt(397, 150);
    EXPECT_EQ(HoverClass(), L"");
    // The release is at x 800. A resize by the right edge would leave the box 500 wide, so an
    // unchanged 400 shows that none began.
    page.MouseDown(box.left + 397, box.top + 150);
    page.MouseMove(box.left + 500, box.top + 150);
    page.MouseUp(box.left + 500, box.top + 150);
    EXPECT_EQ(page.BoxRect(L"d").GetWidth(), 400);
}

TEST_F(DialogResizeTest, EdgesMoveWithinTheMinimumAndTheBody)
{
    struct Case {
        const char* what;
        float r, s;     // the press in the box
        float x, y;     // the release on the page
        Rect expected;  // the box afterwards
    };
    // The first two cases stop at the smallest box: 500 - 450 leaves 50 px of height and 700 - 604
    // leaves 96 px of width. The next two stop at the main frame's 700 and 1000. In the case above
    // the window the pointer moves from 205 to 4, so the height grows by 201 to 501 although the
    // top stops at 0.
    const std::vector<Case> cases = {
        {"the top edge 400 px down", 200, 3, 503, 603, {300, 450, 700, 500}},
        {"the left edge far right", 3, 150, 990, 350, {604, 200, 700, 500}},
        {"the bottom edge below the body", 200, 298, 500, 900, {300, 200, 700, 700}},
        {"the right edge beyond the body", 398, 150, 1200, 350, {300, 200, 1000, 500}},
        // The pointer counts as 4 at least: from a press at 205 the top would go to -1 and stays at 0.
        {"the top edge above the window", 200, 5, 500, -50, {300, 0, 700, 501}},
        {"the right edge to the pointer", 397, 150, 797, 350, {300, 200, 797, 500}},
    };
    for (const Case& c : cases) {
        // Each case gets its own page, so that it starts from the same 400 x 300 box and no stored
        // type carries over.
        DockPage fresh;
        ASSERT_TRUE(fresh.LoadMainFrame());
        fresh.Make(L"d", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build(document).SetResizable(true).SetSize(400, 300).Open();
            dialog.SetOffset(Offset(300, 200));
        });
        const Rect start = fresh.BoxRect(L"d");
        // The move before the press sets the type that the drag then uses.
        fresh.MouseMove(start.left + c.r, start.top + c.s);
        fresh.MouseDown(start.left + c.r, start.top + c.s);
        fresh.MouseMove(c.x, c.y);
        fresh.MouseUp(c.x, c.y);
        EXPECT_EQ(fresh.BoxRect(L"d"), c.expected) << c.what;
    }
}

// A press on the box outside every zone after the pointer passed the right edge resizes by it.
TEST_F(DialogResizeTest, AStaleTypeResizesByItsEdge)
{
    Open();
    HoverAt(397, 150);
    HoverAt(200, 150);
    EXPECT_EQ(Type(), L"right");
    // The padding pushes the border child down, so the press 50 px below the top lands on the
    // dialog box itself and not on the child.
    page.With(L"d", [](ui::DialogExtend&, const DocumentHandle& document) {
        Query(document, L".tessel-ui-dialog-extend").Css(cssom::CssPropertyName::PaddingTop,
                                                         cssom::Length(100, cssom::Unit::Pixels));
    });
    page.MouseDown(box.left + 200, box.top + 50);
    page.MouseMove(800, 260);
    page.MouseUp(800, 260);
    // The right edge goes to the pointer's x. Shifting it by the 300 px travelled since the press
    // at 500 would give 1000.
    EXPECT_EQ(page.BoxRect(L"d").right, 800);
}

TEST_F(DialogResizeTest, TheFirstMoveEndsTheMaximisedStateAndTheReleaseRecordsTheGeometry)
{
    Open();
    page.With(L"d", [](ui::DialogExtend&, const DocumentHandle& document) {
        Query(document, L".max-btn").Data(L"is-max", true).Text(L"\xe676");
    });
    HoverAt(397, 150);
    page.MouseDown(box.left + 397, box.top + 150);
    page.MouseMove(800, 350);
    // Checked before the release, so it is the move alone that clears the flag and changes the
    // glyph.
    EXPECT_FALSE(page.DataOf(L"d", L".max-btn", L"is-max").GetBool());
    EXPECT_EQ(page.PartText(L"d", L".max-btn"), "\xee\x9c\xad");
    page.MouseUp(800, 350);
    // The width is the new right edge less the unmoved left one, 800 - 300; height and position
    // keep their starting values.
    EXPECT_FLOAT_EQ(page.DataOf(L"d", L".tessel-ui-dialog-extend", L"cur-width").GetFloat(), 500);
    EXPECT_FLOAT_EQ(page.DataOf(L"d", L".tessel-ui-dialog-extend", L"cur-height").GetFloat(), 300);
    EXPECT_FLOAT_EQ(page.DataOf(L"d", L".tessel-ui-dialog-extend", L"cur-x").GetFloat(), 300);
    EXPECT_FLOAT_EQ(page.DataOf(L"d", L".tessel-ui-dialog-extend", L"cur-y").GetFloat(), 200);
}

TEST_F(DialogResizeTest, AMinimisedOrMaximisedReleaseRecordsNothing)
{
    Open();
    page.With(L"d", [](ui::DialogExtend&, const DocumentHandle& document) {
        Query(document, L".min-btn").Data(L"is-min", true);
        // Clearing the value first means that anything found at the end was written during the
        // drag.
        Query(document, L".tessel-ui-dialog-extend").Data(L"cur-width", Variant());
    });
    HoverAt(397, 150);
    page.MouseDown(box.left + 397, box.top + 150);
    page.MouseMove(800, 350);
    page.MouseUp(800, 350);
    EXPECT_TRUE(page.DataOf(L"d", L".tessel-ui-dialog-extend", L"cur-width").IsNull());
}

}  // namespace
}  // namespace norvane::tessel::test
