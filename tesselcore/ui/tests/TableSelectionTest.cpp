/*
 * Checks how a table's selection and view move together under its own operations, and how mouse
 * input reaches the callbacks bound to it. The tests of the selection operations go through
 * Prepare, which sets up height, count, position and selection and clears the journal, so that
 * what is heard afterwards comes from the operation alone. Row refills and callbacks write to the
 * same journal; where the refills do not matter, Starting picks out the lines wanted. Row
 * callbacks have to be bound before the rows are made.
 */
#include "TablePage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

class TableSelectionTest : public TableTest {
protected:
    // A table of the rows in a target of the height, scrolled to top with the row selected; the
    // selection callback writes "selected".
    void Prepare(const TableOptions& options, int rows, float height, int selected, float top)
    {
        page.Act([height](const DocumentHandle& document) { Query(document, L"#grid").Height(height); });
        Build(options);
        SetRows(rows);
        ScrollTo(top);
        // The selection is set before its callback is bound, so the setup itself writes no
        // "selected".
        On([&, journal = page.harness().journal](ui::Table& t) {
            t.SetSelectedRowIndex(selected).SelectedRowChanged([journal] { journal->Write("selected"); });
        });
        Heard();
    }

    int Selected()
    {
        int row = 0;
        On([&](ui::Table& t) { row = t.GetSelectedRowIndex(); });
        return row;
    }

    // The selection callbacks heard since the last call.
    std::vector<std::string> SelectionsHeard() { return Starting(Heard(), {"selected"}); }
};

TEST_F(TableSelectionTest, SetSelectedRowIndexRefillsTheOldAndTheNewRowUnlessTheRowIsBeyondTheLimit)
{
    struct Case {
        const char* what;
        bool fit;
        int rows;
        int selected;
        int row;
        int selectedAfter;
        std::vector<std::string> heard;
    };
    // In fit mode the limit is the number of whole rows in view, floor(165 / 40) = 4, so row 3 is
    // accepted and row 4 refused in spite of the 100 rows. Selecting the selected row again
    // refills nothing but still runs the callback, and row 50, outside the pool, has no element to
    // refill.
    const Case cases[] = {
        {"a row beyond three rows", false, 3, 0, 5, 0, {}},
        {"a new row", false, 3, 0, 2, 2, {"row 0", "row 2", "selected"}},
        {"the selected row", false, 3, 2, 2, 2, {"selected"}},
        {"no selection", false, 3, 2, -1, -1, {"row 2", "selected"}},
        {"a row outside the pool", false, 100, 0, 50, 50, {"row 0", "selected"}},
        {"the last whole row in fit mode", true, 100, 0, 3, 3, {"row 0", "row 3", "selected"}},
        {"the first row that does not fit whole", true, 100, 0, 4, 0, {}},
    };
    for (const Case& c : cases) {
        Prepare({.fitRowsToHeight = c.fit}, c.rows, 200, c.selected, 0);
        On([&](ui::Table& t) { t.SetSelectedRowIndex(c.row); });
        EXPECT_EQ(Heard(), c.heard) << c.what;
        EXPECT_EQ(Selected(), c.selectedAfter) << c.what;
    }
}

// 100 rows in a view of 200 (a page of 165) unless a case says otherwise, header 35, rows 40.
TEST_F(TableSelectionTest, TheSelectionAndPageOperationsMoveTheSelectionAndTheView)
{
    struct Case {
        const char* what;
        bool fit;
        float height;
        int selected;
        float top;
        std::function<void(ui::Table&)> act;
        int selectedAfter;
        float topAfter;
        int callbacks;
    };
    // From row 3, row 4 ends at 35 + 5 x 40 = 235 down the content, so a view of 200 scrolls to
    // 35, just enough to show it. At the last row nothing moves and the callback stays silent.
    const auto selectDown = [](ui::Table& t) { t.SelectDown(); };
    // Scrolling to 2 x 40 = 80 puts row 2 right under the header. A row already in view leaves the
    // position as it is.
    const auto selectUp = [](ui::Table& t) { t.SelectUp(); };
    // A page down from 0 ends at 165, inside row 4, so the view goes to 4 x 40 = 160 and row 4 is
    // selected. In fit mode the view goes just as far, while the selection stops at row 3, the
    // last one allowed.
    const auto scrollDown = [](ui::Table& t) { t.ScrollDown(); };
    // The row taken is the one after the row a page up: 400 - 165 = 235 is in row 5, so row 6 and
    // 240; 200 - 160 = 40 is the start of row 1, so row 2 and 80. 100 - 165 falls below zero, and
    // both row and position end at 0.
    const auto scrollUp = [](ui::Table& t) { t.ScrollUp(); };
    // The view is left alone and the selection moves. At 100 the header covers part of row 2 (80
    // to 120), so row 3, the first whole one, is selected from either side.
    const auto adjust = [](ui::Table& t) { t.AdjustSelectedRowToViewport(); };
    // Row 20 ends at 35 + 21 x 40 = 875, so it comes to the foot of the view at 875 - 200 = 675;
    // row 3 goes to the top instead, at 3 x 40 = 120. Jumping to the selected row does nothing,
    // even with that row out of view.
    const auto jump = [](int row) { return [row](ui::Table& t) { t.JumpRow(row); }; };
    const Case cases[] = {
        {"SelectDown without a selection", false, 200, -1, 0, selectDown, 0, 0, 1},
        {"SelectDown from row 3 scrolls row 4 into view", false, 200, 3, 0, selectDown, 4, 35, 1},
        {"SelectDown at the last row", false, 200, 99, 3835, selectDown, 99, 3835, 0},
        {"SelectUp without a selection", false, 200, -1, 0, selectUp, -1, 0, 0},
        {"SelectUp at the first row", false, 200, 0, 0, selectUp, 0, 0, 0},
        {"SelectUp to a row in view", false, 200, 4, 35, selectUp, 3, 35, 1},
        {"SelectUp to a row above the view", false, 200, 3, 200, selectUp, 2, 80, 1},
        {"ScrollDown from the top", false, 200, -1, 0, scrollDown, 4, 160, 1},
        {"ScrollDown in fit mode stops at the row limit", true, 200, -1, 0, scrollDown, 3, 160, 1},
        {"ScrollUp from 400", false, 200, -1, 400, scrollUp, 6, 240, 1},
        {"ScrollUp from 200 with a page of 160", false, 195, -1, 200, scrollUp, 2, 80, 1},
        {"ScrollUp near the top", false, 200, 5, 100, scrollUp, 0, 0, 1},
        {"JumpRow below the first page", false, 200, -1, 0, jump(20), 20, 675, 1},
        {"JumpRow within the first page", false, 200, -1, 0, jump(3), 3, 120, 1},
        {"JumpRow to the selected row", false, 200, 20, 0, jump(20), 20, 0, 0},
        {"AdjustSelectedRowToViewport with the row above the view", false, 200, 0, 100, adjust, 3, 100, 1},
        {"AdjustSelectedRowToViewport with the row below the view", false, 200, 9, 100, adjust, 3, 100, 1},
        {"AdjustSelectedRowToViewport with the row in view", false, 200, 4, 100, adjust, 4, 100, 0},
    };
    for (const Case& c : cases) {
        Prepare({.fitRowsToHeight = c.fit}, 100, c.height, c.selected, c.top);
        On(c.act);
        EXPECT_EQ(Selected(), c.selectedAfter) << c.what;
        EXPECT_EQ(ScrollTop(), c.topAfter) << c.what;
        EXPECT_EQ(SelectionsHeard().size(), static_cast<std::size_t>(c.callbacks)) << c.what;
        // The rows followed the view at once.
        EXPECT_EQ(PoolIndexes().substr(0, PoolIndexes().find(' ')), std::to_string(static_cast<int>(c.topAfter) / 40))
            << c.what;
    }
}

// Columns of 100, 400 and 400 with the first frozen in a view 300 wide: the page is 200.
TEST_F(TableSelectionTest, ScrollLeftAndScrollRightMoveByTheViewWithoutTheFrozenColumns)
{
    page.Act([](const DocumentHandle& document) { Query(document, L"#grid").Width(300); });
    Build({.frozenColumnCount = 1}, Templates({L"100", L"400", L"400"}));
    SetRows(3);
    ScrollTo(0, 500);
    EXPECT_EQ(ScrollLeft(), 500);
    On([](ui::Table& t) { t.ScrollLeft(); });
    EXPECT_EQ(ScrollLeft(), 300);
    On([](ui::Table& t) { t.ScrollRight(); });
    EXPECT_EQ(ScrollLeft(), 500);
    // The columns are 900 wide in a view of 300, which leaves 600 to scroll; three rows make 35 +
    // 120 = 155, less than 200, so nothing scrolls down. The three steps from 500 go to 300, 100
    // and then 0, not below it.
    On([](ui::Table& t) {
        EXPECT_EQ(t.GetScrollLeftMax(), 600);
        EXPECT_EQ(t.GetScrollTopMax(), 0);
        t.ScrollLeft().ScrollLeft().ScrollLeft();
    });
    EXPECT_EQ(ScrollLeft(), 0);
}

// A mouse down reaches the row callbacks first; the click after it selects the row.
TEST_F(TableSelectionTest, ARowClickCallbackSeesTheOldSelection)
{
    Build();
    On([journal = page.harness().journal](ui::Table& t) {
        t.SelectedRowChanged([journal] { journal->Write("selected"); });
        t.RowClick([journal, &t](ObjectLocalPtr<dom::Event> event) {
            journal->Write("row click on " +
                           std::to_string(Query(event->GetCurrentTarget()).Data(L"tessel-ui-table-row-index").GetInt()) +
                           " with " + std::to_string(t.GetSelectedRowIndex()) + " selected");
        });
    });
    SetRows(100);
    Heard();
    // Row 2 spans 115 to 155 down.
    page.Click(50, 135);
    EXPECT_THAT(Heard(), ElementsAre("row click on 2 with -1 selected", "row 2", "selected"));
    EXPECT_EQ(Selected(), 2);
}

TEST_F(TableSelectionTest, TheEventCallbacksHearTheHeaderTheRowsAndTheScrolling)
{
    struct Case {
        const char* what;
        std::function<void(ui::Table&, dom::EventListener)> bind;
        std::function<void(PageHarness&)> input;
        std::vector<std::string> heard;
    };
    // At 350 across, the input lands beyond the 300 that the three columns take, clear of the
    // dragger and resizer handles. 17 down is in the header, and 55 in row 0, which spans 35 to
    // 75.
    const Case cases[] = {
        {"HeaderClick", [](ui::Table& t, dom::EventListener fn) { t.HeaderClick(fn); },
         [](PageHarness& p) { p.Click(350, 17); }, {"heard", "heard"}},
        {"HeaderContextMenu", [](ui::Table& t, dom::EventListener fn) { t.HeaderContextMenu(fn); },
         [](PageHarness& p) { p.ContextMenu(350, 17); }, {"heard", "heard"}},
        {"RowDblClick", [](ui::Table& t, dom::EventListener fn) { t.RowDblClick(fn); },
         [](PageHarness& p) {
             p.Click(350, 55);
             p.Click(350, 55);
         },
         {"heard", "heard"}},
        {"RowContextMenu", [](ui::Table& t, dom::EventListener fn) { t.RowContextMenu(fn); },
         [](PageHarness& p) { p.ContextMenu(350, 55); }, {"heard", "heard"}},
        {"Scroll", [](ui::Table& t, dom::EventListener fn) { t.Scroll(fn); },
         [](PageHarness& p) { p.Wheel(200, 100, 120); }, {"heard", "heard"}},
    };
    for (const Case& c : cases) {
        Build();
        // Bound twice: each call adds a listener. A row callback reaches the rows made afterwards.
        On([&](ui::Table& t) {
            const dom::EventListener note = Note("heard");
            c.bind(t, note);
            c.bind(t, note);
            // A null listener is accepted and adds nothing, so the lines heard stay at the two
            // bound above.
            c.bind(t, nullptr);
        });
        SetRows(100);
        Heard();
        c.input(page);
        EXPECT_EQ(Starting(Heard(), {"heard"}), c.heard) << c.what;
    }
}

TEST_F(TableSelectionTest, RowCallbacksReachOnlyThePoolRowsMadeAfterThem)
{
    Build();
    SetRows(3);
    On([&](ui::Table& t) { t.RowContextMenu(Note("heard")); });
    page.ContextMenu(50, 55);
    EXPECT_THAT(Starting(Heard(), {"heard"}), IsEmpty());
    // Raising the count adds elements for rows 3 to 5, and those carry the listener bound in
    // between.
    SetRows(6);
    // Row 3, made by the second count, spans 155 to 195 down.
    page.ContextMenu(50, 175);
    EXPECT_THAT(Starting(Heard(), {"heard"}), ElementsAre("heard"));
}

}  // namespace
}  // namespace norvane::tessel::test
