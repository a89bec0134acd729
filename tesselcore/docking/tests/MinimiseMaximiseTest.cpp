/*
 * Drives the minimise, maximise and close buttons of dialogs on a main frame and checks where each
 * dialog goes and which state is kept. Two stores matter: the main frame holds a text list of bar
 * slots, and each dialog box holds its own slot number and its recorded normal geometry.
 * Minimising claims a slot and places the dialog as a bar, and leaving that state by either button
 * frees the slot and clears the bar's look. Dialogs have to be opened and their geometry recorded
 * before a button is pressed, since restoring reads the recorded values.
 */
#include "DockPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

constexpr const char* kMinimiseGlyph = "\uE6AB";
// Shared by both buttons: it stands on the minimise button while the dialog is a bar and on the
// maximise button while it fills the frame.
constexpr const char* kRestoreGlyph = "\uE676";
constexpr const char* kMaximiseGlyph = "\uE72D";

// Dialogs of 150 x 100 in a row at y 100 on the 1000 x 700 main frame, "a" at x 20, "b" at 180 and so
// on every 160 px, each with its normal geometry recorded as placed, as a drag would record it.
class MinimiseMaximiseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.LoadMainFrame()); }

    // The row position counts on across calls within a test, so a second call would not put
    // dialogs on top of earlier ones. The third dialog, for example, lands at x = 20 + 160 * 2 =
    // 340.
    void OpenRow(const std::vector<std::wstring>& ids, const std::wstring& container = std::wstring())
    {
        for (const std::wstring& id : ids) {
            const float x = 20 + 160 * static_cast<float>(row_++);
            page.Make(id, [&](ui::DialogExtend& dialog, const DocumentHandle& document) {
                if (!container.empty()) {
                    dialog.Build(document, Query(document, container));
                } else {
                    dialog.Build(document);
                }
                // The button added here is the one in the subtitle area, separate from the title's
                // own .close-btn; the closing test relies on that difference.
                dialog.SetSize(150, 100).AddCloseButton(L"Close").Open();
                dialog.SetOffset(Offset(x, 100));
            });
            // Setting size and offset from code does not record them, and without this call a
            // restored dialog would get zero for all four values.
            Record(id, x, 100, 150, 100);
        }
    }

    // Writes the four values that restoring reads back. They are position and size, not two
    // corners.
    void Record(const std::wstring& id, float x, float y, float width, float height)
    {
        page.With(id, [&](ui::DialogExtend&, auto&) {
            page.DialogBox(id)
                .Data(L"cur-x", x)
                .Data(L"cur-y", y)
                .Data(L"cur-width", width)
                .Data(L"cur-height", height);
        });
    }

    // One entry per slot in slot order, "1|" for taken and "0|" for free: "0|1|" means slot 0 is
    // free and slot 1 is in use.
    std::string MinList() { return Utility::ConvertString(page.MainFrameData(L"min-list").GetString()); }
    // Returned as a Variant because a dialog without a slot gives null, which has to stay distinct
    // from slot 0.
    Variant SlotOf(const std::wstring& id) { return page.DataOf(id, L".tessel-ui-dialog-extend", L"is-min-index"); }
    bool Flag(const std::wstring& id, const std::wstring& button, const std::wstring& name)
    {
        return page.DataOf(id, button, name).GetBool();
    }
    bool ContentHidden(const std::wstring& id)
    {
        bool hidden = false;
        page.OnPart(id, L".tessel-ui-dialog-extend-content", [&](Query content) { hidden = content.IsDisplayNone(); });
        return hidden;
    }
    // Whether the element of the selector in the dialog carries all the classes.
    bool Has(const std::wstring& id, const std::wstring& selector, const std::wstring& classes)
    {
        bool has = false;
        page.OnPart(id, selector, [&](Query found) { has = found.HasClass(classes); });
        return has;
    }
    bool LooksMinimised(const std::wstring& id)
    {
        return Has(id, L".tessel-ui-dialog-extend", L"tessel-ui-dialog-extend-min-status") &&
               Has(id, L".tessel-ui-dialog-extend-title",
                   L"tessel-ui-dialog-extend-title-min tessel-ui-dialog-extend-title-select-min") &&
               Has(id, L".tessel-ui-dialog-extend-title-right-buttons",
                   L"tessel-ui-dialog-extend-title-right-buttons-min "
                   L"tessel-ui-dialog-extend-title-right-buttons-select-min");
    }
    // Not simply the opposite of LooksMinimised: each class is looked up by itself, so a single
    // leftover fails the check, and a half-changed dialog fails both.
    bool LooksNormal(const std::wstring& id)
    {
        return !Has(id, L".tessel-ui-dialog-extend", L"tessel-ui-dialog-extend-min-status") &&
               !Has(id, L".tessel-ui-dialog-extend-title", L"tessel-ui-dialog-extend-title-min") &&
               !Has(id, L".tessel-ui-dialog-extend-title", L"tessel-ui-dialog-extend-title-select-min") &&
               !Has(id, L".tessel-ui-dialog-extend-title-right-buttons",
                    L"tessel-ui-dialog-extend-title-right-buttons-min") &&
               !Has(id, L".tessel-ui-dialog-extend-title-right-buttons",
                    L"tessel-ui-dialog-extend-title-right-buttons-select-min");
    }

    // The button toggles, so calling this on a dialog that is already a bar restores it. Maximise
    // works the same way.
    void Minimise(const std::wstring& id) { page.ClickPart(id, L".min-btn"); }
    void Maximise(const std::wstring& id) { page.ClickPart(id, L".max-btn"); }

    DockPage page;

private:
    int row_ = 0;
};

TEST_F(MinimiseMaximiseTest, TheFirstMinimiseMakesTheListAndABarAtTheBottomLeft)
{
    OpenRow({L"a"});
    Minimise(L"a");
    EXPECT_EQ(MinList(), "1|");
    EXPECT_EQ(page.MainFrameData(L"min-list-start-width").GetFloat(), 1000);
    EXPECT_EQ(page.MainFrameData(L"min-list-start-height").GetFloat(), 700);
    EXPECT_EQ(page.MainFrameData(L"min-list-start-x").GetFloat(), 0);
    // The first row starts 50 px above the bottom of the 700 px frame; with bars 40 px high,
    // ending at 690, a strip of 10 px stays free below.
    EXPECT_EQ(page.MainFrameData(L"min-list-start-y").GetFloat(), 650);
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 650, 200, 690));
    EXPECT_TRUE(ContentHidden(L"a"));
    EXPECT_EQ(page.PartText(L"a", L".min-btn"), kRestoreGlyph);
    EXPECT_EQ(page.PartText(L"a", L".max-btn"), kMaximiseGlyph);
    EXPECT_TRUE(Flag(L"a", L".min-btn", L"is-min"));
    EXPECT_FALSE(Flag(L"a", L".max-btn", L"is-max"));
    EXPECT_TRUE(SlotOf(L"a").IsInt());
    EXPECT_EQ(SlotOf(L"a").GetInt(), 0);
    EXPECT_TRUE(LooksMinimised(L"a"));
}

// Five bars of 200 px and a 1 px gap fill a row of the 1000 px main frame; the sixth starts the row
// above.
TEST_F(MinimiseMaximiseTest, BarsLineUpInColumnsOf201PxAndRowsGrowUpwards)
{
    const std::vector<std::wstring> ids = {L"a", L"b", L"c", L"d", L"e", L"f"};
    OpenRow(ids);
    // Slot i stands at x = 201 * (i % 5) and y = 650 - 40 * (i / 5): slot 4 at 804, slot 5 back at
    // 0 and up at 610. The five columns match 1000 / 200, the bar width without its gap; dividing
    // by 201 would give four.
    const std::vector<Spot> places = {{0, 650}, {201, 650}, {402, 650}, {603, 650}, {804, 650}, {0, 610}};
    const std::vector<std::string> lists = {"1|", "1|1|", "1|1|1|", "1|1|1|1|", "1|1|1|1|1|", "1|1|1|1|1|1|"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Minimise(ids[i]);
        EXPECT_EQ(MinList(), lists[i]) << i;
        EXPECT_EQ(SlotOf(ids[i]).GetInt(), static_cast<int>(i));
        EXPECT_EQ(page.BoxRect(ids[i]), Rect(places[i].first, places[i].second, places[i].first + 200,
                                             places[i].second + 40))
            << i;
    }
    // The start values stay those of the first claim.
    EXPECT_EQ(page.MainFrameData(L"min-list-start-y").GetFloat(), 650);
}

TEST_F(MinimiseMaximiseTest, ARestoredDialogFreesItsSlotForTheNextAndAFullListGrows)
{
    OpenRow({L"a", L"b", L"c", L"d"});
    Minimise(L"a");
    Minimise(L"b");
    // This second press restores "a". Its entry turns to 0 but stays in the list, because removing
    // it would shift the slot that "b" holds.
    Minimise(L"a");
    EXPECT_EQ(MinList(), "0|1|");
    EXPECT_TRUE(SlotOf(L"a").IsNull());

    // The lowest free slot is reused before the list grows, so "c" takes over the place of "a" at
    // the left edge.
    Minimise(L"c");
    EXPECT_EQ(MinList(), "1|1|");
    EXPECT_EQ(SlotOf(L"c").GetInt(), 0);
    EXPECT_EQ(TopLeft(page.BoxRect(L"c")), Spot(0, 650));

    // No entry is free any more, so a third one is appended; slot 2 lies at x = 2 * 201 = 402.
    Minimise(L"d");
    EXPECT_EQ(MinList(), "1|1|1|");
    EXPECT_EQ(SlotOf(L"d").GetInt(), 2);
    EXPECT_EQ(TopLeft(page.BoxRect(L"d")), Spot(402, 650));
}

TEST_F(MinimiseMaximiseTest, RestoringGivesBackTheRecordedGeometryTheContentAndTheGlyph)
{
    OpenRow({L"a", L"b"});
    // Recorded while minimised: the release of a press on a title button records the normal geometry.
    Minimise(L"b");
    // Replaces the geometry recorded by OpenRow, so the restore below must use the latest values:
    // 300 + 320 = 620 and 250 + 180 = 430 give the right and bottom edges.
    Record(L"b", 300, 250, 320, 180);
    Minimise(L"b");
    EXPECT_EQ(page.BoxRect(L"b"), Rect(300, 250, 620, 430));
    EXPECT_FALSE(ContentHidden(L"b"));
    EXPECT_EQ(page.PartText(L"b", L".min-btn"), kMinimiseGlyph);
    EXPECT_FALSE(Flag(L"b", L".min-btn", L"is-min"));
    EXPECT_TRUE(LooksNormal(L"b"));
    // Even the last entry is kept as a free one; the list does not shrink when nothing is
    // minimised.
    EXPECT_EQ(MinList(), "0|");
}

// Reached without a press, whose release would record the geometry.
TEST_F(MinimiseMaximiseTest, GeometryNeverRecordedRestoresToZero)
{
    // Built without OpenRow so that no geometry gets recorded; the 300 x 200 given to SetSize does
    // not count as recorded.
    page.Make(L"a", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
        dialog.Build(document).SetSize(300, 200).Open();
    });
    page.SendClick(L"a", L".min-btn");
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 650, 200, 690));
    page.SendClick(L"a", L".min-btn");
    // Collects left, top, width and height in that order from the styles of the box.
    std::vector<float> lengths;
    page.OnPart(L"a", L".tessel-ui-dialog-extend", [&](Query box) {
        for (const auto property : {cssom::CssPropertyName::Left, cssom::CssPropertyName::Top,
                                    cssom::CssPropertyName::Width, cssom::CssPropertyName::Height}) {
            lengths.push_back(box.Css(property).GetCssLength().value);
        }
    });
    EXPECT_THAT(lengths, ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(MinList(), "0|");
}

TEST_F(MinimiseMaximiseTest, AMainFrameNarrowerThanABarPlacesEverySlotInOneColumn)
{
    // Loads the page anew over the one from SetUp. No whole 200 px bar fits into 150 px, yet the
    // column count has to be at least one, so each slot starts its own row: 650, 610, 570.
    ASSERT_TRUE(page.LoadMainFrame("", ".main-frame { width: 150px; }"));
    OpenRow({L"a", L"b", L"c"});
    for (const wchar_t* id : {L"a", L"b", L"c"}) {
        Minimise(id);
    }
    EXPECT_EQ(page.MainFrameData(L"min-list-start-width").GetFloat(), 150);
    EXPECT_EQ(MinList(), "1|1|1|");
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(0, 650));
    EXPECT_EQ(TopLeft(page.BoxRect(L"b")), Spot(0, 610));
    EXPECT_EQ(TopLeft(page.BoxRect(L"c")), Spot(0, 570));
}

// The dialog opens in a main frame inside the page's: maximising covers the outer one, which also
// keeps the list of minimised dialogs.
TEST_F(MinimiseMaximiseTest, MaximisingCoversTheOutermostMainFrameAndPressingAgainRestores)
{
    // The inner frame is offset and smaller than the outer one, so the two cannot be mistaken for
    // each other in the rectangles checked below.
    ASSERT_TRUE(page.LoadMainFrame("<div id=\"inner\" class=\"main-frame\"></div>",
                                   "#inner { position: static; margin-left: 100px; margin-top: 100px; "
                                   "width: 400px; height: 300px; }"));
    OpenRow({L"a"}, L"#inner");
    int inInner = 0;
    // Makes sure the dialog really sits in the inner frame; otherwise covering the outer one would
    // prove nothing.
    page.OnShown(L"#inner",
                 [&](Query found) { inInner = found.Children(L".tessel-ui-dialog-extend-frame").GetLength(); });
    EXPECT_EQ(inInner, 1);

    Maximise(L"a");
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 0, 1000, 700));
    EXPECT_EQ(page.PartText(L"a", L".max-btn"), kRestoreGlyph);
    EXPECT_TRUE(Flag(L"a", L".max-btn", L"is-max"));

    Maximise(L"a");
    // Back to the geometry OpenRow recorded: 20 + 150 = 170 and 100 + 100 = 200.
    EXPECT_EQ(page.BoxRect(L"a"), Rect(20, 100, 170, 200));
    EXPECT_EQ(page.PartText(L"a", L".max-btn"), kMaximiseGlyph);
    EXPECT_FALSE(Flag(L"a", L".max-btn", L"is-max"));

    Minimise(L"a");
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 650, 200, 690));
    EXPECT_EQ(MinList(), "1|");
    EXPECT_TRUE(page.DataOf(std::wstring(), L"#inner", L"min-list").IsNull());
}

TEST_F(MinimiseMaximiseTest, MaximisingAMinimisedDialogFreesItsSlotAndResetsTheMinimiseButton)
{
    OpenRow({L"a"});
    Minimise(L"a");
    EXPECT_EQ(MinList(), "1|");
    // Goes from bar to full frame without a restore in between, so this one press has to undo
    // everything minimising did: slot, hidden content, glyph, flag and classes.
    Maximise(L"a");
    EXPECT_EQ(MinList(), "0|");
    EXPECT_TRUE(SlotOf(L"a").IsNull());
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 0, 1000, 700));
    EXPECT_FALSE(ContentHidden(L"a"));
    EXPECT_EQ(page.PartText(L"a", L".min-btn"), kMinimiseGlyph);
    EXPECT_FALSE(Flag(L"a", L".min-btn", L"is-min"));
    EXPECT_TRUE(LooksNormal(L"a"));

    // And minimising it again resets the maximise button.
    Minimise(L"a");
    // Still a single entry, since the slot freed by maximising is claimed again.
    EXPECT_EQ(MinList(), "1|");
    EXPECT_EQ(page.PartText(L"a", L".max-btn"), kMaximiseGlyph);
    EXPECT_FALSE(Flag(L"a", L".max-btn", L"is-max"));
    EXPECT_TRUE(LooksMinimised(L"a"));
}

TEST_F(MinimiseMaximiseTest, OnlyTheTitleCloseButtonFreesTheSlotOfAMinimisedDialog)
{
    OpenRow({L"a", L"b", L"c"});
    Minimise(L"a");
    Minimise(L"b");
    Minimise(L"c");
    page.ClickPart(L"a", L".close-btn");
    // The entry of "a" is only marked free, so "b" and "c" keep slots 1 and 2 and their bars need
    // not move.
    EXPECT_EQ(MinList(), "0|1|1|");
    EXPECT_TRUE(SlotOf(L"a").IsNull());
    EXPECT_EQ(page.Count(L"#a"), 0);

    // Closing from code takes the dialog out of the page but leaves its slot marked as taken, as
    // the unchanged list below shows.
    page.With(L"b", [](ui::DialogExtend& dialog, auto&) { dialog.Close(); });
    EXPECT_EQ(page.Count(L"#b"), 0);
    // The added close button lies below the bar's title, out of sight.
    page.SendClick(L"c", L".tessel-ui-dialog-extend-subtitle-button");
    EXPECT_EQ(page.Count(L"#c"), 0);
    EXPECT_EQ(MinList(), "0|1|1|");
    // The slot number can still be read after closing, although the dialog is no longer found in
    // the page.
    EXPECT_EQ(SlotOf(L"b").GetInt(), 1);
    EXPECT_EQ(SlotOf(L"c").GetInt(), 2);
}

}  // namespace
}  // namespace norvane::tessel::test
