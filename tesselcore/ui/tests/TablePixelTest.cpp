#include "TablePage.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Columns of 150 (frozen), 200 and 200 in the 400 x 200 table, drawn: the row callback colours the
// rows and their frozen cells by parity and selection, the middle column's cells have a colour of
// their own, and the shared sheet gives the header its colour.
constexpr const char* kStyle = R"(
#grid { position: absolute; left: 0px; top: 0px; width: 400px; height: 200px; }
.even { background-color: #30445A; }
.odd { background-color: #26384A; }
.selected { background-color: #3A5C80; }
.c1 { background-color: #445566; }
)";

constexpr const char* kHeader = "#2A3B4D";
constexpr const char* kEven = "#30445A";
constexpr const char* kOdd = "#26384A";
constexpr const char* kSelected = "#3A5C80";
constexpr const char* kMiddle = "#445566";

class TablePixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"grid\"></div>", kStyle));
        page.Act([&](const DocumentHandle& document) {
            Query grid(document, L"#grid");
            grid.Html(TableTest::Templates({L"150", L"200", L"200"}));
            table = std::make_unique<ui::Table>(grid);
            ui::Table& t = *table;
            t.UpdateRow([&t](int row, Query& element) {
                const std::wstring state = row == t.GetSelectedRowIndex() ? L"selected" : row % 2 == 0 ? L"even" : L"odd";
                Query colored = element.Add(element.Children(L".c0"));
                colored.RemoveClass(L"even odd selected").AddClass(state);
            });
            t.Build(document, TableTest::kHeaderHeight, TableTest::kRowHeight, 1, 0, false, false)
                .SetRowCount(100)
                .SetSelectedRowIndex(11);
        });
    }

    void TearDown() override
    {
        page.Act([&](const DocumentHandle&) { table.reset(); });
    }

    ControlPage page{PageHarness::Settings{500, 300, true}};
    std::unique_ptr<ui::Table> table;
};

// Scrolled to 410 and 50: row 10 from 25 to 65 down, half under the header, row 11 (selected) from 65
// to 105; the middle column from 100 across, under the frozen column up to 150.
TEST_F(TablePixelTest, TheHeaderAndTheFrozenColumnPaintOverTheRowsAndColumnsThatScrollUnderThem)
{
    page.Act([&](const DocumentHandle&) { table->SetScrollLeft(50).SetScrollTop(410); });
    struct Point {
        const char* what;
        int x, y;
        const char* colour;
    };
    const Point points[] = {
        {"the frozen header cell over row 10", 100, 30, kHeader},
        {"the header over row 10", 300, 30, kHeader},
        {"row 10's frozen cell", 100, 45, kEven},
        {"row 10's frozen cell over the middle column", 130, 45, kEven},
        {"row 10's middle cell", 200, 45, kMiddle},
        {"row 10's last cell", 350, 45, kEven},
        {"row 11's frozen cell, selected", 100, 85, kSelected},
        {"row 11's last cell, selected", 350, 85, kSelected},
        {"row 12's frozen cell", 100, 125, kEven},
        {"row 13's frozen cell", 100, 165, kOdd},
    };
    for (const Point& p : points) {
        EXPECT_EQ(page.PixelAt(p.x, p.y), p.colour) << p.what;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
