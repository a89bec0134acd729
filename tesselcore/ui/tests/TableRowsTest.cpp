/*
 * Checks how a table's pool of row elements follows the row count, the scroll position and the
 * visible height, and which rows get refilled on the way. A typical test builds the table, sets a
 * count, calls Heard to drop the lines of the setup, then makes a change and compares the journal
 * with the pool's size, indexes and margins. The row callback writes a line for a row it fills, so
 * the journal shows which rows were refilled and in what order. Other tests cover what Build and
 * Build2 make of the templates, and failures in building or in a callback.
 */
#include "TablePage.h"

#include "tesselcore/runtime/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// "row FIRST" to "row LAST", the journal of a refill.
std::vector<std::string> Rows(int first, int last)
{
    std::vector<std::string> lines;
    for (int row = first; row <= last; ++row) {
        lines.push_back("row " + std::to_string(row));
    }
    return lines;
}

TEST_F(TableTest, BuildOnATargetWithoutNodesThrowsAndChangesNothing)
{
    const std::function<void(ui::Table&, const DocumentHandle&)> builds[] = {
        [](ui::Table& t, const DocumentHandle& document) { t.Build(document, 35, 40, 1, 0, false, false); },
        [](ui::Table& t, const DocumentHandle& document) { t.Build2(document, 35, 40, 1, 0, false, false, false); },
    };
    for (const auto& build : builds) {
        std::wstring error;
        page.Act([&](const DocumentHandle& document) {
            ui::Table empty(Query(document, L"#missing"));
            try {
                build(empty, document);
            } catch (const Exception& failure) {
                error = failure.GetMessageAsString();
            }
            // What a failed build leaves has to look like a table that was not built: no header,
            // no rows and no content.
            EXPECT_FALSE(empty.Header());
            EXPECT_EQ(empty.GetRowCount(), 0);
            EXPECT_FALSE(empty.GetQueryContent());
        });
        EXPECT_EQ(error, L"StatusError: have not attached target");
    }
}

// Text between the templates and a third child are dropped; the header goes into the content, the row
// template stays outside the document, and no row is made before the first refresh.
TEST_F(TableTest, BuildTakesTheTemplatesApartAndMakesNoRows)
{
    Build(TableOptions(), L"\n  " + Templates({L"100", L"80"}) + L"\n  <div id=\"extra\"></div>\n");
    EXPECT_EQ(page.Dump(L"#grid"), "#1\n"
                                   "<div id=\"grid\" class=\"tessel-ui-table\">\n"
                                   "\t<div class=\"tessel-ui-table-content\">\n"
                                   "\t\t<div id=\"head\" class=\"tessel-ui-table-header\">\n"
                                   "\t\t\t<div id=\"h0\" class=\"tessel-ui-table-header-item\" "
                                   "data-tessel-ui-table-column-width=\"100\">\n"
                                   "\t\t\t\t<div class=\"tessel-ui-table-header-dragger\">\n"
                                   "\t\t\t\t\tN0\n"
                                   "\t\t\t\t</div>\n"
                                   "\t\t\t\t<div class=\"tessel-ui-table-header-resizer\">\n"
                                   "\t\t\t\t</div>\n"
                                   "\t\t\t</div>\n"
                                   "\t\t\t<div id=\"h1\" class=\"tessel-ui-table-header-item\" "
                                   "data-tessel-ui-table-column-width=\"80\">\n"
                                   "\t\t\t\t<div class=\"tessel-ui-table-header-dragger\">\n"
                                   "\t\t\t\t\tN1\n"
                                   "\t\t\t\t</div>\n"
                                   "\t\t\t\t<div class=\"tessel-ui-table-header-resizer\">\n"
                                   "\t\t\t\t</div>\n"
                                   "\t\t\t</div>\n"
                                   "\t\t</div>\n"
                                   "\t</div>\n"
                                   "</div>\n\n");
    EXPECT_EQ(StylePx(L"#h0", CssPropertyName::FlexBasis), 100);
    EXPECT_THAT(Heard(), IsEmpty());
    On([](ui::Table& t) {
        EXPECT_TRUE(t.RowTemplate().HasClass(L"tessel-ui-table-row"));
        EXPECT_EQ(t.RowTemplate().Children(L".tessel-ui-table-row-item").GetLength(), 2);
        EXPECT_EQ(t.RowTemplate().Css(CssPropertyName::Display).GetCssEnum().display, cssom::Display::Flex);
        EXPECT_EQ(t.GetQueryContent().Children().Eq(0), t.Header());
    });
}

TEST_F(TableTest, ThePoolHoldsTheRowsThatTheVisibleHeightShows)
{
    struct Case {
        const char* what;
        int rows;
        bool fit;
        // The row count bounds the pool: 165 / 40 is 4.125, which gives 5 + 1 = 6, or 4 in fit
        // mode, but 3 rows make a pool of 3.
        int pool;
        // The header's 35 plus 40 for each row of the count, not of the pool: 100 rows give 4035
        // and 3 rows 155, and fit mode changes nothing.
        float contentHeight;
    };
    // Visible 200, header 35, rows 40: ceil(165 / 40) + 1, or floor(165 / 40) whole rows in fit mode.
    const Case cases[] = {
        {"100 rows", 100, false, 6, 4035},
        {"100 rows in fit mode", 100, true, 4, 4035},
        {"3 rows where 6 would fit", 3, false, 3, 155},
        {"no rows", 0, false, 0, 35},
    };
    for (const Case& c : cases) {
        Build({.fitRowsToHeight = c.fit});
        // A count of 0 is the count a table starts with: one row first, so that the count changes.
        On([&](ui::Table& t) { t.SetRowCount(1).SetRowCount(c.rows); });
        Heard();
        EXPECT_EQ(page.Count(L".tessel-ui-table-row"), c.pool) << c.what;
        EXPECT_EQ(StylePx(L".tessel-ui-table-content", CssPropertyName::Height), c.contentHeight) << c.what;
        EXPECT_EQ(page.BoxOf(L"#head")->top, 0) << c.what;
        if (c.pool > 0) {
            EXPECT_EQ(page.BoxOf(L".tessel-ui-table-row")->top, 35) << c.what;
            EXPECT_EQ(page.BoxOf(L".tessel-ui-table-row")->bottom, 75) << c.what;
        } else {
            // Without rows ahead of it the header needs no margin to stay at the top; the
            // scrolling test below shows the margin that pool rows make necessary.
            EXPECT_EQ(StylePx(L"#head", CssPropertyName::MarginTop), 0) << c.what;
        }
        On([&](ui::Table& t) {
            EXPECT_EQ(t.GetVisibleRowPosition(), 0) << c.what;
            // ceil((200 - 35) / 40) + 1, whatever the count and the mode.
            EXPECT_EQ(t.GetVisibleRowCount(), 6) << c.what;
        });
    }
}

TEST_F(TableTest, ScrollingPlacesThePoolOverItsDataRowsAndTheHeaderAtTheTopReusingTheRows)
{
    struct Case {
        float scrollTop;
        float firstRowMargin;
        float headerMargin;
    };
    // Both positions fall in row 10, since 400 / 40 is 10 and 410 / 40 is 10.25, so the first
    // row's margin is 35 + 10 x 40 = 435 for both. The header's margin counts from the end of the
    // six pool rows at 435 + 240 = 675: 400 - 675 is -275 and 410 - 675 is -265.
    const Case cases[] = {{400, 435, -275}, {410, 435, -265}};
    Build();
    SetRows(100);
    std::vector<std::wstring> pool;
    page.OnShown(L".tessel-ui-table-row", [&](Query rows) {
        for (int i = 0; i < rows.GetLength(); ++i) {
            pool.push_back(rows.Eq(i).Uuid());
        }
    });
    Heard();
    for (const Case& c : cases) {
        ScrollTo(c.scrollTop);
        EXPECT_EQ(ScrollTop(), c.scrollTop);
        EXPECT_EQ(PoolIndexes(), "10 11 12 13 14 15") << c.scrollTop;
        EXPECT_EQ(Heard(), Rows(10, 15)) << c.scrollTop;
        EXPECT_EQ(StylePx(L".tessel-ui-table-row", CssPropertyName::MarginTop), c.firstRowMargin) << c.scrollTop;
        EXPECT_EQ(StylePx(L"#head", CssPropertyName::MarginTop), c.headerMargin) << c.scrollTop;
        // Row 10 starts 35 + 10 x 40 down the content, the header at the top of the view.
        EXPECT_EQ(page.BoxOf(L".tessel-ui-table-row")->top, 435 - c.scrollTop) << c.scrollTop;
        EXPECT_EQ(page.BoxOf(L"#head")->top, 0) << c.scrollTop;
        On([](ui::Table& t) { EXPECT_EQ(t.GetVisibleRowPosition(), 10); });
    }
    std::vector<std::wstring> after;
    page.OnShown(L".tessel-ui-table-row", [&](Query rows) {
        for (int i = 0; i < rows.GetLength(); ++i) {
            after.push_back(rows.Eq(i).Uuid());
        }
    });
    // Equal Uuids in equal order mean that the rows were refilled in place, with no element made,
    // dropped or moved.
    EXPECT_EQ(after, pool);
}

// From the end of 100 rows (scrollTop 3835) to 10: total 435, visible 200, so scrollTop 235 and the
// pool from row 5; its last row, below the last data row, keeps the row index it was filled with.
TEST_F(TableTest, AShrinkingCountPullsTheScrollPositionBackBeforeThePoolIsRefilled)
{
    Build();
    SetRows(100);
    ScrollTo(3835);
    EXPECT_EQ(ScrollTop(), 3835);
    // 3835 / 40 is 95.875, so the pool starts at row 95. Its sixth element would be row 100, which
    // does not exist, so it keeps the 5 from the first fill of rows 0 to 5.
    EXPECT_EQ(PoolIndexes(), "95 96 97 98 99 5");
    // The new callback writes the scroll position it sees while a row is being filled. That is
    // what proves the order: a refill ahead of the correction would write 3835.
    page.Act([&](const DocumentHandle& document) {
        table->UpdateRow([journal = page.harness().journal, document](int row, Query&) {
            journal->Write("row " + std::to_string(row) + " at " +
                           std::to_string(static_cast<int>(Query(document, L"#grid").ScrollTop())));
        });
    });
    Heard();
    SetRows(10);
    // Five lines for a pool of six: rows 5 to 9 are filled, and the sixth element, which would be
    // row 10, is passed over.
    EXPECT_THAT(Heard(), ElementsAre("row 5 at 235", "row 6 at 235", "row 7 at 235", "row 8 at 235", "row 9 at 235"));
    EXPECT_EQ(ScrollTop(), 235);
    EXPECT_EQ(PoolIndexes(), "5 6 7 8 9 5");
    // Invalidate passes the rows below the last data row too.
    On([](ui::Table& t) { t.Invalidate(); });
    EXPECT_EQ(Heard().size(), 6u);
}

TEST_F(TableTest, InvalidateRowRefillsARowOnlyWhileItIsInThePool)
{
    Build();
    SetRows(100);
    ScrollTo(400);
    Heard();
    struct Case {
        int row;
        std::vector<std::string> heard;
    };
    // The pool holds rows 10 to 15. Rows 10 and 15 are its two ends, 9 and 16 lie just outside,
    // and -1 is no row at all; these last three are ignored without an error.
    const Case cases[] = {{12, {"row 12"}}, {10, {"row 10"}}, {15, {"row 15"}}, {9, {}}, {16, {}}, {-1, {}}};
    for (const Case& c : cases) {
        On([&](ui::Table& t) { t.InvalidateRow(c.row); });
        EXPECT_EQ(Heard(), c.heard) << c.row;
    }
    On([](ui::Table& t) { t.Invalidate(); });
    EXPECT_EQ(Heard(), Rows(10, 15));
    // The callbacks refill what the refresh filled last: the index items stay.
    EXPECT_EQ(PoolIndexes(), "10 11 12 13 14 15");
}

TEST_F(TableTest, RowCountOperationsRefreshOnlyWhenTheCountChangesAndNeverGoBelowZero)
{
    struct Step {
        const char* what;
        std::function<void(ui::Table&)> change;
        int count;
        int pool;
        std::vector<std::string> heard;
    };
    // The steps run in order on one table, so each starts from the count the step before left:
    // RemoveRow(500) finds 4 rows and stops at 0. The counts stay below the six rows that the view
    // would take, so the pool is as large as the count and a refresh writes every row from 0 up.
    const Step steps[] = {
        {"SetRowCount(3)", [](ui::Table& t) { t.SetRowCount(3); }, 3, 3, Rows(0, 2)},
        {"SetRowCount with the count it has", [](ui::Table& t) { t.SetRowCount(3); }, 3, 3, {}},
        {"AddRow(0)", [](ui::Table& t) { t.AddRow(0); }, 3, 3, {}},
        {"RemoveRow(-2)", [](ui::Table& t) { t.RemoveRow(-2); }, 3, 3, {}},
        {"AddRow(2)", [](ui::Table& t) { t.AddRow(2); }, 5, 5, Rows(0, 4)},
        {"RemoveRow(1)", [](ui::Table& t) { t.RemoveRow(1); }, 4, 4, Rows(0, 3)},
        {"RemoveRow beyond the count", [](ui::Table& t) { t.RemoveRow(500); }, 0, 0, {}},
        {"SetRowCount(4)", [](ui::Table& t) { t.SetRowCount(4); }, 4, 4, Rows(0, 3)},
        {"SetRowCount(-5)", [](ui::Table& t) { t.SetRowCount(-5); }, 0, 0, {}},
        {"SetRowCount(-5) at 0", [](ui::Table& t) { t.SetRowCount(-5); }, 0, 0, {}},
    };
    Build();
    for (const Step& step : steps) {
        On([&](ui::Table& t) {
            step.change(t);
            EXPECT_EQ(t.GetRowCount(), step.count) << step.what;
        });
        EXPECT_EQ(page.Count(L".tessel-ui-table-row"), step.pool) << step.what;
        EXPECT_EQ(Heard(), step.heard) << step.what;
    }
}

// The visible height is bounded by the body's height, which the window's viewport gives, read at Build
// and by Resize.
TEST_F(TableTest, ResizeReadsTheBodyHeightAgain)
{
    // A body height of 100 is less than the target's 200, so it sets the limit: (100 - 35) / 40 is
    // 1.625, which gives 2 + 1 = 3 rows.
    SetViewportHeight(100);
    Build();
    SetRows(100);
    EXPECT_EQ(page.Count(L".tessel-ui-table-row"), 3);
    SetViewportHeight(700);
    EXPECT_EQ(page.Count(L".tessel-ui-table-row"), 3);
    On([](ui::Table& t) { t.Resize(); });
    // Up to the target's content height: ceil((200 - 35) / 40) + 1.
    EXPECT_EQ(page.Count(L".tessel-ui-table-row"), 6);
}

TEST_F(TableTest, ARefreshStartedInsideARefreshReturnsAtOnce)
{
    Build();
    SetRows(100);
    Heard();
    // The callback of row 10 scrolls back to the top and adds a row: both would refresh.
    page.Act([&](const DocumentHandle&) {
        table->UpdateRow([journal = page.harness().journal, t = table.get()](int row, Query&) {
            journal->Write("row " + std::to_string(row));
            if (row == 10) {
                t->SetScrollTop(0).AddRow(1);
            }
        });
    });
    ScrollTo(400);
    EXPECT_EQ(Heard(), Rows(10, 15));
    // Position and count have changed although the rows have not: the pool still shows 10 to 15
    // with the view at 0, until something starts a refresh anew.
    EXPECT_EQ(ScrollTop(), 0);
    EXPECT_EQ(PoolIndexes(), "10 11 12 13 14 15");
    // Resize refreshes from outside a row callback, so the pool catches up with position 0. Row 10
    // is not among the rows filled, so nothing scrolls or adds again.
    On([](ui::Table& t) {
        EXPECT_EQ(t.GetRowCount(), 101);
        t.Resize();
    });
    EXPECT_EQ(Heard(), Rows(0, 5));
    EXPECT_EQ(PoolIndexes(), "0 1 2 3 4 5");
}

// A row callback that throws leaves the table working: the next refresh fills the rows again.
TEST_F(TableTest, ARowCallbackThatThrowsDoesNotStopTheTable)
{
    Build();
    page.Act([&](const DocumentHandle&) {
        table->UpdateRow([journal = page.harness().journal, fail = true](int row, Query&) mutable {
            journal->Write("row " + std::to_string(row));
            // exchange clears fail as it reads it, so the first call throws and later ones do not;
            // the lambda is mutable for that.
            if (std::exchange(fail, false)) {
                throw Exception(L"StatusError: the page failed");
            }
        });
    });
    // The exception passes through SetRowCount to its caller, and is caught here inside On, on the
    // window thread.
    On([](ui::Table& t) { EXPECT_THROW(t.SetRowCount(3), Exception); });
    EXPECT_THAT(Heard(), ElementsAre("row 0"));
    On([](ui::Table& t) { t.AddRow(1); });
    // Rows 0 to 3 show two things: the count of 3 was kept in spite of the failure, and the
    // refresh that broke off does not block later ones.
    EXPECT_EQ(Heard(), Rows(0, 3));
}

TEST_F(TableTest, Build2UsesTheOlderNamesAndKeepsTheNoDataPageWithItsFilterOutOfTheDocument)
{
    Query noDataPage;
    page.Act([&](const DocumentHandle& document) {
        Query grid(document, L"#grid");
        grid.Html(L"<div><div></div></div><div><div></div></div><div id=\"nodata\"></div>");
        // The third child is taken hold of before Build2, since a selector no longer finds it in
        // the document afterwards.
        noDataPage = grid.Children().Eq(2);
        table = std::make_unique<ui::Table>(grid);
        table->Build2(document, 35, 40, 0, 0, false, false, false).SetNoDataPageFilter(L"SH");
    });
    EXPECT_EQ(page.Count(L"#nodata"), 0);
    EXPECT_EQ(page.Dump(L"#grid"), "#1\n"
                                   "<div id=\"grid\" class=\"wispui-table\">\n"
                                   "\t<div class=\"wispui-table-content\">\n"
                                   "\t\t<div class=\"wispui-table-header\">\n"
                                   "\t\t\t<div class=\"wispui-table-header-item\">\n"
                                   "\t\t\t</div>\n"
                                   "\t\t</div>\n"
                                   "\t</div>\n"
                                   "</div>\n\n");
    SetRows(2);
    EXPECT_EQ(page.Count(L".wispui-table-row"), 2);
    EXPECT_EQ(page.Count(L".wispui-table-row-item"), 2);
    page.Act([&](const DocumentHandle&) {
        EXPECT_EQ(noDataPage.Data(L"filter").GetString(), L"SH");
        // The Query is emptied here so that it lets go of the element on the window thread and not
        // where the test's own scope ends.
        noDataPage = Query();
    });
}

}  // namespace
}  // namespace norvane::tessel::test
