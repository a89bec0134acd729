/*
 * Checks text, font and image handling of D2DRenderingContext by drawing into the fixture's 100 by
 * 100 surface and reading pixels back, or by comparing measured sizes and object identity.
 * Placement tests reduce the surface to the box of its inked pixels, while the shaping test
 * compares whole surfaces pixel by pixel with those of a fresh context. Two tests drive
 * ShapedTextCache directly, without a context. Font and image tests first write files below the
 * temporary Resources folder, because the context loads them by path from there. The fixture has
 * already begun a frame when a test body starts, so only additional targets need their own
 * BeginDraw.
 */
#include "D2DTestSupport.h"

#include "tesselcore/render/d2d/D2DImage.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/render/d2d/ShapedTextCache.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

const char* const kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The bounding box of the pixels with ink; right < left when there are none.
struct Ink {
    // The start values lie outside the 100 by 100 surface on the wrong side, so the first inked
    // pixel replaces all four. A blank surface leaves right at -1, which is what the tests for
    // "nothing drawn" look at.
    int left = 1000;
    int top = 1000;
    int right = -1;
    int bottom = -1;
};

Ink FindInk(const graphics::ImageTarget& target)
{
    Ink ink;
    const graphics::PixelSize size = target.GetPixelSize();
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Alpha runs to 255, so faint edge pixels of 100 or less do not widen the box.
            if (target.GetPixel(x, y).a > 100) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
            }
        }
    }
    return ink;
}

using ContextTextTest = ContextTest;

TEST_F(ContextTextTest, TheAlignmentCodesPlaceTheLineAroundTheAnchor)
{
    context->SetFont(L"DejaVu Sans", 20, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    const float lineHeight = context->MeasureText(L"HH").height;
    const float width = context->MeasureText(L"HH").width;
    ASSERT_GT(lineHeight, 18);
    struct Case {
        int align;
        int baseline;
        // Where the line box lies around the anchor (50, 50), as fractions of its width and height.
        float left;
        float top;
    };
    // Codes 3 and 0 start the line at the anchor, 2 centres it, and 4 and 1 end it there;
    // baselines 1 and 2, 3, and 0 and 4 do the same vertically. For a width of 30, align 2 gives a
    // box from 50 - 15 = 35 to 65.
    for (const Case c : {Case{3, 1, 0, 0}, Case{0, 2, 0, 0}, Case{2, 3, -0.5f, -0.5f}, Case{4, 0, -1, -1},
                         Case{1, 4, -1, -1}}) {
        // FindInk scans the whole surface, so ink left from the previous case would stretch this
        // one's box.
        context->ClearRect(0, 0, 100, 100);
        context->SetTextAlign(c.align);
        context->SetTextBaseline(c.baseline);
        context->FillText(L"HH", 50, 50, 0);
        const Ink ink = FindInk(*target);
        const float boxLeft = 50 + c.left * width;
        const float boxTop = 50 + c.top * lineHeight;
        EXPECT_GE(ink.left, boxLeft - 1) << c.align << "/" << c.baseline;
        EXPECT_LE(ink.right, boxLeft + width + 1) << c.align << "/" << c.baseline;
        // Together with the lower bound this pins the first stem to within a few pixels of the
        // box's left edge; a line that is merely somewhere inside the box is not enough.
        EXPECT_LE(ink.left, boxLeft + 4) << c.align << "/" << c.baseline;
        EXPECT_GE(ink.top, boxTop) << c.align << "/" << c.baseline;
        EXPECT_LE(ink.bottom, boxTop + lineHeight) << c.align << "/" << c.baseline;
        // Capitals sit in the upper part of the line, above its descent.
        EXPECT_LE(ink.top, boxTop + lineHeight / 2) << c.align << "/" << c.baseline;
        EXPECT_GE(ink.bottom, boxTop + lineHeight / 2) << c.align << "/" << c.baseline;
    }
}

TEST_F(ContextTextTest, TextDrawsOnlyWithMaxWidthZeroAndStrokeTextDrawsNothing)
{
    context->SetTextBaseline(1);
    // Both calls that must draw nothing come first, while the surface is still blank; after the
    // last FillText their ink could not be told from its own.
    context->FillText(L"Latin 中文", 5, 5, 80);
    context->StrokeText(L"Latin 中文", 5, 5, 0);
    EXPECT_LT(FindInk(*target).right, 0);
    context->FillText(L"Latin 中文", 5, 5, 0);
    EXPECT_GT(FindInk(*target).right, 30);
}

TEST_F(ContextTextTest, MeasuringGivesTheOneLineSizeWithTrailingBlanks)
{
    // An empty text has no width but still the full height of a line, the same as a letter's.
    const Size empty = context->MeasureText(L"");
    const Size letter = context->MeasureText(L"A");
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 0);
    EXPECT_EQ(empty.height, letter.height);
    // The two trailing blanks have to count towards the width, here with more than 3 pixels
    // between them.
    EXPECT_GT(context->MeasureText(L"A  ").width, letter.width + 3);

    // The pages' Chinese family draws full-width glyphs.
    context->SetFont(L"微软雅黑", 20, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    // Two full-width glyphs at size 20 take about 2 * 20 = 40 pixels.
    EXPECT_NEAR(context->MeasureText(L"中文").width, 40, 4);
}

TEST_F(ContextTextTest, TextIsMeasuredWithoutATarget)
{
    // With no target, measuring has only the text factory to work with. It must still give exactly
    // the width of the context that has a target, since both use the same factory and font.
    ObjectLocalPtr<D2DRenderingContext> detached(new D2DRenderingContext(nullptr, textFactory));
    context->SetFont(L"DejaVu Sans", 16, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    detached->SetFont(L"DejaVu Sans", 16, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    const Size size = detached->MeasureText(L"Quote 行情");
    EXPECT_GT(size.width, 40);
    EXPECT_EQ(size.width, context->MeasureText(L"Quote 行情").width);
    // Drawing without a target has no visible result to check; the call only has to return.
    detached->FillText(L"x", 1, 1, 0);
}

TEST_F(ContextTextTest, SetFontKeepsTheFormatForTheSameFontAndSizesAtLeastOne)
{
    context->SetFont(L"DejaVu Sans", 0.5f, cssom::FontWeight::Bold, cssom::FontStyle::Normal);
    // A size of 0.5 is raised to 1, so the later request for size 1 names the same font and must
    // keep the format.
    EXPECT_EQ(context->GetStates().back().fontSize, 1);
    // The format is made when text is first needed, not by SetFont, so something has to be
    // measured before it can be looked at.
    context->MeasureText(L"x");
    const auto format = context->GetStates().back().textFormat;
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetWordWrapping(), graphics::WordWrapping::noWrap);
    context->SetFont(L"DejaVu Sans", 1, cssom::FontWeight::Bold, cssom::FontStyle::Normal);
    EXPECT_EQ(context->GetStates().back().textFormat, format);
    context->SetFont(L"DejaVu Sans", 1, cssom::FontWeight::Bold, cssom::FontStyle::Italic);
    // Changing only the style drops the format, and the state holds none until text is used again.
    EXPECT_EQ(context->GetStates().back().textFormat, nullptr);

    // A family nobody has still measures, in whatever font stands in for it.
    context->SetFont(L"No Such Family", 12, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    EXPECT_GT(context->MeasureText(L"abc").width, 0);
}

TEST_F(ContextTextTest, WeightsMapToTheFontsWeights)
{
    // The cast lets raw weight codes through, including ones such as 42, to see which of the two
    // widths they end up with.
    const auto widthAt = [&](int weight) {
        context->SetFont(L"DejaVu Sans", 20, static_cast<cssom::FontWeight>(weight), cssom::FontStyle::Normal);
        return context->MeasureText(L"WWWWWW").width;
    };
    const float normal = widthAt(0);
    const float bold = widthAt(1);
    // Without a clear gap between the two reference widths, the equalities below could not tell
    // one weight from the other.
    EXPECT_GT(bold, normal + 2);
    for (const int weight : {6, 7, 42}) {
        EXPECT_EQ(widthAt(weight), normal) << weight;
    }
    for (const int weight : {9, 10, 11}) {
        EXPECT_EQ(widthAt(weight), bold) << weight;
    }
}

TEST_F(ContextTextTest, RestoreSetsTheSharedFormatsAlignmentBack)
{
    context->SetTextAlign(3);
    context->SetTextBaseline(1);
    // Measuring creates the format before Save, so the saved and the current state share one
    // object. Alignment set on it by the inner state could then leak into the outer one.
    context->MeasureText(L"x");
    context->Save();
    context->SetTextAlign(4);
    context->SetTextBaseline(0);
    EXPECT_EQ(context->GetStates().front().textFormat, context->GetStates().back().textFormat);
    context->Restore();
    context->FillText(L"HH", 50, 50, 0);
    const Ink ink = FindInk(*target);
    // Had codes 4 and 0 stayed on the shared format, the line would end at (50, 50) and its ink
    // would lie to the left of and above the anchor.
    EXPECT_GE(ink.left, 50);
    EXPECT_GE(ink.top, 50);
}

// The pixels of a 100 by 100 target, row by row.
std::vector<graphics::PixelValue> Pixels(const graphics::ImageTarget& target)
{
    // Pixel (x, y) ends up at index y * 100 + x, so (5, 2) is element 205. The target must be at
    // least 100 by 100.
    std::vector<graphics::PixelValue> pixels;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            pixels.push_back(target.GetPixel(x, y));
        }
    }
    return pixels;
}

// How many pixels of the target differ from those given.
int CountDifferences(const std::vector<graphics::PixelValue>& pixels, const graphics::ImageTarget& target)
{
    const std::vector<graphics::PixelValue> other = Pixels(target);
    int count = 0;
    // The loop runs over the given pixels, so that vector must not hold more than the 10,000 read
    // from the target.
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        count += pixels[index] == other[index] ? 0 : 1;
    }
    return count;
}

TEST_F(ContextTextTest, TextShapedBeforeNeverStandsInForAnotherTextOrFormat)
{
    // A text and its font, drawn at (50, 50).
    struct Drawing {
        const wchar_t* text;
        const wchar_t* family;
        float size;
        cssom::FontWeight weight;
        cssom::FontStyle style;
        int align;
        int baseline;
    };
    const auto draw = [](D2DRenderingContext& on, const Drawing& d) {
        on.SetFont(d.family, d.size, d.weight, d.style);
        on.SetTextAlign(d.align);
        on.SetTextBaseline(d.baseline);
        // The measured size is not used; measuring first lets the drawing that follows meet a text
        // that was already shaped.
        on.MeasureText(d.text);
        on.FillText(d.text, 50, 50, 0);
    };
    constexpr auto kNormal = cssom::FontWeight::Normal;
    constexpr auto kUpright = cssom::FontStyle::Normal;
    const Drawing shown{L"10.25", L"DejaVu Sans", 16, kNormal, kUpright, 3, 1};
    struct Case {
        const char* change;
        Drawing next;
    };
    // Each case changes one property of the drawing shown before, so a failure names the property
    // that was overlooked. The last case changes nothing and covers plain reuse.
    for (const Case& c : {Case{"text", {L"10.26", L"DejaVu Sans", 16, kNormal, kUpright, 3, 1}},
                          Case{"family", {L"10.25", L"DejaVu Sans Mono", 16, kNormal, kUpright, 3, 1}},
                          Case{"size", {L"10.25", L"DejaVu Sans", 17, kNormal, kUpright, 3, 1}},
                          Case{"weight", {L"10.25", L"DejaVu Sans", 16, cssom::FontWeight::Bold, kUpright, 3, 1}},
                          Case{"style", {L"10.25", L"DejaVu Sans", 16, kNormal, cssom::FontStyle::Italic, 3, 1}},
                          Case{"alignment", {L"10.25", L"DejaVu Sans", 16, kNormal, kUpright, 2, 1}},
                          Case{"baseline", {L"10.25", L"DejaVu Sans", 16, kNormal, kUpright, 3, 3}},
                          Case{"nothing", shown}}) {
        // This context has shaped the text shown before, and draws it once more after the next one.
        context->ClearRect(0, 0, 100, 100);
        draw(*context, shown);
        context->ClearRect(0, 0, 100, 100);
        draw(*context, c.next);
        const std::vector<graphics::PixelValue> drawn = Pixels(*target);
        context->ClearRect(0, 0, 100, 100);
        // Going back to the first drawing also catches a layout that was altered while the other
        // one was drawn.
        draw(*context, shown);
        const std::vector<graphics::PixelValue> drawnBack = Pixels(*target);

        // A new context on its own target supplies the reference image, free of what the fixture's
        // context drew earlier. The fixture begins no frame for this target, so the test does.
        const std::shared_ptr<graphics::ImageTarget> freshTarget = graphics::ImageTarget::Create({100, 100});
        ASSERT_TRUE(freshTarget->BeginDraw());
        ObjectLocalPtr<D2DRenderingContext> fresh(new D2DRenderingContext(freshTarget, textFactory));
        draw(*fresh, c.next);
        // Value-initialised pixels stand for a blank surface. The reference must differ from it,
        // or two blank images would count as a match.
        EXPECT_GT(CountDifferences(std::vector<graphics::PixelValue>(drawn.size()), *freshTarget), 0) << c.change;
        EXPECT_EQ(CountDifferences(drawn, *freshTarget), 0) << c.change;
        fresh->ClearRect(0, 0, 100, 100);
        draw(*fresh, shown);
        EXPECT_EQ(CountDifferences(drawnBack, *freshTarget), 0) << c.change;
        freshTarget->EndDraw();
    }
}

TEST_F(ContextTextTest, AFullShapedTextCacheKeepsTheLayoutsInUse)
{
    ShapedTextCache cache(2);
    const auto format = textFactory->CreateTextFormat(L"DejaVu Sans", nullptr, 400, graphics::FontStyle::normal, 12, "");
    const ShapedTextCache::Font font{L"DejaVu Sans", 12};
    const auto a = cache.Get(*textFactory, format, font, L"a");
    const auto b = cache.Get(*textFactory, format, font, L"b");
    // Asking for "a" again marks it as used. With room for two layouts, "c" then pushes out "b",
    // so "a" comes back as the same object and "b" is shaped anew.
    EXPECT_EQ(cache.Get(*textFactory, format, font, L"a"), a);
    cache.Get(*textFactory, format, font, L"c");
    EXPECT_EQ(cache.GetSize(), 2);
    EXPECT_EQ(cache.Get(*textFactory, format, font, L"a"), a);
    EXPECT_NE(cache.Get(*textFactory, format, font, L"b"), b);
    ShapedTextCache::Font larger = font;
    larger.size = 13;
    // Both requests pass the same format, so only the size in the font, 13 against 12, keeps them
    // apart.
    EXPECT_NE(cache.Get(*textFactory, format, larger, L"b"), cache.Get(*textFactory, format, font, L"b"));
}

// A page that runs through many fonts, sizes or families, leaves in the table only the fonts of the
// layouts kept; a text too long to keep is shaped for each request.
TEST_F(ContextTextTest, TheShapedTextCacheKeepsOnlyTheFontsOfItsLayoutsAndNoLongText)
{
    ShapedTextCache cache(8);
    const auto format =
        textFactory->CreateTextFormat(L"DejaVu Sans", nullptr, 400, graphics::FontStyle::normal, 12, "");
    ShapedTextCache::Font font{L"DejaVu Sans", 12};
    const auto kept = cache.Get(*textFactory, format, font, L"kept");
    for (int step = 0; step < 1000; ++step) {
        // Family repeats every 300 steps and size every 7, so a pair would recur only after 2100
        // steps and each of the 1000 fonts is new. Step 300 returns to family 0, but with size 10
        // + 6 = 16 instead of 10.
        ShapedTextCache::Font other{L"Family " + std::to_wstring(step % 300), 10.0f + step % 7};
        cache.Get(*textFactory, format, other, L"x");
        // The kept layout stays in use, so the sweep passes it by.
        EXPECT_EQ(cache.Get(*textFactory, format, font, L"kept"), kept);
    }
    EXPECT_EQ(cache.GetSize(), 8u);
    // Eight layouts can use at most eight fonts. At least two remain, that of the kept layout and
    // that of the last "x".
    EXPECT_LE(cache.GetFontCount(), 8u);
    EXPECT_GE(cache.GetFontCount(), 2u);

    // One character over the limit is the shortest text that is not kept. It still gets a layout,
    // but a second request yields another object, and "kept" is not pushed out by it.
    const std::wstring longText(ShapedTextCache::kLongestText + 1, L'w');
    const auto first = cache.Get(*textFactory, format, font, longText);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(cache.Get(*textFactory, format, font, longText), first);
    EXPECT_EQ(cache.Get(*textFactory, format, font, L"kept"), kept);
    cache.Clear();
    EXPECT_EQ(cache.GetFontCount(), 0u);
}

TEST_F(ContextTextTest, AFontIsCachedUnderTheDigestOfFamilyPathAndSizeOnce)
{
    // The bytes need not be a valid font here, since only the copying into the cache folder is
    // checked.
    Write("fonts/digits.ttf", "not a font");
    context->LoadFont(L"Quote Digits", L"/fonts/digits.ttf");
    const std::filesystem::path cached = ResourceFile("cache/font-7db75035a7b5ab651f63efb71c1be787");
    EXPECT_EQ(ReadFile(cached), "not a font");

    // The first registration of a family wins.
    Write("fonts/other.ttf", "another file");
    context->LoadFont(L"Quote Digits", L"/fonts/other.ttf");
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries in the folder. A second one would mean that the later file had been copied too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ResourceFile("cache")),
                            std::filesystem::directory_iterator()),
              1);

    // Another run finds the copy and leaves it as it is.
    WriteFile(cached, "cached copy");
    ObjectLocalPtr<D2DRenderingContext> later(new D2DRenderingContext(nullptr, textFactory));
    later->LoadFont(L"Quote Digits", L"/fonts/digits.ttf");
    EXPECT_EQ(ReadFile(cached), "cached copy");
}

TEST_F(ContextTextTest, ARegisteredFontDrawsItsFamily)
{
    ASSERT_TRUE(std::filesystem::exists(kMonoFont));
    Write("fonts/mono.ttf", ReadFile(kMonoFont));
    context->SetFont(L"Quote Digits", 20, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    // Before the file is registered the family falls back to a font whose i and W differ in width,
    // so the equality further down can only come from the registered font.
    EXPECT_NE(context->MeasureText(L"iiii").width, context->MeasureText(L"WWWW").width);

    context->LoadFont(L"Quote Digits", L"/fonts/mono.ttf");
    context->SetFont(L"Quote Digits", 20, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    const float narrow = context->MeasureText(L"iiii").width;
    // Four equally wide glyphs at size 20 must exceed 40, more than 10 pixels each, which rules
    // out two zero widths being equal.
    EXPECT_GT(narrow, 40);
    EXPECT_EQ(narrow, context->MeasureText(L"WWWW").width);
}

TEST_F(ContextTextTest, AFontThatCannotBeReadThrowsAndStaysUnregistered)
{
    try {
        context->LoadFont(L"Quote Digits", L"/fonts/missing.ttf");
        FAIL() << "no exception";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.GetMessageAsString(),
                  L"NotFoundError: Failed to load file '/fonts/missing.ttf': file not found.");
    }
    Write("fonts/digits.ttf", "not a font");
    // The first registration of a family wins, so if the failed attempt had counted as one, this
    // load would be ignored and no copy would appear.
    context->LoadFont(L"Quote Digits", L"/fonts/digits.ttf");
    EXPECT_TRUE(std::filesystem::exists(ResourceFile("cache/font-7db75035a7b5ab651f63efb71c1be787")));
}

TEST_F(ContextTextTest, ImagesAreCachedByPathAndAMissingOneIsEmptyWithOneErrorLine)
{
    LogCapture log;
    ObjectLocalPtr<Image> missing = context->LoadImage(L"/pictures/missing.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetWidth(), 0);
    EXPECT_EQ(missing->GetHeight(), 0);
    // The second request returns the same empty image, so the failure is logged once for two
    // loads.
    EXPECT_TRUE(context->LoadImage(L"/pictures/missing.png") == missing);
    const std::vector<std::string> lines = log.Find("<norvane::tessel::D2DRenderingContext::LoadImage:");
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0],
                HasSubstr(":1326> - NotFoundError: Failed to load file '/pictures/missing.png': file not found."));
    context->DrawImage(missing, 0, 0);

    Write("pictures/broken.png", "no picture");
    ObjectLocalPtr<Image> broken = context->LoadImage(L"/pictures/broken.png");
    EXPECT_EQ(broken->GetWidth(), 0);
    // A file that exists but cannot be decoded also gives an empty image, yet adds no line to the
    // one already logged.
    EXPECT_THAT(log.Lines(), SizeIs(1));
    EXPECT_LT(FindInk(*target).right, 0);
}

TEST_F(ContextTextTest, AnImageDrawsAtItsSizeOrScaledOnEveryTarget)
{
    {
        auto picture = graphics::ImageTarget::Create({8, 6});
        ASSERT_TRUE(picture->BeginDraw());
        picture->Clear(graphics::Color{0, 0.5f, 1, 1});
        picture->EndDraw();
        std::filesystem::create_directories(ResourceFile("pictures"));
        ASSERT_TRUE(picture->WritePng(ResourceFile("pictures/blue.png").string()));
    }
    ObjectLocalPtr<Image> image = context->LoadImage(L"/pictures/blue.png");
    EXPECT_EQ(image->GetWidth(), 8);
    EXPECT_EQ(image->GetHeight(), 6);
    context->DrawImage(image, 10, 10);
    // The 8 by 6 picture at (10, 10) covers x 10 to 17 and y 10 to 15, so x 19 must stay clear.
    // Its green of 0.5 reads back as about 128.
    EXPECT_TRUE(Is(12, 12, 0, 128, 255));
    EXPECT_TRUE(IsClear(19, 12));
    context->DrawImage(image, 40, 40, 40, 30);
    // Scaled to 40 by 30 it reaches x 79 and y 69; unscaled it would stop at (47, 45), far from
    // this pixel.
    EXPECT_TRUE(Is(78, 68, 0, 128, 255));

    auto next = std::shared_ptr<graphics::ImageTarget>(graphics::ImageTarget::Create({30, 30}));
    // The image was already drawn on the first target and must draw on this one without being
    // loaded again.
    context->SetRenderTarget(next);
    ASSERT_TRUE(next->BeginDraw());
    context->DrawImage(image, 0, 0);
    const graphics::PixelValue pixel = next->GetPixel(4, 4);
    EXPECT_EQ(pixel.b, 255);
    next->EndDraw();
    context->SetRenderTarget(target);
}

}  // namespace
}  // namespace norvane::tessel::test
