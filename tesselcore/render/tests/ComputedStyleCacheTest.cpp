#include "RendererTestSupport.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/render/detail/ComputedStyleCache.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/PngImage.h"

#include <filesystem>
#include <string>

namespace norvane::tessel::test {
namespace {

using ComputedStyleCacheTest = RendererTest;

// The boards colour their price cells inline at every quote: a cell restyled to colours it had before
// adds no record, for its text, its child element and the child's text neither.
TEST_F(ComputedStyleCacheTest, AnInlineStyleBackToValuesSeenBeforeAddsNoRecord)
{
    StyleWith(".cell { width: 80px; } .mark { font-size: 10px; }",
              "<div id=\"cell\" class=\"cell\">12.30<div id=\"mark\" class=\"mark\">up</div></div>");
    const ObjectLocalPtr<dom::Element> cell = ById(L"cell");
    const ObjectLocalPtr<dom::Element> mark = ById(L"mark");
    const Color colours[] = {Color(0xC02020, 1.0f), Color(0x20A020, 1.0f)};
    const auto quote = [&](int round) {
        cell->GetStyle()->SetProperty(cssom::CssPropertyName::Color, Variant(colours[round % 2]));
        renderer.Draw(true);
    };
    quote(0);
    quote(1);
    const std::size_t seen = renderer.GetComputedStyleCache().Size();
    for (int round = 2; round < 3000; ++round) {
        quote(round);
        ASSERT_EQ(cell->GetFirstChild()->GetRenderState().Style().textColor, colours[round % 2]) << round;
        ASSERT_EQ(mark->GetFirstChild()->GetRenderState().Style().textColor, colours[round % 2]) << round;
        ASSERT_EQ(mark->GetFirstChild()->GetRenderState().Style().fontSize, 10) << round;
    }
    EXPECT_EQ(renderer.GetComputedStyleCache().Size(), seen);
}

// How many pixels of the rectangle are near the colour.
int PixelsNear(const PngImage& image, const Rect& box, int r, int g, int b)
{
    int count = 0;
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
        for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
            count += Near(image.At(x, y), r, g, b, 40) ? 1 : 0;
        }
    }
    return count;
}

// One declaration under parents of other text colours and fonts, one of them styled inline: each text
// draws as the same text with the parent's values on its own element draws.
TEST(SharedDeclarationPixelTest, OneDeclarationUnderTwoParentsTakesEachParentsTextStyle)
{
    PageHarness page(PageHarness::Settings{.width = 240, .height = 120, .pixels = true});
    page.WriteResource("/two.css", "body{margin:0;flex-direction:column;background-color:#FFFFFF;}\n"
                                   ".warm{color:#C02020;font-family:\"DejaVu Serif\";font-size:24px;}\n"
                                   ".cool{color:#2040C0;font-family:\"DejaVu Sans Mono\";font-size:14px;}\n"
                                   ".item{height:40px;}\n");
    const TempFolder output;
    const std::string head = "<link rel=\"stylesheet\" href=\"/two.css\"/>";
    // Pages take inline styles from code only.
    const auto draw = [&](const std::string& body, const std::string& name) {
        EXPECT_TRUE(page.LoadFragment(body, head));
        page.OnShown(L"#inline", [](Query found) {
            found.Css(cssom::CssPropertyName::Color, Variant(Color(0x00A000, 1.0f)))
                .Css(cssom::CssPropertyName::FontSize, Variant(cssom::Length(18, cssom::Unit::Pixels)));
        });
        page.harness().DrawFrame();
        const std::filesystem::path png = output.Path() / (name + ".png");
        EXPECT_TRUE(page.WritePng(png));
        // For a look at it.
        page.WritePng(std::filesystem::path(::testing::TempDir()) / (name + ".png"));
        return png;
    };
    const std::filesystem::path shared = draw("<div class=\"warm\"><div class=\"item\">Wo8x</div></div>"
                                              "<div class=\"cool\"><div class=\"item\">Wo8x</div></div>"
                                              "<div id=\"inline\"><div class=\"item\">Wo8x</div></div>",
                                              "shared-declaration");
    const std::filesystem::path own = draw("<div><div class=\"item warm\">Wo8x</div></div>"
                                           "<div><div class=\"item cool\">Wo8x</div></div>"
                                           "<div><div id=\"inline\" class=\"item\">Wo8x</div></div>",
                                           "shared-declaration-own");

    const PngImage image(shared);
    ASSERT_TRUE(image.IsRead());
    EXPECT_EQ(DifferingPixels(image, PngImage(own)), 0);
    const Rect warm(0, 0, 240, 40);
    const Rect cool(0, 40, 240, 80);
    const Rect green(0, 80, 240, 120);
    EXPECT_GT(PixelsNear(image, warm, 0xC0, 0x20, 0x20), 20);
    EXPECT_EQ(PixelsNear(image, warm, 0x20, 0x40, 0xC0), 0);
    EXPECT_GT(PixelsNear(image, cool, 0x20, 0x40, 0xC0), 20);
    EXPECT_EQ(PixelsNear(image, cool, 0xC0, 0x20, 0x20), 0);
    EXPECT_GT(PixelsNear(image, green, 0x00, 0xA0, 0x00), 20);
    // The large serif text covers far more than the small monospaced one.
    const Rgb white{255, 255, 255};
    EXPECT_GT(2 * image.DifferingIn(0, 0, 240, 40, white), 3 * image.DifferingIn(0, 40, 240, 80, white));
}

}  // namespace
}  // namespace norvane::tessel::test
