/*
 * Checks the bar by its drawn pixels. The tests feed the page through the fake backends, have
 * Frame draw and save a picture, ask Box for the place of a part and then count the pixels there
 * that are near a colour or off it. The counts are compared with low floors, since text covers
 * only a small share of its box, while zero is demanded where a colour must be absent. Each frame
 * is read back from its saved PNG, so what is judged is the very file that can be opened
 * afterwards.
 */
#include "BottomMenuPage.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The bar's sheet: its background, the indicator's two states, the index colours and the notice
// strip's colour over the bar.
constexpr Rgb kBar{0x1B, 0x28, 0x36};
constexpr Rgb kConnected{0x1F, 0x6B, 0x45};
constexpr Rgb kDisconnected{0x9C, 0x2B, 0x2B};
// Green marks a falling price and red a rising one, as the cases of the price block test pair
// them.
constexpr Rgb kGreen{0x1F, 0xC2, 0x7A};
constexpr Rgb kRed{0xFF, 0x4A, 0x4A};
// rgba(245, 246, 247, 0.8) over the bar.
constexpr Rgb kNotice{201, 205, 208};

// A rectangle of whole pixels.
struct Area {
    int left;
    int top;
    int right;
    int bottom;

    // right and bottom lie just outside, so an area from 10 to 14 is 4 pixels wide.
    int Size() const { return (right - left) * (bottom - top); }
};

Area AreaOf(const Rect& box)
{
    // The casts cut fractions off: an edge at 10.6 becomes 10.
    return {static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right), static_cast<int>(box.bottom)};
}

int Differing(const PngImage& image, const Area& area, Rgb colour, int tolerance = 40)
{
    return image.DifferingIn(area.left, area.top, area.right, area.bottom, colour, tolerance);
}
int NearTo(const PngImage& image, const Area& area, Rgb colour, int tolerance = 40)
{
    // The complement of Differing over the same area and tolerance, so the two counts add up to
    // Size.
    return area.Size() - Differing(image, area, colour, tolerance);
}

// The bar drawn at 1000 x 700; every frame looked at is kept as "<test>-<name>.png" beside the test
// program, in "bottom-menu-drawn".
class BottomMenuPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the load, so the values are there when the shell's elements are made. If the
        // load fails, the ASSERT ends SetUp and the test body is not run.
        page.Service()->SetSessionStorageItem(L"login-account", L"u1001");
        page.backends.login->SetL2ExpireDate("20261231");
        ASSERT_TRUE(page.Load());
        fs::create_directories(drawings);
    }

    // The frame drawn now, kept under the name.
    std::unique_ptr<PngImage> Frame(const std::string& name)
    {
        page.harness.harness().DrawFrame();
        // The running test's name keeps the tests' files apart; within one test each frame needs a
        // name of its own, or it overwrites the earlier picture.
        const fs::path png = drawings / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name + ".png");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used where the function
        // returns void.
        EXPECT_TRUE(page.harness.WritePng(png));
        return std::make_unique<PngImage>(png);
    }
    Area Box(const std::wstring& selector)
    {
        const std::optional<Rect> box = page.harness.BoxOf(selector);
        EXPECT_TRUE(box) << Utility::ConvertString(selector);
        // A missing box has already failed the test above; the empty area lets the other checks go
        // on without reading an empty optional.
        return box ? AreaOf(*box) : Area{0, 0, 0, 0};
    }

    // The indicator's fill, read inside its rounded corner.
    void ExpectIndicator(const PngImage& image, const wchar_t* selector, Rgb colour)
    {
        const Area indicator = Box(selector);
        const Rgb corner = image.At(indicator.left + 3, indicator.top + 3);
        EXPECT_TRUE(Near(corner, colour.r, colour.g, colour.b, 4))
            << Utility::ConvertString(selector) << ": " << corner.r << "," << corner.g << "," << corner.b;
    }

    BottomMenuPage page{true};
    const fs::path drawings = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "bottom-menu-drawn";
};

TEST_F(BottomMenuPixelTest, TheBarShowsTheAccountTheServerStateAndTheValidity)
{
    const std::unique_ptr<PngImage> image = Frame("bar");
    const Area frame = Box(L".menu-bottom-frame");
    EXPECT_EQ(frame.bottom, 700);
    EXPECT_EQ(frame.right, 1000);
    EXPECT_TRUE(Near(image->At(frame.right - 3, frame.bottom - 3), kBar.r, kBar.g, kBar.b, 4));
    struct Place {
        const wchar_t* selector;
        Rgb background;
    } const places[] = {{L".menu-bottom-account", kBar}, {L".bottom-net-status-data", kConnected}, {L".menu-bottom-validity", kBar}};
    for (const Place& place : places) {
        SCOPED_TRACE(Utility::ConvertString(place.selector));
        const Area area = Box(place.selector);
        EXPECT_GT(area.Size(), 0);
        // Counts what is not background, so it proves that something is drawn there, not which
        // text.
        EXPECT_GT(Differing(*image, area, place.background), 15);
    }
}

TEST_F(BottomMenuPixelTest, ThePriceBlockTakesTheColourOfTheChange)
{
    struct Case {
        const char* name;
        double last;
        double pre;
        Rgb colour;
        Rgb other;
    } const cases[] = {{"falling", 3000 - 12.3456, 3000, kGreen, kRed}, {"rising", 2505, 2500, kRed, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.PushIndex(0, "000001", c.last, c.pre);
        page.Advance(2000);
        const std::unique_ptr<PngImage> image = Frame(c.name);
        const Area block = Box(L".menu-bottom-market-data");
        EXPECT_GT(NearTo(*image, block, c.colour), 10);
        // No pixel of the opposite colour may be left: the second case runs on the same page, so
        // it also shows that the green of the first is gone.
        EXPECT_EQ(NearTo(*image, block, c.other), 0);
    }
}

TEST_F(BottomMenuPixelTest, TheIndicatorTurnsToTheDisconnectedColourAndBack)
{
    // Both 14 and 12 must give the connected colour; the loss between them makes the last step a
    // real change back.
    struct Step {
        int status;
        const char* name;
        Rgb colour;
    } const steps[] = {{14, "connected", kConnected}, {1, "lost", kDisconnected}, {12, "back", kConnected}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        page.Status(step.status);
        const std::unique_ptr<PngImage> image = Frame(step.name);
        ExpectIndicator(*image, L".bottom-net-status", step.colour);
    }
}

TEST_F(BottomMenuPixelTest, TheQuoteIndicatorBesideTheAuthenticationOneTurnsRedWhileASiteIsLost)
{
    struct Step {
        int status;
        const char* name;
        Rgb colour;
    } const steps[] = {{2, "quote-connected", kConnected}, {3, "quote-lost", kDisconnected}, {4, "quote-back", kConnected}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        page.QuoteEvent(step.status, "行情站点SH_L2");
        const std::unique_ptr<PngImage> image = Frame(step.name);
        EXPECT_GE(Box(L".bottom-quote-status").left, Box(L".bottom-net-status").right) << "beside it, not over it";
        ExpectIndicator(*image, L".bottom-quote-status", step.colour);
        ExpectIndicator(*image, L".bottom-net-status", kConnected);
        EXPECT_GT(Differing(*image, Box(L".bottom-quote-status-data"), step.colour), 15) << "its text is drawn";
    }
}

TEST_F(BottomMenuPixelTest, TheNoticeStripAndItsDialogShowTheNotice)
{
    page.PushNotice("SH", "Exchange notice", "Exchange notice: trading hours change from Monday, see the full text.");
    page.Advance(3000);
    // Also the reference for the end of the test, where the closed dialog must leave the same
    // picture.
    const std::unique_ptr<PngImage> before = Frame("strip");
    // kNotice is the blend over the bar, for red 0.8 * 245 + 0.2 * 27 = 201.4.
    EXPECT_GT(NearTo(*before, Box(L".infos"), kNotice, 30), 10);

    ASSERT_TRUE(page.harness.Click(L".infos"));
    const std::unique_ptr<PngImage> open = Frame("dialog");
    Rect box;
    Rect text;
    Rect title;
    Rect button;
    page.harness.OnShown(L".main-frame", [&](Query frame) {
        const Query dialog = frame.Children(L".tessel-ui-dialog-extend-frame");
        ASSERT_EQ(dialog.GetLength(), 1);
        box = dialog.Find(L".tessel-ui-dialog-extend").OffsetRect();
        text = dialog.Find(L".text").OffsetRect();
        title = dialog.Find(L".tessel-ui-dialog-extend-title-label").OffsetRect();
        button = dialog.Find(L"#confirm-button1").OffsetRect();
    });
    EXPECT_EQ(box.GetWidth(), 800);
    EXPECT_EQ(box.GetHeight(), 600);
    const Area content = AreaOf(text);
    ASSERT_GT(content.Size(), 0);
    // The text's first line holds the headline; below it, left of the scroll bar, the content's
    // background alone.
    const Rgb ground = open->At(content.left + 4, content.bottom - 4);
    EXPECT_GT(Differing(*open, {content.left, content.top, content.right - 20, content.top + 22}, ground), 30);
    // The tolerance is 8 here instead of 40, so that even faint marks below the first line count.
    EXPECT_EQ(Differing(*open, {content.left, content.top + 40, content.right - 20, content.bottom - 1}, ground, 8), 0);
    EXPECT_GT(Differing(*open, AreaOf(title), open->At(static_cast<int>(title.right) - 1, static_cast<int>(title.top) + 1)), 10);

    page.harness.Click(button.left + button.GetWidth() / 2, button.top + button.GetHeight() / 2);
    const std::unique_ptr<PngImage> closed = Frame("closed");
    const Area dialogArea = AreaOf(box);
    int changed = 0;
    // Every fourth pixel both ways gives 200 * 150 samples for the 800 x 600 box, compared
    // exactly.
    for (int y = dialogArea.top; y < dialogArea.bottom; y += 4) {
        for (int x = dialogArea.left; x < dialogArea.right; x += 4) {
            changed += closed->At(x, y) == before->At(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace norvane::tessel::test
