// The update dialogs as the user sees them, drawn in the harness's pixel mode in a 1280 x 720 window.

#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/shell/tests/UpdateFormPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace norvane::tessel::test {
namespace {

using dataservice::UpdateResponse;

constexpr const char* kBoxBorder = "#4F6479";
constexpr const char* kBoxBackground = "#2A3B4D";
constexpr const char* kBarFill = "#3A7BD5";

// Where each test leaves its frame for a look.
std::filesystem::path PngOf(const std::string& name)
{
    return std::filesystem::path(::testing::TempDir()) / ("main-form-update-" + name + ".png");
}

class MainFormUpdatePixelTest : public ::testing::Test {
protected:
    // Loads the form, answers with the status and a package of 1000 bytes, and takes the offer up when
    // asked.
    void Offer(const wchar_t* status, bool takeUp)
    {
        page.backends.update->SetFileSize(1000);
        ASSERT_TRUE(page.Load());
        page.Push(MakeUpdateEvent(0, status, L"2.0"));
        if (takeUp) {
            ASSERT_TRUE(page.ClickIn(std::wstring(status) == L"0001" ? L".update-version-main-dialog2"
                                                                     : L".update-version-main-dialog1",
                                     L"#confirm-button"));
        }
    }

    UpdateFormPage page{true};
};

TEST_F(MainFormUpdatePixelTest, TheForcedOfferCoversItsBoxInTheMiddleOfTheWindow)
{
    Offer(L"0001", false);
    ASSERT_TRUE(page.harness.WritePng(PngOf("forced-offer")));
    // The box's border runs along 480 x 266 from (400, 227); the dimmed page lies around it.
    for (const auto& [x, y] : {std::pair{400, 227}, {879, 227}, {400, 492}, {879, 492}, {640, 227}, {640, 492}}) {
        EXPECT_EQ(page.harness.PixelAt(x, y), kBoxBorder) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{399, 300}, {880, 300}, {640, 226}, {640, 493}}) {
        EXPECT_NE(page.harness.PixelAt(x, y), kBoxBorder) << x << ", " << y;
        EXPECT_NE(page.harness.PixelAt(x, y), kBoxBackground) << x << ", " << y;
    }
    EXPECT_EQ(page.harness.PixelAt(402, 229), kBoxBackground);
    EXPECT_EQ(page.harness.PixelAt(877, 490), kBoxBackground);
}

TEST_F(MainFormUpdatePixelTest, HalfThePackageFillsHalfTheProgressTrack)
{
    Offer(L"0002", true);
    page.Push(MakeUpdateEvent(4, L"", L"", 500));
    ASSERT_TRUE(page.harness.WritePng(PngOf("half-progress")));
    const std::optional<Rect> track = page.harness.BoxOf(L".main-form-dialog-progress");
    ASSERT_TRUE(track.has_value());
    const int row = static_cast<int>((track->top + track->bottom) / 2);
    int filled = 0;
    int lastFilled = -1;
    for (int x = static_cast<int>(track->left); x < static_cast<int>(track->right); ++x) {
        if (page.harness.PixelAt(x, row) == kBarFill) {
            ++filled;
            lastFilled = x;
        }
    }
    const float half = track->GetWidth() / 2;
    EXPECT_LE(std::abs(filled - half), 1.0F) << filled << " of " << track->GetWidth();
    EXPECT_LE(lastFilled, static_cast<int>(track->left + half)) << "the fill runs on from the track's start";
    EXPECT_NE(page.harness.PixelAt(static_cast<int>(track->right) - 2, row), kBarFill);
}

// The header close icon's place in a forced update's box shows the box and no glyph; in an optional
// one it shows the glyph.
TEST(MainFormUpdateReadyPixelTest, AForcedUpdatesReadyBoxHasNoCloseGlyph)
{
    std::optional<Rect> icon;
    for (const bool forced : {false, true}) {
        UpdateFormPage page(true);
        page.backends.update->SetFileSize(1000);
        ASSERT_TRUE(page.Load());
        const wchar_t* offer = forced ? L".update-version-main-dialog2" : L".update-version-main-dialog1";
        page.Push(MakeUpdateEvent(0, forced ? L"0001" : L"0002", L"2.0"));
        ASSERT_TRUE(page.ClickIn(offer, L"#confirm-button"));
        page.Push(MakeUpdateEvent(99));
        ASSERT_TRUE(page.harness.WritePng(PngOf(forced ? "ready-forced" : "ready-optional")));
        if (!forced) {
            icon = page.harness.BoxOf(L".update-close2");
            ASSERT_TRUE(icon.has_value());
        }
        int glyphPixels = 0;
        for (int y = static_cast<int>(icon->top); y < static_cast<int>(icon->bottom); ++y) {
            for (int x = static_cast<int>(icon->left); x < static_cast<int>(icon->right); ++x) {
                glyphPixels += page.harness.PixelAt(x, y) != kBoxBackground ? 1 : 0;
            }
        }
        if (forced) {
            EXPECT_EQ(glyphPixels, 0);
        } else {
            EXPECT_GT(glyphPixels, 10);
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
