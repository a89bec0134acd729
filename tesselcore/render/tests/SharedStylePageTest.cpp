#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/testsupport/PageHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>
#include <string>

namespace norvane::tessel::test {
namespace {

constexpr const char* kBase = "#102030";

// Two rows of three identical 40 x 20 cells on a white page, rows 20 px high from the top left: the
// cells compute one style, so they share one record until a change reaches one of them.
class SharedStylePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.WriteResource("/cells.css", "body{margin:0;flex-direction:column;background-color:#FFFFFF;}\n"
                                         ".row{display:flex;height:20px;}\n"
                                         ".cell{width:40px;height:20px;background-color:#102030;}\n"
                                         ".cell:hover{background-color:#00FF00;}\n"
                                         ".hot{background-color:#FF0000;}\n");
        const std::string row = "<div class=\"row\"><div class=\"cell\"></div><div class=\"cell\"></div>"
                                "<div class=\"cell\"></div></div>";
        ASSERT_TRUE(page.LoadFragment(row + row, "<link rel=\"stylesheet\" href=\"cells.css\"/>"));
    }

    // The colour at the centre of cell (row, column).
    std::string CellColour(int row, int column) { return page.PixelAt(column * 40 + 20, row * 20 + 10); }

    // The colours of all six cells, row by row.
    std::vector<std::string> Colours()
    {
        std::vector<std::string> colours;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                colours.push_back(CellColour(row, column));
            }
        }
        return colours;
    }

    // How many records the cells hold, leaving out the cells at the given document positions.
    std::size_t RecordsOfCells(const std::set<int>& except = {})
    {
        std::set<const void*> records;
        page.OnShown(L".cell", [&](Query cells) {
            for (int index = 0; index < cells.GetLength(); ++index) {
                if (!except.contains(index)) {
                    records.insert(cells.Get(index)->GetRenderState().style.get());
                }
            }
        });
        return records.size();
    }

    PageHarness page{PageHarness::Settings{.width = 200, .height = 60, .pixels = true}};
};

TEST_F(SharedStylePageTest, AChangeOfOneCellReachesNoOtherCellSharingItsStyle)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(Colours(), List(6, kBase));
    EXPECT_EQ(RecordsOfCells(), 1u);
    std::size_t rows = 0;
    page.OnShown(L".row", [&](Query found) {
        rows = found.Get(0)->GetRenderState().style == found.Get(1)->GetRenderState().style ? 1 : 2;
    });
    EXPECT_EQ(rows, 1u);

    // A class change: the second cell of the first row.
    page.OnShown(L".cell", [](Query cells) { cells.Eq(1).AddClass(L"hot"); });
    page.harness().DrawFrame();
    EXPECT_EQ(Colours(), (List{kBase, "#FF0000", kBase, kBase, kBase, kBase}));
    EXPECT_EQ(RecordsOfCells({1}), 1u);

    // Hover: the first cell, then away from every cell.
    page.MouseMove(20, 10);
    EXPECT_EQ(Colours(), (List{"#00FF00", "#FF0000", kBase, kBase, kBase, kBase}));
    EXPECT_EQ(RecordsOfCells({0, 1}), 1u);
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "shared-style-page.png";
    EXPECT_TRUE(page.WritePng(png));
    page.MouseMove(180, 50);
    EXPECT_EQ(Colours(), (List{kBase, "#FF0000", kBase, kBase, kBase, kBase}));

    // An inline style: the last cell of the second row.
    page.OnShown(L".cell", [](Query cells) {
        cells.Eq(5).Css(cssom::CssPropertyName::BackgroundColor, Variant(Color(0x0000FF, 1.0f)));
    });
    page.harness().DrawFrame();
    EXPECT_EQ(Colours(), (List{kBase, "#FF0000", kBase, kBase, kBase, "#0000FF"}));
    EXPECT_EQ(RecordsOfCells({1, 5}), 1u);
}

TEST_F(SharedStylePageTest, AWriteIntoOneNodesStyleCopiesTheSharedRecordFirst)
{
    page.OnShown(L".cell", [](Query cells) {
        dom::NodeRenderState& first = cells.Get(0)->GetRenderState();
        const dom::NodeRenderState& second = cells.Get(1)->GetRenderState();
        ASSERT_EQ(first.style, second.style);
        first.MutableStyle().backgroundColor = Color(0xFF00FF, 1.0f);
        EXPECT_NE(first.style, second.style);
        EXPECT_EQ(first.Style().backgroundColor, Color(0xFF00FF, 1.0f));
        EXPECT_EQ(second.Style().backgroundColor, Color(0x102030, 1.0f));
        EXPECT_EQ(cells.Get(2)->GetRenderState().style, second.style);
    });
}

}  // namespace
}  // namespace norvane::tessel::test
