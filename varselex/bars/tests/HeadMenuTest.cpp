/*
 * Drives the head menu of a loaded main form through typing, keys, clicks and broadcasts, and
 * checks what comes out: rows, box text, board focus, hints, events and backend calls. A test
 * usually prepares settings and history, calls Load, acts through the page object and compares
 * whole strings. The fake backends, the local storage, the bonds, the timestamp log and the home
 * path are shared with the menu under test, so the order of setup and teardown matters. Reading
 * the page's events also uses them up, so a later check sees just the newer ones.
 */
#include "HeadMenuPage.h"

#include "hearthkit/hearthkit.h"
#include "platform/win32/KeyState.h"
#include "varselex/bars/FormControls.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/shell/TimestampLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The element around the rows. Its height tells how many rows it holds, at 26 px a row.
constexpr const wchar_t* kList = L".quick-macro-dropdown-multiple-options";

// The event the head menu sends for a new board of the code.
std::string Request(const std::string& code, const std::string& name, const std::string& market,
                    const std::string& registration = "false", const std::string& button = "head-serach-btn",
                    const std::string& converted = "false")
{
    // Events are compared as whole texts, so the order of the keys, the quoted booleans and the
    // spelling of the button's name all count.
    return "/quick-macro/code-change {\"code\":\"" + code + "\",\"name\":\"" + name + "\",\"market\":\"" + market +
           "\",\"registration\":\"" + registration + "\",\"isclearboard\":\"true\",\"search-btn\":\"" + button +
           "\",\"is-show-converted\":\"" + converted + "\"}";
}

// The main form with the head menu over the fixture's code table and bonds. Settings are written
// before the page loads.
class HeadMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backends.market->SetCodeTable(FixtureCodeTable());
        FillFixtureBonds();
        // The menu writes some refusals to this log, so it is pointed at a temporary file that
        // TimestampText can read back.
        ASSERT_TRUE(TimestampLog::Instance().Open(timestampFile));
    }
    void TearDown() override
    {
        // The page goes first, while everything it may use still exists. The log is closed before
        // its temporary folder goes with the fixture, and the bonds and home path are reset
        // because they outlive the test.
        page.reset();
        TimestampLog::Instance().Close();
        BondInformation::GetInstance()->Clear();
        hearthkit::SetHomePath({});
    }

    // A fresh main form; the one before it goes first.
    void Load()
    {
        // Assigning the new page alone would build it while the old one still lived, so the old
        // one is destroyed explicitly. Tests that call Load in a loop rely on this.
        page.reset();
        page = std::make_unique<HeadMenuPage>();
        hearthkit::SetHomePath(page->ResourceFolder().parent_path());
        ASSERT_TRUE(page->LoadMainForm());
    }
    void Set(const wchar_t* key, const std::wstring& value) { service()->SetLocalStorageItem(key, value); }
    static std::shared_ptr<dataservice::DataService> service() { return dataservice::GetDataService(); }

    // The code of history entry n: "600000" ...
    static std::string HistoryCode(int n) { return (n < 10 ? "60000" : "6000") + std::to_string(n); }
    // History entries of the count, oldest first.
    void FillHistory(int count)
    {
        for (int n = 0; n < count; ++n) {
            backends.market->AddSearchHistory(Utility::ConvertString(HistoryCode(n)), L"历史" + std::to_wstring(n), L"SH", false,
                                              false);
        }
        // Filling the history is itself logged by the fake backend. Clearing the log keeps those
        // calls out of what a test checks later.
        backends.market->Log().Clear();
    }
    // An item's text begins with its code and a space, so "600019 历史19 沪 false*" is cut to
    // "600019".
    std::vector<std::string> ItemCodes()
    {
        std::vector<std::string> codes;
        for (const std::string& item : page->Items()) {
            codes.push_back(item.substr(0, item.find(' ')));
        }
        return codes;
    }
    std::string TimestampText()
    {
        // The log is still open when this reads the file, so the text holds just what has been
        // written through to it by then.
        std::ifstream in(timestampFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Chooses the code through the box: typed, then Enter on its first match.
    void Choose(const std::wstring& code)
    {
        // Enter takes the row that the search selected, so the code must be typed fully enough to
        // be the first match.
        page->Search(code);
        page->Enter();
    }

    FakeBackends backends;
    // Must be declared before timestampFile, whose initial value is built from this folder's path.
    TempFolder folder;
    const fs::path timestampFile = folder.Path() / "timestamp.csv";
    std::unique_ptr<HeadMenuPage> page;
};

TEST_F(HeadMenuTest, TheHistoryShowsTheNewestEntriesOfTheSettingsLength)
{
    struct Case {
        const wchar_t* setting;
        std::size_t rows;
    };
    // 1 and 2 stand for 10 and 20 rows, and another positive number such as 7 is taken as it is.
    // Empty, zero, negative and unreadable values fall back to 5.
    const Case cases[] = {{L"", 5}, {L"0", 5}, {L"1", 10}, {L"2", 20}, {L"7", 7}, {L"x", 5}, {L"-3", 5}};
    // 25 entries are more than the longest case shows, so the setting and not the history decides
    // the number of rows.
    FillHistory(25);
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(c.setting));
        // The setting is changed on a loaded page, so it must be read at the press and not just at
        // loading.
        Set(L"ShowHistory_Subscribe_Num", c.setting);
        page->PressIntoBox();
        const std::vector<std::string> codes = ItemCodes();
        ASSERT_EQ(codes.size(), c.rows);
        for (std::size_t n = 0; n < codes.size(); ++n) {
            // The newest of the 25 entries has number 24: row 0 is 600024, and with 20 rows the
            // last one is 600005.
            EXPECT_EQ(codes[n], HistoryCode(24 - static_cast<int>(n))) << n;
        }
        EXPECT_EQ(page->Items().front().back(), '*') << "the newest is selected";
        EXPECT_EQ(page->Part(kList).bottom - page->Part(kList).top, 26.0f * c.rows);
    }
}

TEST_F(HeadMenuTest, TheHistoryDropDownOpensUnderTheBoxAndEndsWithItsClearButton)
{
    FillHistory(20);
    Set(L"ShowHistory_Subscribe_Num", L"1");
    Load();
    page->PressIntoBox();
    ASSERT_TRUE(page->DropDownOpen());
    const Rect input = page->InputBox();
    const Rect dropDown = page->Part(L".quick-macro-dropdown");
    EXPECT_EQ(dropDown.left, input.left + 1);
    EXPECT_EQ(dropDown.top, input.top + 27);
    const Rect list = page->Part(kList);
    // The setting 1 gives 10 rows, and 10 x 26 = 260.
    EXPECT_EQ(list.bottom - list.top, 260);
    page->Inside(L".quick-macro-dropdown", [](Query dropDown) {
        const Query last = dropDown.Children().Eq(dropDown.Children().GetLength() - 1);
        EXPECT_TRUE(last.HasClass(L"clear-button"));
        // The drop-down has two children, the list and the button after it, so the button stays
        // outside the measured list height.
        EXPECT_EQ(dropDown.Children().GetLength(), 2);
    });
    // Of the entries 0 to 19 the ten newest are shown, which run from 19 down to 10.
    EXPECT_EQ(page->Items().front(), "600019 历史19 沪 false*");
    EXPECT_EQ(page->Items().back(), "600010 历史10 沪 false");
}

TEST_F(HeadMenuTest, TheRecordsSettingZeroSuppressesTheHistoryAndAnEmptyHistoryOpensNothing)
{
    Load();
    page->PressIntoBox();
    EXPECT_FALSE(page->DropDownOpen()) << "empty history";
    FillHistory(3);
    // Zero comes first, while the empty history has left the drop-down closed. An open one from an
    // earlier case can then not be mistaken for a result of this press.
    for (const wchar_t* setting : {L"0", L"", L"1"}) {
        SCOPED_TRACE(Utility::ConvertString(setting));
        Set(L"DisplaySet_History_Subscrible_Records", setting);
        page->PressIntoBox();
        EXPECT_EQ(page->DropDownOpen(), std::wstring(setting) != L"0");
    }
}

TEST_F(HeadMenuTest, TheDropDownsClearButtonEmptiesTheBackendsHistoryAndTheBarsButtonsTheStoredItem)
{
    FillHistory(3);
    Set(L"QuickMacroSearchHistory", L"kept");
    Load();
    page->PressIntoBox();
    page->ClickPart(L".quick-macro-dropdown-clear");
    EXPECT_FALSE(page->DropDownOpen());
    EXPECT_THAT(backends.market->GetSearchHistory(), IsEmpty());
    // The drop-down's button clears the backend's history alone. The stored item of the same
    // purpose keeps its value, and nothing has been written to disk yet.
    EXPECT_EQ(service()->GetLocalStorageItem(L"QuickMacroSearchHistory"), L"kept");
    const fs::path stored = page->ResourceFolder() / "local-storage-gen";
    EXPECT_FALSE(fs::exists(stored));

    // The history is filled again to show the opposite: the bar's button empties the stored item
    // and leaves these two entries in the backend.
    FillHistory(2);
    page->ClickPart(L".head-menu-clear-stored");
    EXPECT_EQ(service()->GetLocalStorageItem(L"QuickMacroSearchHistory"), L"");
    EXPECT_TRUE(fs::exists(stored)) << "flushed";
    EXPECT_FALSE(fs::exists(page->ResourceFolder() / "local-storage")) << "encrypted again";
    EXPECT_EQ(backends.market->GetSearchHistory().size(), 2u);
}

TEST_F(HeadMenuTest, TypingSearchesTheCodeTableAndSelectsTheFirstMatch)
{
    Load();
    page->Search(L"60");
    // One typed text leads to one search. The call asks for 10, and ten rows come back.
    EXPECT_THAT(backends.market->Log().TextsOf("SearchCodeTable"), ElementsAre("SearchCodeTable(60, 10, , 16)"));
    const std::vector<std::string> items = page->Items();
    ASSERT_EQ(items.size(), 10u);
    // An item reads code, name, market and a true or false, with a star at the end if the row is
    // selected.
    EXPECT_EQ(items[0], "600000 浦发银行 沪 false*");
    EXPECT_EQ(items[1], "600001 沪市股份1 沪 true");
    EXPECT_EQ(page->Part(kList).bottom - page->Part(kList).top, 260);
    page->Inside(L".isreg", [](Query cells) {
        ASSERT_EQ(cells.GetLength(), 10);
        // The true or false in an item's text comes from a cell that is in the page but not
        // displayed, so a user doesn't see it.
        EXPECT_TRUE(cells.Eq(0).IsDisplayNone());
    });

    page->Search(L"00001");
    EXPECT_EQ(page->Items().front(), "000010 深市股份10 深 false*");
    page->Search(L"12300");
    // With fewer than ten matches the list is simply shorter: six rows here, ending at 123006.
    EXPECT_EQ(page->Items().size(), 6u);
    EXPECT_EQ(page->Items().back(), "123006 深债6 深 false");
}

// A code pasted into the box, where a press showed the history, searches as typing does.
TEST_F(HeadMenuTest, APastedCodeSearchesTheCodeTableAsTypingDoes)
{
    FillHistory(3);
    Load();
    page->PressIntoBox();
    ASSERT_THAT(ItemCodes(), ElementsAre(HistoryCode(2), HistoryCode(1), HistoryCode(0)));
    std::wstring field;
    // The answer to the paste call is registered for one field, so the input's own identifier has
    // to be fetched from the loaded page first.
    page->Inside(L".quick-macro-content-center-input", [&](Query input) { field = input.Get(0)->GetUuid(); });
    page->nativeCalls().Answer(L"Input-CtrlV", field, L"00001");
    // Control is reported in two ways, as the polled key state and as the event's modifier. The
    // polled state is global and is released right after the key, or later key presses would still
    // find it down.
    win32::SetAsyncKeyState(win32::VK_LCONTROL, true);
    KeyModifiers control;
    control.ctrl = true;
    page->KeyDown(L"86", control);
    win32::SetAsyncKeyState(win32::VK_LCONTROL, false);
    EXPECT_EQ(page->InputValue(), "00001");
    // Exactly one search is expected, with the full pasted text, and its result replaces the
    // history rows.
    EXPECT_THAT(backends.market->Log().TextsOf("SearchCodeTable"), ElementsAre("SearchCodeTable(00001, 10, , 16)"));
    EXPECT_EQ(page->Items().front(), "000010 深市股份10 深 false*");
}

// Escape closes the drop-down, the topmost thing, and keeps what the box holds.
TEST_F(HeadMenuTest, EscapeClosesTheDropDownAndKeepsTheText)
{
    Load();
    page->Search(L"60");
    ASSERT_TRUE(page->DropDownOpen());
    page->KeyDown(FormControls::kEscape);
    EXPECT_FALSE(page->DropDownOpen());
    EXPECT_EQ(page->InputValue(), "60");
    // Escape closes without choosing, so the row that was selected in the open list sends no
    // event.
    EXPECT_THAT(page->Events(), IsEmpty());
}

TEST_F(HeadMenuTest, NoMatchShowsOneUnselectedRowAndEnterOnItSubscribesNothing)
{
    Load();
    // A text of 200 characters goes the same way as a short one: the box keeps it whole and the
    // list shows the same single row.
    const std::wstring longText(200, L'9');
    for (const std::wstring& text : {std::wstring(L"999"), std::wstring(L"abc"), longText}) {
        SCOPED_TRACE(Utility::ConvertString(text));
        page->Search(text);
        EXPECT_EQ(page->InputValue(), Utility::ConvertString(text));
        // The message takes the place of the code, while name, market and flag are empty. What
        // remains of them are the three separating spaces, and the missing star shows that the row
        // isn't selected.
        EXPECT_THAT(page->Items(), ElementsAre("暂无搜索结果   "));
        EXPECT_EQ(page->Part(kList).bottom - page->Part(kList).top, 26);
        // Enter still closes the drop-down and empties the box, although nothing is subscribed.
        page->Enter();
        EXPECT_FALSE(page->DropDownOpen());
        EXPECT_EQ(page->InputValue(), "");
    }
    // Enter on an incomplete row leaves one line in the timestamp log for each of the three texts.
    // A double click on such a row gives a hint instead.
    EXPECT_EQ(TimestampText(), "选择订阅的证券代码信息不完整\n选择订阅的证券代码信息不完整\n选择订阅的证券代码信息不完整\n");
    EXPECT_THAT(page->Events(), IsEmpty());
    EXPECT_THAT(page->ListRows(), IsEmpty());
}

// A search made while the code table was loading found nothing: once a load ends (connect event 2) the
// text in the box is searched again. A list of matches stays as it is, and other events search nothing.
TEST_F(HeadMenuTest, ALoadedCodeTableSearchesAgainTheTextOfAListThatFoundNothing)
{
    backends.market->SetCodeTable({});
    Load();
    page->Search(L"60");
    EXPECT_THAT(page->Items(), ElementsAre("暂无搜索结果   "));
    // Replacing the table alone changes nothing on the page. The connect event below sets off the
    // new search, and the page must run until idle before the rows are read.
    backends.market->SetCodeTable(FixtureCodeTable());
    backends.market->FireConnect(2);
    page->RunUntilIdle();
    const std::vector<std::string> items = page->Items();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], "600000 浦发银行 沪 false*");
    EXPECT_EQ(page->InputValue(), "60");

    // Cleared so that the check below sees just the searches made after the list has matches.
    // Neither a second load event nor another event may add one.
    backends.market->Log().Clear();
    backends.market->FireConnect(2);
    backends.market->FireConnect(101, 1, 1);
    page->RunUntilIdle();
    EXPECT_THAT(backends.market->Log().TextsOf("SearchCodeTable"), IsEmpty());
    EXPECT_EQ(page->Items().size(), 10u);
}

TEST_F(HeadMenuTest, ArrowKeysMoveTheSelectionWithinTheRowsAndFillTheBox)
{
    Load();
    page->Search(L"abc");
    // The message row can be selected by key, but it has no code to offer, so the box keeps the
    // typed text.
    page->Down();
    EXPECT_THAT(page->Items(), ElementsAre("暂无搜索结果   *")) << "nothing selected: the first row";
    EXPECT_EQ(page->InputValue(), "abc");

    page->Search(L"60");
    // At the upper end the selection stays and the box keeps "60". The selected row's code is
    // written to the box when the selection really moves, as the next Down shows.
    page->Up();
    EXPECT_EQ(page->Items()[0].back(), '*') << "up on the first row";
    EXPECT_EQ(page->InputValue(), "60");
    page->Down();
    EXPECT_EQ(page->Items()[1], "600001 沪市股份1 沪 true*");
    EXPECT_NE(page->Items()[0].back(), '*');
    EXPECT_EQ(page->InputValue(), "600001");
    // The selection is on row 1, so eight steps bring it to row 9, the last of ten. One more Down
    // must neither wrap around nor change the box.
    for (int n = 0; n < 8; ++n) {
        page->Down();
    }
    EXPECT_EQ(page->InputValue(), "600009");
    page->Down();
    EXPECT_EQ(page->Items()[9].back(), '*') << "down on the last row";
    EXPECT_EQ(page->InputValue(), "600009");
    page->Up();
    EXPECT_EQ(page->InputValue(), "600008");

    // Enter subscribes the row the keys chose.
    page->Enter();
    EXPECT_THAT(page->Events(), ElementsAre(Request("600008", "沪市股份8", "SH")));
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600008 *"));
    EXPECT_EQ(page->InputValue(), "");
    EXPECT_FALSE(page->DropDownOpen());
}

TEST_F(HeadMenuTest, EnterOnAnEmptyBoxTakesTheNewestHistoryEntryOnlyRightAfterAPress)
{
    FillHistory(3);
    Load();
    // Focus without a mouse press doesn't count as a press, so Enter has no history entry to take.
    page->Inside(L".quick-macro-content-center-input", [](Query input) { input.Focus(); });
    page->Enter();
    EXPECT_THAT(page->Events(), IsEmpty()) << "never pressed";

    page->PressIntoBox();
    page->Enter();
    EXPECT_THAT(page->Events(), ElementsAre(Request("600002", "历史2", "SH")));
    // The first Enter used up the press. A second one must not subscribe 600002 again, and the
    // events of the first have already been read.
    page->Enter();
    EXPECT_THAT(page->Events(), IsEmpty()) << "the press is used up";
}

TEST_F(HeadMenuTest, ADoubleClickSubscribesItsRowOrTellsThatTheRowIsIncomplete)
{
    Load();
    page->Search(L"abc");
    page->DoubleClickPart(L".quick-macro-dropdown-multiple-options-account-item");
    EXPECT_THAT(page->Hints(), ElementsAre("获取证券代码信息失败！"));
    EXPECT_THAT(page->Events(), IsEmpty());

    page->Search(L"0000");
    // A single click on the row with index 2 selects it and copies its code to the box, but the
    // list stays open and nothing is subscribed.
    page->ClickPart(L".quick-macro-dropdown-multiple-options-account-item", 2);
    EXPECT_EQ(page->InputValue(), "000003");
    EXPECT_EQ(page->Items()[2], "000003 深市股份3 深 false*");
    // A second passes so that the single click and the double click that follows are not taken for
    // one series of clicks.
    page->Advance(std::chrono::milliseconds(1000));
    page->DoubleClickPart(L".quick-macro-dropdown-multiple-options-account-item", 2);
    EXPECT_THAT(page->Events(), ElementsAre(Request("000003", "深市股份3", "SZ")));
    EXPECT_FALSE(page->DropDownOpen());
    EXPECT_EQ(page->InputValue(), "");
}

TEST_F(HeadMenuTest, TheLimitsDecideWhichCodesAreRequested)
{
    struct Case {
        const char* title;
        int boards;
        const wchar_t* linked;
        const wchar_t* order;
        const wchar_t* limit;
        const wchar_t* chosen;
        std::vector<std::string> events;
        std::vector<std::string> hints;
    };
    // A bond and its stock both carry "true" in the last field. The bond keeps it even when linked
    // mode is off and its stock isn't requested.
    const std::string bond = Request("113001", "沪债113001", "SH", "false", "head-serach-btn", "true");
    const std::string stock = Request("600010", "沪市股份10", "SH", "false", "head-serach-btn", "true");
    // With an empty setting linked mode is on. Show_Stock_Bond_Num puts the stock first for 0 and
    // the bond first for 1. Four boards leave room for both codes (4 + 2 = 6), five leave room for
    // the chosen code alone. At six, the limit setting 0 refuses with a hint, and 1 sends a single
    // request that names the change button.
    const Case cases[] = {
        {"linked mode off", 0, L"false", L"", L"", L"113001", {bond}, {}},
        {"no relation", 0, L"", L"", L"", L"600000", {Request("600000", "浦发银行", "SH")}, {}},
        {"bond, stock first", 0, L"", L"0", L"", L"113001", {stock, bond}, {}},
        {"bond, bond first", 4, L"true", L"1", L"", L"113001", {bond, stock}, {}},
        {"stock of several bonds", 0, L"", L"", L"", L"600020",
         {Request("600020", "沪市股份20", "SH", "false", "head-serach-btn", "true"),
          Request("113025", "沪债113025", "SH", "false", "head-serach-btn", "true")},
         {}},
        {"related code unknown", 0, L"", L"", L"", L"600021", {Request("600021", "沪市股份21", "SH", "true")}, {}},
        {"five boards", 5, L"", L"", L"", L"113001", {bond}, {}},
        {"six boards, refused", 6, L"", L"", L"0", L"113001", {}, {"当前已达到最大订阅数!"}},
        {"six boards, replaced", 6, L"", L"", L"1", L"113001",
         {Request("113001", "沪债113001", "SH", "false", "change-btn", "true")}, {}},
    };
    const std::vector<std::wstring> others = {L"SZ000001", L"SZ000002", L"SZ000003", L"SZ000004", L"SZ000005", L"SZ000006"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The settings are written before Load, and each case gets a fresh page, so boards, events
        // and hints of one case don't reach the next.
        Set(L"RelationConvertibleBondsAndPositiveShares", c.linked);
        Set(L"Show_Stock_Bond_Num", c.order);
        Set(L"DisplaySet_SubscribleLimit", c.limit);
        Load();
        // Takes the first c.boards codes of the list. None of them is a code that the cases
        // choose, so no request turns into a mere focus.
        page->AddBoards(std::vector<std::wstring>(others.begin(), others.begin() + c.boards));
        page->Search(c.chosen);
        page->Enter();
        EXPECT_THAT(page->Events(), ElementsAreArray(c.events));
        EXPECT_THAT(page->Hints(), ElementsAreArray(c.hints));
        // Rows follow the requests for fewer than six boards only.
        EXPECT_EQ(page->ListRows().size(), c.boards < 6 ? c.events.size() : 0u);
    }
}

TEST_F(HeadMenuTest, AtSixBoardsAListedCodeIsFocusedWithTheLimitsHint)
{
    Load();
    page->AddBoards({L"SZ000001", L"SH600000", L"SZ000003", L"SZ000004", L"SZ000005", L"SZ000006"});
    // The parameter is market (2 characters), code (6), a flag digit and the name: SH, 600000, 0,
    // 浦发银行. The row added last becomes the selected one.
    page->Broadcast(L"/add-my-subscrible-item", L"SH6000000浦发银行");
    page->Broadcast(L"/add-my-subscrible-item", L"SZ0000010平安银行");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600000 浦发银行", "SZ 000001 平安银行*"));
    Choose(L"600000");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600000 浦发银行*", "SZ 000001 平安银行"));
    // The code already has a board, so the choice moves focus and selection there instead of
    // replacing a board. The hint about the limit comes all the same.
    EXPECT_EQ(page->Boards()[1], "SH600000 focus=true/true");
    EXPECT_EQ(page->Boards()[0], "SZ000001 focus=false/false");
    EXPECT_THAT(page->Hints(), ElementsAre("当前已达到最大订阅数!"));
    EXPECT_THAT(page->Events(), IsEmpty());
}

TEST_F(HeadMenuTest, TheCodeKindFollowsTheCodesFirstTwoDigits)
{
    // 11, 12 and 13 are bonds, 60 and 00 are stocks, and a start such as 99 has no kind, which is
    // told by an empty text.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"113001", L"bond"}, {L"123001", L"bond"}, {L"132001", L"bond"}, {L"600000", L"stock"},
        {L"000001", L"stock"}, {L"999999", L""}};
    Load();
    page->OnMenu([&](HeadMenu& menu) {
        for (const auto& [code, kind] : cases) {
            EXPECT_EQ(menu.GetCodeKind(code), kind) << Utility::ConvertString(code);
        }
    });
    // The relation works in both directions. A stock with several bonds gives one of them, and a
    // code without a relation gives an empty text.
    EXPECT_EQ(GetRelationCode(L"113001"), L"600010");
    EXPECT_EQ(GetRelationCode(L"600010"), L"113001");
    EXPECT_EQ(GetRelationCode(L"600020"), L"113025");
    EXPECT_EQ(GetRelationCode(L"600000"), L"");
    // The largest bond stands in the middle of the list, so taking the first or the last entry
    // would fail here. TearDown clears this change to the shared instance.
    BondInformation::GetInstance()->m_StockToBonds[L"600030"] = {L"113090", L"113100", L"113080"};
    EXPECT_EQ(GetRelationCode(L"600030"), L"113100") << "the numerically largest bond, not the one listed last";
}

TEST_F(HeadMenuTest, ACodeOnABoardAlreadyIsFocusedInsteadOfRequestedAgain)
{
    for (const wchar_t* tips : {L"", L"false"}) {
        SCOPED_TRACE(Utility::ConvertString(tips));
        Set(L"DisplaySet_Is_Show_Tips", tips);
        Load();
        // The third board has the same digits in the other market. It must stay without focus, so
        // the comparison has to include the market and not just the code.
        page->AddBoards({L"SZ000001", L"SH600000", L"SZ600000"});
        page->Broadcast(L"/add-my-subscrible-item", L"SH6000000浦发银行");
        page->Broadcast(L"/add-my-subscrible-item", L"SZ0000010平安银行");
        page->Search(L"600000");
        page->Enter();
        EXPECT_THAT(page->Events(), IsEmpty());
        EXPECT_THAT(page->Boards(),
                    ElementsAre("SZ000001 focus=false/false", "SH600000 focus=true/true", "SZ600000 focus=false/false"));
        EXPECT_THAT(page->ListRows(), ElementsAre("SH 600000 浦发银行*", "SZ 000001 平安银行"));
        // Switching the tips off removes the hint alone. Focus and row selection were checked
        // above for both settings, and an empty setting counts as on.
        if (std::wstring(tips) == L"false") {
            EXPECT_THAT(page->Hints(), IsEmpty());
        } else {
            EXPECT_THAT(page->Hints(), ElementsAre("当前订阅SH600000已存在，请勿重复订阅！"));
        }
    }
}

TEST_F(HeadMenuTest, ALostAuthenticationServerEndsEverySubscription)
{
    Load();
    // Status 1 makes the next choice fail with a hint, and status 12 lets subscriptions through
    // again on the same page.
    page->Broadcast(L"/bottom-menu/login-status-change", L"1");
    Choose(L"600000");
    EXPECT_THAT(page->Events(), IsEmpty());
    EXPECT_THAT(page->Hints(), ElementsAre("鉴权服务器已断开，订阅无效。"));
    page->Broadcast(L"/bottom-menu/login-status-change", L"12");
    Choose(L"600000");
    EXPECT_THAT(page->Events(), ElementsAre(Request("600000", "浦发银行", "SH")));
}

TEST_F(HeadMenuTest, TipsSwitchedOffTakeTheSameDecisionsWithoutHints)
{
    Set(L"DisplaySet_Is_Show_Tips", L"false");
    Load();
    page->Broadcast(L"/bottom-menu/login-status-change", L"1");
    Choose(L"600000");
    page->Broadcast(L"/bottom-menu/login-status-change", L"12");
    // Status 12 has just lifted the server's refusal, so it is now the six boards that stop
    // 600000. The double click on the message row is the third case that would otherwise give a
    // hint.
    page->AddBoards({L"SZ000001", L"SZ000002", L"SZ000003", L"SZ000004", L"SZ000005", L"SZ000006"});
    Choose(L"600000");
    page->Search(L"abc");
    page->DoubleClickPart(L".quick-macro-dropdown-multiple-options-account-item");
    EXPECT_THAT(page->Events(), IsEmpty());
    EXPECT_THAT(page->Hints(), IsEmpty());
}

TEST_F(HeadMenuTest, SavedSubscriptionsComeBackAsRowsWithoutRequests)
{
    // Split at the commas this gives SH600000, an empty part, S, SZ000001 and an empty part. Empty
    // and too short parts are skipped, which leaves two rows.
    Set(L"SUBSCRIBE_QUOTE_LIST", L"SH600000,,S,SZ000001,");
    Load();
    // Just market and code are saved, so restored rows have an empty name. The last one is
    // selected.
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600000 ", "SZ 000001 *"));
    EXPECT_THAT(page->Events(), IsEmpty());
    EXPECT_THAT(page->log.Find("自动订阅行情数据:SH600000,,S,SZ000001,"), ::testing::SizeIs(1));
    // Their keys are held: the page's answer to a known key adds no row, and a deletion takes the key.
    page->Broadcast(L"/add-my-subscrible-item", L"SZ0000010平安银行");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600000 ", "SZ 000001 *"));
    page->Broadcast(L"/send-delete-stock-code", L"SH600000");
    EXPECT_THAT(page->ListRows(), ElementsAre("SZ 000001 *"));
    // After the deletion the key is free again, so the same answer now adds a row, this time at
    // the end and with its name.
    page->Broadcast(L"/add-my-subscrible-item", L"SH6000000浦发银行");
    EXPECT_THAT(page->ListRows(), ElementsAre("SZ 000001 ", "SH 600000 浦发银行*"));
}

TEST_F(HeadMenuTest, TheGearTitleFollowsTheSettingAndItsBroadcast)
{
    const std::vector<std::pair<std::wstring, std::string>> cases = {{L"", "千档"}, {L"0", "千档"}, {L"1", "十档"}, {L"2", "十档"}};
    for (const auto& [setting, title] : cases) {
        Set(L"DisplaySnapshotGear", setting);
        Load();
        EXPECT_EQ(page->GearTitle(), title) << Utility::ConvertString(setting);
    }
    // The loop left the setting at 2, so this page starts with 十档 and the first broadcast has to
    // change the title.
    Load();
    page->Broadcast(L"/subscribe-type-checkbox-thousand/change", L"true");
    EXPECT_EQ(page->GearTitle(), "千档");
    page->Broadcast(L"/subscribe-type-checkbox-thousand/change", L"false");
    EXPECT_EQ(page->GearTitle(), "十档");
}

TEST_F(HeadMenuTest, ThePagesAnswerAddsARowAKeyAndAHistoryEntryOnceAndLeavesTheLastBoardFocused)
{
    Load();
    page->AddBoards({L"SZ000001", L"SZ000002", L"SH600000"});
    // All boards are given the focus mark beforehand, so the test can show that the other two lose
    // it.
    page->OnShown(L"market-quotation-board", [](Query boards) { boards.Attr(L"focus-symbol", L"true"); });
    page->Broadcast(L"/add-my-subscrible-item", L"SH6000001测试股份");
    // The repeated answer finds its key held and adds neither a row nor a history entry. The flag
    // digit 1 of the parameter reaches the history as true.
    page->Broadcast(L"/add-my-subscrible-item", L"SH6000001测试股份");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600000 测试股份*"));
    EXPECT_THAT(backends.market->Log().TextsOf("AddSearchHistory"), ElementsAre("AddSearchHistory(600000, 测试股份, SH, true, false)"));
    EXPECT_THAT(page->Boards(), ElementsAre("SZ000001 focus=false/false", "SZ000002 focus=false/false", "SH600000 focus=true/true"));
}

TEST_F(HeadMenuTest, FocusBroadcastsAndRowClicksMoveTheSelection)
{
    Load();
    page->AddBoards({L"SZ000001", L"SH600000"});
    page->Broadcast(L"/add-my-subscrible-item", L"SZ0000010平安银行");
    page->Broadcast(L"/add-my-subscrible-item", L"SH6000000浦发银行");
    page->OnShown(L"market-quotation-board", [](Query boards) { boards.Eq(1).Attr(L"focus-symbol", L"true"); });
    const std::vector<std::string> boards = page->Boards();

    // This broadcast reports a focus that was set elsewhere. It moves the selection among the rows
    // and must leave the boards as they were recorded above.
    page->Broadcast(L"/send-set-focus", L"SZ000001");
    EXPECT_THAT(page->ListRows(), ElementsAre("SZ 000001 平安银行*", "SH 600000 浦发银行"));
    EXPECT_EQ(page->Boards(), boards) << "no board changes";

    page->ClickPart(L".top-right-list-row", 1);
    EXPECT_THAT(page->ListRows(), ElementsAre("SZ 000001 平安银行", "SH 600000 浦发银行*"));
    EXPECT_THAT(page->Boards(), ElementsAre("SZ000001 focus=false/false", "SH600000 focus=true/true"));
    // The mark is put on the other board without the menu's part in it. If the click on the row
    // that is already selected did its usual work, this mark would be gone again.
    page->OnShown(L"market-quotation-board", [](Query boards) { boards.Eq(0).Attr(L"focus-symbol", L"true"); });
    page->ClickPart(L".top-right-list-row", 1);
    EXPECT_THAT(page->Boards(), ElementsAre("SZ000001 focus=true/true", "SH600000 focus=true/false"))
        << "a click on the selected row changes nothing";
}

TEST_F(HeadMenuTest, ChangeAndDeleteBroadcastsRewriteAndRemoveRows)
{
    Load();
    page->Broadcast(L"/add-my-subscrible-item", L"SZ0000010平安银行");
    page->Broadcast(L"/add-my-subscrible-item", L"SH6000000浦发银行");
    backends.market->Log().Clear();
    // The last bar splits the old part from the new one.
    page->Broadcast(L"/send-change-stock-code", L"SZ000001|XX|SH6000051沪市股份5");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600005 平安银行*", "SH 600000 浦发银行"));
    EXPECT_THAT(backends.market->Log().TextsOf("AddSearchHistory"),
                ElementsAre("AddSearchHistory(600005, 沪市股份5, SH, true, false)"));
    // A new code that is listed already only reaches the history.
    page->Broadcast(L"/send-change-stock-code", L"SH600005|SH6000000浦发银行");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600005 平安银行*", "SH 600000 浦发银行"));
    EXPECT_EQ(backends.market->Log().TextsOf("AddSearchHistory").size(), 2u);

    // The old key went with the rewrite: the page's answer for the old code adds its row again.
    page->Broadcast(L"/add-my-subscrible-item", L"SZ0000010平安银行");
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600005 平安银行", "SH 600000 浦发银行", "SZ 000001 平安银行*"));

    page->Broadcast(L"/send-delete-stock-code", L"SH600000");
    // The selected row wasn't the deleted one, so the selection stays where it is.
    EXPECT_THAT(page->ListRows(), ElementsAre("SH 600005 平安银行", "SZ 000001 平安银行*"));

    // Empty and short parameters change nothing.
    const std::vector<std::string> rows = page->ListRows();
    // Each address gets an empty text, one of seven characters, which is one short of market and
    // code, and a lone bar with nothing on either side.
    for (const wchar_t* uri : {L"/send-delete-stock-code", L"/send-set-focus", L"/add-my-subscrible-item",
                               L"/send-change-stock-code", L"/board-change-stock-code"}) {
        for (const wchar_t* parameter : {L"", L"SZ00000", L"|"}) {
            page->Broadcast(uri, parameter);
        }
    }
    // Market and code are complete here, but the flag and name are missing, so no row is added. In
    // the next line the new part is too short, and the row must not be half rewritten.
    page->Broadcast(L"/add-my-subscrible-item", L"SH600009");
    page->Broadcast(L"/send-change-stock-code", L"SH600005|SZ0000");
    EXPECT_EQ(page->ListRows(), rows);
}

TEST_F(HeadMenuTest, FocusingABoardScrollsItIntoTheListsView)
{
    Load();
    page->AddBoards({L"SZ000001", L"SZ000002", L"SZ000003", L"SZ000004", L"SZ000005", L"SZ000006"});
    for (int n = 1; n <= 6; ++n) {
        page->Broadcast(L"/add-my-subscrible-item", L"SZ00000" + std::to_wstring(n) + L"0深市");
    }
    float max = 0;
    page->OnShown(L".quotation-list", [&](Query list) { max = list.ScrollLeftMax(); });
    // If all boards fitted into the list there would be nothing to scroll, and the checks below
    // would prove nothing.
    ASSERT_GT(max, 0);
    EXPECT_EQ(page->ListScroll(), 0);
    // Within reach: the board's left edge at the list's left edge.
    page->ClickPart(L".top-right-list-row", 1);
    // Boards are 300 px wide, so the one with index 1 begins at 300, which the list can still
    // scroll to.
    EXPECT_EQ(page->ListScroll(), 300);
    // Beyond it: the board's right edge at the list's right edge.
    page->ClickPart(L".top-right-list-row", 4);
    float width = 0;
    page->OnShown(L".quotation-list", [&](Query list) { width = list.ContentWidth(); });
    // Board 4 begins at 1200, which is 900 px into the view at scroll 300. Its right edge is 300
    // px further, and the list's width is taken off. For a list 1000 px wide that is 300 + 900 +
    // 300 - 1000 = 500, limited by the largest scroll position.
    EXPECT_EQ(page->ListScroll(), std::min(max, 300 + (1200 - 300) + 300 - width));
    EXPECT_EQ(page->Boards()[4], "SZ000005 focus=true/true");
}

TEST_F(HeadMenuTest, AfterTheDataServiceShutDownASearchLogsAndOpensNothing)
{
    Load();
    // The service goes after the page has loaded, so the menu meets its absence at the search. The
    // log is cleared next, so that the message found must come from that search.
    dataservice::ShutdownLibrary();
    page->log.Clear();
    page->Search(L"60");
    EXPECT_FALSE(page->DropDownOpen());
    EXPECT_THAT(page->log.Find("ptrDornMarketbackEnd is empty!"), ::testing::Not(IsEmpty()));
    // With no list open there is no row to take, so Enter must end quietly although the box has
    // been typed into.
    page->Enter();
    EXPECT_THAT(page->Events(), IsEmpty());
}

}  // namespace
}  // namespace norvane::tessel::test
