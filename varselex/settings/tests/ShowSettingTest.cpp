/*
 * Drives the display page of the settings dialog inside the loaded main form and checks its font,
 * size, big-order and colour controls. A test first puts values into storage, then opens the
 * dialog, which reads them; it works the controls by clicks and typed text, and looks at storage,
 * flushes, events and hints afterwards. Edits live in the controls until a save, so many tests
 * read a control and its stored key side by side. The colour tables tie each item to its key, its
 * default and the preview elements that must follow it.
 */
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Color.h"
#include "varselex/settings/tests/SettingsPage.h"

#include <marlet/sim/Universe.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kPage = L"show-setting";
constexpr const wchar_t* kFont = L"#show-setting-font-type-drop-down";
constexpr const wchar_t* kSize = L"#show-setting-font-size-drop-down";
constexpr const wchar_t* kBigOrder = L".color-setting-big-hands";

// A colour item, its key, its default and one preview element it colours, with the property.
struct ColourRow {
    // The element's id without the "#"; the tests put it in front when they build a selector.
    const wchar_t* item;
    // The spelling is part of the stored data and must match the page's key letter for letter, odd
    // as it looks.
    const wchar_t* key;
    // Six upper-case digits after the "#", since it is compared as text both with what Hex returns
    // and with the "select-color" attribute.
    const char* defaultColour;
    const wchar_t* preview;
    // Background for the first row, text colour for the others; it holds for every preview element
    // of the row, while the item itself is checked by its background.
    cssom::CssPropertyName property;
};

// The order matters: kPreviews names rows by their index here, Defaults returns the colours in
// this order, and tests change single entries by number. So {".case-line-four-3", 2} belongs to
// Grow_Color, and colours[0] is the background. A row put in the middle shifts all of these.
const ColourRow kColours[] = {
    {L"color-setting-item-background-color", L"Backgrand_Color", "#000000", L".color-setting-right",
     cssom::CssPropertyName::BackgroundColor},
    {L"color-setting-item-label", L"Lable_Color", "#7D7D7D", L".case-line-five-1-1", cssom::CssPropertyName::Color},
    {L"color-setting-item-rise", L"Grow_Color", "#FF5C5C", L".case-line-four-4", cssom::CssPropertyName::Color},
    {L"color-setting-item-fall", L"Drop_Color", "#39E365", L".case-line-five-3", cssom::CssPropertyName::Color},
    {L"color-setting-item-big-buy", L"Big_Buy_Color", "#AA46AA", L".case-line-five-4", cssom::CssPropertyName::Color},
    {L"color-setting-item-big-sell", L"Big_Sell_Color", "#00876E", L".case-line-one-4", cssom::CssPropertyName::Color},
    {L"color-setting-item-steady", L"Equal_Color", "#C8C8C8", L".case-line-two-3", cssom::CssPropertyName::Color},
    {L"color-setting-item-stock-name", L"Stock_Name_Color", "#F7FDA6", L".case-line-one-1", cssom::CssPropertyName::Color},
    {L"color-setting-item-total", L"Totall_Money_Color", "#00FFFF", L".case-line-five-1-2", cssom::CssPropertyName::Color},
    {L"color-setting-item-time", L"Time_Color", "#A5A5A5", L".case-line-three-2", cssom::CssPropertyName::Color},
};

// Every preview element of the colour table, with the row it belongs to.
const std::vector<std::pair<const wchar_t*, int>> kPreviews = {
    {L".color-setting-right", 0},  {L".case-line-two-1-1", 1},   {L".case-line-three-1-1", 1}, {L".case-line-four-1-1", 1},
    {L".case-line-five-1-1", 1},   {L".case-line-two-1-2", 2},   {L".case-line-two-1-4", 2},   {L".case-line-three-3", 2},
    {L".case-line-four-3", 2},     {L".case-line-four-4", 2},    {L".case-line-four-1-2", 3},  {L".case-line-four-1-4", 3},
    {L".case-line-five-3", 3},     {L".case-line-five-4", 4},    {L".case-line-one-4", 5},     {L".case-line-three-1-2", 6},
    {L".case-line-three-1-3", 6},  {L".case-line-three-4", 6},   {L".case-line-four-1-3", 6},  {L".case-line-one-3", 6},
    {L".case-line-two-3", 6},      {L".case-line-one-1", 7},     {L".case-line-five-1-2", 8},  {L".case-line-one-2", 9},
    {L".case-line-two-2", 9},      {L".case-line-three-2", 9},   {L".case-line-four-2", 9},    {L".case-line-five-2", 9},
};

// The three keys that are no colours, followed by the ten of kColours.
const wchar_t* const kKeys[] = {L"DisplaySet_WordType", L"FontSize", L"LargeOrderNumber", L"Backgrand_Color",
                                L"Lable_Color", L"Grow_Color", L"Drop_Color", L"Big_Buy_Color", L"Big_Sell_Color",
                                L"Equal_Color", L"Stock_Name_Color", L"Totall_Money_Color", L"Time_Color"};

// Scales each component from 0..1 to 0..255 and rounds it by adding a half before the cast cuts
// the fraction. 125 of 255 is stored as about 0.4902 and may scale back to 124.9999; with the half
// it still gives 125, "7D". Alpha is left out.
std::string Hex(const Color& colour)
{
    // Room for the "#", six digits and the closing null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<int>(colour.r * 255 + 0.5f),
                  static_cast<int>(colour.g * 255 + 0.5f), static_cast<int>(colour.b * 255 + 0.5f));
    return text;
}

// Every test gets its own page, and with it its own program folder, so values stored by one test
// do not reach the next.
class ShowSettingTest : public ::testing::Test {
protected:
    // The colour the element shows inline through the property, "#RRGGBB"; empty when none is set.
    std::string Inline(const std::wstring& selector, cssom::CssPropertyName property)
    {
        // Stays empty unless the first match has a value for the property, so a preview that lost
        // its inline colour fails the comparison with an "#RRGGBB" text.
        std::string colour;
        page.InPage(kPage, selector, [&](Query found) {
            const Variant value = found.Eq(0).Css(property);
            if (!value.IsNull()) {
                colour = Hex(value.GetColor());
            }
        });
        return colour;
    }
    // Each colour item's "select-color", its own background and its row's preview colours.
    void ExpectColours(const std::vector<std::string>& colours)
    {
        // The list must hold an entry for every row of kColours, in that order; it is indexed
        // without a check.
        for (std::size_t row = 0; row < std::size(kColours); ++row) {
            SCOPED_TRACE(Narrow(kColours[row].item));
            const std::wstring id = std::wstring(L"#") + kColours[row].item;
            EXPECT_EQ(Narrow(page.AttrInPage(kPage, id, L"select-color")), colours[row]);
            EXPECT_EQ(Inline(id, cssom::CssPropertyName::BackgroundColor), colours[row]);
        }
        // A row can colour several elements: the label colour has four, the background one. Going
        // through all of them catches a change that reaches only some.
        for (const auto& [preview, row] : kPreviews) {
            SCOPED_TRACE(Narrow(preview));
            EXPECT_EQ(Inline(preview, kColours[row].property), colours[static_cast<std::size_t>(row)]);
        }
    }
    std::vector<std::string> Defaults()
    {
        // A fresh list on each call, which tests then alter entry by entry to describe what they
        // expect.
        std::vector<std::string> defaults;
        for (const ColourRow& row : kColours) {
            defaults.push_back(row.defaultColour);
        }
        return defaults;
    }
    std::string BigOrder()
    {
        std::wstring value;
        // Reads what the field holds now, which differs from the stored number until a save.
        page.InPage(kPage, kBigOrder, [&](Query field) { value = field.Val(); });
        return Narrow(value);
    }
    void Choose(const wchar_t* item, const std::wstring& reply)
    {
        // The reply has to be in place before the click, because the click is what asks for the
        // colour. With no reply the dialog counts as cancelled.
        page.harness.nativeCalls().Answer(L"/open-color-dialog", L"", reply);
        page.ClickInPage(kPage, std::wstring(L"#") + item);
    }

    SettingsPage page;
};

TEST_F(ShowSettingTest, EmptyStorageShowsTheDefaultsAndStoresNothing)
{
    ASSERT_TRUE(page.LoadAndOpen());
    EXPECT_EQ(Narrow(page.DropDownText(kPage, kFont)), "微软雅黑");
    EXPECT_EQ(Narrow(page.DropDownText(kPage, kSize)), "15");
    // The attribute holds the entry's position, not its text: size position 1 is the one shown as
    // "15".
    EXPECT_EQ(page.AttrInPage(kPage, kFont, L"select-id"), L"0");
    EXPECT_EQ(page.AttrInPage(kPage, kSize, L"select-id"), L"1");
    ExpectColours(Defaults());
    EXPECT_EQ(BigOrder(), "500");
    for (const wchar_t* key : kKeys) {
        // An empty result alone does not tell a missing key from one stored empty; the flush count
        // below adds that nothing was written out.
        EXPECT_EQ(SettingsPage::Stored(key), L"") << Narrow(key);
    }
    EXPECT_EQ(page.flushes.Take(), 0);
    // The one part of the page shows, named by its selected label.
    EXPECT_FALSE(page.HiddenInPage(kPage, L".show-setting-frame-right-board-page"));
}

TEST_F(ShowSettingTest, StoredValuesShowAndAStoredSizeOfNoEntryIsSavedBack)
{
    // Stored before the dialog opens, since opening is when the page takes its values from
    // storage.
    SettingsPage::Store(L"DisplaySet_WordType", L"3");
    // The size list has five entries, positions 0 to 4, so 9 matches none of them.
    SettingsPage::Store(L"FontSize", L"9");
    SettingsPage::Store(L"Grow_Color", L"#123456");
    SettingsPage::Store(L"Time_Color", L"not a colour");
    SettingsPage::Store(L"LargeOrderNumber", L"800");
    ASSERT_TRUE(page.LoadAndOpen());
    EXPECT_EQ(Narrow(page.DropDownText(kPage, kFont)), "新宋体");
    EXPECT_EQ(page.AttrInPage(kPage, kSize, L"select-id"), L"9");
    EXPECT_EQ(BigOrder(), "800");
    std::vector<std::string> colours = Defaults();
    colours[2] = "#123456";
    EXPECT_EQ(Inline(L"#color-setting-item-rise", cssom::CssPropertyName::BackgroundColor), "#123456");
    EXPECT_EQ(Inline(L".case-line-four-3", cssom::CssPropertyName::Color), "#123456");
    // A text that is no colour shows black and is kept as it is.
    EXPECT_EQ(page.AttrInPage(kPage, L"#color-setting-item-time", L"select-color"), L"not a colour");
    EXPECT_EQ(Inline(L".case-line-one-2", cssom::CssPropertyName::Color), "#000000");

    // No control was touched, so this shows that a save passes on unusual values as they are and
    // does not put defaults in their place.
    page.Save();
    EXPECT_EQ(SettingsPage::Stored(L"FontSize"), L"9");
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySet_WordType"), L"3");
    EXPECT_EQ(SettingsPage::Stored(L"Time_Color"), L"not a colour");
}

TEST(ShowSettingSaveTest, ASaveWritesTheThirteenKeysFlushesOnceBroadcastsClosesAndHints)
{
    // Only the exact text "false" turns the hint off; an empty value and "False" with a capital
    // still show it. Each value needs a new page, which is why this test does without the fixture.
    for (const wchar_t* tips : {L"", L"true", L"False", L"false"}) {
        SCOPED_TRACE(Narrow(tips));
        SettingsPage page;
        SettingsPage::Store(L"DisplaySet_Is_Show_Tips", tips);
        ASSERT_TRUE(page.LoadAndOpen());
        page.Save();
        const std::map<std::wstring, std::wstring> disk = page.StoredOnDisk();
        const std::map<std::wstring, std::wstring> expected = {
            {L"DisplaySet_WordType", L"0"},      {L"FontSize", L"1"},           {L"LargeOrderNumber", L"500"},
            {L"Backgrand_Color", L"#000000"},    {L"Lable_Color", L"#7D7D7D"},  {L"Grow_Color", L"#FF5C5C"},
            {L"Drop_Color", L"#39E365"},         {L"Big_Buy_Color", L"#AA46AA"}, {L"Big_Sell_Color", L"#00876E"},
            {L"Equal_Color", L"#C8C8C8"},        {L"Stock_Name_Color", L"#F7FDA6"}, {L"Totall_Money_Color", L"#00FFFF"},
            {L"Time_Color", L"#A5A5A5"},
        };
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(SettingsPage::Stored(key), value) << Narrow(key);
            // Must stop the test when the key is missing, because at() below would throw.
            ASSERT_EQ(disk.count(key), 1u) << Narrow(key);
            EXPECT_EQ(disk.at(key), value) << Narrow(key);
        }
        // The count runs from the page's construction, so the tips value stored above and the
        // thirteen keys together cost a single flush.
        EXPECT_EQ(page.flushes.Take(), 1);
        EXPECT_FALSE(std::filesystem::exists(page.program.File("/local-storage"))) << "encrypted again";
        // The order is checked too: the boards are told of the change before the dialog closes.
        // The trailing space in both lines stands before an empty message or parameter.
        EXPECT_THAT(page.Heard(), ElementsAre("broadcast /quotation-board/seetting-change ",
                                                "event /close-dialogExtend-general-setting "));
        EXPECT_FALSE(page.IsOpen());
        if (std::wstring(tips) == L"false") {
            EXPECT_THAT(page.Hints(), IsEmpty());
        } else {
            EXPECT_THAT(page.Hints(), ElementsAre("提示|显示设置保存成功！"));
        }
    }
}

// Characters other than 0 to 9 are dropped one by one and the rest is kept: "12a3" gives "123" and
// "-5.5" gives "55". Full-width digits do not count, so of the four in the third case only the
// plain 3 remains. Past eight digits the field takes no more, so the 9 of "123456789" is lost.
TEST_F(ShowSettingTest, TheBigOrderFieldKeepsUpToEightAsciiDigits)
{
    ASSERT_TRUE(page.LoadAndOpen());
    struct Case {
        const wchar_t* typed;
        const char* kept;
    } const cases[] = {
        {L"12a3", "123"},
        {L"123456789", "12345678"},
        {L"１２3４", "3"},
        {L"-5.5", "55"},
        {L"", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.typed));
        // Emptied first, or the text of the case before would stay in front of the new one and use
        // up its eight places.
        page.InPage(kPage, kBigOrder, [](Query field) { field.Val(L""); });
        page.ClickInPage(kPage, kBigOrder);
        page.harness.Type(test.typed);
        EXPECT_EQ(BigOrder(), test.kept);
    }
    // A pasted text comes as one input.
    page.InPage(kPage, kBigOrder, [](Query field) {
        field.Val(L"98765432100");
    });
    // The typed key makes the field judge its whole content, the eleven digits set above included,
    // and the first eight stay.
    page.harness.Type(L"1");
    EXPECT_EQ(BigOrder(), "98765432");
    // An empty field is saved empty; the next opening shows 500 again.
    page.InPage(kPage, kBigOrder, [](Query field) { field.Val(L""); });
    page.Save();
    EXPECT_EQ(SettingsPage::Stored(L"LargeOrderNumber"), L"");
    // The save has closed the dialog, so it is opened again; a number stored empty is treated like
    // one never stored.
    page.Open();
    EXPECT_EQ(BigOrder(), "500");
}

TEST_F(ShowSettingTest, AChosenColourShowsAtOnceAndACancelledDialogChangesNothing)
{
    ASSERT_TRUE(page.LoadAndOpen());
    // Throws away the calls made while loading and opening, so that the next Take holds only those
    // that follow the click.
    page.harness.nativeCalls().Take();
    // Without an answer the dialog was cancelled.
    page.ClickInPage(kPage, L"#color-setting-item-label");
    // Lets outstanding work finish first, so that a late colour change would still be seen by the
    // check below.
    page.harness.RunUntilIdle();
    ExpectColours(Defaults());
    std::vector<NativeCallRecorder::Call> colourDialogs;
    for (const NativeCallRecorder::Call& call : page.harness.nativeCalls().Take()) {
        // Calls without a name are passed over; only named ones count towards the single dialog
        // expected.
        if (!call.name.empty()) {
            colourDialogs.push_back(call);
        }
    }
    EXPECT_THAT(colourDialogs, ElementsAre(NativeCallRecorder::Call{L"/open-color-dialog", L""}));

    Choose(L"color-setting-item-background-color", L"#FF8000");
    std::vector<std::string> colours = Defaults();
    colours[0] = "#FF8000";
    // One choice must change the background row alone, the other nine still showing their
    // defaults.
    ExpectColours(colours);
    // Starts at 1 so that the background keeps #FF8000 while all others turn #0A0B0C; the check
    // after the loop then shows that no later choice overwrote it.
    for (std::size_t row = 1; row < std::size(kColours); ++row) {
        SCOPED_TRACE(Narrow(kColours[row].item));
        Choose(kColours[row].item, L"#0A0B0C");
        colours[row] = "#0A0B0C";
    }
    ExpectColours(colours);
    EXPECT_EQ(SettingsPage::Stored(L"Backgrand_Color"), L"") << "stored only by a save";
    page.Save();
    EXPECT_EQ(SettingsPage::Stored(L"Backgrand_Color"), L"#FF8000");
    EXPECT_EQ(SettingsPage::Stored(L"Time_Color"), L"#0A0B0C");
}

TEST_F(ShowSettingTest, RestorePutsTheDefaultsIntoTheControlsAndStoresNothing)
{
    // All four values differ from the defaults, position 2 against 0, 4 against 1 and 7 against
    // 500, so a restore that skipped one of them would show.
    SettingsPage::Store(L"DisplaySet_WordType", L"2");
    SettingsPage::Store(L"FontSize", L"4");
    SettingsPage::Store(L"Drop_Color", L"#010203");
    SettingsPage::Store(L"LargeOrderNumber", L"7");
    ASSERT_TRUE(page.LoadAndOpen());
    page.ClickInShell(L".general-setting-bottom-restore-default");
    EXPECT_EQ(Narrow(page.DropDownText(kPage, kFont)), "微软雅黑");
    EXPECT_EQ(Narrow(page.DropDownText(kPage, kSize)), "15");
    ExpectColours(Defaults());
    EXPECT_EQ(BigOrder(), "500");
    for (const auto& [key, value] : {std::pair{L"DisplaySet_WordType", L"2"}, std::pair{L"FontSize", L"4"},
                                     std::pair{L"Drop_Color", L"#010203"}, std::pair{L"LargeOrderNumber", L"7"}}) {
        // Storage must still hold what was put there before, not the defaults now in the controls.
        EXPECT_EQ(SettingsPage::Stored(key), value) << Narrow(key);
    }
    // The four values stored above came after the counter was made, so none of them has caused a
    // flush either.
    EXPECT_EQ(page.flushes.Take(), 0);
    // Closed without a save: the next opening shows the stored values again.
    page.ClickInShell(L".general-setting-bottom-cancel");
    page.Open();
    EXPECT_EQ(Narrow(page.DropDownText(kPage, kFont)), "楷体");
    EXPECT_EQ(BigOrder(), "7");
}

TEST_F(ShowSettingTest, AFontChoiceIsHeldInTheDropDownUntilTheSave)
{
    ASSERT_TRUE(page.LoadAndOpen());
    page.ClickInPage(kPage, kSize);
    // The list opens in the drop-down's popup: its fourth entry is "13".
    page.InPage(kPage, kSize, [](Query dropDown) {
        // The drop-down keeps its popup in a shadow tree of its own, below the page's; without
        // this call Find would not reach the entries. Each callback gets its own Query, so the
        // call is repeated in the next one.
        dropDown.SetShadowRootMode(true);
        EXPECT_EQ(dropDown.Find(L".drop-down-pop-item").GetLength(), 5);
    });
    Rect item;
    page.InPage(kPage, kSize, [&](Query dropDown) {
        dropDown.SetShadowRootMode(true);
        // Counted from zero, so 3 is the fourth entry and also the "select-id" expected after the
        // click.
        item = dropDown.Find(L".drop-down-pop-item").Eq(3).OffsetRect();
    });
    page.harness.Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    EXPECT_EQ(page.AttrInPage(kPage, kSize, L"select-id"), L"3");
    EXPECT_EQ(SettingsPage::Stored(L"FontSize"), L"");
    page.Save();
    EXPECT_EQ(SettingsPage::Stored(L"FontSize"), L"3");
}

TEST_F(ShowSettingTest, TheCheckBoxTogglesItsLookOnly)
{
    ASSERT_TRUE(page.LoadAndOpen());
    // The box's class and the visibility of its mark, read together because a click has to move
    // both.
    const auto state = [&] {
        return std::pair{page.HasClassInPage(kPage, L".show-setting-checkbox", L"show-setting-checkbox-select"),
                         !page.HiddenInPage(kPage, L".checkbox-select")};
    };
    const auto first = state();
    page.ClickInPage(kPage, L".show-setting-checkbox");
    // The starting state is not assumed. Both halves are compared with the opposite of the first
    // class state, so from unselected the pair must be true and true, which also proves that class
    // and mark agree.
    EXPECT_EQ(state(), std::pair(!first.first, !first.first));
    page.ClickInPage(kPage, L".show-setting-checkbox");
    EXPECT_EQ(state().first, first.first);
    // This is the first call, so it covers everything since loading: neither opening the page nor
    // toggling the box sent a broadcast or an event to the body.
    EXPECT_THAT(page.Heard(), IsEmpty());
}

// The seed of the simulated feed in the program's shipped settings: the universe the program shows.
std::uint64_t ConfiguredSeed(const std::filesystem::path& ini)
{
    std::ifstream in(ini);
    std::string line;
    bool simulation = false;
    while (std::getline(in, line)) {
        if (line.starts_with("[")) {
            // Each section head sets the flag anew, so a "seed" line counts only between
            // "[simulation]" and the next head.
            simulation = line.starts_with("[simulation]");
        } else if (simulation && line.starts_with("seed")) {
            // Takes what follows the "=": "seed = 7" leaves " 7", and stoull skips the blank and
            // returns 7. The first such line decides.
            return std::stoull(line.substr(line.find('=') + 1));
        }
    }
    // A settings file that cannot be opened ends here as well, as the loop then reads no line. The
    // failure does not stop the test, which goes on with seed 0.
    ADD_FAILURE() << ini << " names no seed";
    return 0;
}

TEST_F(ShowSettingTest, ThePreviewNamesTheSimulatedStockOfItsCode)
{
    ASSERT_TRUE(page.LoadAndOpen());
    // Built from the seed the program itself is configured with, so both name their stocks alike,
    // and a new seed in the settings needs no change here.
    const tolm::sim::Universe universe(ConfiguredSeed(page.program.File("/config/dornsdk.ini")));
    const tolm::sim::Instrument* stock = universe.find("SH", "600000");
    // Ends the test before the null pointer would be followed below.
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(Narrow(page.TextInPage(kPage, L".case-line-one-1")), stock->name);
}

}  // namespace
}  // namespace norvane::tessel::test
