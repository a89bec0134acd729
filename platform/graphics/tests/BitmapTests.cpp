/*
 * Checks PNG decoding and bitmap drawing by reading back single pixels. EncodePng turns raw pixels
 * into a file in memory, Bitmap::Decode makes a bitmap of it, and Drawn paints that in a frame of
 * its own on a 40 x 40 target. The decoding tests also cover damaged input, other formats and the
 * pixel budget, with files from the samples helpers. The drawing tests share a 2 x 2 bitmap with a
 * different colour in each pixel, so a wrong source or destination shows up as a wrong colour.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "PictureSamples.h"
#include "Probe.h"

namespace norvane::graphics::test {
namespace {

// Encodes straight-alpha RGBA (or RGB) pixels, row by row, as a PNG file.
std::vector<std::uint8_t> EncodePng(int width, int height, std::vector<std::uint8_t> pixels, bool alpha = true) {
  const int channels = alpha ? 4 : 3;
  // The pixbuf borrows the pixels and gets no function to free them, so the by-value vector must
  // outlive it. Rows are packed without padding: three RGB pixels take 9 bytes.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, alpha, 8, width, height,
                                               width * channels, nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

std::unique_ptr<ImageTarget> Drawn(const Bitmap& bitmap, const Rect& destination, float opacity = 1,
                                   std::optional<Rect> source = std::nullopt) {
  auto target = MakeTarget(40, 40);
  EXPECT_TRUE(target->BeginDraw());
  target->DrawBitmap(bitmap, destination, opacity, source);
  target->EndDraw();
  return target;
}

TEST(BitmapDecoding, PremultipliesStraightAlpha) {
  // Colours are scaled by alpha: at 128, 200 becomes 200 * 128 / 255 = 100, 100 becomes 50 and 50
  // becomes 25. The opaque second pixel stays as it is.
  auto bitmap = Bitmap::Decode(EncodePng(2, 1, {200, 100, 50, 128, 10, 20, 30, 255})).bitmap;
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 2);
  EXPECT_EQ(bitmap->Height(), 1);
  // The destination has the bitmap's own size, so no scaling mixes the two pixels.
  auto target = Drawn(*bitmap, {0, 0, 2, 1});
  EXPECT_EQ(target->GetPixel(0, 0), (PixelValue{100, 50, 25, 128}));
  EXPECT_EQ(target->GetPixel(1, 0), (PixelValue{10, 20, 30, 255}));
}

TEST(BitmapDecoding, OpaquePicturesHaveFullAlpha) {
  auto bitmap = Bitmap::Decode(EncodePng(1, 1, {1, 2, 3}, false)).bitmap;
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Drawn(*bitmap, {0, 0, 1, 1})->GetPixel(0, 0), (PixelValue{1, 2, 3, 255}));
}

TEST(BitmapDecoding, RejectsWhatIsNoPicture) {
  const std::vector<std::uint8_t> garbage{'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_EQ(Bitmap::Decode(garbage).bitmap, nullptr);
  EXPECT_EQ(Bitmap::Decode({}).bitmap, nullptr);
  auto png = EncodePng(4, 4, std::vector<std::uint8_t>(64, 255));
  // Starts as a PNG but breaks off; a partly decoded picture must not come back as a bitmap.
  png.resize(png.size() / 2);
  EXPECT_EQ(Bitmap::Decode(png).bitmap, nullptr);
  EXPECT_EQ(Bitmap::Load("/nonexistent/picture.png"), nullptr);
  // This path exists but is a directory, unlike the missing file above.
  EXPECT_EQ(Bitmap::Load(std::filesystem::temp_directory_path().string()), nullptr);
}

struct BudgetCase {
  const char* name;
  samples::Bytes bytes;
  // Counted in pixels, not bytes.
  std::uint64_t budget;
  PixelSize declared;
};

// Each is refused for its size, which its header declares: the one-pixel PNGs declaring more would be
// damaged ones if their pixels were decoded.
TEST(BitmapDecoding, RefusesAPictureOverTheBudgetFromItsHeader) {
  // The 40000 x 1 case is about the long side, not the 40,000 pixels, and must report overBudget
  // just the same. In each case the declared size comes back although there is no bitmap.
  const std::vector<BudgetCase> cases{
      {"20000 x 20000 declared", samples::PngDeclaring(20000, 20000), Bitmap::kPixelBudget, {20000, 20000}},
      {"32767 x 32767 declared", samples::PngDeclaring(32767, 32767), Bitmap::kPixelBudget, {32767, 32767}},
      {"a side past 32767", samples::PngDeclaring(40000, 1), Bitmap::kPixelBudget, {40000, 1}},
      {"4097 x 4097", samples::BlankPng(4097, 4097), Bitmap::kPixelBudget, {4097, 4097}},
      {"a pixel over a budget of its own", samples::BlankPng(200, 100), 19'999, {200, 100}},
  };
  for (const BudgetCase& c : cases) {
    const Bitmap::Decoding decoding = Bitmap::Decode(c.bytes, c.budget);
    EXPECT_EQ(decoding.bitmap, nullptr) << c.name;
    EXPECT_TRUE(decoding.overBudget) << c.name;
    EXPECT_EQ(decoding.declared, c.declared) << c.name;
  }
  // The limit is inclusive: 200 x 100 is exactly 20,000 pixels, which fits here and was refused
  // above at 19,999.
  const Bitmap::Decoding fits = Bitmap::Decode(samples::BlankPng(200, 100), 20'000);
  ASSERT_NE(fits.bitmap, nullptr);
  EXPECT_FALSE(fits.overBudget);
  EXPECT_EQ(fits.bitmap->Width(), 200);
  EXPECT_EQ(fits.bitmap->Height(), 100);
}

// Other formats never reach a loader, small or declaring huge sides.
TEST(BitmapDecoding, DecodesOnlyPng) {
  // 5000 x 5000 is more pixels than the 4097 x 4097 PNG refused above, yet overBudget stays false
  // and declared stays empty: these files are turned down for their format, not their size.
  for (int side : {4, 5000}) {
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, samples::Bytes>>{
             {"SVG", samples::SvgDeclaring(side, side)},
             {"run-length BMP", samples::RleBmpDeclaring(side, side)},
             {"GIF", samples::GifDeclaring(side, side)},
             {"icon", samples::IcoDeclaring(side, side)}}) {
      const Bitmap::Decoding decoding = Bitmap::Decode(bytes);
      EXPECT_EQ(decoding.bitmap, nullptr) << name << " " << side;
      EXPECT_FALSE(decoding.overBudget) << name << " " << side;
      EXPECT_EQ(decoding.declared, PixelSize{}) << name << " " << side;
    }
  }
}

TEST(BitmapDecoding, LoadsFromAFile) {
  const auto path = std::filesystem::temp_directory_path() / "tessel-graphics-bitmap-test.png";
  const auto bytes = EncodePng(3, 2, std::vector<std::uint8_t>(24, 77));
  // The temporary stream closes at the end of this statement, so the file is complete before Load
  // opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto bitmap = Bitmap::Load(path.string());
  // Removed before the assertions, so that a failing one leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 3);
  EXPECT_EQ(bitmap->Height(), 2);
}

class BitmapDrawing : public ::testing::Test {
 protected:
  // Red, green / blue, white.
  std::shared_ptr<const Bitmap> quads_ =
      Bitmap::Decode(EncodePng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255})).bitmap;
};

TEST_F(BitmapDrawing, ScalesIntoTheDestination) {
  // Each bitmap pixel covers 20 x 10 target pixels. The first three probes keep away from the
  // seams, where filtering may mix colours; the last lies below the destination.
  auto target = Drawn(*quads_, {0, 0, 40, 20});
  EXPECT_EQ(target->GetPixel(5, 3), (PixelValue{255, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel(35, 3), (PixelValue{0, 255, 0, 255}));
  EXPECT_EQ(target->GetPixel(5, 17), (PixelValue{0, 0, 255, 255}));
  EXPECT_EQ(target->GetPixel(20, 30), PixelValue{});
}

TEST_F(BitmapDrawing, DrawsOnlyTheSourcePart) {
  // Rectangles are left, top, right, bottom, so this source is the green pixel alone. Probes close
  // to opposite corners would show its red, blue or white neighbours bleeding in.
  auto target = Drawn(*quads_, {10, 10, 30, 30}, 1, Rect{1, 0, 2, 1});
  EXPECT_EQ(target->GetPixel(11, 11), (PixelValue{0, 255, 0, 255}));
  EXPECT_EQ(target->GetPixel(28, 28), (PixelValue{0, 255, 0, 255}));
  EXPECT_EQ(target->GetPixel(5, 5), PixelValue{});
  EXPECT_EQ(target->GetPixel(32, 32), PixelValue{});
}

TEST_F(BitmapDrawing, SourcePastTheBitmapDrawsOnlyItsPartOnIt) {
  // Source 4 pixels wide over a 2-pixel bitmap: the bitmap fills the destination's left half.
  auto target = Drawn(*quads_, {0, 0, 40, 40}, 1, Rect{0, 0, 4, 2});
  // One source unit is 10 target pixels wide and 20 high, so the bitmap ends at x = 20. White at
  // (17, 37) shows it is not stretched further, and x = 25 stays empty.
  EXPECT_EQ(target->GetPixel(3, 3), (PixelValue{255, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel(17, 37), (PixelValue{255, 255, 255, 255}));
  EXPECT_EQ(target->GetPixel(25, 10), PixelValue{});
}

TEST_F(BitmapDrawing, AppliesOpacity) {
  auto target = Drawn(*quads_, {0, 0, 40, 40}, 0.5f);
  // Half of 255 rounds to 128, in red as well as alpha, since the result is premultiplied.
  EXPECT_EQ(target->GetPixel(5, 5), (PixelValue{128, 0, 0, 128}));
  EXPECT_TRUE(FindInk(*Drawn(*quads_, {0, 0, 40, 40}, 0), 1).Empty());
  // A destination of no width draws nothing, like an opacity of 0.
  EXPECT_TRUE(FindInk(*Drawn(*quads_, {0, 0, 0, 40}), 1).Empty());
}

}  // namespace
}  // namespace norvane::graphics::test
