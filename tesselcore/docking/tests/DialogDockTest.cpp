#include "tesselcore/docking/detail/DialogDrag.h"
#include "tesselcore/dom/CustomEvent.h"

#include "DragPage.h"
#include "PanelState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {

namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;
using Hit = ui::MultiWndExtendUtility::HitTestWindowResult;

constexpr const wchar_t* kPanel = L".tessel-ui-multiwnd-extend-panel";
constexpr const wchar_t* kNotAllowed = L"cursor-not-allowed";
constexpr const wchar_t* kAlpha = L"tessel-ui-dialog-extend-title-alpha";
constexpr const wchar_t* kActive = L"tessel-ui-multiwnd-extend-drag-indicator-response-active";

// The middle of a rectangle.
Spot Centre(const Rect& box)
{
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

// The window's panel box.
Rect PanelOf(DragPage& page, const std::wstring& window)
{
    Rect box;
    page.OnShown(window, [&](Query found) { box = found.Closest(kPanel).OffsetRect(); });
    return box;
}

// Pressed on the title and moved inside the main frame, the four external indicators are shown at
// their rectangles.
TEST(DialogDockTest, TheExternalIndicatorsShowAtTheirRectangles)
{
    DragPage page;
    ASSERT_TRUE(page.LoadLayout());
    page.MakeAt(L"d");
    const Spot press = page.TitleSpot(L"#d");
    page.Drag(press, {{250, 350}}, false);
    struct Case {
        const wchar_t* which;
        Rect box;
    };
    const std::vector<Case> cases = {
        {L"external-top", {464, 0, 536, 20}},
        {L"external-bottom", {464, 680, 536, 700}},
        {L"external-left", {0, 314, 20, 386}},
        {L"external-right", {980, 314, 1000, 386}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(page.Shown(Indicator(c.which)));
        EXPECT_EQ(page.RectOf(Indicator(c.which)), c.box) << Utility::ConvertString(c.which);
    }
}

// A main frame at (100, 50) of 800 x 600: the indicators are centred on half its right and bottom
// edges and the top and left ones end at 20, as written into their styles. With the pointer outside
// the frame the inner cross is hidden and the outer indicators stay.
TEST(DialogDockTest, AnOffsetMainFrameKeepsTheBasisAndTheFixedEdges)
{
    DragPage page;
    ASSERT_TRUE(page.LoadMainFrame("<div class=\"tessel-ui-multiwnd-extend-panel\" id=\"p\"></div>",
                                   ".main-frame { left: 100px; top: 50px; width: 800px; height: 600px; }\n"
                                   "#p { position: absolute; left: 0px; top: 0px; width: 400px; height: 300px; }\n"));
    page.MakeAt(L"d", 450, 300);
    const Spot press = page.TitleSpot(L"#d");
    page.Drag(press, {{200, 150}}, false);
    ASSERT_TRUE(page.Shown(Indicator(L"middle")));
    struct Case {
        const wchar_t* which;
        Rect box;
    };
    const std::vector<Case> cases = {
        {L"external-top", {414, 50, 486, 20}},
        {L"external-bottom", {414, 630, 486, 650}},
        {L"external-left", {100, 289, 20, 361}},
        {L"external-right", {880, 289, 900, 361}},
    };
    for (const Case& c : cases) {
        Rect styled;
        page.OnShown(Indicator(c.which), [&](Query found) {
            const float left = found.Css(cssom::CssPropertyName::Left).GetCssLength().value;
            const float top = found.Css(cssom::CssPropertyName::Top).GetCssLength().value;
            styled = {left, top, left + found.Css(cssom::CssPropertyName::Width).GetCssLength().value,
                      top + found.Css(cssom::CssPropertyName::Height).GetCssLength().value};
        });
        EXPECT_EQ(styled, c.box) << Utility::ConvertString(c.which);
    }
    page.MouseMove(50, 20);
    for (const wchar_t* which : {L"middle", L"top", L"bottom", L"left", L"right"}) {
        EXPECT_FALSE(page.Shown(Indicator(which))) << Utility::ConvertString(which);
    }
    for (const wchar_t* which : {L"external-top", L"external-bottom", L"external-left", L"external-right"}) {
        EXPECT_TRUE(page.Shown(Indicator(which))) << Utility::ConvertString(which);
    }
}

// The cross over the panel under the pointer; of two overlapping panels the first in document order
// keeps it, and a panel inside a dialog never gets it: the cross stays where it was.
TEST(DialogDockTest, TheInnerCrossShowsOverThePanelUnderThePointer)
{
    DragPage page;
    ASSERT_TRUE(page.LoadMainFrame(
        "<div class=\"tessel-ui-multiwnd-extend-panel\" id=\"p1\"></div>"
        "<div class=\"tessel-ui-multiwnd-extend-panel\" id=\"p2\"></div>",
        "#p1 { position: absolute; left: 0px; top: 0px; width: 400px; height: 300px; }\n"
        "#p2 { position: absolute; left: 200px; top: 100px; width: 400px; height: 300px; }\n"));
    page.Make(L"e", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
        Query(dialog.GetTarget()).AddClass(L"tessel-ui-multiwnd-extend-panel");
        dialog.Build(document).SetSize(400, 300).Open();
        Query(dialog.GetTarget()).Closest(L".tessel-ui-dialog-extend").Offset(Offset(560, 0));
    });
    page.MakeAt(L"d", 560, 390);
    const Rect inDialog = PanelOf(page, L"#e");
    ASSERT_GT(inDialog.GetWidth(), 100);
    struct Cross {
        Rect middle, left, right, top, bottom;
    };
    const Cross overFirst{{185, 135, 215, 165}, {162, 135, 182, 165}, {218, 135, 238, 165}, {185, 112, 215, 132},
                          {185, 168, 215, 188}};
    const Cross overSecond{{385, 235, 415, 265}, {362, 235, 382, 265}, {418, 235, 438, 265}, {385, 212, 415, 232},
                           {385, 268, 415, 288}};
    struct Step {
        const char* what;
        Spot at;
        Cross cross;
    };
    const std::vector<Step> steps = {
        {"over the first panel only", {100, 50}, overFirst},
        {"over both panels", {300, 200}, overFirst},
        {"over the second panel only", {550, 350}, overSecond},
        {"over the panel inside a dialog", Centre(inDialog), overSecond},
    };
    page.MouseDown(page.TitleSpot(L"#d").first, page.TitleSpot(L"#d").second);
    for (const Step& step : steps) {
        page.MouseMove(step.at.first, step.at.second);
        EXPECT_EQ(page.RectOf(Indicator(L"middle")), step.cross.middle) << step.what;
        EXPECT_EQ(page.RectOf(Indicator(L"left")), step.cross.left) << step.what;
        EXPECT_EQ(page.RectOf(Indicator(L"right")), step.cross.right) << step.what;
        EXPECT_EQ(page.RectOf(Indicator(L"top")), step.cross.top) << step.what;
        EXPECT_EQ(page.RectOf(Indicator(L"bottom")), step.cross.bottom) << step.what;
    }
}

// The feedback for every kind of zone, from a start with every mark on and the preview shown, and
// from one with every mark off and the preview hidden.
TEST(DialogDockTest, TheFeedbackFollowsTheKindAndTheRefusal)
{
    enum Change { Off, On, Same };
    enum Preview { Hidden, Placed, Unchanged };
    struct Case {
        int kind;
        bool refused;
        Change notAllowed;
        Change alpha;
        Preview preview;
        bool marksRemoved;
    };
    const std::vector<Case> cases = {
        {0, false, Off, Off, Hidden, false},  {0, true, Off, Off, Hidden, false},
        {1, false, Off, Off, Hidden, true},   {1, true, Off, Off, Hidden, true},
        {2, false, Off, On, Placed, true},    {6, false, Off, On, Placed, true},
        {7, false, Off, On, Placed, true},    {10, false, Off, On, Placed, true},
        {11, false, Off, On, Placed, true},   {2, true, On, Off, Hidden, true},
        {5, true, On, Off, Hidden, true},     {7, true, On, Off, Hidden, true},
        {10, true, On, Off, Hidden, true},    {6, true, Same, On, Unchanged, true},
        {11, true, Same, On, Unchanged, true}, {14, true, Same, On, Unchanged, true},
    };
    DragPage page;
    ASSERT_TRUE(page.LoadMainFrame());
    const Rect rect{10, 20, 110, 220};
    for (const Case& c : cases) {
        for (const bool marked : {true, false}) {
            page.harness().OnWindow([&] {
                Query dialog(std::wstring(L"<div><div class=\"title\"></div></div>"));
                Query title = dialog.Find(L".title");
                Query preview(std::wstring(L"<div><div class=\"mark\"></div></div>"));
                Query marks = preview.Find(L".mark");
                if (marked) {
                    dialog.AddClass(kNotAllowed);
                    title.AddClass(kAlpha);
                    marks.AddClass(kActive);
                    preview.Show();
                } else {
                    preview.Hide();
                }
                Hit hit;
                hit.iHitType = c.kind;
                hit.bIsForbidden = c.refused;
                hit.rcPreview = rect;
                ui::detail::ShowDropFeedback(hit, dialog, title, preview, marks);
                const std::string what = std::to_string(c.kind) + (c.refused ? " refused" : "") +
                                         (marked ? " from marked" : " from clear");
                EXPECT_EQ(dialog.HasClass(kNotAllowed), c.notAllowed == Same ? marked : c.notAllowed == On) << what;
                EXPECT_EQ(title.HasClass(kAlpha), c.alpha == On) << what;
                EXPECT_EQ(marks.HasClass(kActive), marked && !c.marksRemoved) << what;
                EXPECT_EQ(preview.IsDisplayNone(), c.preview == Hidden || (c.preview == Unchanged && !marked)) << what;
                if (c.preview == Placed) {
                    EXPECT_FLOAT_EQ(preview.Css(cssom::CssPropertyName::Left).GetCssLength().value, 10) << what;
                    EXPECT_FLOAT_EQ(preview.Css(cssom::CssPropertyName::Top).GetCssLength().value, 20) << what;
                    EXPECT_FLOAT_EQ(preview.Css(cssom::CssPropertyName::Width).GetCssLength().value, 100) << what;
                    EXPECT_FLOAT_EQ(preview.Css(cssom::CssPropertyName::Height).GetCssLength().value, 200) << what;
                }
            });
        }
    }
}

// Opens the layout with a popped-out panel "C"; the body notes every "/agency-message" with the
// relay's "multi-wnd-change" at that time.
void OpenDocking(DragPage& page, const std::wstring& layout, bool twoTabs = false)
{
    ASSERT_TRUE(page.LoadLayout(layout));
    page.Act([journal = page.harness().journal](const DocumentHandle& document) {
        Query(document, L"body").Custom(L"/agency-message", [journal](ObjectLocalPtr<dom::Event> event) {
            const Query relay = Query(event->GetCurrentTarget()).Find(L".repeater-multiwnd-extend-resize-custom");
            journal->Write("agency-message at " + Utility::ConvertString(relay.Attr(L"multi-wnd-change")));
        });
    });
    page.PopOut(twoTabs);
    page.Heard();
}

// The tab titles of the panel that holds the window.
std::vector<std::wstring> TabsBeside(DragPage& page, const std::wstring& window)
{
    std::vector<std::wstring> tabs;
    page.OnShown(window, [&](Query found) {
        for (const Query::NodeHandle& label :
             found.Closest(kPanel).Find(L".tessel-ui-multiwnd-extend-panel-title-item-label").Get()) {
            tabs.push_back(Query(label).Text());
        }
    });
    return tabs;
}

constexpr const wchar_t* kNarrowFirst =
    L"{\"layout\":\"horizontal\",\"items\":["
    L"{\"layout\":\"window\",\"size\":150,\"items\":[{\"id\":\"a\",\"name\":\"A\"}]},"
    L"{\"layout\":\"window\",\"items\":[{\"id\":\"b\",\"name\":\"B\"}]}]}";

// Over the first panel's middle the zone is accepted, over its left side (a 150 px panel cannot be
// split across) refused, beside the cross there is none; releasing over the refused zone or over none
// docks nothing and tells the layout nothing.
TEST(DockingTest, TheFeedbackOfADragAndAReleaseOverNoAcceptedZone)
{
    struct Step {
        const char* what;
        Spot at;
        bool notAllowed;
        bool alpha;
        bool preview;
    };
    const std::vector<Step> steps = {
        {"the middle", {75, 350}, false, true, true},
        {"the refused left side", {47, 350}, true, false, false},
        {"beside the cross", {75, 500}, false, false, false},
        {"the refused left side again", {47, 350}, true, false, false},
    };
    for (const Spot& release : {Spot(75, 500), Spot(47, 350)}) {
        DragPage page;
        OpenDocking(page, kNarrowFirst);
        const Rect first = PanelOf(page, L"#w-a");
        ASSERT_EQ(first, Rect(0, 0, 150, 700));
        const Spot press = page.TitleSpot(L"#w-c");
        page.MouseDown(press.first, press.second);
        for (const Step& step : steps) {
            page.MouseMove(step.at.first, step.at.second);
            EXPECT_EQ(page.DialogHas(L"#w-c", L"", kNotAllowed), step.notAllowed) << step.what;
            EXPECT_EQ(page.DialogHas(L"#w-c", L".tessel-ui-dialog-extend-title", kAlpha), step.alpha) << step.what;
            EXPECT_EQ(page.Shown(L".tessel-ui-multiwnd-extend-drag-indicator-frame"), step.preview) << step.what;
            if (step.preview) {
                EXPECT_EQ(page.RectOf(L".tessel-ui-multiwnd-extend-drag-indicator-frame"), first) << step.what;
            }
        }
        page.MouseMove(release.first, release.second);
        page.MouseUp(release.first, release.second);
        EXPECT_FALSE(page.DialogHas(L"#w-c", L"", kNotAllowed));
        EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 1);
        EXPECT_EQ(TabsBeside(page, L"#w-a"), std::vector<std::wstring>{L"A"});
        EXPECT_TRUE(page.Heard().empty());
    }
}

// Dropped on the first panel's middle the window joins its tabs; dropped on the outer right indicator
// it becomes the layout's right half. The dialog's frame leaves the document and the layout hears of
// the change.
TEST(DockingTest, APoppedOutPanelDocksAtTheAcceptedZone)
{
    for (const bool middle : {true, false}) {
        DragPage page;
        OpenDocking(page, DragPage::kTwoPanels);
        const Spot drop = middle ? Centre(PanelOf(page, L"#w-a")) : Spot(990, 350);
        const Spot press = page.TitleSpot(L"#w-c");
        page.Drag(press, {{drop.first - 40, drop.second + 40}, drop});
        EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0) << middle;
        EXPECT_EQ(page.Heard(), std::vector<std::string>{"agency-message at true"}) << middle;
        EXPECT_EQ(page.Count(L"#w-c"), 1) << middle;
        if (middle) {
            EXPECT_EQ(TabsBeside(page, L"#w-c"), (std::vector<std::wstring>{L"A", L"C"}));
        } else {
            EXPECT_EQ(TabsBeside(page, L"#w-c"), std::vector<std::wstring>{L"C"});
            const Rect docked = PanelOf(page, L"#w-c");
            EXPECT_EQ(docked.right, 1000);
            EXPECT_NEAR(docked.left, 502, 4);
        }
    }
}

constexpr const wchar_t* kTablessSecond =
    L"{\"layout\":\"horizontal\",\"items\":["
    L"{\"layout\":\"window\",\"items\":[{\"id\":\"a\",\"name\":\"A\"}]},"
    L"{\"layout\":\"window\",\"items\":[]}]}";

// The popped-out dialog of the tabs C and D dropped on a panel's middle: its tabs follow the panel's,
// the first of them selected and its window alone shown; a panel without tabs takes them as its own.
// Nothing of the dialog stays and nothing is lost.
TEST(DockingTest, ADialogsTabsJoinAPanelWithTheFirstOfThemSelectedAndShown)
{
    struct Case {
        const char* what;
        const wchar_t* layout;
        int panel;
        const wchar_t* tabs;
    };
    const std::vector<Case> cases = {
        {"a panel with a tab", DragPage::kTwoPanels, 0, L"AC*D"},
        {"a panel without tabs", kTablessSecond, 1, L"C*D"},
    };
    for (const Case& c : cases) {
        DragPage page;
        OpenDocking(page, c.layout, true);
        Rect target;
        page.OnShown(kPanel, [&](Query panels) { target = panels.Eq(c.panel).OffsetRect(); });
        const Spot drop = Centre(target);
        page.Act([&](const DocumentHandle& document) {
            Query(document, kPanel).Eq(c.panel).Attr(L"id", L"hit");
        });
        page.Drag(page.TitleSpot(L"#w-c"), {{drop.first - 40, drop.second + 40}, drop});
        EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0) << c.what;
        ASSERT_EQ(page.Count(L"#w-c"), 1) << c.what;
        ASSERT_EQ(page.Count(L"#w-d"), 1) << c.what;
        page.OnShown(L"#w-c", [&](Query window) {
            const Query panel = window.Closest(kPanel);
            const PanelState state = PanelStateOf(panel);
            EXPECT_EQ(state.tabs, c.tabs) << c.what;
            EXPECT_EQ(state.shown, L"w-c") << c.what;
            EXPECT_EQ(panel.Attr(L"id"), L"hit") << c.what;
        });
    }
}

// A dialog whose content is no panel is refused by the insertion, and the layout hears all the same.
TEST(DockingTest, ADialogWithoutAPanelStaysAndTheLayoutIsToldAllTheSame)
{
    DragPage page;
    OpenDocking(page, DragPage::kTwoPanels);
    page.MakeAt(L"d", 500, 100);
    const Spot press = page.TitleSpot(L"#d");
    page.Drag(press, {Centre(PanelOf(page, L"#w-a"))});
    EXPECT_EQ(page.Heard(), std::vector<std::string>{"agency-message at true"});
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 2);
    EXPECT_EQ(TabsBeside(page, L"#w-a"), std::vector<std::wstring>{L"A"});
    page.OnShown(L".repeater-multiwnd-extend-resize-custom",
                 [](Query relay) { EXPECT_EQ(relay.Attr(L"multi-wnd-change"), L"false"); });
}

}  // namespace
}  // namespace norvane::tessel::test
