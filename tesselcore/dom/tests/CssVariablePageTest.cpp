#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/CustomPropertySheets.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace norvane::tessel::test {
namespace {

// The style text of a card whose rules use --n, the doubling sheet's property of 65,536 characters, the
// number of times given, and colour its square with --fill.
std::wstring LongCardStyle(int references)
{
    std::wstring style = L".inner{width:20px;height:20px;background-color:var(--fill);}";
    for (int reference = 0; reference < references; ++reference) {
        style += L".k" + std::to_wstring(reference) + L"{font-family:var(--n);}";
    }
    return style;
}

// A page that links a sheet of custom properties, then a sheet of its own whose colour reaches a row
// of closed custom elements through their style texts: a 100 x 40 box of #FF8000 at (0, 0), the
// cards' 20 x 20 squares of the same colour in a row beside it, on #203040. The doubling sheet of 25
// steps is refused; the one of 13 steps parses, and its --n holds 65,536 characters.
class CssVariablePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.RegisterObjectFactory(factory);
        factory->tags[L"x-card"] =
            CustomTag{L"<div class=\"inner\"></div>", L".inner{width:20px;height:20px;background-color:var(--fill);}"};
        page.WriteResource("/doubling.css", DoublingVariablesSheet(25));
        page.WriteResource("/long.css", DoublingVariablesSheet(13));
        page.WriteResource("/page.css", ":root{--fill:#FF8000;}\n"
                                        "body{margin:0;background-color:#203040;}\n"
                                        ".box{width:100px;height:40px;background-color:var(--fill);}\n"
                                        ".cards{display:flex;}\nx-card{width:20px;height:20px;}\n");
    }

    bool LoadCards(int cards, const std::string& sheet = "doubling.css")
    {
        std::string body = "<div class=\"box\"></div><div class=\"cards\">";
        for (int card = 0; card < cards; ++card) {
            body += "<x-card></x-card>";
        }
        return page.LoadFragment(body + "</div>", "<link rel=\"stylesheet\" href=\"" + sheet +
                                                      "\"/><link rel=\"stylesheet\" href=\"page.css\"/>");
    }

    // Loads the few cards, then the many, with the long sheet, and expects the heap to have grown by
    // less than 64 KiB a card between the two.
    void ExpectSmallGrowthPerCard(int few, int many)
    {
        ASSERT_TRUE(LoadCards(few, "long.css"));
        const std::size_t before = HeapInUse();
        ASSERT_TRUE(LoadCards(many, "long.css"));
        const std::size_t after = HeapInUse();
        EXPECT_LT(after, before + (many - few) * std::size_t{64 * 1024})
            << "heap grew by " << (after - before) / 1024 << " KiB for " << many - few << " more cards";
    }

    // What the process holds on its heap, in bytes.
    static std::size_t HeapInUse()
    {
        const struct mallinfo2 heap = mallinfo2();
        return heap.uordblks + heap.hblkhd;
    }

    // How many scopes of their own the cards hold between them.
    std::size_t CardScopes()
    {
        std::set<const void*> scopes;
        page.OnShown(L"x-card", [&](Query cards) {
            for (const Query::NodeHandle& card : cards.Get()) {
                scopes.insert(card->GetRenderState().styleContext.Get());
            }
        });
        return scopes.size();
    }

    PageHarness page{PageHarness::Settings{.width = 400, .height = 200, .pixels = true}};
    std::shared_ptr<TestScriptFactory> factory = std::make_shared<TestScriptFactory>("factory", page.harness().journal);
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "the sanitizer's allocator keeps the heap figures of its own"
#else
#define SKIP_UNDER_SANITIZER()
#endif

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
    SKIP_UNDER_SANITIZER();
    // The long sheet's properties, about half a megabyte, stay in the page's scope; a copy of them in
    // each card would hold that much again per card.
    ExpectSmallGrowthPerCard(20, 120);
    EXPECT_EQ(page.PixelAt(110, 10), "#FF8000");
}

TEST_F(CssVariablePageTest, TheCardsOfOneKindReadTheirStyleTextOnceAndKeepWhatItCopiedOnce)
{
    SKIP_UNDER_SANITIZER();
    // Each reading of the text copies --n ten times, two and a half megabytes.
    factory->tags[L"x-card"].styleText = LongCardStyle(10);
    ExpectSmallGrowthPerCard(2, 20);
    EXPECT_EQ(CardScopes(), 1U);
    // In the first card and the last one, which the row shrinks to end at 390.
    for (const int x : {110, 385}) {
        EXPECT_EQ(page.PixelAt(x, 10), "#FF8000") << x;
    }
}

TEST_F(CssVariablePageTest, ACardsStyleTextCopiesNoMoreThanThePageLeavesOfTheBound)
{
    // Alone, the text's references would nearly fill the bound; after what the page's sheet copied,
    // they pass it, and the text is refused with the reason.
    constexpr int kReferences =
        static_cast<int>(ResourceLoader::kMaxCssSubstitutedUnits / ResourceLoader::kMaxCssValueLength) - 1;
    factory->tags[L"x-card"].styleText = LongCardStyle(kReferences);
    LogCapture log;
    ASSERT_TRUE(LoadCards(2, "long.css"));
    EXPECT_EQ(page.PixelAt(50, 20), "#FF8000");
    EXPECT_EQ(page.PixelAt(110, 10), "#203040");
    const std::vector<std::string> refused = log.Find(", property value too long. Shadow root: x-card");
    EXPECT_EQ(refused.size(), 1U);

    factory->tags[L"x-card"].styleText = LongCardStyle(kReferences / 2);
    ASSERT_TRUE(LoadCards(2, "long.css"));
    EXPECT_EQ(page.PixelAt(110, 10), "#FF8000");
}

TEST_F(CssVariablePageTest, ALargeSheetOfCustomPropertiesDrawsTheBoxesOfItsRules)
{
    constexpr int kCount = 5000;
    page.WriteResource("/many.css",
                       ManyCustomPropertiesSheet(kCount) + "body{margin:0;display:flex;background-color:#203040;}\n");
    const int shown[] = {1, 2500, 4321, kCount - 1};
    std::string body;
    for (const int index : shown) {
        body += "<div class=\"c" + std::to_string(index) + "\"></div>";
    }
    ASSERT_TRUE(page.LoadFragment(body, "<link rel=\"stylesheet\" href=\"many.css\"/>"));
    for (int box = 0; box < static_cast<int>(std::size(shown)); ++box) {
        EXPECT_EQ(page.PixelAt(box * 10 + 5, 5), ManyPropertiesColour(shown[box])) << shown[box];
    }
    EXPECT_EQ(page.PixelAt(45, 5), "#203040");
    EXPECT_EQ(page.PixelAt(5, 15), "#203040");
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "css-many-properties.png";
    EXPECT_TRUE(page.WritePng(png));
}

}  // namespace
}  // namespace norvane::tessel::test
