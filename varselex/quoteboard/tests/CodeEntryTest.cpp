/*
 * Drives the code input of a quote board with mouse and keys and checks the list under it, the
 * code-change event it sends, and the hints and log lines it leaves. The fixture fills a fake code
 * table, opens the timestamp log in the page's own folder and, in Open, loads the boards and
 * attaches a listener that gathers the events. Tests then type or click through its helpers, which
 * look up elements inside a callback on the board and copy plain values out for the checks. Items
 * that a board must follow from the start are stored before the load. Tests that try several
 * settings build a new page for each case instead of using the fixture.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"
#include "varselex/shell/TimestampLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kInput = L".quick-macro-content-center-input1";
constexpr const wchar_t* kRow = L".code-item";
// A bare class name without a dot, as HasClass takes it; the other constants here are selectors
// for Find.
constexpr const wchar_t* kHighlight = L"quick-macro-search-frame-content-history-item-select";
constexpr const wchar_t* kCodeCell = L".quick-macro-frame-content-history-security-code";
constexpr const wchar_t* kMarketCell = L".quick-macro-frame-content-history-security-market";

// One "/quick-macro/code-change" event: its members by name.
struct CodeChange {
    // Flags are kept as the text the event carries, so a test compares with "true" or "false". A
    // member that the event lacks reads as "-", which keeps it apart from an empty one.
    std::wstring code;
    std::wstring name;
    std::wstring market;
    std::wstring registration;
    std::wstring searchButton;
    std::wstring clearBoard;
    std::wstring showConverted;
};

// Holds the page and the events of one test. Open must run before a test types or clicks, and
// settings for the boards are stored before Open. The event list is private, so tests reach it
// only through Changes, which takes the lock.
class CodeEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<dataservice::CodeTableItem> table;
        // Twelve codes, 600000 to 600011, share the beginning 6000, two more than the list shows.
        // Only index 1, code 600001, has the last flag set, and the double click test relies on
        // it.
        for (int index = 0; index < 12; ++index) {
            // Six digits and the terminating zero take seven of the eight characters; the largest
            // index, 11, gives "600011".
            char code[8];
            std::snprintf(code, sizeof(code), "6000%02d", index);
            table.push_back(MakeCodeTableItem(code, L"浦发" + std::to_wstring(index), "SH", index == 1));
        }
        table.push_back(MakeCodeTableItem("000001", L"平安银行", "SZ"));
        table.push_back(MakeCodeTableItem("113050", L"南银转债", "SH"));
        page.backends.market->SetCodeTable(table);
        // The log is one instance for the whole process, so each test points it at a file in its
        // own temporary folder.
        ASSERT_TRUE(TimestampLog::Instance().Open(page.program.Path() / "timestamp.csv"));
    }
    // TearDown runs before the fixture's members are destroyed, so the log lets go of its file
    // while the page and its folder still exist.
    void TearDown() override { TimestampLog::Instance().Close(); }

    // Loads the boards and listens to the code changes that bubble out of them.
    void Open(int boards = 1)
    {
        ASSERT_TRUE(page.Load(boards));
        // Connect event 2 reports that a load of the code table has ended, so the boards start
        // from the table set in SetUp.
        page.backends.market->FireConnect(2);
        page.harness.OnShown(L"market-quotation-board", [this](Query found) {
            found.Custom(L"/quick-macro/code-change", [this](ObjectLocalPtr<dom::Event> event) {
                const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
                const std::shared_ptr<Json> json = Json::Parse(custom->GetParam());
                // The fallback "-" makes a missing member visible in a failed comparison instead
                // of passing for an empty string.
                const auto member = [&json](const wchar_t* key) { return json->GetString(key, std::wstring(L"-")); };
                // The listener and Changes take the same mutex, so events may be added on one
                // thread while the test reads on another.
                const std::lock_guard lock(mutex_);
                changes_.push_back({member(L"/code"), member(L"/name"), member(L"/market"), member(L"/registration"),
                                    member(L"/search-btn"), member(L"/isclearboard"), member(L"/is-show-converted")});
            });
        });
    }
    std::vector<CodeChange> Changes()
    {
        // Returns a copy made under the lock, so the caller can index it freely while further
        // events arrive.
        const std::lock_guard lock(mutex_);
        return changes_;
    }
    void AddHistory(int entries)
    {
        // The entry added last is the newest. Even indexes get SZ and odd ones SH, so after four
        // entries the newest is 300003 with market SH.
        for (int index = 0; index < entries; ++index) {
            page.backends.market->AddSearchHistory(std::to_wstring(300000 + index), L"历史", index % 2 == 0 ? L"SZ" : L"SH",
                                                   false, false);
        }
    }
    // A press and release in the board's code input, which focuses it.
    void ClickInput(int board = 0)
    {
        Rect box;
        // The rectangle is copied out inside the callback and the click is sent after it has
        // returned, at the middle of the input.
        page.OnBoard(board, [&](Query host) { box = host.Find(kInput).OffsetRect(); });
        page.harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    void TypeInto(const std::wstring& text, int board = 0)
    {
        ClickInput(board);
        page.harness.Type(text);
    }
    // Keys are passed as the decimal text of their key code: 13 is Enter, and the arrow tests use
    // 38 for up and 40 for down.
    void Enter() { page.harness.KeyDown(L"13"); }
    std::vector<std::wstring> RowCodes(int board = 0)
    {
        std::vector<std::wstring> codes;
        page.OnBoard(board, [&](Query host) {
            // The row that reports no result is a code-item as well, so a failed search gives one
            // entry holding the message, while a closed list gives an empty vector.
            const Query rows = host.Find(kRow);
            for (int index = 0; index < rows.GetLength(); ++index) {
                codes.push_back(rows.Eq(index).Find(kCodeCell).Text());
            }
        });
        return codes;
    }
    // Runs over the same rows in the same order as RowCodes, so index n in both results means the
    // same row.
    std::vector<bool> Highlights(int board = 0)
    {
        std::vector<bool> marks;
        page.OnBoard(board, [&](Query host) {
            const Query rows = host.Find(kRow);
            for (int index = 0; index < rows.GetLength(); ++index) {
                marks.push_back(rows.Eq(index).HasClass(kHighlight));
            }
        });
        return marks;
    }
    float ListHeight(int board = 0)
    {
        // Starting at -1 keeps a lookup that never ran apart from a list with height 0.
        float height = -1;
        page.OnBoard(board, [&](Query host) { height = host.Find(L".code-options").Height(); });
        return height;
    }
    std::wstring InputValue(int board = 0)
    {
        std::wstring value;
        page.OnBoard(board, [&](Query host) { value = host.Find(kInput).Val(); });
        return value;
    }
    std::string TimestampText()
    {
        // The log is still open for writing while this reads the file, so a line is seen only once
        // it has reached the file.
        std::ifstream file(page.program.Path() / "timestamp.csv");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string HintText() { return page.harness.TextOf(L".real-time-hint-content"); }

    QuoteBoardPage page{false, 1000};

private:
    std::mutex mutex_;
    std::vector<CodeChange> changes_;
};

TEST_F(CodeEntryTest, TypingListsAtMostTenMatchesAndEnterSwitchesToTheFirst)
{
    Open();
    TypeInto(L"6000");
    const std::vector<std::wstring> codes = RowCodes();
    // The table has twelve codes that begin with 6000; the limit of ten drops 600010 and 600011.
    ASSERT_EQ(codes.size(), 10U);
    EXPECT_EQ(codes.front(), L"600000");
    EXPECT_EQ(codes.back(), L"600009");
    EXPECT_THAT(Highlights(), ElementsAre(true, false, false, false, false, false, false, false, false, false));
    // Ten rows of 26 each give 260.
    EXPECT_FLOAT_EQ(ListHeight(), 260);
    EXPECT_EQ(page.Text(kRow, {2}), L"沪");
    // The limit of ten is already part of the search call, so the backend cuts the matches and the
    // list does not have to.
    EXPECT_THAT(page.backends.market->Log().TextsOf("SearchCodeTable"), ::testing::Contains("SearchCodeTable(6000, 10, , 16)"));

    Enter();
    const std::vector<CodeChange> changes = Changes();
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].code, L"600000");
    EXPECT_EQ(changes[0].name, L"浦发0");
    EXPECT_EQ(changes[0].market, L"SH");
    EXPECT_EQ(changes[0].registration, L"false");
    EXPECT_EQ(changes[0].searchButton, L"head-change-btn");
    EXPECT_EQ(changes[0].clearBoard, L"true");
    // A completed switch empties the input and closes the list, which leaves the field ready for
    // the next code.
    EXPECT_EQ(InputValue(), L"");
    EXPECT_TRUE(RowCodes().empty());
}

TEST_F(CodeEntryTest, NoMatchShowsOneUnmarkedRowAndEnterOnlyWritesTheTimestampLog)
{
    Open();
    TypeInto(L"999");
    // The message stands in the code cell of an ordinary row. That row carries no highlight, so
    // Enter has no instrument to switch to.
    EXPECT_THAT(RowCodes(), ElementsAre(L"暂无搜索结果"));
    EXPECT_THAT(Highlights(), ElementsAre(false));
    EXPECT_FLOAT_EQ(ListHeight(), 26);
    Enter();
    EXPECT_THAT(Changes(), IsEmpty());
    // The line is the fixed message followed by the text in the field, here 999, and the file
    // holds nothing else.
    EXPECT_EQ(TimestampText(), "选择订阅的证券代码信息不完整999\n");
}

// A search made while the code table was loading found nothing: once a load ends (connect event 2, or
// 200 for a new trading day) the text in the field is searched again. A list of matches stays as it is,
// and other events search nothing.
TEST_F(CodeEntryTest, ALoadedCodeTableSearchesAgainTheTextOfAListThatFoundNothing)
{
    const std::vector<dataservice::CodeTableItem> table = {MakeCodeTableItem("600000", L"浦发银行", "SH"),
                                                           MakeCodeTableItem("600004", L"白云机场", "SH")};
    // The table from SetUp is replaced by an empty one before the boards load, so the first search
    // finds nothing.
    page.backends.market->SetCodeTable({});
    Open();
    for (const int loaded : {2, 200}) {
        SCOPED_TRACE(loaded);
        // The second round needs an empty table again, since the first one left the filled table
        // behind.
        page.backends.market->SetCodeTable({});
        TypeInto(L"6000");
        EXPECT_THAT(RowCodes(), ElementsAre(L"暂无搜索结果"));
        page.backends.market->SetCodeTable(table);
        page.backends.market->FireConnect(loaded, loaded == 200 ? 1 : 0, 20250616);
        // The pending work of the page runs to its end before the rows are read, so the repeated
        // search has had its chance to fill the list.
        page.harness.RunUntilIdle();
        EXPECT_THAT(RowCodes(), ElementsAre(L"600000", L"600004"));

        // The same event is sent again while matches are listed, then event 101; with the log
        // cleared here, one further search would show up in the check below.
        page.backends.market->Log().Clear();
        page.backends.market->FireConnect(loaded, loaded == 200 ? 1 : 0, 20250616);
        page.backends.market->FireConnect(101, 1, 1);
        page.harness.RunUntilIdle();
        EXPECT_THAT(page.backends.market->Log().TextsOf("SearchCodeTable"), IsEmpty());
        EXPECT_THAT(RowCodes(), ElementsAre(L"600000", L"600004"));
        // Enter switches to the first match and so empties the field and closes the list; the next
        // round then types into an empty input.
        Enter();
    }
}

TEST(CodeEntryHistory, TheHistoryListShowsTheNewestEntriesUpToTheStoredLength)
{
    const struct {
        const wchar_t* setting;
        std::size_t rows;
    } cases[] = {{L"", 5}, {L"0", 5}, {L"1", 10}, {L"2", 20}, {L"7", 7}, {L"x", 5}, {L"-3", 5}};
    // "1" and "2" stand for 10 and 20 rows, while "7" is taken as the number itself. An empty
    // item, "0", text that is no number and a negative number give 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(c.setting));
        QuoteBoardPage fresh{false, 1000};
        QuoteBoardPage::Store(L"ShowHistory_Subscribe_Num", c.setting);
        ASSERT_TRUE(fresh.Load());
        // Thirty entries exceed the longest list of 20, so the setting alone decides how many rows
        // appear.
        for (int index = 0; index < 30; ++index) {
            fresh.backends.market->AddSearchHistory(std::to_wstring(300000 + index), L"历史", L"SH", false, false);
        }
        Rect box;
        fresh.OnBoard(0, [&](Query host) { box = host.Find(kInput).OffsetRect(); });
        // Only the press is sent, without a release, so the list has to open on the press itself.
        fresh.harness.MouseDown((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        std::vector<std::wstring> codes;
        bool firstMarked = false;
        int clearButtons = 0;
        float height = 0;
        fresh.OnBoard(0, [&](Query host) {
            const Query rows = host.Find(kRow);
            for (int index = 0; index < rows.GetLength(); ++index) {
                codes.push_back(rows.Eq(index).Find(kCodeCell).Text());
            }
            firstMarked = rows.Eq(0).HasClass(kHighlight);
            clearButtons = host.Find(L".clear-button").GetLength();
            height = host.Find(L".code-options").Height();
        });
        ASSERT_EQ(codes.size(), c.rows);
        EXPECT_EQ(codes.front(), L"300029");
        // The codes run up to 300029, so the oldest row shown is 300030 minus the row count: with
        // 5 rows 300025, with 20 rows 300010.
        EXPECT_EQ(codes.back(), std::to_wstring(300030 - c.rows));
        EXPECT_TRUE(firstMarked);
        EXPECT_EQ(clearButtons, 1);
        // The height counts the rows only, 7 rows giving 182; the clear button adds nothing to it.
        EXPECT_FLOAT_EQ(height, 26.0F * static_cast<float>(c.rows));
    }
}

TEST_F(CodeEntryTest, HistoryRecordsSwitchedOffOpensNoList)
{
    QuoteBoardPage::Store(L"DisplaySet_History_Subscrible_Records", L"0");
    Open();
    // Three entries exist, so the list stays closed because of the stored item and not because the
    // history is empty.
    AddHistory(3);
    ClickInput();
    EXPECT_TRUE(RowCodes().empty());
    EXPECT_EQ(page.Count(L".clear-button"), 0);
}

TEST_F(CodeEntryTest, EnterWithoutTypingAfterAPressSwitchesToTheNewestHistoryEntry)
{
    Open();
    AddHistory(4);
    // Pressing in the field opens the history with its newest row first, and Enter takes that row
    // although nothing was typed.
    ClickInput();
    ASSERT_EQ(RowCodes().size(), 4U);
    Enter();
    const std::vector<CodeChange> changes = Changes();
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].code, L"300003");
    EXPECT_EQ(changes[0].market, L"SH");
    EXPECT_TRUE(RowCodes().empty());
    // The flag went with that Enter: another one does nothing.
    Enter();
    EXPECT_EQ(Changes().size(), 1U);
}

// Board 1 already shows the instrument that is typed on board 0. Enter then sends no event; it
// moves the focus attribute from board 0 to board 1 and shows the hint naming the pair.
TEST_F(CodeEntryTest, AnInstrumentOnAnotherBoardMovesTheFocusThereWithAHint)
{
    Open(2);
    page.Show(1, L"SH", L"600000");
    TypeInto(L"600000");
    Enter();
    EXPECT_THAT(Changes(), IsEmpty());
    EXPECT_EQ(page.Attr(1, L"focus-symbol"), L"true");
    EXPECT_EQ(page.Attr(0, L"focus-symbol"), L"false");
    EXPECT_EQ(HintText(), "当前订阅SH600000已存在，请勿重复订阅！");
}

TEST(CodeEntryHints, HintsFollowTheTipsSwitchAndADisconnectedServerRefusesTheSwitch)
{
    const struct {
        const wchar_t* tips;
        std::string hint;
    } cases[] = {{L"", "鉴权服务器已断开，订阅无效。"}, {L"false", ""}};
    // Both cases expect no event, so the tips item decides only whether the hint appears; the
    // switch is refused either way.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(c.tips));
        QuoteBoardPage fresh{false, 1000};
        QuoteBoardPage::Store(L"DisplaySet_Is_Show_Tips", c.tips);
        fresh.backends.market->SetCodeTable({MakeCodeTableItem("600000", L"浦发银行", "SH")});
        ASSERT_TRUE(fresh.Load());
        // Login status "1" comes before the typing, so the board already counts as disconnected
        // when Enter is pressed.
        fresh.Call(0, L"/bottom-menu/login-status-change", L"1");
        int changes = 0;
        fresh.harness.OnShown(L"market-quotation-board", [&](Query found) {
            found.Custom(L"/quick-macro/code-change", [&](ObjectLocalPtr<dom::Event>) { ++changes; });
        });
        Rect box;
        fresh.OnBoard(0, [&](Query host) { box = host.Find(kInput).OffsetRect(); });
        fresh.harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        fresh.harness.Type(L"600000");
        fresh.harness.KeyDown(L"13");
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(fresh.harness.TextOf(L".real-time-hint-content"), c.hint);
    }
}

TEST_F(CodeEntryTest, ArrowKeysMoveTheHighlightAndStopAtTheEndsWithAnEmptySelection)
{
    Open();
    // 60001 leaves just two matches, so one press down reaches the last row and one press up
    // returns to the first.
    TypeInto(L"60001");
    ASSERT_THAT(RowCodes(), ElementsAre(L"600010", L"600011"));
    page.harness.KeyDown(L"40");
    EXPECT_THAT(Highlights(), ElementsAre(false, true));
    // Moving the highlight also writes the code of the marked row into the field.
    EXPECT_EQ(InputValue(), L"600011");
    page.harness.KeyDown(L"38");
    EXPECT_THAT(Highlights(), ElementsAre(true, false));
    EXPECT_EQ(InputValue(), L"600010");
    // Up on the top row keeps the highlight and empties the selection: Enter finds it incomplete.
    page.harness.KeyDown(L"38");
    EXPECT_THAT(Highlights(), ElementsAre(true, false));
    Enter();
    EXPECT_THAT(Changes(), IsEmpty());
    // The field still holds 600010 from the last move, so the log line ends with it although the
    // selection is empty.
    EXPECT_EQ(TimestampText(), "选择订阅的证券代码信息不完整600010\n");
}

TEST_F(CodeEntryTest, TheMarketTextOfARowGivesTheMarketOfTheSwitch)
{
    Open();
    // Matches go by the beginning of the code: 600000 also contains 00000 but is not listed, so
    // 000001 is the only row.
    TypeInto(L"00000");
    ASSERT_THAT(RowCodes(), ElementsAre(L"000001"));
    EXPECT_EQ(page.Text(kRow, {2}), L"深");
    EXPECT_EQ(page.Text(kRow, {3}), L"false");
    // The registration cell is hidden, yet its text can be read; the flag sent with the event has
    // the same value.
    EXPECT_TRUE(page.IsHidden(L".isreg"));
    Enter();
    ASSERT_EQ(Changes().size(), 1U);
    EXPECT_EQ(Changes()[0].market, L"SZ");
    EXPECT_EQ(Changes()[0].name, L"平安银行");

    // A double click on a row switches the same way, after checking the code table.
    TypeInto(L"600001");
    ASSERT_THAT(RowCodes(), ElementsAre(L"600001"));
    EXPECT_EQ(page.Text(kRow, {3}), L"true");
    // The rectangle is read once and both clicks go to the same point. The first click only puts
    // the code into the field and leaves the list open for the second.
    Rect box;
    page.OnBoard(0, [&](Query host) { box = host.Find(kRow).OffsetRect(); });
    page.harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_EQ(InputValue(), L"600001");
    // Clearing the calls between the clicks makes sure that the search with limit 1 found below
    // belongs to the second click; typing searches with limit 10.
    page.ClearCalls();
    page.harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    // The first of the two events came from Enter on 000001 above, so the double click added
    // exactly one.
    ASSERT_EQ(Changes().size(), 2U);
    EXPECT_EQ(Changes()[1].code, L"600001");
    EXPECT_EQ(Changes()[1].market, L"SH");
    EXPECT_EQ(Changes()[1].registration, L"true");
    EXPECT_THAT(page.Calls("SearchCodeTable"), ::testing::Contains("SearchCodeTable(600001, 1, , 16)"));
}

TEST_F(CodeEntryTest, ASubscriptionRowFocusesItsBoardAndScrollsTheListByTheBoardsPlace)
{
    Open(5);
    const std::pair<const wchar_t*, const wchar_t*> shown[] = {
        {L"SH", L"600000"}, {L"SH", L"600001"}, {L"SH", L"600002"}, {L"SH", L"600003"}, {L"SZ", L"000001"}};
    for (int board = 0; board < 5; ++board) {
        page.Show(board, shown[board].first, shown[board].second);
    }
    const struct {
        int board;
        float scroll;
    } cases[] = {{4, 1200}, {1, 0}, {4, 1200}, {2, 1200}};
    // The cases share one page, so each starts from the scroll the one before left: to 1200, back
    // to 0, to 1200 again, and the last begins and ends at 1200.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        // The row goes to the first board whose list the pointer can reach at the current scroll.
        bool clicked = false;
        for (int host = 0; host < 5 && !clicked; ++host) {
            Rect box;
            page.OnBoard(host, [&](Query board) {
                // The row is added through the element's own method, so the cast has to succeed;
                // the list is shown and emptied first, so the lookup below finds a single row.
                auto* element = dynamic_cast<MarketQuotationBoardElement*>(board.Get(0).Get());
                ASSERT_NE(element, nullptr);
                board.Find(L".top-right-list").Show().Empty();
                element->AppendSubscriptionRow(shown[c.board].first, shown[c.board].second);
            });
            // A frame is drawn so that the new row has its layout before its rectangle is read.
            page.harness.harness().DrawFrame();
            page.OnBoard(host, [&](Query board) { box = board.Find(L".top-right-list-row").OffsetRect(); });
            const float x = (box.left + box.right) / 2;
            // The middle of the row must lie inside the page width of 1000 and the row must have a
            // width; otherwise the loop tries the next board.
            if (x > 0 && x < 1000 && box.right > box.left) {
                page.harness.Click(x, (box.top + box.bottom) / 2);
                clicked = true;
            }
            // The list is emptied and hidden on each board that was tried, clicked or not, so no
            // row is left for the next case.
            page.OnBoard(host, [&](Query board) { board.Find(L".top-right-list").Empty().Hide(); });
        }
        ASSERT_TRUE(clicked);
        // Every board is checked, so the focus must have left the board of the previous case as
        // well as reached the new one.
        for (int board = 0; board < 5; ++board) {
            EXPECT_EQ(page.Attr(board, L"focus-symbol"), board == c.board ? L"true" : L"false") << board;
        }
        // The start value -1 matches no expected scroll, so a lookup that finds no list fails the
        // check.
        float scroll = -1;
        page.harness.OnShown(L".quotation-list", [&](Query list) { scroll = list.ScrollLeft(); });
        EXPECT_FLOAT_EQ(scroll, c.scroll);
    }
}

}  // namespace
}  // namespace norvane::tessel::test

namespace norvane::tessel::test {
namespace {

TEST(CodeEntryPixels, TheOpenListLiesUnderTheInputWithItsFirstRowHighlighted)
{
    // Unlike the other tests this one passes true, and it is the one that writes a picture and
    // reads pixel colours.
    QuoteBoardPage page{true, 1000};
    page.backends.market->SetCodeTable({MakeCodeTableItem("600000", L"浦发银行", "SH"), MakeCodeTableItem("600004", L"白云机场", "SH")});
    ASSERT_TRUE(page.Load());
    page.backends.market->FireConnect(2);
    Rect input;
    page.OnBoard(0, [&](Query host) { input = host.Find(kInput).OffsetRect(); });
    page.harness.Click((input.left + input.right) / 2, (input.top + input.bottom) / 2);
    page.harness.Type(L"6000");
    page.harness.harness().DrawFrame();
    ASSERT_TRUE(page.harness.WritePng(page.program.Path() / "code-entry.png"));
    // The picture normally goes away with the temporary folder. If CODE_ENTRY_PNG holds a path, a
    // copy is kept there and replaces the one from an earlier run.
    if (const char* keep = std::getenv("CODE_ENTRY_PNG")) {
        std::filesystem::copy_file(page.program.Path() / "code-entry.png", keep, std::filesystem::copy_options::overwrite_existing);
    }
    Rect first;
    Rect second;
    page.OnBoard(0, [&](Query host) {
        first = host.Find(kRow).Eq(0).OffsetRect();
        second = host.Find(kRow).Eq(1).OffsetRect();
    });
    // The first row starts 28 below the top of the input: with the input at 100 it is expected at
    // 128.
    EXPECT_FLOAT_EQ(first.top, input.top + 27 + 1);
    // Both samples lie 4 left of the right edge and 3 below the top of their row, so the two
    // colours differ only by the highlight of the first row.
    EXPECT_EQ(page.harness.PixelAt(static_cast<int>(first.right) - 4, static_cast<int>(first.top) + 3), "#3A5C80");
    EXPECT_EQ(page.harness.PixelAt(static_cast<int>(second.right) - 4, static_cast<int>(second.top) + 3), "#1B2836");
}

}  // namespace
}  // namespace norvane::tessel::test
