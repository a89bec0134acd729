/*
 * Renders the login page and checks the pixels of its parts: verification picture, tip label,
 * progress bar and soft keyboard. Each test loads a page created with drawing on, asks the harness
 * for the box of an element, and samples a DrawnFrame at places computed from that box or fixed on
 * the form. A frame shows the page as it was when the frame was made, so a new one is taken after
 * each change to be checked. Server answers are fired through the fake backends, and the harness
 * runs until idle before the next frame.
 */
#include "varselex/login/tests/DrawnFrame.h"
#include "varselex/login/tests/LoginPage.h"

#include "PictureSamples.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The colours of login-element.css and of the placeholder picture.
const Rgb kFormBackground{0x1B, 0x26, 0x31};
const Rgb kPlaceholder{0xF2, 0xF4, 0xF7};
const Rgb kFill{0x3D, 0xDC, 0x84};
const Rgb kTrack{0x2E, 0x41, 0x56};
const Rgb kKeyboardFrame{0x22, 0x30, 0x3E};
const Rgb kKey{0x34, 0x49, 0x5E};
// The two halves of the test's picture.
const Rgb kLeftHalf{0xE0, 0x30, 0x30};
const Rgb kRightHalf{0x30, 0x50, 0xE0};

// A 90 x 32 PNG whose left half is one colour and right half another.
std::string TwoColourPng(const fs::path& file)
{
    // Cairo takes colour channels from 0 to 1, hence the divisions by 255 below. The two
    // rectangles meet at column 45, so together they cover the full 90 columns.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 90, 32);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, kLeftHalf.r / 255.0, kLeftHalf.g / 255.0, kLeftHalf.b / 255.0);
    cairo_rectangle(cr, 0, 0, 45, 32);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, kRightHalf.r / 255.0, kRightHalf.g / 255.0, kRightHalf.b / 255.0);
    cairo_rectangle(cr, 45, 0, 45, 32);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The surface outlives the context destroyed above, because it is still held by the reference
    // from its creation. It is released only after the PNG has been written.
    cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    // The caller gets the bytes of the encoded file, which is the form in which FirePinData is
    // given a picture.
    return ReadFile(file);
}

TEST(LoginDrawnTest, TheVerificationPictureReplacesThePlaceholderInItsBox)
{
    LoginPage page(true);
    ASSERT_TRUE(page.Load());
    const std::optional<Rect> box = page.harness.BoxOf(L".login-captcha-frame-right-picture-resources");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetWidth(), 90);
    EXPECT_EQ(box->GetHeight(), 32);
    const float middle = (box->top + box->bottom) / 2;
    {
        const DrawnFrame frame(page.harness, "login-placeholder");
        // Zero differing pixels means that the placeholder fills the whole box, so the colours
        // found later can only come from the new picture.
        EXPECT_EQ(frame.Differing(*box, kPlaceholder), 0);
    }
    const std::string picture = TwoColourPng(page.program.Path() / "two-colours.png");
    ASSERT_LT(picture.size(), 1024u);
    page.backends.login->FirePinData(picture);
    page.harness.RunUntilIdle();
    const DrawnFrame frame(page.harness, "login-picture");
    // The box is 90 wide, so the samples lie at columns 20 and 70, well away from the seam at 45.
    // Finding each colour on its own side also shows that the picture is neither mirrored nor
    // cropped to one half.
    EXPECT_TRUE(NearRgb(frame.At(box->left + 20, middle), kLeftHalf)) << RgbText(frame.At(box->left + 20, middle));
    EXPECT_TRUE(NearRgb(frame.At(box->right - 20, middle), kRightHalf)) << RgbText(frame.At(box->right - 20, middle));
}

// A picture declaring far more pixels than its box shows is refused from its header: the field keeps the
// empty picture, the log says why, and the refresh button asks for the next one, which shows.
TEST(LoginDrawnTest, AnOversizedVerificationPictureLeavesThePlaceholderUntilARefreshBringsOne)
{
    LoginPage page(true);
    ASSERT_TRUE(page.Load());
    const std::optional<Rect> box = page.harness.BoxOf(L".login-captcha-frame-right-picture-resources");
    ASSERT_TRUE(box);
    const graphics::samples::Bytes huge = graphics::samples::BlankPng(600, 600);
    // The file is small in bytes although it declares 600 x 600 = 360000 pixels, so it is the
    // declared size, not the length of the data, that goes over the 32768 limit. The two-colour
    // picture has 90 x 32 = 2880 pixels and stays below it.
    ASSERT_LT(huge.size(), 1024u);
    page.backends.login->FirePinData(std::string(huge.begin(), huge.end()));
    page.harness.RunUntilIdle();
    {
        const DrawnFrame frame(page.harness, "login-picture-refused");
        EXPECT_EQ(frame.Differing(*box, kPlaceholder), 0);
    }
    EXPECT_EQ(page.log.Find("The verification picture is not shown: it declares 600 x 600 pixels, more than the "
                            "32768 it may have").size(),
              1u);

    // Counted before the click, so that requests made earlier, such as while loading, do not
    // matter: the click must add exactly one.
    const std::size_t asked = page.backends.login->Log().CallsOf("RefreshPin").size();
    ASSERT_TRUE(page.harness.Click(L".login-captcha-frame-right-picture-flush"));
    EXPECT_EQ(page.backends.login->Log().CallsOf("RefreshPin").size(), asked + 1);
    page.backends.login->FirePinData(TwoColourPng(page.program.Path() / "two-colours.png"));
    page.harness.RunUntilIdle();
    const DrawnFrame frame(page.harness, "login-picture-after-refusal");
    const float middle = (box->top + box->bottom) / 2;
    EXPECT_TRUE(NearRgb(frame.At(box->left + 20, middle), kLeftHalf)) << RgbText(frame.At(box->left + 20, middle));
    EXPECT_TRUE(NearRgb(frame.At(box->right - 20, middle), kRightHalf)) << RgbText(frame.At(box->right - 20, middle));
}

TEST(LoginDrawnTest, TheTipLabelShowsTextOnceTheButtonIsPressedWithEmptyFields)
{
    LoginPage page(true);
    ASSERT_TRUE(page.Load());
    const std::optional<Rect> tip = page.harness.BoxOf(L".login-tip-message");
    ASSERT_TRUE(tip);
    // The empty label shows nothing but the form's background. After the click more than 20 pixels
    // must differ, enough to stand for text rather than a stray dot.
    EXPECT_EQ(DrawnFrame(page.harness, "login-idle").Differing(*tip, kFormBackground), 0);
    ASSERT_TRUE(page.harness.Click(L".login-button"));
    EXPECT_GT(DrawnFrame(page.harness, "login-empty-fields").Differing(*tip, kFormBackground), 20);
}

// The waiting login's tip, long with the client's report, wraps into two lines that keep to the label's
// width and end above the footer.
TEST(LoginDrawnTest, TheConnectingTipWithTheClientsReportTakesTwoLinesOfItsLabel)
{
    LoginPage page(true);
    ASSERT_TRUE(page.Load());
    // The market's report comes before the login, and the login server's success message after it.
    // The market has not reported a connection, so the login is left waiting with the long tip.
    page.backends.market->FireConnect(5, 0, 0, Utility::ConvertString(L"行情站点SH_L2没有可用的行情服务器，3000毫秒后重试"));
    page.Login(L"user01", L"Pw-7431x", L"abcd");
    page.backends.login->FireLoginMsg(12, L"user01 登录成功,L1");
    page.harness.RunUntilIdle();
    const std::optional<Rect> tip = page.harness.BoxOf(L".login-tip-message");
    ASSERT_TRUE(tip);
    const DrawnFrame frame(page.harness, "login-connecting");
    // Per row from a little above the label to well below it: the rightmost inked column, or -1.
    std::vector<int> rightmost;
    // The scan goes 4 rows above the label, 20 below it and 20 columns past its right edge, so
    // text that spills out is seen as well. Row 0 is therefore tip->top - 4.
    for (float y = tip->top - 4; y < tip->bottom + 20; ++y) {
        int last = -1;
        for (float x = tip->left; x < tip->right + 20; ++x) {
            // A background pixel keeps the previous value and an inked one replaces it, so at the
            // end of the row the value is the last inked column.
            last = NearRgb(frame.At(x, y), kFormBackground) ? last : static_cast<int>(x);
        }
        rightmost.push_back(last);
    }
    int lines = 0;
    int widest = -1;
    for (std::size_t row = 0; row < rightmost.size(); ++row) {
        // A text line starts at an inked row with a blank row above it. Rows of -1, 300, 310, -1,
        // -1, 250 count as two lines. The test for row 0 comes first, so the row before it is
        // never read.
        lines += rightmost[row] >= 0 && (row == 0 || rightmost[row - 1] < 0) ? 1 : 0;
        widest = std::max(widest, rightmost[row]);
        // Because the scan began 4 rows early, the label's bottom lies at its height plus 4. For a
        // label 32 high, rows from 36 on must be blank.
        if (static_cast<float>(row) >= tip->bottom - tip->top + 4) {
            EXPECT_EQ(rightmost[row], -1) << "ink below the label, row " << row;
        }
    }
    EXPECT_EQ(lines, 2);
    // The longer line must end within the label's last 16 columns, which shows that the text wraps
    // at the label's width and not much earlier, yet without crossing the edge.
    EXPECT_GT(widest, tip->right - 16);
    EXPECT_LT(widest, tip->right);
}

// Pressing the login button fills the bar to 50 pixels, and login status 4 takes it to 128. Each
// end is pinned by two samples five pixels to either side: 45 and 55, then 123 and 133. The left
// one must have the fill colour and the right one the track colour.
TEST(LoginDrawnTest, TheProgressBarFillsFiftyThenAHundredAndTwentyEightPixels)
{
    LoginPage page(true);
    ASSERT_TRUE(page.Load());
    page.Login(L"user01", L"Pw-7431x", L"abcd");
    const std::optional<Rect> bar = page.harness.BoxOf(L".progress-value-fo");
    ASSERT_TRUE(bar);
    const float y = (bar->top + bar->bottom) / 2;
    {
        const DrawnFrame frame(page.harness, "login-progress-50");
        EXPECT_TRUE(NearRgb(frame.At(bar->left + 45, y), kFill)) << RgbText(frame.At(bar->left + 45, y));
        EXPECT_TRUE(NearRgb(frame.At(bar->left + 55, y), kTrack)) << RgbText(frame.At(bar->left + 55, y));
    }
    page.backends.login->FireLoginMsg(4, L"登录中");
    page.harness.RunUntilIdle();
    const DrawnFrame frame(page.harness, "login-progress-128");
    EXPECT_TRUE(NearRgb(frame.At(bar->left + 123, y), kFill)) << RgbText(frame.At(bar->left + 123, y));
    EXPECT_TRUE(NearRgb(frame.At(bar->left + 133, y), kTrack)) << RgbText(frame.At(bar->left + 133, y));
}

TEST(LoginDrawnTest, TheSoftKeyboardCoversTheFormAtItsPlaceWhileShown)
{
    LoginPage page(true);
    ASSERT_TRUE(page.Load());
    const Rect place(328, 28, 680, 240);
    const DrawnFrame hidden(page.harness, "login-keyboard-hidden");
    // The point (334, 34) lies six pixels inside the keyboard's top left corner at (328, 28). It
    // is sampled before, during and after showing the keyboard, and must be form, keyboard frame
    // and form again.
    EXPECT_TRUE(NearRgb(hidden.At(334, 34), kFormBackground)) << RgbText(hidden.At(334, 34));
    ASSERT_TRUE(page.harness.Click(L".login-password-content-keyboard"));
    const std::optional<Rect> key = page.harness.BoxOf(L".key-item");
    ASSERT_TRUE(key);
    EXPECT_GE(key->left, place.left);
    EXPECT_GE(key->top, place.top);
    const DrawnFrame shown(page.harness, "login-keyboard-shown");
    EXPECT_TRUE(NearRgb(shown.At(334, 34), kKeyboardFrame)) << RgbText(shown.At(334, 34));
    // Three pixels in from the key's bottom left corner the key's own colour shows, clear of its
    // label. The count after it looks at the whole key, where some pixels must differ because the
    // label is drawn there.
    EXPECT_TRUE(NearRgb(shown.At(key->left + 3, key->bottom - 3), kKey)) << RgbText(shown.At(key->left + 3, key->bottom - 3));
    EXPECT_GT(shown.Differing(*key, kKey), 0);
    ASSERT_TRUE(page.harness.Click(L".key-close"));
    const DrawnFrame closed(page.harness, "login-keyboard-closed");
    EXPECT_TRUE(NearRgb(closed.At(334, 34), kFormBackground)) << RgbText(closed.At(334, 34));
}

}  // namespace
}  // namespace norvane::tessel::test
