#include "DragPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace norvane::tessel::test {

namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

constexpr const wchar_t* kIndicators[] = {L"external-top", L"external-bottom", L"external-left",
                                          L"external-right", L"middle", L"top",
                                          L"bottom", L"left", L"right"};

Spot Plus(const Spot& at, float dx, float dy)
{
    return {at.first + dx, at.second + dy};
}

int ShownIndicators(DragPage& page)
{
    int shown = 0;
    for (const wchar_t* which : kIndicators) {
        shown += page.Shown(Indicator(which)) ? 1 : 0;
    }
    return shown;
}

// Every move puts the dialog at the pointer plus the offset it had from the pointer at the press, on
// a page with the layout and on one without.
TEST(DialogMoveTest, TheDialogFollowsThePointer)
{
    for (const bool withLayout : {false, true}) {
        DragPage page;
        ASSERT_TRUE(withLayout ? page.LoadLayout() : page.LoadMainFrame());
        page.MakeAt(L"d");
        const Spot press = page.TitleSpot(L"#d");
        page.Drag(press, {Plus(press, 50, 30)}, false);
        EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"mouse-x").GetFloat(), press.first);
        EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"mouse-y").GetFloat(), press.second);
        EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"popup-x").GetFloat(), 300);
        EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"popup-y").GetFloat(), 200);
        EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(350, 230)) << withLayout;
        page.MouseMove(press.first - 100, press.second + 200);
        EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(200, 400)) << withLayout;
        page.MouseUp(press.first - 100, press.second + 200);
        EXPECT_EQ(page.DialogRect(L"#d"), Rect(200, 400, 600, 700)) << withLayout;
    }
}

// After the press the focus goes to the border of the pressed dialog, also from another dialog.
TEST(DialogMoveTest, ThePressFocusesTheDialogsBorder)
{
    DragPage page;
    ASSERT_TRUE(page.LoadMainFrame());
    page.MakeAt(L"d", 100, 100);
    page.MakeAt(L"e", 500, 300);
    for (const wchar_t* pressed : {L"#d", L"#e", L"#d"}) {
        const Spot press = page.TitleSpot(pressed);
        page.Drag(press, {});
        page.RunUntilIdle();
        bool focused = false;
        page.Act([&](const DocumentHandle& document) {
            const Query border = page.BoxAround(pressed).Children(L".tessel-ui-dialog-extend-border");
            focused = Query(document->GetActiveElement()) == border;
        });
        EXPECT_TRUE(focused) << Utility::ConvertString(pressed);
    }
}

// The maximise button makes the dialog cover the main frame; the first move ends that state and shows
// the maximise glyph, and the dialog keeps its size.
TEST(DialogMoveTest, DraggingAMaximisedDialogEndsTheStateAndKeepsItsSize)
{
    DragPage page;
    ASSERT_TRUE(page.LoadLayout());
    page.MakeAt(L"d");
    const Spot maximise = page.PartSpot(L"#d", L".max-btn");
    page.Click(maximise.first, maximise.second);
    ASSERT_TRUE(page.DialogData(L"#d", L"is-max").IsNull());
    ASSERT_EQ(page.DialogRect(L"#d"), Rect(0, 0, 1000, 700));
    const Spot press = page.TitleSpot(L"#d");
    page.Drag(press, {});
    EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"cur-width").GetFloat(), 400) << "a maximised release records nothing";
    page.Drag(press, {Plus(press, 50, 40)}, false);
    EXPECT_FALSE(page.DataOf(std::wstring(), L".max-btn", L"is-max").GetBool());
    EXPECT_EQ(page.TextOf(L".max-btn"), "\xee\x9c\xad");
    EXPECT_EQ(page.DialogRect(L"#d"), Rect(50, 40, 1050, 740));
    page.MouseUp(press.first + 50, press.second + 40);
    EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"cur-width").GetFloat(), 1000) << "the state is normal again";
}

// The minimise button puts the dialog into the first slot of the main frame's row; the first event
// of the drag frees the slot, and a minimised dialog shows no indicator.
TEST(DialogMoveTest, AMinimisedDialogFreesItsSlotOnceAndShowsNoIndicator)
{
    DragPage page;
    ASSERT_TRUE(page.LoadLayout());
    page.MakeAt(L"d");
    const Spot minimise = page.PartSpot(L"#d", L".min-btn");
    page.Click(minimise.first, minimise.second);
    ASSERT_EQ(page.MainFrameData(L"min-list").GetString(), L"1|");
    ASSERT_EQ(page.DialogData(L"#d", L"is-min-index").GetInt(), 0);
    const Rect bar = page.DialogRect(L"#d");
    const Spot press = page.TitleSpot(L"#d");
    page.Drag(press, {Plus(press, 100, -300)}, false);
    EXPECT_EQ(page.MainFrameData(L"min-list").GetString(), L"0|");
    EXPECT_TRUE(page.DialogData(L"#d", L"is-min-index").IsNull());
    EXPECT_EQ(ShownIndicators(page), 0);
    EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(bar.left + 100, bar.top - 300));

    // Another dialog takes the freed slot; this dialog's next drag leaves it taken.
    page.MouseUp(press.first + 100, press.second - 300);
    page.MakeAt(L"e", 500, 100);
    const Spot other = page.PartSpot(L"#e", L".min-btn");
    page.Click(other.first, other.second);
    ASSERT_EQ(page.MainFrameData(L"min-list").GetString(), L"1|");
    const Spot again = page.TitleSpot(L"#d");
    page.Drag(again, {Plus(again, 10, 10)});
    EXPECT_EQ(page.MainFrameData(L"min-list").GetString(), L"1|");
    EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"cur-width").GetFloat(), 400) << "the bar's geometry is not recorded";
}

// A modal dialog moves and is pulled back, without indicators, without stopping its moves and without
// docking; the moves of a dialog that may dock reach no element, and its release over a zone tells the
// layout even when the dialog holds no panel.
TEST(DialogMoveTest, AModalDialogOnlyMovesAndItsMovesGoOn)
{
    for (const bool modal : {true, false}) {
        DragPage page;
        ASSERT_TRUE(page.LoadLayout());
        page.MakeAt(L"d", 300, 200, modal);
        page.Act([&page](const DocumentHandle& document) {
            Query(document, L"body").MouseMove(page.Note("move")).Custom(L"/agency-message", page.Note("agency"));
        });
        const Spot press = page.TitleSpot(L"#d");
        page.MouseMove(press.first, press.second);
        page.Heard();
        page.Drag(press, {Plus(press, -700, 0), Plus(press, -750, 10)}, false);
        EXPECT_EQ(page.Heard().size(), modal ? 2u : 0u) << modal;
        // Outside the main frame only the outer indicators show.
        EXPECT_EQ(ShownIndicators(page), modal ? 0 : 4) << modal;
        EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(-450, 210)) << modal;
        page.MouseUp(press.first - 750, press.second + 10);
        EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(-350, 210)) << modal;
        EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 1) << modal;

        // The first panel's middle indicator lies at the centre of (0, 0, 498, 700).
        const Spot again = page.TitleSpot(L"#d");
        page.Drag(again, {{249, 350}});
        page.MouseMove(0, 0);
        const std::vector<std::string> heard = page.Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "agency"), modal ? 0 : 1) << modal;
    }
}

// A drag pressed on a title button moves nothing, and lets the moves go on.
TEST(DialogMoveTest, ADragFromATitleButtonMovesNothing)
{
    for (const wchar_t* button : {L".min-btn", L".max-btn", L".close-btn"}) {
        DragPage page;
        ASSERT_TRUE(page.LoadLayout());
        page.MakeAt(L"d");
        page.Act([&page](const DocumentHandle& document) { Query(document, L"body").MouseMove(page.Note("move")); });
        const Spot press = page.PartSpot(L"#d", button);
        page.MouseMove(press.first, press.second);
        page.Heard();
        page.Drag(press, {Plus(press, -100, 100), Plus(press, -200, 150)}, false);
        EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(300, 200));
        EXPECT_EQ(page.Heard().size(), 2u);
        EXPECT_EQ(ShownIndicators(page), 0);
        page.MouseUp(press.first - 200, press.second + 150);
        EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 1) << "no click away from the button";
    }
}

// The release records where the drag left the dialog, then pulls it back: 50 px stay inside the body
// across and the top stays between 0 and 50 px above the body's bottom.
TEST(DialogMoveTest, TheReleaseRecordsTheGeometryThenPullsTheDialogBack)
{
    struct Case {
        const char* what;
        int pageHeight;
        float dx, dy;
        Spot dropped;
        Spot pulled;
    };
    const std::vector<Case> cases = {
        {"far left", 700, -800, 0, {-500, 200}, {-350, 200}},
        {"above the page", 700, 0, -220, {300, -20}, {300, 0}},
        {"below a 1000 px body", 1000, 0, 790, {300, 990}, {300, 950}},
        {"far right", 700, 700, 0, {1000, 200}, {950, 200}},
        {"inside", 700, 100, 100, {400, 300}, {400, 300}},
    };
    for (const Case& c : cases) {
        PageHarness::Settings settings;
        settings.height = c.pageHeight;
        DragPage page(settings);
        ASSERT_TRUE(page.LoadBody("", "body { width: 1000px; height: " + std::to_string(c.pageHeight) + "px; }"));
        page.Make(L"d", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build(document, Query(document, L"body")).SetSize(400, 300).Open();
            Query(dialog.GetTarget()).Closest(L".tessel-ui-dialog-extend").Offset(Offset(300, 200));
        });
        const Spot press = page.TitleSpot(L"#d");
        page.Drag(press, {Plus(press, c.dx, c.dy)});
        EXPECT_EQ(Spot(page.DialogData(L"#d", L"cur-x").GetFloat(), page.DialogData(L"#d", L"cur-y").GetFloat()),
                  c.dropped)
            << c.what;
        EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"cur-width").GetFloat(), 400) << c.what;
        EXPECT_FLOAT_EQ(page.DialogData(L"#d", L"cur-height").GetFloat(), 300) << c.what;
        EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), c.pulled) << c.what;
    }
}

// Released after a drag, the dialog no longer follows the pointer and releases reach the page again;
// a drag of another dialog afterwards moves only that one.
TEST(DialogMoveTest, TheReleaseUnbindsItsOwnDragOnly)
{
    DragPage page;
    ASSERT_TRUE(page.LoadLayout());
    page.MakeAt(L"d", 100, 100);
    page.MakeAt(L"e", 500, 300);
    page.Act([&page](const DocumentHandle& document) { Query(document, L"body").MouseUp(page.Note("up")); });
    page.Heard();
    const Spot first = page.TitleSpot(L"#d");
    page.Drag(first, {Plus(first, 20, 20)});
    EXPECT_TRUE(page.Heard().empty()) << "the drag's release stops at the document";
    page.MouseMove(first.first + 200, first.second + 200);
    page.MouseUp(first.first + 200, first.second + 200);
    EXPECT_EQ(page.Heard().size(), 1u);
    EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(120, 120));

    const Spot second = page.TitleSpot(L"#e");
    page.Drag(second, {Plus(second, -30, 40)}, false);
    EXPECT_EQ(TopLeft(page.DialogRect(L"#e")), Spot(470, 340));
    EXPECT_EQ(TopLeft(page.DialogRect(L"#d")), Spot(120, 120));
    page.MouseUp(second.first - 30, second.second + 40);
    page.MouseMove(second.first, second.second);
    EXPECT_EQ(TopLeft(page.DialogRect(L"#e")), Spot(470, 340));
}

// A press and release on a title button records the geometry, frees the slot, takes the pressed look
// away and pulls the dialog back; the button's own click comes after.
TEST(DialogMoveTest, APressAndReleaseOnATitleButtonStillEndsTheDragFirst)
{
    DragPage page;
    ASSERT_TRUE(page.LoadLayout());
    page.MakeAt(L"d", 300, 660);
    page.Act([](const DocumentHandle& document) {
        Query(document, L".main-frame").Data(L"min-list", std::wstring(L"1|1|"));
        Query(document, L".tessel-ui-dialog-extend").Data(L"is-min-index", 1);
    });
    const Spot close = page.PartSpot(L"#d", L".close-btn");
    page.MouseDown(close.first, close.second);
    EXPECT_TRUE(page.DialogHas(L"#d", L".close-btn", L"tessel-ui-dialog-extend-title-button-img-click"));
    page.Act([&page](const DocumentHandle& document) {
        Query(document, L".close-btn").Click([journal = page.harness().journal](ObjectLocalPtr<dom::Event> event) {
            const Query pressed(event->GetCurrentTarget());
            const Query box = pressed.Closest(L".tessel-ui-dialog-extend");
            journal->Write("click: top " + std::to_string(box.Css(cssom::CssPropertyName::Top).GetCssLength().value) +
                           ", cur-y " + std::to_string(box.Data(L"cur-y").GetFloat()) + ", slot " +
                           (box.Data(L"is-min-index").IsNull() ? "freed" : "kept") +
                           (pressed.HasClass(L"tessel-ui-dialog-extend-title-button-img-click") ? ", pressed"
                                                                                                   : ", released"));
        });
    });
    page.Heard();
    page.MouseUp(close.first, close.second);
    EXPECT_EQ(page.Heard(), std::vector<std::string>{"click: top 650.000000, cur-y 660.000000, slot freed, released"});
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0) << "the close button ran";
    EXPECT_EQ(page.MainFrameData(L"min-list").GetString(), L"1|0|");
}

}  // namespace
}  // namespace norvane::tessel::test
