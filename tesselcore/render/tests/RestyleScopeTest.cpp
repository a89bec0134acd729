#include "RendererTestSupport.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/PngImage.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace norvane::tessel::test {
namespace {

constexpr int kRows = 300;
constexpr int kCellsPerRow = 4;
constexpr int kRowHeight = 48;
// Every element and text node below the list, and the list.
constexpr int kListNodes = 1 + kRows + 2 * kRows * kCellsPerRow;

// The written combinators and the attribute test are outside the framework's selectors: whatever a
// change does, they apply to nothing, in a restyle of what changed as in a full one.
constexpr const char* kSheet = "body{margin:0;flex-direction:column;background-color:#FFFFFF;}\n"
                               ".list{flex-direction:column;flex-shrink:0;color:#202020;}\n"
                               ".row{flex-direction:row;height:48px;}\n"
                               ".cell{width:80px;height:48px;}\n"
                               ".row:hover{background-color:#D0E0F0;}\n"
                               ".picked{background-color:#3050A0;}\n"
                               ".warm{color:#C02020;}\n"
                               ".big{font-size:14px;}\n"
                               ".cut{white-space:nowrap;text-overflow:ellipsis;}\n"
                               ".hand{cursor:pointer;}\n"
                               "#chosen{background-color:#FFD000;}\n"
                               ".list .row{background-color:#00FF00;}\n"
                               ".list>.row{background-color:#00FF00;}\n"
                               ".row+.row{background-color:#00FF00;}\n"
                               ".row~.row{background-color:#00FF00;}\n"
                               "[data-mark]{background-color:#00FF00;}\n";

std::string Rows()
{
    std::string rows;
    for (int row = 0; row < kRows; ++row) {
        rows += "<div class=\"row\">";
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const std::string text = cell == 1 ? "a long name " : "R" + std::to_string(row) + "C";
            rows += "<div class=\"cell\">" + text + std::to_string(cell) + "</div>";
        }
        rows += "</div>";
    }
    return rows;
}

// One change a test makes to the shown page, the frame after it drawn.
struct Change {
    const char* name;
    std::function<void(PageHarness&)> make;
    // How many nodes it restyles: the element and what its changed values reach.
    std::int64_t restyled;
    // Whether the pixels show it.
    bool visible = true;
};

void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

void OnElement(PageHarness& page, const wchar_t* selector, int index, const std::function<void(Query)>& change)
{
    page.OnShown(selector, [&](Query found) { change(found.Eq(index)); });
    page.harness().DrawFrame();
}

// Row 3's third cell.
constexpr int kCell = 3 * kCellsPerRow + 2;

const Change kChanges[] = {
    {"RowBackgroundClass", [](PageHarness& p) { OnElement(p, L".row", 3, [](Query q) { q.AddClass(L"picked"); }); },
     1},
    {"RowColourClass", [](PageHarness& p) { OnElement(p, L".row", 3, [](Query q) { q.AddClass(L"warm"); }); },
     1 + 2 * kCellsPerRow},
    {"RowFontSizeClass", [](PageHarness& p) { OnElement(p, L".row", 3, [](Query q) { q.AddClass(L"big"); }); },
     1 + 2 * kCellsPerRow},
    {"RowClassRemoved",
     [](PageHarness& p) {
         OnElement(p, L".row", 3, [](Query q) { q.AddClass(L"warm"); });
         OnElement(p, L".row", 3, [](Query q) { q.RemoveClass(L"warm"); });
     },
     2 * (1 + 2 * kCellsPerRow), false},
    {"ListBackgroundClass", [](PageHarness& p) { OnElement(p, L".list", 0, [](Query q) { q.AddClass(L"picked"); }); },
     1},
    {"ListColourClass", [](PageHarness& p) { OnElement(p, L".list", 0, [](Query q) { q.AddClass(L"warm"); }); },
     kListNodes},
    // The cursor reaches the elements below, not their texts.
    {"ListCursorClass", [](PageHarness& p) { OnElement(p, L".list", 0, [](Query q) { q.AddClass(L"hand"); }); },
     1 + kRows * (1 + kCellsPerRow), false},
    // White space and text overflow are not inherited, but a text node takes them from its parent.
    {"CellEllipsisClass",
     [](PageHarness& p) { OnElement(p, L".cell", 3 * kCellsPerRow + 1, [](Query q) { q.AddClass(L"cut"); }); }, 2},
    {"CellInlineColour",
     [](PageHarness& p) {
         OnElement(p, L".cell", kCell,
                   [](Query q) { q.Css(cssom::CssPropertyName::Color, Variant(Color(0x00A000, 1.0f))); });
     },
     2},
    {"CellInlineBackground",
     [](PageHarness& p) {
         OnElement(p, L".cell", kCell,
                   [](Query q) { q.Css(cssom::CssPropertyName::BackgroundColor, Variant(Color(0xFFA0A0, 1.0f))); });
     },
     1},
    {"RowId", [](PageHarness& p) { OnElement(p, L".row", 3, [](Query q) { q.Attr(L"id", L"chosen"); }); }, 1},
    {"RowAttribute", [](PageHarness& p) { OnElement(p, L".row", 3, [](Query q) { q.Attr(L"data-mark", L"1"); }); },
     0, false},
    // Row 3 under the pointer, then row 5 instead.
    {"RowHover", [](PageHarness& p) { p.MouseMove(100, 3 * kRowHeight + 9); }, 1},
    {"RowHoverMoved",
     [](PageHarness& p) {
         p.MouseMove(100, 3 * kRowHeight + 9);
         p.MouseMove(100, 5 * kRowHeight + 9);
     },
     3},
};

// A list of 300 rows of four 80 x 48 pixel cells with text, on a window that shows the first seven: the
// text of each row stays inside its row.
class RestyleScopeTest : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override
    {
        page.WriteResource("/rows.css", kSheet);
        ASSERT_TRUE(page.LoadFragment("<div class=\"list\">" + Rows() + "</div>",
                                      "<link rel=\"stylesheet\" href=\"rows.css\"/>"));
    }

    std::int64_t Styled()
    {
        std::int64_t count = 0;
        page.harness().OnWindow([&] { count = page.harness().GetRenderer().GetStyledNodeCount(); });
        return count;
    }

    std::filesystem::path Png(const std::string& suffix) const
    {
        return output.Path() / (std::string(GetParam().name) + suffix + ".png");
    }

    const TempFolder output;
    PageHarness page{PageHarness::Settings{.width = 400, .height = 320, .pixels = true}};
};

TEST_P(RestyleScopeTest, AChangeRestylesWhatItReachesAndDrawsWhatAFullRestyleDraws)
{
    ASSERT_TRUE(page.WritePng(Png("-before")));
    const std::int64_t before = Styled();
    GetParam().make(page);
    EXPECT_EQ(Styled() - before, GetParam().restyled);
    ASSERT_TRUE(page.WritePng(Png("")));
    // For a look at it.
    page.WritePng(std::filesystem::path(::testing::TempDir()) / ("restyle-" + std::string(GetParam().name) + ".png"));

    // The same document styled, laid out and painted anew from its sheets.
    page.harness().OnWindow([&] {
        Renderer& renderer = page.harness().GetRenderer();
        renderer.SetDocument(renderer.GetDocument());
    });
    page.harness().DrawFrame();
    EXPECT_GE(Styled() - before - GetParam().restyled, kListNodes);
    ASSERT_TRUE(page.WritePng(Png("-full")));

    const PngImage changed(Png(""));
    EXPECT_EQ(DifferingPixels(changed, PngImage(Png("-full"))), 0);
    const int shown = DifferingPixels(changed, PngImage(Png("-before")));
    EXPECT_EQ(shown > 0, GetParam().visible) << shown << " pixels changed";
}

INSTANTIATE_TEST_SUITE_P(Changes, RestyleScopeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// A list of 100 rows of 30 pixels, five times as tall as the 800 by 600 viewport, each row with one
// text: the frames' repaint regions show what a change repaints.
class RepaintScopeTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        std::string rows;
        for (int row = 0; row < 100; ++row) {
            rows += "<div class=\"row\">" + std::to_string(row) + "</div>";
        }
        StyleWith("body { flex-direction: column; } .list { flex-direction: column; flex-shrink: 0; }"
                  " .row { height: 30px; } .picked { background-color: #3050A0; } .wide { padding-left: 4px; }",
                  "<div class=\"list\">" + rows + "</div>");
        renderer.Draw(false);
        list = document->GetBody()->GetFirstChild().Cast<dom::Element>();
    }

    // The repaint region of the next frame.
    std::vector<std::string> Repainted()
    {
        renderer.calls.clear();
        renderer.Draw(false);
        return renderer.CallsStarting("BeginDraw");
    }

    dom::Element& Row(int row) const
    {
        ObjectLocalPtr<dom::Node> node = list->GetFirstChild();
        for (int skipped = 0; skipped < row; ++skipped) {
            node = node->GetNextSibling();
        }
        return static_cast<dom::Element&>(*node);
    }

    ObjectLocalPtr<dom::Element> list;
};

TEST_F(RepaintScopeTest, AChangeOfColoursRepaintsWhatTheWindowShowsOfTheElement)
{
    using testing::ElementsAre;
    Row(2).AddClass(L"picked");
    EXPECT_THAT(Repainted(), ElementsAre("BeginDraw 0,60,800,90"));
    Row(3).GetStyle()->SetProperty(cssom::CssPropertyName::Color, Variant(Color(0xC02020, 1.0f)));
    EXPECT_THAT(Repainted(), ElementsAre("BeginDraw 0,90,800,120"));
    list->AddClass(L"picked");
    EXPECT_THAT(Repainted(), ElementsAre("BeginDraw 0,0,800,600"));
    // A row below the window repaints nothing.
    Row(50).AddClass(L"picked");
    EXPECT_THAT(Repainted(), testing::IsEmpty());

    // A padding moves the row's text: what the layout moved is repainted, the row's box.
    Row(4).AddClass(L"wide");
    EXPECT_THAT(Repainted(), ElementsAre("BeginDraw 0,120,800,150"));
}

using RestyleTwiceTest = RendererTest;

// The measure pass measures a box again when one of its children changed size, and restyles the
// marked elements below it a second time: the second restyle, which changes nothing, keeps the layout
// the first one asked for.
TEST_F(RestyleTwiceTest, APlacedBoxMovesInAFrameThatMeasuresItsAncestorTwice)
{
    renderer.context->SetDefaultCharacterWidth(7);
    StyleWith(".g { flex-direction: column; width: 200px; } .e { height: 20px; }"
              " .c { position: absolute; left: 0px; top: 0px; width: 10px; height: 10px; }",
              "<div class=\"g\"><div class=\"e\"><div id=\"c\" class=\"c\"></div></div>"
              "<div id=\"t\">ab</div></div>");
    renderer.Draw(false);
    ASSERT_EQ(Box(L"c").absoluteX, 0);

    const cssom::Length left(40, cssom::Unit::Pixels);
    ById(L"c")->GetStyle()->SetProperty(cssom::CssPropertyName::Left, Variant(left));
    ById(L"t")->GetFirstChild().Cast<dom::Text>()->SetData(L"abcdefgh");
    renderer.Draw(false);
    EXPECT_EQ(Box(L"c").absoluteX, 40);
    EXPECT_EQ(Box(L"t").measuredWidth, 56);
}

}  // namespace
}  // namespace norvane::tessel::test
