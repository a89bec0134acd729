/*
 * Checks how the context's state stack behaves across Save, Restore, the base depth and the end of
 * a frame, by reading the stack itself and the pixels drawn under it. Clips are tested through
 * both, since they must leave the target in the reverse of their push order whether Restore or a
 * new frame removes them. The last tests follow the current transform from the top state to the
 * target, including a target set later.
 */
#include "D2DTestSupport.h"

#include <numbers>

namespace norvane::tessel::test {
namespace {

using ContextStateTest = ContextTest;

// SaveBase pushes a state and makes it the new floor. Restore at depth 2 therefore does nothing
// and width 5 stays, while a Save above the floor can be undone as usual. RestoreBase removes the
// floor's own state too, which brings back width 3.
TEST_F(ContextStateTest, RestoreStopsAtTheBottomAndAtTheBaseDepth)
{
    context->Restore();
    EXPECT_EQ(context->GetStates().size(), 1u);

    context->SetLineWidth(3);
    context->SaveBase();
    context->SetLineWidth(5);
    context->Restore();
    ASSERT_EQ(context->GetStates().size(), 2u);
    EXPECT_EQ(context->GetBaseDepth(), 2);
    EXPECT_EQ(context->GetStates().back().lineWidth, 5);

    context->Save();
    context->SetLineWidth(7);
    context->Restore();
    EXPECT_EQ(context->GetStates().size(), 2u);
    EXPECT_EQ(context->GetStates().back().lineWidth, 5);

    context->RestoreBase();
    EXPECT_EQ(context->GetStates().size(), 1u);
    EXPECT_EQ(context->GetBaseDepth(), 1);
    EXPECT_EQ(context->GetStates().back().lineWidth, 3);
}

// The blue square is drawn 50 to the right while the saved state waits. The second one returns to
// the origin in red, so both the brush and the transform came back.
TEST_F(ContextStateTest, RestoreBringsBackTheSavedBrushAndTransform)
{
    context->SetFillStyle(Color(1.0f, 0.0f, 0.0f, 1.0f));
    context->Save();
    context->SetFillStyle(Color(0.0f, 0.0f, 1.0f, 1.0f));
    context->Translate(50, 0);
    context->FillRect(0, 0, 10, 10);
    context->Restore();
    context->FillRect(0, 0, 10, 10);
    EXPECT_TRUE(Is(5, 5, 255, 0, 0));
    EXPECT_TRUE(Is(55, 5, 0, 0, 255));
}

TEST_F(ContextStateTest, ResetFrameKeepsBrushesDashesAndTransformButResetsLineAndTextParameters)
{
    context->SetFillStyle(Color(0.0f, 1.0f, 0.0f, 1.0f));
    context->SetStrokeStyle(Color(0.0f, 0.0f, 1.0f, 1.0f));
    context->SetLineDash(2, 1);
    context->SetLineDashOffset(1);
    context->SetLineWidth(4);
    context->SetLineCap(1);
    context->SetLineJoin(0);
    context->SetMiterLimit(3);
    context->SetFont(L"DejaVu Sans", 20, cssom::FontWeight::Bold, cssom::FontStyle::Italic);
    context->SetTextAlign(2);
    context->SetTextBaseline(3);
    // Measuring makes the text format, so the null check after the frame tests that it was
    // dropped.
    context->MeasureText(L"x");
    context->Translate(30, 40);
    // Two further states are left open on purpose: the new frame has to cut the stack back to one.
    context->Save();
    context->Save();
    context->BeginPath();
    context->MoveTo(0, 0);
    context->LineTo(10, 10);

    EXPECT_EQ(NextFrame(), graphics::EndDrawResult::ok);

    ASSERT_EQ(context->GetStates().size(), 1u);
    const DrawingState& state = context->GetStates().front();
    EXPECT_EQ(state.lineWidth, 1);
    EXPECT_EQ(state.lineCap, 0);
    EXPECT_EQ(state.lineJoin, 2);
    EXPECT_EQ(state.miterLimit, 10);
    EXPECT_EQ(state.lineDashOffset, 0);
    EXPECT_EQ(state.fontFamily, L"微软雅黑");
    EXPECT_EQ(state.fontSize, 10);
    EXPECT_EQ(state.fontWeight, cssom::FontWeight::Normal);
    EXPECT_EQ(state.fontStyle, cssom::FontStyle::Normal);
    EXPECT_EQ(state.textAlign, 0);
    EXPECT_EQ(state.textBaseline, 0);
    EXPECT_FALSE(state.strokeStyle.has_value());
    EXPECT_EQ(state.textFormat, nullptr);
    EXPECT_EQ(state.lineDash, (std::vector<float>{2, 1}));

    // The path is gone; the brush and the transform of the last frame still apply.
    context->Fill();
    EXPECT_TRUE(IsClear(35, 45));
    context->FillRect(0, 0, 10, 10);
    // The translation by (30, 40) carries over, so the square at the origin lands on 30..40 by
    // 40..50.
    EXPECT_TRUE(Is(35, 45, 0, 255, 0));
    EXPECT_TRUE(IsClear(5, 5));
}

// The state of SaveBase outlives the frame with its width of 6, and the Save above it is dropped.
// Its clip is undone, so a fill of the whole surface reaches (50, 50), far outside the clipped
// corner.
TEST_F(ContextStateTest, ABaseDepthLeftBehindCarriesItsStatesOverButNoClips)
{
    context->SaveBase();
    context->Rect(0, 0, 10, 10);
    context->Clip();
    context->SetLineWidth(6);
    context->Save();

    EXPECT_EQ(NextFrame(), graphics::EndDrawResult::ok);
    EXPECT_EQ(context->GetStates().size(), 2u);
    EXPECT_TRUE(context->GetStates().back().clips.empty());
    EXPECT_EQ(context->GetStates().back().lineWidth, 6);

    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(IsPainted(50, 50));
}

// The plain rectangle and the rounded one are pushed in different ways, and together they leave
// about 10 to 60 on both axes. Pixel (5, 30) is cut by the first clip and (70, 30) by the second.
TEST_F(ContextStateTest, RestoreUndoesClipsInReversePushOrder)
{
    context->Save();
    context->Rect(10, 10, 80, 80);
    context->Clip();
    context->RoundRect(0, 0, 60, 60, 5);
    context->Clip();
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(IsPainted(30, 30));
    EXPECT_TRUE(IsClear(5, 30));
    EXPECT_TRUE(IsClear(70, 30));
    context->Restore();

    context->SetFillStyle(Color(1.0f, 0.0f, 0.0f, 1.0f));
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(Is(95, 95, 255, 0, 0));
    // Popping the axis-aligned clip before the layer pushed after it would be a misuse of the target.
    EXPECT_EQ(NextFrame(), graphics::EndDrawResult::ok);
}

// Two clips belong to the bottom state and one to the state above, so the new frame must empty
// both. Pixel (98, 98) is outside all three and is painted only when none remains.
TEST_F(ContextStateTest, ResetFrameUndoesTheBottomStatesClipsInReverseOrder)
{
    context->Rect(0, 0, 50, 100);
    context->Clip();
    context->Ellipse(50, 50, 40, 40);
    context->Clip();
    context->Save();
    context->Rect(0, 0, 50, 50);
    context->Clip();
    EXPECT_EQ(NextFrame(), graphics::EndDrawResult::ok);
    EXPECT_TRUE(context->GetStates().front().clips.empty());
    context->FillRect(0, 0, 100, 100);
    EXPECT_TRUE(IsPainted(98, 98));
}

// The call made last acts first on a point: the origin moves to (1, 0), turns to (0, 1), scales to
// (0, 3) and ends at (10, 23). SetTransform replaces the whole product instead of adding to it.
TEST_F(ContextStateTest, TransformsApplyInUserSpaceBeforeTheExistingOne)
{
    context->Translate(10, 20);
    context->Scale(2, 3);
    context->Rotate(std::numbers::pi_v<float> / 2);
    context->Transform(1, 0, 0, 1, 1, 0);
    const graphics::Matrix m = context->GetStates().back().transform;
    // (0, 0) goes to (10, 20) + scale(rotate((1, 0))) = (10, 20) + (0, 3).
    const graphics::Point origin = m.Map({0, 0});
    EXPECT_NEAR(origin.x, 10, 1e-4);
    EXPECT_NEAR(origin.y, 23, 1e-4);
    EXPECT_EQ(target->GetTransform(), m);

    context->SetTransform(1, 0, 0, 1, 5, 5);
    EXPECT_EQ(target->GetTransform(), (graphics::Matrix{1, 0, 0, 1, 5, 5}));
}

TEST_F(ContextStateTest, ANewTargetRaisesTheGenerationAndTakesTheCurrentTransform)
{
    EXPECT_EQ(context->GetTargetGeneration(), 0u);
    context->Translate(7, 8);
    std::shared_ptr<graphics::ImageTarget> next = graphics::ImageTarget::Create({20, 20});
    context->SetRenderTarget(next);
    EXPECT_EQ(context->GetTargetGeneration(), 1u);
    EXPECT_EQ(next->GetTransform(), (graphics::Matrix{1, 0, 0, 1, 7, 8}));
    // Taking the target away does not count as a new one, so the generation stays at 1.
    context->SetRenderTarget(nullptr);
    EXPECT_EQ(context->GetTargetGeneration(), 1u);
    context->SetRenderTarget(target);
}

}  // namespace
}  // namespace norvane::tessel::test
