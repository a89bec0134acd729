/*
 * Checks how a table sets up, freezes, resizes and reorders its columns, and which scroll position
 * shows a given one. Each test builds a table in a page, gives it rows, drives it with mouse
 * events or direct calls, and compares the header with the rows and often with the row template,
 * which have to agree. Callbacks write to the harness's journal and Heard takes the lines out, so
 * a test calls Heard before the action it measures to drop what came earlier. Frozen cells stand
 * last in their row, and a negative left margin brings them back to the left edge.
 */
#include "TablePage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Stands for a property that is not set. Compare it through SamePx only, since NaN == NaN is
// false.
constexpr float kNone = NAN;
constexpr const wchar_t* kResizer = L"tessel-ui-table-header-resizer";
constexpr const wchar_t* kDragger = L"tessel-ui-table-header-dragger";
// Carried by the cells of a column while a dragger drag holds it away from its starting place.
constexpr const wchar_t* kMoving = L"commodity-list-table-row-item-dragger";

// NaN, for a value that is not set, equals NaN.
bool SamePx(float a, float b)
{
    // A NaN against a number is false on both sides of the ||, so a value that is unexpectedly
    // set, or unexpectedly missing, still fails.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Adds column helpers to TableTest, working on the page and table it inherits. Build has to come
// before the helpers that read cells or drag handles, as they look those up in the page.
class TableColumnsTest : public TableTest {
protected:
    void SetTargetWidth(float width)
    {
        // The tests set this ahead of Build, and the width stays in force when the table is built
        // again in the same target.
        page.Act([width](const DocumentHandle& document) { Query(document, L"#grid").Width(width); });
    }

    void SetCellData(const std::wstring& cell, const std::wstring& name, const std::wstring& value)
    {
        // Stored as text. The resize limits go in this way after Build, and the next drag follows
        // them.
        page.Act([&](const DocumentHandle& document) { Query(document, cell).Data(name, Variant(value)); });
    }

    // A press on the handle, moves by each of the distances from it, and the release at the last.
    void Drag(const std::wstring& cell, const std::wstring& handle, const std::vector<float>& moves,
              const std::function<void(float dx)>& afterEachMove = nullptr)
    {
        // Taken once, before the press: the handle travels with the column, while the distances
        // all count from the press point. Moves of 15 and 30 go to start.x + 15 and start.x + 30,
        // not to start.x + 45.
        const Offset start = HandleCentre(cell, handle);
        page.MouseDown(start.x, start.y);
        float x = start.x;
        for (const float dx : moves) {
            x = start.x + dx;
            page.MouseMove(x, start.y);
            // Drawn before the callback runs, so that it looks at the page as it stands after this
            // move.
            page.harness().DrawFrame();
            // The default nullptr makes an empty std::function, which would throw if called.
            if (afterEachMove) {
                afterEachMove(dx);
            }
        }
        // With no moves, x is still the press point and the release comes there.
        page.MouseUp(x, start.y);
    }

    // The cells of the index-th row the selector finds that carry the class, as CellOrderOf names them.
    std::string Carrying(const std::wstring& rowSelector, const std::wstring& name, int index = 0)
    {
        // Names are joined by single spaces in cell order; the result is empty when no cell has
        // the class.
        std::string carrying;
        page.OnShown(rowSelector, [&](Query rows) {
            const Query cells = rows.Eq(index).Children();
            for (int i = 0; i < cells.GetLength(); ++i) {
                if (cells.Eq(i).HasClass(name)) {
                    carrying += (carrying.empty() ? "" : " ") + CellName(cells.Eq(i));
                }
            }
        });
        return carrying;
    }

    // The flex-basis of the column's cells: the header's and those of every pool row and the template.
    std::vector<float> ColumnBasis(const std::wstring& headerCell, const std::wstring& rowCell)
    {
        // The order is header, pool rows, template. Three rows therefore give five values, the
        // count the resize test compares against.
        std::vector<float> basis{StylePx(headerCell, CssPropertyName::FlexBasis)};
        for (int i = 0; i < page.Count(rowCell); ++i) {
            basis.push_back(StylePx(rowCell, CssPropertyName::FlexBasis, i));
        }
        // The template is not among the cells counted in the page, so it is read through the
        // table.
        On([&](ui::Table& t) {
            basis.push_back(t.RowTemplate().Children(rowCell).Css(CssPropertyName::FlexBasis).GetCssLength().value);
        });
        return basis;
    }

    // The column callback writes "column changed".
    void HearColumnChanges()
    {
        // Captured by value, so the callback shares ownership of the journal and does not depend
        // on the fixture's reference to it.
        On([journal = page.harness().journal](ui::Table& t) {
            t.ColumnChanged([journal] { journal->Write("column changed"); });
        });
    }
};

TEST_F(TableColumnsTest, TheHeaderCellsWidthsAndTheFrozenColumnsAreSetUpAtBuild)
{
    // `frozen` is the count asked for and `frozenCount` the one the table reports; they differ
    // when every column is frozen, where 3 asked gives 0 and no cell moves. Padding is read from
    // #head and the margin from #h0.
    struct Case {
        const char* what;
        std::vector<std::wstring> widths;
        int frozen;
        int offset;
        const char* headerOrder;
        const char* rowOrder;
        float headerPadding;
        float firstCellMargin;
        int frozenCount;
        std::vector<float> basis;
    };
    // With one frozen column, padding 100 plus the cells of 80 and 120 puts h0 at 300, and its
    // margin of -300 brings it to 0. An offset of 1 takes 1 from the padding and 2 from the
    // margin: 99 + 200 - 298 leaves h0 at 1. With two frozen, 180 + 120 - 300 is 0 again. A width
    // of "abc" becomes 0, while "-" leaves the basis unset.
    const Case cases[] = {
        {"one frozen column", {L"100", L"80", L"120"}, 1, 0, "h1 h2 h0", "c1 c2 c0", 100, -300, 1, {100, 80, 120}},
        {"one frozen column, offset 1", {L"100", L"80", L"120"}, 1, 1, "h1 h2 h0", "c1 c2 c0", 99, -298, 1,
         {100, 80, 120}},
        {"two frozen columns", {L"100", L"80", L"120"}, 2, 0, "h2 h0 h1", "c2 c0 c1", 180, -300, 2, {100, 80, 120}},
        {"every column frozen", {L"100", L"80", L"120"}, 3, 0, "h0 h1 h2", "c0 c1 c2", kNone, kNone, 0,
         {100, 80, 120}},
        {"no frozen column", {L"100", L"80", L"120"}, 0, 0, "h0 h1 h2", "c0 c1 c2", kNone, kNone, 0, {100, 80, 120}},
        {"widths as text, no number and none", {L"120", L"abc", L"-"}, 0, 0, "h0 h1 h2", "c0 c1 c2", kNone, kNone, 0,
         {120, 0, kNone}},
    };
    for (const Case& c : cases) {
        Build({.frozenColumnCount = c.frozen, .gridOffset = c.offset}, Templates(c.widths));
        SetRows(3);
        EXPECT_EQ(CellOrder(L"#head"), c.headerOrder) << c.what;
        EXPECT_EQ(CellOrder(L".tessel-ui-table-row", 2), c.rowOrder) << c.what;
        EXPECT_EQ(TemplateCellOrder(), c.rowOrder) << c.what;
        EXPECT_TRUE(SamePx(StylePx(L"#head", CssPropertyName::PaddingLeft), c.headerPadding)) << c.what;
        EXPECT_TRUE(SamePx(StylePx(L"#h0", CssPropertyName::MarginLeft), c.firstCellMargin)) << c.what;
        On([&](ui::Table& t) { EXPECT_EQ(t.GetFrozenColumnCount(), c.frozenCount) << c.what; });
        for (int i = 0; i < 3; ++i) {
            const std::wstring n = std::to_wstring(i);
            EXPECT_TRUE(SamePx(StylePx(L"#h" + n, CssPropertyName::FlexBasis), c.basis[i])) << c.what << " " << i;
            EXPECT_TRUE(SamePx(StylePx(L".c" + n, CssPropertyName::FlexBasis), c.basis[i])) << c.what << " " << i;
        }
        // Marked frozen also where the count freezes nothing.
        EXPECT_EQ(page.Count(L".tessel-ui-table-header-item-fronzen"), c.frozen) << c.what;
        EXPECT_EQ(page.Count(L".tessel-ui-table-row-item-fronzen"), 3 * c.frozen) << c.what;
    }
}

// Widths 100, 80 and 120 in a 250 wide target: the header is 300 wide, so the view scrolls 50 across.
TEST_F(TableColumnsTest, TheFrozenColumnStaysAtTheLeftWhileTheOthersScrollUnderIt)
{
    SetTargetWidth(250);
    Build({.frozenColumnCount = 1});
    SetRows(3);
    EXPECT_EQ(page.BoxOf(L"#h0")->left, 0);
    EXPECT_EQ(page.BoxOf(L"#h1")->left, 100);
    ScrollTo(0, 50);
    EXPECT_EQ(ScrollLeft(), 50);
    // The margin takes up the scroll: -300 + 50 = -250, which keeps the cell at 0 in the view.
    EXPECT_EQ(StylePx(L"#h0", CssPropertyName::MarginLeft), -250);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(StylePx(L".tessel-ui-table-row", CssPropertyName::PaddingLeft, i), 100);
        EXPECT_EQ(StylePx(L".c0", CssPropertyName::MarginLeft, i), -250);
    }
    // The template has to follow the scroll as the rows do, although it is not shown.
    On([](ui::Table& t) {
        EXPECT_EQ(t.RowTemplate().Css(CssPropertyName::PaddingLeft).GetCssLength().value, 100);
        EXPECT_EQ(t.RowTemplate().Children(L".c0").Css(CssPropertyName::MarginLeft).GetCssLength().value, -250);
    });
    EXPECT_EQ(page.BoxOf(L"#h0")->left, 0);
    EXPECT_EQ(page.BoxOf(L".c0")->left, 0);
    // 100 - 50: an ordinary column does move, and now lies half under the frozen one.
    EXPECT_EQ(page.BoxOf(L"#h1")->left, 50);
}

TEST_F(TableColumnsTest, AResizerDragSetsTheColumnsWidthWithinItsLimitsAndReportsOnceAtTheMouseUp)
{
    // A null `limit` stores nothing on the cell, which leaves the default limits in force.
    struct Case {
        const char* what;
        const wchar_t* cell;
        const wchar_t* rowCell;
        const wchar_t* limit;
        const wchar_t* value;
        float dx;
        float width;
    };
    // The unlimited results would be 130, 40, 20 and 200; the limits turn the last three into 100,
    // 50 and 150. The 80 px column shows that the default minimum does not apply at Build.
    const Case cases[] = {
        {"30 px right on a 100 px column", L"#h0", L".c0", nullptr, nullptr, 30, 130},
        {"below the default minimum of 100", L"#h0", L".c0", nullptr, nullptr, -60, 100},
        {"a minimum of 50", L"#h1", L".c1", L"min-width", L"50", -60, 50},
        {"a maximum of 150", L"#h2", L".c2", L"max-width", L"150", 80, 150},
    };
    for (const Case& c : cases) {
        Build();
        SetRows(3);
        HearColumnChanges();
        Heard();
        if (c.limit != nullptr) {
            SetCellData(c.cell, c.limit, c.value);
        }
        // Two moves, so that a report made during the drag would show up after either of them.
        Drag(c.cell, kResizer, {c.dx / 2, c.dx}, [&](float) { EXPECT_THAT(Heard(), IsEmpty()) << c.what; });
        EXPECT_THAT(Heard(), ElementsAre("column changed")) << c.what;
        EXPECT_EQ(ColumnBasis(c.cell, c.rowCell), std::vector<float>(5, c.width)) << c.what;
        EXPECT_EQ(page.BoxOf(c.cell)->right - page.BoxOf(c.cell)->left, c.width) << c.what;
    }
}

TEST_F(TableColumnsTest, AResizerDragStoresTheStartOfTheDragOnTheCell)
{
    Build();
    // Enough rows to overflow the view and bring up the scrollbar that the header width below
    // allows for.
    SetRows(100);
    const Offset start = HandleCentre(L"#h1", kResizer);
    page.MouseDown(start.x, start.y);
    // Read between press and release, with no move made, so these are the values the press alone
    // stores.
    page.OnShown(L"#h1", [&](Query cell) {
        EXPECT_EQ(cell.Data(L"mouse-x").GetFloat(), start.x);
        EXPECT_EQ(cell.Data(L"item-width").GetFloat(), 80);
        // The header, stretched over the content, is as wide as the view without the scrollbar.
        EXPECT_EQ(cell.Data(L"init-scroll-width").GetFloat(), Query(cell.Parent()).Width());
        EXPECT_EQ(cell.Data(L"init-item-index").GetInt(), 1);
        EXPECT_EQ(cell.Data(L"current-item-index").GetInt(), 1);
        EXPECT_EQ(cell.Data(L"frozen-column-width").GetInt(), 0);
        EXPECT_EQ(cell.Data(L"normal-column-width").GetInt(), 300);
    });
    page.MouseUp(start.x, start.y);
}

// One frozen column: a resize changes the sum its side of the header counts, and the frozen cells follow.
TEST_F(TableColumnsTest, AResizeWithFrozenColumnsMovesTheFrozenCells)
{
    Build({.frozenColumnCount = 1});
    SetRows(3);
    Drag(L"#h1", kResizer, {30});
    // The sums at the press: the frozen 100, the others 80 + 120.
    page.OnShown(L"#h1", [](Query cell) {
        // Still on the cell after the release, and not updated by the resize: the others now add
        // up to 230.
        EXPECT_EQ(cell.Data(L"frozen-column-width").GetInt(), 100);
        EXPECT_EQ(cell.Data(L"normal-column-width").GetInt(), 200);
    });
    // The others are 110 + 120 = 230 and the frozen column 100, so the margin is -(230 + 100).
    EXPECT_EQ(StylePx(L"#h0", CssPropertyName::MarginLeft), -330);
    EXPECT_EQ(StylePx(L".c0", CssPropertyName::MarginLeft, 2), -330);
    // Goes on from the first drag's widths. The frozen column grows to 120, which raises the
    // padding to 120 and takes the margin to -(230 + 120) = -350.
    Drag(L"#h0", kResizer, {20});
    EXPECT_EQ(StylePx(L"#head", CssPropertyName::PaddingLeft), 120);
    EXPECT_EQ(StylePx(L"#h0", CssPropertyName::MarginLeft), -350);
    EXPECT_EQ(StylePx(L".tessel-ui-table-row", CssPropertyName::PaddingLeft, 1), 120);
    EXPECT_EQ(page.BoxOf(L"#h0")->left, 0);
    EXPECT_EQ(page.BoxOf(L"#h1")->left, 120);
}

// A 250 wide view on a 300 wide header, scrolled to its end at 50: narrowing the last column by 20
// brings the header's end back to the view's right edge, at 30.
TEST_F(TableColumnsTest, NarrowingAColumnWhileScrolledRightPullsTheViewBack)
{
    SetTargetWidth(250);
    Build();
    SetRows(3);
    ScrollTo(0, 50);
    // 120 - 20 lands exactly on the default minimum of 100; a longer drag would stop there and the
    // expected scroll of 30 would not change.
    Drag(L"#h2", kResizer, {-20});
    EXPECT_EQ(ScrollLeft(), 30);
    EXPECT_EQ(StylePx(L"#h2", CssPropertyName::FlexBasis), 100);
}

// Columns of 100, 80 and 60, each with a dragger: a column moves to the farthest place whose cumulative
// width from where the drag began the pointer has passed.
TEST_F(TableColumnsTest, ADraggerDragMovesTheColumnInTheHeaderTheTemplateAndEveryRow)
{
    // `current` is the column's place in the header after the move, as stored on the dragged cell.
    struct Step {
        float dx;
        const char* header;
        const char* row;
        int current;
    };
    // From h0 the places lie at 80 and 80 + 60 = 140. So 79 moves nothing, 90 reaches the second
    // place and 150 the third. The last move, back to 50, returns the column, because distances
    // count from the press and not from the latest place.
    const Step rightwards[] = {
        {79, "h0 h1 h2", "c0 c1 c2", 0},
        {90, "h1 h0 h2", "c1 c0 c2", 1},
        {150, "h1 h2 h0", "c1 c2 c0", 2},
        {50, "h0 h1 h2", "c0 c1 c2", 0},
    };
    Build(TableOptions(), Templates({L"100", L"80", L"60"}));
    SetRows(3);
    HearColumnChanges();
    Heard();
    // Drag calls back once per move, and the moves are copied from the same table, so this index
    // stays in step with them.
    std::size_t step = 0;
    std::vector<float> moves;
    for (const Step& s : rightwards) {
        moves.push_back(s.dx);
    }
    Drag(L"#h0", kDragger, moves, [&](float) {
        const Step& s = rightwards[step++];
        EXPECT_EQ(CellOrder(L"#head"), s.header) << s.dx;
        EXPECT_EQ(CellOrder(L".tessel-ui-table-row", 2), s.row) << s.dx;
        EXPECT_EQ(TemplateCellOrder(), s.row) << s.dx;
        page.OnShown(L"#h0", [&](Query cell) {
            EXPECT_EQ(cell.Data(L"current-item-index").GetInt(), s.current) << s.dx;
            EXPECT_EQ(cell.Data(L"init-item-index").GetInt(), 0) << s.dx;
        });
        if (s.current != 0) {
            // The header cell and one cell in each of the three rows.
            EXPECT_EQ(page.Count(L"." + std::wstring(kMoving)), 4) << s.dx;
            EXPECT_EQ(Carrying(L"#head", kMoving), "h0") << s.dx;
            EXPECT_EQ(Carrying(L".tessel-ui-table-row", kMoving, 1), "c0") << s.dx;
        }
        // The template's cells change order but must not take the class, or rows made from it
        // would carry it too.
        On([&](ui::Table& t) { EXPECT_FALSE(t.RowTemplate().Find(L"." + std::wstring(kMoving))) << s.dx; });
    });
    EXPECT_EQ(page.Count(L"." + std::wstring(kMoving)), 0);
    // One report although the drag ended in the order it began with.
    EXPECT_THAT(Heard(), ElementsAre("column changed"));

    // Leftwards from the last place: past 80 at -80, past 180 at -180.
    const Step leftwards[] = {
        {-79, "h0 h1 h2", "c0 c1 c2", 2},
        {-80, "h0 h2 h1", "c0 c2 c1", 1},
        {-180, "h2 h0 h1", "c2 c0 c1", 0},
    };
    step = 0;
    // Starts from h0 h1 h2, which the first drag restored. These distances repeat the table above
    // and must match it in order and number. A distance equal to the width passed is enough: 80
    // for h1, then 80 + 100 = 180 for h0.
    Drag(L"#h2", kDragger, {-79, -80, -180}, [&](float) {
        const Step& s = leftwards[step++];
        EXPECT_EQ(CellOrder(L"#head"), s.header) << s.dx;
        EXPECT_EQ(CellOrder(L".tessel-ui-table-row", 0), s.row) << s.dx;
        EXPECT_EQ(TemplateCellOrder(), s.row) << s.dx;
    });
    EXPECT_THAT(Heard(), ElementsAre("column changed"));
}

// A table built from the older templates finds its widths and handles by the older names.
TEST_F(TableColumnsTest, Build2sColumnsAndHandlesCarryTheOlderNames)
{
    page.Act([&](const DocumentHandle& document) {
        std::wstring templates = Templates({L"100", L"80", L"60"});
        // The replacement does not contain the text searched for, so searching again from the same
        // position moves on and the loop ends. 15 is the length of "tessel-ui-table".
        for (std::size_t at = templates.find(L"tessel-ui-table"); at != std::wstring::npos;
             at = templates.find(L"tessel-ui-table", at)) {
            templates.replace(at, 15, L"wispui-table");
        }
        Query grid(document, L"#grid");
        grid.Html(templates);
        // Made by hand because Build2 has to run on the renamed templates. Storing it in `table`
        // lets the fixture's helpers work on it.
        table = std::make_unique<ui::Table>(grid);
        table->Build2(document, 35, 40, 0, 0, false, false, false);
    });
    SetRows(3);
    EXPECT_EQ(StylePx(L"#h1", CssPropertyName::FlexBasis), 80);
    Drag(L"#h0", L"wispui-table-header-resizer", {30});
    EXPECT_EQ(StylePx(L"#h0", CssPropertyName::FlexBasis), 130);
    EXPECT_EQ(StylePx(L".c0", CssPropertyName::FlexBasis, 2), 130);
    // h0 is 130 wide by now, but only the width of h1 counts: 90 is past its 80 and short of 80 +
    // 60.
    Drag(L"#h0", L"wispui-table-header-dragger", {90});
    EXPECT_EQ(CellOrder(L"#head"), "h1 h0 h2");
    EXPECT_EQ(CellOrder(L".wispui-table-row", 1), "c1 c0 c2");
}

TEST_F(TableColumnsTest, AColumnIsNeverMovedPastTheFrozenColumns)
{
    Build({.frozenColumnCount = 1});
    SetRows(3);
    // The order is h1 h2 h0. 500 is beyond h2's 120 and also beyond 120 + 100, yet h1 stops behind
    // h2 and ahead of the frozen h0.
    Drag(L"#h1", kDragger, {500});
    EXPECT_EQ(CellOrder(L"#head"), "h2 h1 h0");
    EXPECT_EQ(CellOrder(L".tessel-ui-table-row", 0), "c2 c1 c0");
}

// A press on a handle stops there; one elsewhere on the header goes on and starts nothing.
TEST_F(TableColumnsTest, OnlyAPressOnAHandleStartsADrag)
{
    Build();
    SetRows(3);
    HearColumnChanges();
    Heard();
    page.Act([&](const DocumentHandle& document) {
        // Listeners on the body show which events get past the header.
        Query(document, L"body").MouseDown(Note("body mousedown")).MouseMove(Note("body mousemove"));
    });
    On([&](ui::Table& t) { t.HeaderClick(Note("header click")); });

    const Offset dragger = HandleCentre(L"#h1", kDragger);
    // Puts the pointer on the handle first; the lines this writes are dropped so that the next
    // list holds only the click's.
    page.MouseMove(dragger.x, dragger.y);
    Heard();
    page.Click(dragger.x, dragger.y);
    // No body mousedown, since the handle stopped the press. The release still reports a column
    // change without any move, and the click still reaches the header.
    EXPECT_THAT(Heard(), ElementsAre("column changed", "header click"));

    // In the cell's padding, beside its handles.
    page.MouseDown(102, 17);
    page.MouseMove(150, 17);
    page.MouseUp(150, 17);
    // The first mousemove comes from bringing the pointer to the new press point. There is no
    // "column changed", as no drag was running.
    EXPECT_THAT(Heard(), ElementsAre("body mousemove", "body mousedown", "body mousemove", "header click"));
    // Still the press on the dragger.
    page.OnShown(L"#h1", [&](Query cell) { EXPECT_EQ(cell.Data(L"mouse-x").GetFloat(), dragger.x); });
    EXPECT_EQ(CellOrder(L"#head"), "h0 h1 h2");
}

TEST_F(TableColumnsTest, GetScrollLeftByColumnGivesThePositionThatShowsAnEdgeOfTheColumn)
{
    struct Case {
        int frozen;
        int column;
        bool leftEdge;
        float position;
    };
    // Widths 100, 80 and 60 in a 200 wide view; with one frozen column the cells run 80, 60, 100.
    const Case cases[] = {
        {0, 2, true, 180},  {0, 2, false, 40}, {0, 0, true, 0},   {0, 0, false, 0},  {0, 3, true, 240},
        {0, 5, false, 40},  {0, -1, true, 0},  {1, 1, true, 80},  {1, 1, false, 40}, {1, 0, false, 0},
    };
    // Set once: each Build in the loop keeps this view width.
    SetTargetWidth(200);
    for (const Case& c : cases) {
        Build({.frozenColumnCount = c.frozen}, Templates({L"100", L"80", L"60"}));
        SetRows(3);
        On([&](ui::Table& t) {
            // A left edge is the sum of the widths before the column, not limited to the farthest
            // scroll of 40: column 2 gives 100 + 80 = 180. A right edge is the sum through the
            // column less the view, at least 0: 240 - 200 = 40. Indexes follow the order on screen
            // behind the frozen column, whose width also counts for a right edge: column 1 gives
            // 100 + 80 + 60 - 200 = 40. Indexes past either end give the nearest end's position.
            EXPECT_EQ(t.GetScrollLeftByColumn(c.column, c.leftEdge), c.position)
                << c.frozen << " frozen, column " << c.column << (c.leftEdge ? " left" : " right");
        });
    }
}

}  // namespace
}  // namespace norvane::tessel::test
