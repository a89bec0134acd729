/*
 * Stores settings as text, lets the board read them and checks the resulting fonts, widths,
 * colours and refresh calls. Items are stored after the page is built and before Load, which
 * applies them; later changes take effect through a broadcast. Many cases hold empty or odd text,
 * because each setting has its own rule for what it cannot read: a default, another item, or the
 * text itself.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using ::testing::ElementsAre;

std::wstring Stored(const wchar_t* key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

// The inline width of the first board, as text.
std::string BoardWidth(QuoteBoardPage& page)
{
    std::string text;
    page.harness.OnShown(L"market-quotation-board", [&](Query boards) {
        const Variant width = boards.Eq(0).Css(CssPropertyName::Width);
        // The fraction is cut off, not rounded, and "px" is added whatever the unit is. A width
        // that is no length gives "none", so the comparison fails with a readable text.
        text = width.IsCssLength() ? std::to_string(static_cast<int>(width.GetCssLength().value)) + "px" : "none";
    });
    return text;
}

TEST(QuoteBoardSettings, FontSizeScalesFontsInputsAndTheBoardWidth)
{
    // Font size 4 gives 12px where the default is 15px, and the board shrinks in the same ratio:
    // 480 * 12 / 15 = 384. The board without the step-trade pane is 282 wide by default, and 282 *
    // 12 / 15 = 225.6 reads as 225.
    for (const auto& [stepTrade, width, left] :
         {std::tuple<const wchar_t*, const char*, const char*>{L"1", "384px", "58%"}, {L"0", "225px", "100%"}}) {
        QuoteBoardPage page;
        QuoteBoardPage::Store(L"FontSize", L"4");
        QuoteBoardPage::Store(L"DisplayTransactionByTransaction", stepTrade);
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.Length(L".pankou-font-change", CssPropertyName::FontSize), "12px");
        EXPECT_EQ(page.Length(L".list-font-change", CssPropertyName::FontSize), "12px");
        EXPECT_EQ(page.Length(L".market-quotation-panel-content-left-top", CssPropertyName::FontSize), "13px");
        EXPECT_EQ(page.Length(L".market-quotation-panel-content-left-pankou-frame", CssPropertyName::FontSize), "9px");
        EXPECT_EQ(page.Length(kTradeList, CssPropertyName::FontSize), "10px");
        EXPECT_EQ(page.Length(L".quick-macro-content-center-input1", CssPropertyName::Width), "145px");
        EXPECT_EQ(page.Length(L".quick-macro-input-content", CssPropertyName::Width), "145px");
        EXPECT_EQ(BoardWidth(page), width);
        EXPECT_EQ(page.Length(L".market-quotation-panel-content-left", CssPropertyName::Width), left);
        EXPECT_EQ(page.IsHidden(L".market-quotation-panel-content-right"), std::wstring(stepTrade) == L"0");
        EXPECT_EQ(page.IsHidden(L".market-quotation-panel-content-left-head-button"), std::wstring(stepTrade) == L"1");
    }
}

TEST(QuoteBoardSettings, ItemsThatAreNoNumbersTakeTheirDefaults)
{
    QuoteBoardPage page;
    // The text starts with a valid number but is rejected as a whole; reading the leading 4 would
    // give 12px instead of the default 15px.
    QuoteBoardPage::Store(L"FontSize", L"4px");
    QuoteBoardPage::Store(L"RefreshStepTradeFrequency", L"fast");
    ASSERT_TRUE(page.Load());
    EXPECT_EQ(page.Length(L".pankou-font-change", CssPropertyName::FontSize), "15px");
    EXPECT_EQ(BoardWidth(page), "480px");
    // ElementsAre fixes both the order and the number of calls: SH, SZ, then STEP_TRADE. The two
    // markets have no item stored and get 0, while "fast" becomes 10.
    EXPECT_THAT(page.Calls("SetRefreshFrequency"), ElementsAre("SetRefreshFrequency(SH, 0)", "SetRefreshFrequency(SZ, 0)",
                                                               "SetRefreshFrequency(STEP_TRADE, 10)"));
    EXPECT_EQ(page.log.Find("DisplaySet_RefreshStepTradeFrequency = 10").size(), 1u);
}

// The large-order threshold: a direction-1 trade below it shows in the rise colour, one at it in the
// large-buy colour.
TEST(QuoteBoardSettings, LongLargeOrderNumbersAreCappedAndOthersReadAsFiveHundred)
{
    // The two volumes of a case enclose the threshold from both sides. "12345678" acts as 1000000,
    // so 999999 is still an ordinary trade, and empty text and "many" act as 500.
    struct Case {
        const wchar_t* item;
        std::int64_t below;
        std::int64_t at;
    } const cases[] = {{L"12345678", 999999, 1000000}, {L"", 499, 500}, {L"many", 499, 500}, {L"2000", 1999, 2000}};
    for (const Case& test : cases) {
        QuoteBoardPage page;
        QuoteBoardPage::Store(L"LargeOrderNumber", test.item);
        QuoteBoardPage::Store(L"Big_Buy_Color", L"#123456");
        ASSERT_TRUE(page.Load());
        page.Show(0, L"SH", L"600000");
        ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:30:00", 10.01, test.below)));
        ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:30:01", 10.01, test.at)));
        // Rows are in order of arrival: row 0 holds the trade below the threshold and row 1 the
        // one at it.
        EXPECT_EQ(page.Colour(kTradeList, {0, 2}), kRiseColour) << Utility::ConvertString(test.item);
        EXPECT_EQ(page.Colour(kTradeList, {1, 2}), "#123456") << Utility::ConvertString(test.item);
    }
}

TEST(QuoteBoardSettings, SnapshotPeriodsFollowTheTableAndShenzhenFallsBackToShanghai)
{
    QuoteBoardPage page;
    ASSERT_TRUE(page.Load());
    // The item is a key into a table, not a period: "5" gives 1000 and "7" gives 3000. Unknown
    // keys give 0, and "01" is one of them, so the text is matched and not its number. An SZ item
    // that is empty or "x" takes the SH result, as in "4" with "x", which gives 500 for both.
    struct Case {
        const wchar_t* sh;
        const wchar_t* sz;
        const char* shPeriod;
        const char* szPeriod;
    } const cases[] = {
        {L"5", L"", "1000", "1000"}, {L"", L"", "0", "0"},   {L"7", L"1", "3000", "100"},
        {L"9", L"", "0", "0"},       {L"4", L"x", "500", "500"}, {L"01", L"3", "0", "300"},
    };
    for (const Case& test : cases) {
        QuoteBoardPage::Store(L"RefreshSnapshotFrequencySH", test.sh);
        QuoteBoardPage::Store(L"RefreshSnapshotFrequencySZ", test.sz);
        QuoteBoardPage::Store(L"RefreshStepTradeFrequency", L"250");
        page.ClearCalls();
        // The page is loaded once; this broadcast makes the board read the items again for each
        // case. The uri has to match the board's spelling letter for letter.
        page.Broadcast(L"/quotation-board/seetting-change", L"");
        EXPECT_THAT(page.Calls("SetRefreshFrequency"),
                    ElementsAre("SetRefreshFrequency(SH, " + std::string(test.shPeriod) + ")",
                                "SetRefreshFrequency(SZ, " + std::string(test.szPeriod) + ")",
                                "SetRefreshFrequency(STEP_TRADE, 250)"))
            << Utility::ConvertString(test.sh) << "/" << Utility::ConvertString(test.sz);
    }
}

TEST(QuoteBoardSettings, TheMigrationFillsEmptyPeriodItemsOnly)
{
    // In the second case the old "3" goes to the empty SH item while SZ keeps its "2". With no old
    // value the two markets become "0". An empty step-trade item becomes "10" and never takes the
    // old value.
    struct Case {
        const wchar_t* old;
        const wchar_t* sh;
        const wchar_t* sz;
        const wchar_t* stepTrade;
        std::vector<std::wstring> after;
    } const cases[] = {
        {L"", L"", L"", L"", {L"0", L"0", L"10"}},
        {L"3", L"", L"2", L"", {L"3", L"2", L"10"}},
        {L"6", L"1", L"", L"25", {L"1", L"6", L"25"}},
    };
    for (const Case& test : cases) {
        // Gives each case its own backends. The migration is static and works on the stored items,
        // so no page is loaded.
        const FakeBackends reset;
        QuoteBoardPage::Store(L"RefreshSnapshotFrequency", test.old);
        QuoteBoardPage::Store(L"RefreshSnapshotFrequencySH", test.sh);
        QuoteBoardPage::Store(L"RefreshSnapshotFrequencySZ", test.sz);
        QuoteBoardPage::Store(L"RefreshStepTradeFrequency", test.stepTrade);
        MarketQuotationBoardElement::MigrateRefreshSetting();
        EXPECT_EQ((std::vector<std::wstring>{Stored(L"RefreshSnapshotFrequencySH"), Stored(L"RefreshSnapshotFrequencySZ"),
                                             Stored(L"RefreshStepTradeFrequency")}),
                  test.after)
            << Utility::ConvertString(test.old);
        // The old item is copied, not moved, so it still holds its text afterwards.
        EXPECT_EQ(Stored(L"RefreshSnapshotFrequency"), test.old);
    }
}

TEST(QuoteBoardSettings, TheQueueDepthFamilyAndColoursComeFromTheirItems)
{
    // The quantity picks the header, and both "1" and empty text mean 50. The word type is a key
    // for some texts, such as "2" for KaiTi; a text without an entry is used as the family name
    // itself, which is why "5" comes back as "5" and Arial works.
    struct Case {
        const wchar_t* quantity;
        const wchar_t* wordType;
        const wchar_t* header;
        const wchar_t* family;
    } const cases[] = {
        {L"2", L"Arial", L"前笔", L"Arial"},
        {L"0", L"2", L"前20笔", L"KaiTi"},
        {L"", L"", L"前50笔", L"Microsoft YaHei"},
        {L"1", L"4", L"前50笔", L"STKaiti"},
        {L"1", L"5", L"前50笔", L"5"},
    };
    for (const Case& test : cases) {
        QuoteBoardPage page;
        QuoteBoardPage::Store(L"DisplayEntrustedQuantity", test.quantity);
        QuoteBoardPage::Store(L"DisplaySet_WordType", test.wordType);
        QuoteBoardPage::Store(L"Lable_Color", L"#102030");
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-left-top", {3}), test.header);
        EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-right-top", {3}), test.header);
        std::wstring family;
        page.OnBoard(0, [&](Query board) { family = board.Find(L".pankou-font-change").Css(CssPropertyName::FontFamily).GetString(); });
        EXPECT_EQ(family, test.family) << Utility::ConvertString(test.wordType);
        EXPECT_EQ(page.Colour(L".market-quotation-panel-content-left-pankou-label"), "#102030");
        EXPECT_EQ(page.Colour(L".market-quotation-panel-content-left-pankou-label-right"), "#102030");
        // The stock code and the total keep their own colours: the stored label colour must not
        // spread beyond the labels.
        EXPECT_EQ(page.Colour(L".market-quotation-panel-content-stock-code"), "#F7FDA6");
        EXPECT_EQ(page.Colour(L".totalsellvalue"), "#00FFFF");
    }
}

TEST(QuoteBoardSettings, TheAverageLinesFollowTheirItemAtConnectionAndOnItsBroadcast)
{
    QuoteBoardPage page;
    ASSERT_TRUE(page.Load());
    // With nothing stored the lines start hidden. This differs from the broadcast below, where an
    // empty item shows them.
    EXPECT_EQ(page.Attr(0, L"param-avgbid"), L"false");
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-content-left-sale"));
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-content-left-buy"));
    // On the broadcast just the text "false" hides the lines, so "maybe" counts as shown. That
    // case comes last, when the lines are visible and hiding them is a real change.
    for (const auto& [item, shown] : {std::pair<const wchar_t*, bool>{L"true", true}, {L"", true}, {L"maybe", true},
                                      {L"false", false}}) {
        QuoteBoardPage::Store(L"DisplaySet_Is_Show_Avgbid", item);
        page.Broadcast(L"/quotation-board/avgbidtable-change", L"");
        EXPECT_EQ(page.IsHidden(L".market-quotation-panel-content-left-sale"), !shown) << Utility::ConvertString(item);
        EXPECT_EQ(page.IsHidden(L".market-quotation-panel-content-left-buy"), !shown);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
