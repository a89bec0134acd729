/*
 * Checks the helpers of ui::UI that close popups and dialogs and show alerts, by driving a
 * laid-out page and counting the elements that are left. The fixture gives each test a fresh page
 * with a small box near the lower right corner whose press handler leaves a note. Work on the
 * document runs inside page.Act, and simulated input follows outside it. A press on the box then
 * shows through page.Heard which listeners are still bound and whether something on top took the
 * press. Reading the notes also empties them, so each check sees what came since the one before.
 */
#include "ControlPage.h"

#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// A page of 1000 x 700 with a box that hears presses.
class UIHelpersTest : public ::testing::Test {
protected:
    // The box spans 900 to 950 across and 600 to 650 down, so the tests press its middle at (925,
    // 625), clear of a message box centred on the page.
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"outside\"></div>",
                                  "#outside { position: absolute; left: 900px; top: 600px; width: 50px; height: 50px; }"));
        page.Act([&](const DocumentHandle& document) { Query(document, L"#outside").MouseDown(page.Note("outside down")); });
    }

    ControlPage page;
};

// An outer popup in the body, an inner one in its slot, and the item in the inner one.
TEST_F(UIHelpersTest, ClosePopupRemovesUpToTheGivenLevelsNearestFirstAndCallsNoOnClose)
{
    // The last two fields are how many outer and inner popups must be left once ClosePopup has run
    // with that many levels.
    struct Case {
        int levels;
        int outer;
        int inner;
    };
    // One level takes the inner popup, the nearest around the item, and leaves the outer. Zero and
    // negative levels close nothing, and 5 asks for more levels than the two that exist and closes
    // just those.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{2, 0, 0}, Case{5, 0, 0}, Case{-1, 1, 1}}) {
        page.Act([&](const DocumentHandle& document) {
            // Each case starts without popups, whatever the one before left, so the counts below
            // cover this case's two.
            Query(document, L".tessel-ui-popup").Detach();
            ui::Popup(Query(L"<div id=\"outer\"><div id=\"slot\"></div></div>"))
                .Build(document, false)
                .Open(page.Note("outer closed"));
            ui::Popup(Query(L"<div id=\"inner\"><div id=\"item\"></div></div>"))
                .Build(document, Query(document, L"#slot"), false)
                .Open(page.Note("inner closed"));
        });
        page.Act([&](const DocumentHandle& document) { ui::UI::ClosePopup(Query(document, L"#item"), c.levels); });
        EXPECT_EQ(page.Count(L"#outer"), c.outer) << c.levels;
        EXPECT_EQ(page.Count(L"#inner"), c.inner) << c.levels;
        // The closed openings' listeners go at the next press, calling nothing; an open outer popup
        // closes with the inner one inside it.
        page.MouseDown(925, 625);
        page.MouseUp(925, 625);
        // With levels 1 the outer popup is still open at the press, so its note comes first and
        // the box's second; with levels 2 just the box is heard. The inner popup's note is
        // expected in no case, even where it was open too.
        const std::vector<std::string> heard =
            c.outer == 1 ? std::vector<std::string>{"outer closed", "outside down"} : std::vector<std::string>{"outside down"};
        EXPECT_EQ(page.Heard(), heard) << c.levels;
    }
}

// The document form closes the older popup elements and unbinds their openings' press listeners, named
// by each element's data "uuid", at once.
TEST_F(UIHelpersTest, TheDocumentFormClosesOlderPopupsAndUnbindsTheirListeners)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"body").Append(Query(
            L"<div class=\"wispui-popup\" data-uuid=\"outer-opening\"><div class=\"tessel-ui-popup\">"
            L"<div class=\"wispui-popup\" data-uuid=\"inner-opening\"><div id=\"item\"></div></div></div></div>"));
        Query root(document);
        // The name "other" belongs to no popup element, so its listeners must outlive both
        // closings.
        for (const char* name : {"outer-opening", "inner-opening", "other"}) {
            const std::wstring uuid = Utility::ConvertString(std::string(name));
            root.MouseDown(page.Note(std::string(name) + " down"), true, uuid)
                .Wheel(page.Note(std::string(name) + " wheel"), true, uuid)
                .ContextMenuDown(page.Note(std::string(name) + " context down"), true, uuid);
        }
        // The nearest wispui-popup around the item is inner-opening, so one level removes it with
        // its listeners and leaves outer-opening with its own.
        ui::UI::ClosePopup(document, Query(document, L"#item"), 1);
    });
    EXPECT_EQ(page.Count(L".wispui-popup"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-popup"), 1);
    page.MouseDown(925, 625);
    page.MouseUp(925, 625);
    page.Wheel(925, 625, -50);
    // The document's listeners are heard before the box's own, in the order they were bound. The
    // box has no wheel handler, so the wheel adds just the two names still bound.
    EXPECT_THAT(page.Heard(), ElementsAre("outer-opening down", "other down", "outside down", "outer-opening wheel",
                                          "other wheel"));

    // This starts at the element inside the one remaining popup and asks for two levels where one
    // is left.
    page.Act([](const DocumentHandle& document) { ui::UI::ClosePopup(document, Query(document, L".tessel-ui-popup"), 2); });
    EXPECT_EQ(page.Count(L".wispui-popup"), 0);
    page.MouseDown(925, 625);
    page.MouseUp(925, 625);
    EXPECT_THAT(page.Heard(), ElementsAre("other down", "outside down"));
}

TEST_F(UIHelpersTest, CloseDialogMatchesTheNewerFrameOnlyAndCloseDialogExtendTheDockingFrame)
{
    // The counts below tell the frames apart by class: Build gives tessel-ui-dialog-frame, Build2
    // gives wispui-dialog-frame, and the docking frame is plain markup.
    page.Act([](const DocumentHandle& document) {
        ui::Dialog(Query(L"<div id=\"newer\"><div id=\"in-newer\"></div></div>")).Build(document).Open();
        ui::Dialog(Query(L"<div id=\"older\"></div>")).Build2(document, Query(document->GetBody()), nullptr).Open();
        Query(document, L"body").Append(Query(
            L"<div class=\"tessel-ui-dialog-extend-frame\"><div class=\"tessel-ui-dialog-extend\">"
            L"<div id=\"docked\"></div></div></div>"));
    });
    // Each call gets an element inside a frame of another kind than it closes, so the three counts
    // must stay at one.
    page.Act([](const DocumentHandle& document) {
        ui::UI::CloseDialog(Query(document, L"#older"));
        ui::UI::CloseDialog(Query(document, L"#docked"));
        ui::UI::CloseDialogExtend(Query(document, L"#in-newer"));
    });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 1);
    EXPECT_EQ(page.Count(L".wispui-dialog-frame"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 1);

    page.Act([](const DocumentHandle& document) {
        ui::UI::CloseDialog(Query(document, L"#in-newer"));
        ui::UI::CloseDialogExtend(Query(document, L"#docked"));
    });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0);
    EXPECT_EQ(page.Count(L".wispui-dialog-frame"), 1);
}

TEST_F(UIHelpersTest, AlertOpensAModalMessageBoxOfTheTextWithACloseButton)
{
    page.Act([](const DocumentHandle& document) { ui::UI::Alert(document, L"Server lost", true, 360, 142); });
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame-modal"), 1);
    std::string text;
    page.OnShown(L".tessel-ui-message-box-content", [&](Query content) {
        text = Utility::ConvertString(content.Children(L"div").Text());
    });
    EXPECT_EQ(text, "Server lost");
    EXPECT_EQ(page.TextOf(L".tessel-ui-message-box-subtitle-button"), "关闭");
    // A box of 360 x 142 centred on the 1000 x 700 page starts at (1000 - 360) / 2 = 320 and (700
    // - 142) / 2 = 279, and ends at 680 and 421.
    EXPECT_EQ(page.BoxOf(L".tessel-ui-message-box"), Rect(320, 279, 680, 421));
    // The cover takes the press beside the box.
    page.MouseDown(925, 625);
    page.MouseUp(925, 625);
    EXPECT_THAT(page.Heard(), IsEmpty());
    ASSERT_TRUE(page.Click(L".tessel-ui-message-box-subtitle-button"));
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame"), 0);

    page.Act([](const DocumentHandle& document) { ui::UI::Alert(document, L"Not modal", false, 300, 100); });
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame-modal"), 0);
    // A centred box of 300 x 100 ends at 650 across and 400 down, so this press misses it and,
    // with no cover, reaches the page.
    page.MouseDown(925, 625);
    page.MouseUp(925, 625);
    EXPECT_THAT(page.Heard(), ElementsAre("outside down"));
}

TEST_F(UIHelpersTest, ShowDefaultToastDoesNothing)
{
    // Comparing dumps of the whole body catches an added element that a count by class could miss.
    const std::string before = page.Dump(L"body");
    page.Act([](const DocumentHandle& document) { ui::UI::ShowDefaultToast(document); });
    EXPECT_EQ(page.Dump(L"body"), before);
}

}  // namespace
}  // namespace norvane::tessel::test
