/*
 * Checks the frame protocol of a render target and how it bears device loss, resizing, leftover
 * clips and unusable input. The tests draw between BeginDraw and EndDraw, then judge the outcome
 * by return codes and by pixels read back. State kept by the target, such as pixels and transform,
 * is probed by running several frames on one object. The poison cases share one test body: each
 * entry of the table acts inside an open frame, after which the body proves that nothing was drawn
 * and that ordinary drawing still works.
 */
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "Probe.h"
#include "norvane/graphics/Bitmap.h"
#include "norvane/graphics/PathGeometry.h"
#include "norvane/graphics/TestHooks.h"
#include "norvane/graphics/TextFactory.h"

namespace norvane::graphics::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The geometry is a temporary that lives until the end of the statement, so it outlasts the call
// that draws it.
void FillRect(RenderTarget& target, const Rect& rect, const Brush& brush) {
  target.FillGeometry(*Geometry::Rectangle(rect), brush);
}

TEST(RenderTargetFrame, DrawsOnlyBetweenBeginAndEnd) {
  auto target = MakeTarget(20, 20);
  auto red = SolidBrush(1, 0, 0);
  // No frame is open yet, so this fill must leave the target blank although it covers all of it.
  FillRect(*target, {0, 0, 20, 20}, *red);
  EXPECT_TRUE(Clear(*target, 10, 10));

  ASSERT_TRUE(target->BeginDraw());
  // A second BeginDraw is refused but must not disturb the open frame: the fill below still lands
  // and EndDraw still returns ok.
  EXPECT_FALSE(target->BeginDraw());
  FillRect(*target, {0, 0, 10, 20}, *red);
  EXPECT_EQ(target->EndDraw(), EndDrawResult::ok);
  // The frame was closed one line earlier, so there is nothing left to end.
  EXPECT_EQ(target->EndDraw(), EndDrawResult::misuse);
  EXPECT_EQ(target->GetPixel(5, 5), (PixelValue{255, 0, 0, 255}));
  EXPECT_TRUE(Clear(*target, 15, 5));
}

TEST(RenderTargetFrame, PixelsSurviveBetweenFrames) {
  auto target = MakeTarget(20, 20);
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {0, 0, 10, 20}, *SolidBrush(1, 0, 0));
  target->EndDraw();
  // BeginDraw does not clear. The second frame paints only the right half, so red at (5, 5) can
  // only come from the first.
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {10, 0, 20, 20}, *SolidBrush(0, 0, 1));
  target->EndDraw();
  EXPECT_EQ(target->GetPixel(5, 5), (PixelValue{255, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel(15, 5), (PixelValue{0, 0, 255, 255}));
}

TEST(RenderTargetFrame, TransformPersistsAcrossFrames) {
  auto target = MakeTarget(40, 40);
  // Set before any frame is open and followed by an empty frame. The move by (20, 20) puts the
  // later square at 20 to 30 on both axes, hence ink at (25, 25) and none at (5, 5).
  target->SetTransform({1, 0, 0, 1, 20, 20});
  ASSERT_TRUE(target->BeginDraw());
  target->EndDraw();
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {0, 0, 10, 10}, *SolidBrush(0, 1, 0));
  target->EndDraw();
  EXPECT_TRUE(Painted(*target, 25, 25));
  EXPECT_TRUE(Clear(*target, 5, 5));
  EXPECT_EQ(target->GetTransform(), (Matrix{1, 0, 0, 1, 20, 20}));
}

class DeviceHooks : public ::testing::Test {
 protected:
  // Availability is set through a free function and outlives the test. TearDown also runs after a
  // failed ASSERT, so later tests find the device switched on again.
  void TearDown() override { testing::SetDeviceAvailable(true); }
};

TEST_F(DeviceHooks, UnavailableDeviceDrawsNoFrame) {
  // Must be made before the device is switched off, because Create returns null from then on.
  auto target = MakeTarget(10, 10);
  testing::SetDeviceAvailable(false);
  EXPECT_EQ(ImageTarget::Create({10, 10}), nullptr);
  // Repeated to show that a refused BeginDraw leaves no frame open: EndDraw answers misuse every
  // time round.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(target->BeginDraw());
    EXPECT_EQ(target->EndDraw(), EndDrawResult::misuse);
  }
  // Unavailability is temporary, unlike loss: the same target draws again once the device is back.
  testing::SetDeviceAvailable(true);
  EXPECT_TRUE(target->BeginDraw());
  EXPECT_EQ(target->EndDraw(), EndDrawResult::ok);
}

TEST_F(DeviceHooks, LostTargetReportsLossAndNeverDrawsAgain) {
  auto target = MakeTarget(10, 10);
  ASSERT_TRUE(target->BeginDraw());
  // The loss strikes inside an open frame and is reported when that frame ends.
  testing::SimulateDeviceLoss();
  EXPECT_EQ(target->EndDraw(), EndDrawResult::targetLost);
  EXPECT_FALSE(target->BeginDraw());
  // No frame is open here, yet the answer is targetLost and not misuse, so loss takes precedence
  // and stays in force.
  EXPECT_EQ(target->EndDraw(), EndDrawResult::targetLost);

  // Recovery means making a new target. The loss does not touch targets created after it, and no
  // hook has to be reset first.
  auto renewed = MakeTarget(10, 10);
  ASSERT_TRUE(renewed->BeginDraw());
  FillRect(*renewed, {0, 0, 10, 10}, *SolidBrush(1, 1, 1));
  EXPECT_EQ(renewed->EndDraw(), EndDrawResult::ok);
  EXPECT_TRUE(Painted(*renewed, 5, 5));
}

TEST(RenderTargetResize, KeepsSharedPixelsAndClearsNewOnes) {
  auto target = MakeTarget(10, 10);
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {0, 0, 10, 10}, *SolidBrush(1, 0, 0));
  // Resizing is refused while a frame is open; the same target accepts it after EndDraw.
  EXPECT_FALSE(target->Resize({20, 20}));
  target->EndDraw();

  ASSERT_TRUE(target->Resize({20, 15}));
  EXPECT_EQ(target->GetPixelSize(), (PixelSize{20, 15}));
  EXPECT_EQ(target->GetPixel(9, 9), (PixelValue{255, 0, 0, 255}));
  // The old picture stays at the top left. (15, 5) lies to the right of the former 10 by 10 area
  // and (5, 12) below it, so both growing directions are checked for blank pixels.
  EXPECT_EQ(target->GetPixel(15, 5), PixelValue{});
  EXPECT_EQ(target->GetPixel(5, 12), PixelValue{});
  // Shrinking keeps the top left corner as well, so the last remaining pixel (4, 4) is still red.
  ASSERT_TRUE(target->Resize({5, 5}));
  EXPECT_EQ(target->GetPixel(4, 4), (PixelValue{255, 0, 0, 255}));

  // Unusable sizes are reported by the return value: false from Resize, null from Create.
  EXPECT_FALSE(target->Resize({-1, 5}));
  EXPECT_FALSE(target->Resize({40000, 5}));
  EXPECT_EQ(ImageTarget::Create({-1, 5}), nullptr);
}

TEST(RenderTargetFrame, ClipsLeftPushedArePoppedAtEnd) {
  auto target = MakeTarget(20, 20);
  ASSERT_TRUE(target->BeginDraw());
  // Both pushes are left without a pop on purpose. EndDraw reports misuse but still closes the
  // frame, and it must drop the clips: if one leaked into the next frame, (15, 15) would stay
  // blank.
  target->PushAxisAlignedClip({0, 0, 5, 5});
  target->PushLayer(*Geometry::Rectangle({0, 0, 5, 5}));
  EXPECT_EQ(target->EndDraw(), EndDrawResult::misuse);
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {0, 0, 20, 20}, *SolidBrush(1, 0, 0));
  EXPECT_EQ(target->EndDraw(), EndDrawResult::ok);
  EXPECT_TRUE(Painted(*target, 15, 15));
}

TEST(RenderTargetPng, WritesWhatWasDrawn) {
  auto target = MakeTarget(8, 6);
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {0, 0, 4, 6}, *SolidBrush(0, 0, 1));
  target->EndDraw();
  const auto path = std::filesystem::temp_directory_path() / "tessel-graphics-png-test.png";
  ASSERT_TRUE(target->WritePng(path.string()));
  auto bitmap = Bitmap::Load(path.string());
  // Removed before the null check, because a failing ASSERT leaves the test at once and would
  // leave the file behind.
  std::filesystem::remove(path);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 8);
  EXPECT_EQ(bitmap->Height(), 6);
  // The bitmap is drawn at its own size of 8 by 6, so pixels map one to one: (1, 1) is in the blue
  // left half, (6, 1) in the untouched right half, which must come back blank from the file.
  auto copy = MakeTarget(8, 6);
  ASSERT_TRUE(copy->BeginDraw());
  copy->DrawBitmap(*bitmap, {0, 0, 8, 6});
  copy->EndDraw();
  EXPECT_EQ(copy->GetPixel(1, 1), (PixelValue{0, 0, 255, 255}));
  EXPECT_EQ(copy->GetPixel(6, 1), PixelValue{});
  EXPECT_FALSE(target->WritePng("/nonexistent-folder/out.png"));
}

// Each case does something that would put a cairo context into its error state if passed on; the case
// must draw nothing itself, and the frame must draw normally afterwards.
struct PoisonCase {
  // Used in failure messages and, with other characters turned into underscores, as the test's
  // name. It must stay unique after that change, since GoogleTest rejects duplicate names.
  const char* name;
  // Runs inside an open frame with an opaque red brush. It may leave any transform set, but has to
  // pop what it pushes.
  std::function<void(RenderTarget&, const Brush&)> act;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PoisonCase. Failures then show the name and not the raw bytes.
void PrintTo(const PoisonCase& poison, std::ostream* out) { *out << poison.name; }

class PoisonCases : public ::testing::TestWithParam<PoisonCase> {};

TEST_P(PoisonCases, DrawNothingAndLeaveTheTargetUsable) {
  auto target = MakeTarget(40, 40);
  auto red = SolidBrush(1, 0, 0);
  ASSERT_TRUE(target->BeginDraw());
  GetParam().act(*target, *red);
  // A case may end with a singular transform, under which the fill below would vanish; the default
  // matrix is the identity.
  target->SetTransform({});
  // With threshold 1 even the faintest alpha counts as ink. The check comes before the fill, which
  // would be found as well.
  EXPECT_TRUE(FindInk(*target, 1).Empty()) << GetParam().name;
  FillRect(*target, {30, 30, 40, 40}, *red);
  EXPECT_EQ(target->EndDraw(), EndDrawResult::ok) << GetParam().name;
  EXPECT_TRUE(Painted(*target, 35, 35)) << GetParam().name;

  // A second frame shows that no damage was carried past EndDraw.
  ASSERT_TRUE(target->BeginDraw());
  FillRect(*target, {0, 0, 10, 10}, *red);
  EXPECT_EQ(target->EndDraw(), EndDrawResult::ok);
  EXPECT_TRUE(Painted(*target, 5, 5)) << GetParam().name;
}

// The area the cases aim at. It stays clear of the square from 30 to 40 that the test body fills
// afterwards.
Rect Box20() { return {0, 0, 20, 20}; }

INSTANTIATE_TEST_SUITE_P(
    RenderTarget, PoisonCases,
    ::testing::Values(PoisonCase{"singular transform",
                                 [](RenderTarget& t, const Brush& b) {
                                   // Maps the whole plane to one point, so it has no inverse.
                                   // Fill, stroke and shadow are each tried under it.
                                   t.SetTransform({0, 0, 0, 0, 0, 0});
                                   FillRect(t, Box20(), b);
                                   t.DrawGeometry(*Geometry::Rectangle(Box20()), b, 2);
                                   t.DrawShadow(Box20(), 3, {0, 0, 0, 1});
                                 }},
                      PoisonCase{"non-finite transform",
                                 [](RenderTarget& t, const Brush& b) {
                                   t.SetTransform({kNaN, 0, 0, 1, 0, 0});
                                   FillRect(t, Box20(), b);
                                   // The four linear entries are those of the identity with
                                   // determinant 1, so a test of the determinant alone would let
                                   // this matrix through; the translation has to be checked too.
                                   t.SetTransform({1, 0, 0, 1, kInfinity, 0});
                                   FillRect(t, Box20(), b);
                                 }},
                      PoisonCase{"clip made under a singular transform clips everything",
                                 [](RenderTarget& t, const Brush& b) {
                                   // Not all zero, yet the determinant is 1·0 − 0·2 = 0: the plane
                                   // collapses onto a line and the clips pushed next have no area.
                                   t.SetTransform({1, 0, 2, 0, 0, 0});
                                   t.PushAxisAlignedClip(Box20());
                                   t.PushLayer(*Geometry::Rectangle(Box20()));
                                   // Back to the identity, so that only the two clips can hold
                                   // back the fill and the Clear below.
                                   t.SetTransform({});
                                   FillRect(t, Box20(), b);
                                   t.Clear({0, 1, 0, 1});
                                   // Both pushes must have been recorded even without an area.
                                   // Otherwise these pops would be unmatched, and EndDraw in the
                                   // test body would not return ok.
                                   t.PopLayer();
                                   t.PopAxisAlignedClip();
                                 }},
                      PoisonCase{"negative dash",
                                 [](RenderTarget& t, const Brush& b) {
                                   StrokeStyle style;
                                   style.dashes = {2, -1};
                                   // A list with a negative entry strokes solid under a usable
                                   // transform, so the singular one is what keeps this case blank.
                                   t.SetTransform({0, 0, 0, 0, 0, 0});
                                   t.DrawGeometry(*Geometry::Rectangle(Box20()), b, 2, style);
                                 }},
                      PoisonCase{"dashes times width zero",
                                 [](RenderTarget& t, const Brush& b) {
                                   StrokeStyle style;
                                   style.dashes = {0, 0};
                                   t.DrawGeometry(*Geometry::Rectangle(Box20()), b, 0, style);
                                   // A usable list by itself, but lengths are multiplied by the
                                   // width: 3·0 and 1·0 give all zeros, which cairo takes as an
                                   // invalid dash.
                                   style.dashes = {3, 1};
                                   t.DrawGeometry(*Geometry::Rectangle(Box20()), b, 0, style);
                                 }},
                      PoisonCase{"non-finite stroke values",
                                 [](RenderTarget& t, const Brush& b) {
                                   StrokeStyle style;
                                   style.dashes = {kNaN, 1};
                                   style.dashOffset = kInfinity;
                                   style.miterLimit = kNaN;
                                   // The width is bad in both calls, first NaN and then negative,
                                   // and is combined with the same bad style.
                                   t.DrawGeometry(*Geometry::Rectangle(Box20()), b, kNaN, style);
                                   t.DrawGeometry(*Geometry::Rectangle(Box20()), b, -3, style);
                                 }},
                      PoisonCase{"non-finite geometry",
                                 [](RenderTarget& t, const Brush& b) {
                                   FillRect(t, {0, 0, kNaN, 20}, b);
                                   t.FillGeometry(*Geometry::Ellipse({10, 10}, kInfinity, 3), b);
                                   auto path = PathGeometry::Create();
                                   path->BeginFigure({0, 0});
                                   path->AddArc({{20, 20}, kNaN, 5});
                                   path->EndFigure(true);
                                   path->Close();
                                   t.FillGeometry(*path, b);
                                   // Used as a layer, the bad path must hide everything: the fill
                                   // inside it is finite and would otherwise show.
                                   t.PushLayer(*path);
                                   FillRect(t, Box20(), b);
                                   t.PopLayer();
                                 }},
                      PoisonCase{
                          "non-finite text, shadow and bitmap values",
                          [](RenderTarget& t, const Brush& b) {
                            TextFactory factory;
                            auto format =
                                factory.CreateTextFormat(L"Arial", nullptr, 400, FontStyle::normal, 12, "en-us");
                            // Format and text are valid; only the positions are not, in x for
                            // DrawText and in y for the layout.
                            t.DrawText(L"text", *format, {kNaN, 0, 0, 0}, b);
                            t.DrawTextLayout({0, kInfinity}, *factory.CreateTextLayout(L"text", format, 0, 0), b);
                            t.DrawShadow({0, 0, kNaN, 10}, 2, {0, 0, 0, 1});
                            t.DrawShadow(Box20(), kNaN, {0, 0, 0, 1});
                            // Three bytes that are no picture: Decode reports that with a null
                            // bitmap.
                            const std::uint8_t noPicture[] = {1, 2, 3};
                            EXPECT_EQ(Bitmap::Decode(noPicture).bitmap, nullptr);
                          }},
                      PoisonCase{"non-finite colours",
                                 [](RenderTarget& t, const Brush&) {
                                   // The brush passed in is left unused, since here the colour
                                   // itself is at fault; its alpha is NaN too.
                                   auto brush = Brush::Solid({kNaN, kInfinity, -kInfinity, kNaN});
                                   FillRect(t, Box20(), *brush);
                                 }}),
    [](const ::testing::TestParamInfo<PoisonCase>& info) {
      // GoogleTest does not accept spaces or punctuation in parameter names, so "negative dash"
      // becomes "negative_dash".
      std::string name = info.param.name;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace norvane::graphics::test
