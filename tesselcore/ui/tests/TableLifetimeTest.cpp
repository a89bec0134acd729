#include "TablePage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// What the table's own callbacks write.
std::vector<std::string> TableCallbacks(const std::vector<std::string>& lines)
{
    return Starting(lines, {"row ", "selected", "column changed", "scroll"});
}

// Every operation that divides by the row height, on a table that was never built, over a target that
// scrolls (a 1000 px tall child, scrolled to 100): nothing divides by 0, nothing scrolls.
TEST_F(TableTest, BeforeBuildTheOperationsThatDivideByTheRowHeightGiveZeroOrDoNothing)
{
    struct Case {
        const char* what;
        int storedCount;
        std::function<int(ui::Table&)> act;
        int result;
        int selected;
        std::vector<std::string> heard;
    };
    const auto none = [](std::function<void(ui::Table&)> fn) {
        return [fn](ui::Table& t) {
            fn(t);
            return 0;
        };
    };
    const Case cases[] = {
        {"GetVisibleRowPosition", 0, [](ui::Table& t) { return t.GetVisibleRowPosition(); }, 0, -1, {}},
        {"GetVisibleRowCount", 0, [](ui::Table& t) { return t.GetVisibleRowCount(); }, 0, -1, {}},
        {"InvalidateRow", 0, none([](ui::Table& t) { t.InvalidateRow(0); }), 0, -1, {}},
        {"Invalidate", 0, none([](ui::Table& t) { t.Invalidate(); }), 0, -1, {}},
        {"SetSelectedRowIndex of a row, beyond the limit of 0", 0,
         none([](ui::Table& t) { t.SetSelectedRowIndex(0); }), 0, -1, {}},
        {"SetSelectedRowIndex(-1), unchanged", 0, none([](ui::Table& t) { t.SetSelectedRowIndex(-1); }), 0, -1,
         {"selected"}},
        {"SelectUp", 0, none([](ui::Table& t) { t.SelectUp(); }), 0, -1, {}},
        {"SelectDown", 0, none([](ui::Table& t) { t.SelectDown(); }), 0, -1, {}},
        {"AdjustSelectedRowToViewport", 0, none([](ui::Table& t) { t.AdjustSelectedRowToViewport(); }), 0, -1, {}},
        {"JumpRow", 0, none([](ui::Table& t) { t.JumpRow(3); }), 0, -1, {}},
        {"ScrollUp", 0, none([](ui::Table& t) { t.ScrollUp(); }), 0, -1, {}},
        {"ScrollDown", 0, none([](ui::Table& t) { t.ScrollDown(); }), 0, -1, {}},
        {"Resize", 0, none([](ui::Table& t) { t.Resize(); }), 0, -1, {}},
        // A count stored before Build lets the selection move; the view still does not.
        {"SelectDown with 5 rows stored", 5, none([](ui::Table& t) { t.SelectDown(); }), 0, 0, {"selected"}},
        {"JumpRow with 5 rows stored", 5, none([](ui::Table& t) { t.JumpRow(3); }), 0, 3, {"selected"}},
        {"ScrollUp with 5 rows stored", 5, none([](ui::Table& t) { t.ScrollUp(); }), 0, 0, {"selected"}},
        {"ScrollDown with 5 rows stored", 5, none([](ui::Table& t) { t.ScrollDown(); }), 0, 0, {"selected"}},
        {"AdjustSelectedRowToViewport with 5 rows stored", 5,
         none([](ui::Table& t) { t.AdjustSelectedRowToViewport(); }), 0, 0, {"selected"}},
    };
    for (const Case& c : cases) {
        page.Act([&](const DocumentHandle& document) {
            Query grid(document, L"#grid");
            grid.Html(L"<div id=\"tall\"></div>");
            Query(document, L"#tall").Height(1000);
            table = std::make_unique<ui::Table>(grid);
            table->UpdateRow([journal = page.harness().journal](int row, Query&) {
                journal->Write("row " + std::to_string(row));
            });
            table->SelectedRowChanged([journal = page.harness().journal] { journal->Write("selected"); });
        });
        On([](ui::Table& t) { t.GetTarget().ScrollTop(100); });
        On([&](ui::Table& t) {
            t.SetRowCount(c.storedCount);
            EXPECT_EQ(c.act(t), c.result) << c.what;
            EXPECT_EQ(t.GetSelectedRowIndex(), c.selected) << c.what;
            EXPECT_EQ(t.GetRowCount(), c.storedCount) << c.what;
        });
        EXPECT_EQ(Heard(), c.heard) << c.what;
        EXPECT_EQ(ScrollTop(), 100) << c.what;
        EXPECT_EQ(page.Count(L".tessel-ui-table-row"), 0) << c.what;
    }
}

// The table's elements stay in the page with the listeners the table bound; once it is destroyed they
// call none of its callbacks and change nothing, also a drag that began while it lived.
TEST_F(TableTest, ADestroyedTablesListenersDoNothing)
{
    Build();
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"body").MouseMove(Note("body mousemove")).MouseUp(Note("body mouseup"));
        const std::shared_ptr<Journal> journal = page.harness().journal;
        table->SelectedRowChanged([journal] { journal->Write("selected"); })
            .ColumnChanged([journal] { journal->Write("column changed"); })
            .Scroll(Note("scroll"));
    });
    SetRows(100);
    const Offset h0 = HandleCentre(L"#h0", L"tessel-ui-table-header-resizer");
    page.MouseDown(h0.x, h0.y);
    Heard();

    page.Act([&](const DocumentHandle&) { table.reset(); });
    const std::string before = page.Dump(L"#grid");
    const float rowMargin = StylePx(L".tessel-ui-table-row", CssPropertyName::MarginTop);
    const float headerMargin = StylePx(L"#head", CssPropertyName::MarginTop);

    // The drag begun before: its moves and its release go on to the page.
    page.MouseMove(h0.x + 30, h0.y);
    page.MouseUp(h0.x + 30, h0.y);
    EXPECT_THAT(Heard(), ElementsAre("body mousemove", "body mouseup"));
    EXPECT_EQ(StylePx(L"#h0", CssPropertyName::FlexBasis), 100);

    // A scroll moves the target only.
    page.Wheel(200, 100, 120);
    EXPECT_GT(ScrollTop(), 0);
    EXPECT_THAT(TableCallbacks(Heard()), IsEmpty());
    EXPECT_EQ(PoolIndexes(), "0 1 2 3 4 5");
    EXPECT_EQ(StylePx(L".tessel-ui-table-row", CssPropertyName::MarginTop), rowMargin);
    EXPECT_EQ(StylePx(L"#head", CssPropertyName::MarginTop), headerMargin);

    // A press on a handle starts no drag; the press's moves reach the page.
    const Offset h1 = HandleCentre(L"#h1", L"tessel-ui-table-header-resizer");
    page.MouseDown(h1.x, h1.y);
    page.MouseMove(h1.x + 30, h1.y);
    page.MouseUp(h1.x + 30, h1.y);
    EXPECT_THAT(Starting(Heard(), {"body mousemove"}), Not(IsEmpty()));
    EXPECT_EQ(StylePx(L"#h1", CssPropertyName::FlexBasis), 80);

    // A row click selects nothing.
    page.Click(50, 135);
    EXPECT_THAT(TableCallbacks(Heard()), IsEmpty());
    EXPECT_EQ(page.Dump(L"#grid"), before);
}

}  // namespace
}  // namespace norvane::tessel::test
