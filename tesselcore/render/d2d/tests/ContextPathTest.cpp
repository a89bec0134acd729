/*
 * Draws paths, strokes, clips, gradients and shadows through the context and reads single pixels
 * back from its target. The sample points are chosen so that a wrong rule changes the pixel: they
 * lie inside a figure that should have been dropped, or just beside an edge. Shapes drawn earlier
 * in a test often stay on the surface, and a change of colour then tells which call painted last.
 * The context keeps its path after drawing, and several tests rely on that to fill or stroke it
 * again.
 */
#include "D2DTestSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace norvane::tessel::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);

using ContextPathTest = ContextTest;

// The run of painted pixels along row y from x.
int RunFrom(const graphics::ImageTarget& target, int x, int y)
{
    int length = 0;
    // A pixel covered by about half or less ends the run, as does column 100.
    while (x + length < 100 && target.GetPixel(x + length, y).a > 128) {
        ++length;
    }
    return length;
}

// FillRect replaces the unfinished triangle, so Fill paints the small rectangle again, now red.
// Had the triangle survived, (90, 70) would lie inside it and be painted.
TEST_F(ContextPathTest, FillRectLeavesTheRectangleAsTheCurrentPath)
{
    context->BeginPath();
    context->MoveTo(60, 60);
    context->LineTo(95, 60);
    context->LineTo(95, 95);
    context->FillRect(0, 0, 10, 10);
    context->SetFillStyle(kRed);
    context->Fill();
    EXPECT_TRUE(Is(5, 5, 255, 0, 0));
    EXPECT_TRUE(IsClear(90, 70));
}

// Without BeginPath, the lines after a Rect are ignored: (90, 60) is inside their triangle and
// stays clear. Arc does take the rectangle's place, so (5, 5) keeps the black of the first fill.
// The half turn from 0 to pi passes through larger y, below the centre on the surface.
TEST_F(ContextPathTest, FiguresNeedANewPathAfterARectangleAndAnArcReplacesIt)
{
    context->Rect(0, 0, 10, 10);
    context->MoveTo(50, 50);
    context->LineTo(95, 50);
    context->LineTo(95, 95);
    context->ClosePath();
    context->Fill();
    EXPECT_TRUE(IsPainted(5, 5));
    EXPECT_TRUE(IsClear(90, 60));

    context->SetFillStyle(kRed);
    context->Rect(0, 0, 10, 10);
    context->Arc(50, 50, 20, 0, kPi, false);
    context->Fill();
    EXPECT_TRUE(Is(50, 60, 255, 0, 0));
    EXPECT_TRUE(IsClear(50, 40));
    EXPECT_TRUE(Is(5, 5, 0, 0, 0));
}

// The start and end points of a whole turn coincide, and the arc then leaves no figure for either
// the fill or the stroke.
TEST_F(ContextPathTest, AWholeTurnArcAddsNothing)
{
    context->BeginPath();
    context->Arc(50, 50, 30, 0, 2 * kPi, false);
    context->Fill();
    context->SetLineWidth(4);
    context->Stroke();
    for (int y = 0; y < 100; y += 2) {
        for (int x = 0; x < 100; x += 2) {
            ASSERT_TRUE(IsClear(x, y)) << x << "," << y;
        }
    }
}

// The arc goes from (50, 10) to (90, 50) and bulges towards the upper right of the surface, where
// y is smaller.
TEST_F(ContextPathTest, AQuarterArcRunsCounterClockwiseThroughTheUpperRightQuadrant)
{
    context->BeginPath();
    context->Arc(50, 50, 40, -kPi / 2, 0, false);
    context->Fill();
    // The chord passes 28.3 from the centre and the arc 40, so a radius of 34 falls between them.
    // At -pi/4 the sample is pixel (74, 25); the other three angles probe the remaining quadrants.
    const float r = 34;
    const auto at = [&](float angle, int& x, int& y) {
        x = static_cast<int>(50 + r * std::cos(angle));
        y = static_cast<int>(50 + r * std::sin(angle));
    };
    int x = 0;
    int y = 0;
    at(-kPi / 4, x, y);
    EXPECT_TRUE(IsPainted(x, y));
    at(kPi / 4, x, y);
    EXPECT_TRUE(IsClear(x, y));
    at(3 * kPi / 4, x, y);
    EXPECT_TRUE(IsClear(x, y));
    at(-3 * kPi / 4, x, y);
    EXPECT_TRUE(IsClear(x, y));
    // The figure closes with the chord, so the centre stays outside.
    EXPECT_TRUE(IsClear(51, 49));
}

// The points are kept as given and mapped when the path is filled, so a Translate made after the
// square was built still moves it to 50..70 on both axes.
TEST_F(ContextPathTest, APathIsFilledUnderTheTransformInForceThen)
{
    context->BeginPath();
    context->MoveTo(0, 0);
    context->LineTo(20, 0);
    context->LineTo(20, 20);
    context->LineTo(0, 20);
    context->Translate(50, 50);
    context->Fill();
    EXPECT_TRUE(IsPainted(60, 60));
    EXPECT_TRUE(IsClear(10, 10));
}

TEST_F(ContextPathTest, ArcToRoundsTheCornerAndAddsNothingForLinesInOneDirection)
{
    context->SetLineWidth(2);
    context->BeginPath();
    context->MoveTo(10, 10);
    context->ArcTo(90, 10, 90, 90, 20);
    context->LineTo(90, 90);
    context->Stroke();
    // With radius 20 the arc leaves the first line at (70, 10) and joins the second at (90, 30),
    // around (70, 30). Its middle is near (84.1, 15.9), so the stroke passes there and misses the
    // sharp corner.
    EXPECT_TRUE(IsPainted(40, 10));
    EXPECT_TRUE(IsClear(89, 11));
    EXPECT_TRUE(IsPainted(84, 15) || IsPainted(84, 16) || IsPainted(83, 16));
    EXPECT_TRUE(IsPainted(90, 60));

    context->SetStrokeStyle(kRed);
    context->BeginPath();
    context->MoveTo(10, 50);
    // The second side runs back over the first, which leaves no corner to round. Nothing is added,
    // not even the line to (50, 50), so the stroke goes straight down from (10, 50).
    context->ArcTo(50, 50, 20, 50, 10);
    context->LineTo(10, 90);
    context->Stroke();
    EXPECT_TRUE(IsClear(30, 50));
    EXPECT_TRUE(Is(10, 70, 255, 0, 0));
}

// A dash of 4 at width 2 is 8 pixels long: painted 0 to 8, clear to 16, painted again to 24. An
// offset of 2 skips 4 pixels and leaves 4 of the first dash. Each Translate moves the same path 20
// rows down onto a clean row.
TEST_F(ContextPathTest, DashesAndTheirOffsetAreMultiplesOfTheLineWidth)
{
    context->SetLineWidth(2);
    context->SetLineDash(4);
    context->BeginPath();
    context->MoveTo(0, 20);
    context->LineTo(100, 20);
    context->Stroke();
    EXPECT_NEAR(RunFrom(*target, 0, 20), 8, 1);
    EXPECT_TRUE(IsClear(12, 20));
    EXPECT_NEAR(RunFrom(*target, 16, 20), 8, 1);

    context->SetLineDashOffset(2);
    context->Translate(0, 20);
    context->Stroke();
    EXPECT_NEAR(RunFrom(*target, 0, 40), 4, 1);

    context->SetLineDash();
    context->Translate(0, 20);
    context->Stroke();
    EXPECT_EQ(RunFrom(*target, 0, 60), 100);
}

// Setting equal dashes keeps the built style, and so does a new width, because dashes are counted
// in line widths. Different dashes empty it, and the next stroke builds it from the new list.
TEST_F(ContextPathTest, TheStrokeStyleIsKeptUntilAStrokeParameterChanges)
{
    context->SetLineDash(3, 1);
    context->StrokeRect(10, 10, 10, 10);
    ASSERT_TRUE(context->GetStates().back().strokeStyle.has_value());
    context->SetLineDash(3, 1);
    context->SetLineWidth(5);
    EXPECT_TRUE(context->GetStates().back().strokeStyle.has_value());
    context->SetLineDash(3, 2);
    EXPECT_FALSE(context->GetStates().back().strokeStyle.has_value());
    context->StrokeRect(10, 10, 10, 10);
    EXPECT_EQ(context->GetStates().back().strokeStyle->dashes, (std::vector<float>{3, 2}));
}

// An edge at 10.5 with width 1 covers 10 to 11, exactly pixel column 10, so both neighbours must
// stay clear.
TEST_F(ContextPathTest, TheDefaultStrokeIsOneBlackUnitWide)
{
    context->StrokeRect(10.5f, 10.5f, 40, 40);
    EXPECT_TRUE(Is(10, 30, 0, 0, 0));
    EXPECT_TRUE(IsClear(9, 30));
    EXPECT_TRUE(IsClear(11, 30));
}

TEST_F(ContextPathTest, JoinsFollowTheJoinCodeAndTheMiterLimit)
{
    struct Case {
        int join;
        float miterLimit;
        bool tipPainted;
        bool nearTipPainted;
    };
    // A right-angled corner 20 units wide: its miter reaches 14.1 from the corner, a miter cut at
    // limit 1 reaches 10, a bevel 7.1 and a round join 10.
    for (const Case c : {Case{2, 10, true, true}, Case{2, 1, false, true}, Case{0, 10, false, false},
                         Case{1, 10, false, true}}) {
        // The cases share one surface, so the corner of the previous one has to go first.
        context->ClearRect(0, 0, 100, 100);
        context->SetLineWidth(20);
        context->SetLineJoin(c.join);
        context->SetMiterLimit(c.miterLimit);
        context->BeginPath();
        context->MoveTo(30, 95);
        context->LineTo(30, 30);
        context->LineTo(95, 30);
        context->Stroke();
        // Measured from the corner at (30, 30), the middle of pixel (22, 22) is 10.6 away and that
        // of (24, 24) is 7.8. Only the full miter covers the first, while the bevel alone misses
        // the second.
        EXPECT_EQ(IsPainted(22, 22), c.tipPainted) << c.join << " " << c.miterLimit;
        EXPECT_EQ(IsPainted(24, 24), c.nearTipPainted) << c.join << " " << c.miterLimit;
    }
}

// The path is still the rectangle of FillRect, not the cleared one, so the last Fill also paints
// over the hole.
TEST_F(ContextPathTest, ClearRectMakesPixelsTransparentAndKeepsThePath)
{
    context->FillRect(0, 0, 50, 50);
    context->ClearRect(10, 10, 10, 10);
    EXPECT_TRUE(IsClear(15, 15));
    EXPECT_TRUE(IsPainted(25, 25));
    context->SetFillStyle(kRed);
    context->Fill();
    EXPECT_TRUE(Is(15, 15, 255, 0, 0));
}

// Pixel (12, 12) is about 25 from the corner's centre at (30, 30), beyond the radius of 20, though
// it is inside the plain rectangle. After Restore the same pixel can be painted.
TEST_F(ContextPathTest, ARoundedClipLeavesItsCornersUntouched)
{
    context->Save();
    context->RoundRect(10, 10, 80, 80, 20);
    context->Clip();
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(IsClear(12, 12));
    EXPECT_TRUE(IsClear(87, 87));
    EXPECT_TRUE(IsPainted(50, 11));
    EXPECT_TRUE(IsPainted(50, 50));
    EXPECT_TRUE(IsClear(5, 50));
    context->Restore();
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(IsPainted(12, 12));
}

TEST_F(ContextPathTest, GradientsWithFewerThanTwoStopsOrANegativeRadiusKeepTheBrush)
{
    context->SetFillStyle(kRed);
    ObjectLocalPtr<LinearGradient> linear = context->CreateLinearGradient(0, 0, 100, 0);
    linear->AddColorStop(0, kBlue);
    context->SetFillStyle(linear);
    ObjectLocalPtr<RadialGradient> radial = context->CreateRadialGradient(50, 50, 0, 50, 50, 40);
    radial->AddColorStop(0, kBlue);
    context->SetFillStyle(radial);
    // Two stops make this gradient complete, so the negative radius is the one reason left to
    // refuse it.
    ObjectLocalPtr<RadialGradient> negative = context->CreateRadialGradient(50, 50, 0, 0, 50, 50, 40, -1);
    negative->AddColorStop(0, kBlue);
    negative->AddColorStop(1, kBlue);
    context->SetFillStyle(negative);
    context->SetFillStyle(ObjectLocalPtr<LinearGradient>());
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(Is(50, 50, 255, 0, 0));
    EXPECT_TRUE(Is(5, 5, 255, 0, 0));
}

// Outside the line from 10 to 90 the end colours continue, so 5 is pure red and 95 pure blue.
// Halfway, at 50, both colours show.
TEST_F(ContextPathTest, ALinearGradientRunsFromItsStartToItsEnd)
{
    ObjectLocalPtr<LinearGradient> gradient = context->CreateLinearGradient(10, 0, 90, 0);
    gradient->AddColorStop(0, kRed);
    gradient->AddColorStop(1, kBlue);
    context->SetFillStyle(gradient);
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(Is(5, 50, 255, 0, 0));
    EXPECT_TRUE(Is(95, 50, 0, 0, 255));
    const graphics::PixelValue middle = target->GetPixel(50, 50);
    EXPECT_GT(middle.r, 60);
    EXPECT_GT(middle.b, 60);
}

TEST_F(ContextPathTest, RadialStopsFallOnTheStartAndTheEndCircles)
{
    // Fills the surface with a red-to-blue gradient between two circles around its centre.
    const auto fill = [&](float r0, float r1) {
        ObjectLocalPtr<RadialGradient> gradient = context->CreateRadialGradient(50, 50, r0, 50, 50, r1);
        gradient->AddColorStop(0, kRed);
        gradient->AddColorStop(1, kBlue);
        context->SetFillStyle(gradient);
        context->FillRect(0, 0, 100, 100);
    };
    fill(0, 40);
    // The centre is at distance 0 and the other two samples at 45 and 48, past the end radius of
    // 40.
    EXPECT_TRUE(Is(50, 50, 255, 0, 0));
    EXPECT_TRUE(Is(50, 95, 0, 0, 255));
    EXPECT_TRUE(Is(2, 50, 0, 0, 255));

    // An inner start circle moves stop 0 out to its radius.
    fill(20, 40);
    // Distance 15 is inside the start circle and stays red, and 43 is past the end circle. The
    // mixed sample is at 30, halfway between 20 and 40.
    EXPECT_TRUE(Is(50, 65, 255, 0, 0));
    EXPECT_TRUE(Is(50, 93, 0, 0, 255));
    const graphics::PixelValue between = target->GetPixel(50, 80);
    EXPECT_GT(between.r, 60);
    EXPECT_GT(between.b, 60);

    // A start circle larger than the end circle: stop 0 outside, stop 1 at the centre.
    fill(40, 0);
    EXPECT_TRUE(Is(50, 50, 0, 0, 255));
    EXPECT_TRUE(Is(50, 95, 255, 0, 0));
}

TEST_F(ContextPathTest, PoisonedValuesLeaveTheContextUsable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    context->SetFillStyle(kRed);

    // A singular or non-finite transform draws nothing, and a clip made under it clips everything.
    context->Scale(0, 0);
    context->FillRect(0, 0, 100, 100);
    context->SetTransform(nan, 0, 0, 1, 0, 0);
    context->FillRect(0, 0, 100, 100);
    context->SetTransform(1, 0, 0, 1, inf, 0);
    context->FillEllipse(50, 50, 20, 20);
    EXPECT_TRUE(IsClear(50, 50));
    context->Save();
    context->SetTransform(0, 0, 0, 1, 0, 0);
    context->Rect(0, 0, 100, 100);
    context->Clip();
    // The clip was made under the singular transform and stays in force after this change, so the
    // fill below is held back by the clip and not by the transform.
    context->SetTransform(1, 0, 0, 1, 0, 0);
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(IsClear(50, 50));
    context->Restore();
    // Restore brings back the infinite transform that Save copied, so it has to be replaced before
    // drawing goes on.
    context->SetTransform(1, 0, 0, 1, 0, 0);

    // Radial gradients of radius 0 at the end, whose stops would not be numbers, keep the brush.
    for (const auto& [rx1, ry1] : {std::pair{0.0f, 40.0f}, std::pair{40.0f, 0.0f}, std::pair{0.0f, 0.0f}}) {
        ObjectLocalPtr<RadialGradient> gradient = context->CreateRadialGradient(50, 50, 0, 0, 50, 50, rx1, ry1);
        gradient->AddColorStop(0, kBlue);
        gradient->AddColorStop(1, kBlue);
        context->SetFillStyle(gradient);
    }
    // Its stops are complete and blue: if this gradient or one of the radial ones were taken, the
    // square filled at the end would not be red.
    ObjectLocalPtr<LinearGradient> linear = context->CreateLinearGradient(nan, 0, 100, 0);
    linear->AddColorStop(0, kBlue);
    linear->AddColorStop(1, kBlue);
    context->SetFillStyle(linear);

    // Dash lists that cannot dash stroke solid; a zero width strokes nothing.
    context->SetStrokeStyle(kRed);
    context->SetLineWidth(2);
    int row = 10;
    for (const std::vector<float>& dashes : {std::vector<float>{-1, 2}, std::vector<float>{0, 0}}) {
        context->SetLineDash(dashes);
        context->BeginPath();
        context->MoveTo(0, static_cast<float>(row));
        context->LineTo(100, static_cast<float>(row));
        context->Stroke();
        EXPECT_EQ(RunFrom(*target, 0, row), 100) << row;
        row += 10;
    }
    context->SetLineDash(3, 3);
    context->SetLineWidth(0);
    context->StrokeRect(10, 50, 80, 20);

    context->SetLineWidth(1);
    context->FillRect(40, 40, 20, 20);
    EXPECT_TRUE(Is(50, 50, 255, 0, 0));
    // Ending the frame reports an error state of the target, so this shows that none of the calls
    // above left one behind.
    EXPECT_EQ(NextFrame(), graphics::EndDrawResult::ok);
    context->FillRect(0, 80, 10, 10);
    EXPECT_TRUE(Is(5, 85, 255, 0, 0));
}

// The blur spreads the edge to both sides: at x 30 the alpha is near half, and 4 pixels outside it
// is still above zero. Far from the rectangle nothing is painted.
TEST_F(ContextPathTest, AShadowIsTheBlurredRectangleInItsColour)
{
    context->DrawShadow(30, 30, 40, 40, 4, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Is(50, 50, 0, 0, 0));
    const graphics::PixelValue edge = target->GetPixel(30, 50);
    EXPECT_GT(edge.a, 60);
    EXPECT_LT(edge.a, 200);
    EXPECT_GT(target->GetPixel(26, 50).a, 0);
    EXPECT_TRUE(IsClear(5, 5));
}

}  // namespace
}  // namespace norvane::tessel::test
