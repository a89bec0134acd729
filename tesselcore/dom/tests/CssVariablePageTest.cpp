#include "tesselcore/testsupport/DoublingVariables.h"
#include "tesselcore/testsupport/PageHarness.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

// A page that links the sheet whose custom properties double at each step, then a sheet of its own
// whose colour reaches a row of closed custom elements through their style texts: a 100 x 40 box of
// #FF8000 at (0, 0), the cards' 20 x 20 squares of the same colour in a row beside it, on #203040.
class CssVariablePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.RegisterObjectFactory(factory);
        factory->tags[L"x-card"] =
            CustomTag{L"<div class=\"inner\"></div>", L".inner{width:20px;height:20px;background-color:var(--fill);}"};
        page.WriteResource("/doubling.css", DoublingVariablesSheet(25));
        page.WriteResource("/page.css", ":root{--fill:#FF8000;}\n"
                                        "body{margin:0;background-color:#203040;}\n"
                                        ".box{width:100px;height:40px;background-color:var(--fill);}\n"
                                        ".cards{display:flex;}\nx-card{width:20px;height:20px;}\n");
    }

    bool LoadCards(int cards)
    {
        std::string body = "<div class=\"box\"></div><div class=\"cards\">";
        for (int card = 0; card < cards; ++card) {
            body += "<x-card></x-card>";
        }
        return page.LoadFragment(body + "</div>", "<link rel=\"stylesheet\" href=\"doubling.css\"/>"
                                                  "<link rel=\"stylesheet\" href=\"page.css\"/>");
    }

    PageHarness page{PageHarness::Settings{.width = 400, .height = 200, .pixels = true}};
    std::shared_ptr<TestScriptFactory> factory = std::make_shared<TestScriptFactory>("factory", page.harness().journal);
};

// What the process holds on its heap, in bytes.
std::size_t HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

TEST_F(CssVariablePageTest, APageLinkingTheDoublingSheetRendersWithItsOtherSheet)
{
    ASSERT_TRUE(LoadCards(3));
    struct Point {
        int x;
        int y;
        const char* colour;
    };
    // The box, the first and the last card, below the cards and beyond them.
    for (const Point& point : {Point{50, 20, "#FF8000"}, Point{99, 39, "#FF8000"}, Point{110, 10, "#FF8000"},
                               Point{159, 19, "#FF8000"}, Point{110, 30, "#203040"}, Point{165, 10, "#203040"}}) {
        EXPECT_EQ(page.PixelAt(point.x, point.y), point.colour) << point.x << "," << point.y;
    }
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "css-variable-page.png";
    EXPECT_TRUE(page.WritePng(png));
}

TEST_F(CssVariablePageTest, ClosedCustomElementsShareThePagesCustomPropertiesInsteadOfCopyingThem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps the heap figures of its own";
#endif
    // The refused sheet leaves its properties up to the bound, about half a megabyte, in the page's
    // scope; a copy of them in each card would hold that much again per card.
    constexpr int kFew = 20;
    constexpr int kMany = 120;
    ASSERT_TRUE(LoadCards(kFew));
    const std::size_t few = HeapInUse();
    ASSERT_TRUE(LoadCards(kMany));
    const std::size_t many = HeapInUse();
    EXPECT_EQ(page.PixelAt(110, 10), "#FF8000");
    EXPECT_LT(many, few + (kMany - kFew) * std::size_t{64 * 1024})
        << "heap grew by " << (many - few) / 1024 << " KiB for " << kMany - kFew << " more cards";
}

}  // namespace
}  // namespace norvane::tessel::test
