#include "RendererTestSupport.h"

#include "tesselcore/bench/QuotePage.h"

#include "tesselcore/dom/Text.h"

#include <gmock/gmock.h>

namespace norvane::tessel::test {
namespace {

using testing::ElementsAre;

// A quote list as the benchmarks draw it, of 200 rows of four 80 by 18 pixel cells, far taller than the 800 by 600 viewport.
class PaintScopeTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        renderer.context->SetDefaultCharacterWidth(7);
        std::string rows;
        for (int row = 0; row < 200; ++row) {
            rows += "<div class=\"row\">";
            for (int cell = 0; cell < 4; ++cell) {
                rows += "<div class=\"cell\">" + std::to_string(row * 10 + cell) + "</div>";
            }
            rows += "</div>";
        }
        StyleWith("body { flex-direction: column; } .list { flex-direction: column; flex-shrink: 0; }"
                  " .row { height: 18px; } .cell { width: 80px; height: 18px; }",
                  "<div class=\"list\">" + rows + "</div>");
        renderer.Draw(false);
        renderer.calls.clear();
    }

    ObjectLocalPtr<dom::Text> Cell(int row, int cell) const { return bench::QuoteCell(*document, row, cell); }

    int TextsDrawn() const
    {
        int drawn = 0;
        for (const std::string& call : renderer.context->Calls()) {
            drawn += call.starts_with("FillText(");
        }
        return drawn;
    }
};

TEST_F(PaintScopeTest, AChangedCellRepaintsOnlyItsOldAndNewText)
{
    // Row 3, cell 2: x 160, y 54, its text as high as the cell; "32" is 14 pixels wide, "32.125" 42.
    Cell(3, 2)->SetData(L"32.125");
    renderer.context->ClearCalls();
    renderer.Draw(false);
    EXPECT_THAT(renderer.CallsStarting("BeginDraw"), ElementsAre("BeginDraw 160,54,202,72"));
    // With the texts of the cells above and below, whose edges touch the region.
    EXPECT_EQ(TextsDrawn(), 3);

    Cell(3, 2)->SetData(L"3");
    renderer.Draw(false);
    EXPECT_THAT(renderer.CallsStarting("BeginDraw"), ElementsAre("BeginDraw 160,54,202,72", "BeginDraw 160,54,202,72"));
}

TEST_F(PaintScopeTest, AFullRepaintDrawsOnlyWhatTheWindowShows)
{
    renderer.Draw(true);
    renderer.context->ClearCalls();
    renderer.Draw(false);
    EXPECT_THAT(renderer.CallsStarting("BeginDraw"), ElementsAre("BeginDraw all"));
    // Rows 0 to 33 reach into the 600 pixels of the window.
    EXPECT_EQ(TextsDrawn(), 34 * 4);
}

}  // namespace
}  // namespace norvane::tessel::test
