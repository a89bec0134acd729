/*
 * Checks the convenience calls of the drawing interface, and the recording context that other
 * tests rely on. Calls go in through the interface reference, and the text lines they leave are
 * read back from the recording object, so a helper is judged by the full operation it ends in. The
 * later tests cover the state behind those lines: image sizes, gradient names, character widths
 * and the stack of saved drawing states.
 */
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using testing::ElementsAre;

// A recording context used through the interface.
class RenderingContextTest : public ::testing::Test {
protected:
    // Must stay declared before the reference below, which is bound to it when the members are
    // initialised in order.
    ObjectLocalPtr<RecordingRenderingContext> recording{new RecordingRenderingContext};
    // Page code and nodes see only the interface.
    RenderingContext& context = *recording;
};

TEST_F(RenderingContextTest, TheHelpersCallTheOperationsWithTheirArguments)
{
    // Every overload ends in one operation taking a list; no argument gives the empty list.
    context.SetLineDash();
    context.SetLineDash(1);
    context.SetLineDash(2, 1);
    context.SetLineDash(1, 2, 3, 4);
    context.SetLineDash(1, 2, 3, 4, 5, 6);
    // A Rect holds edges, while the operation takes a position and a size: 11 - 1 = 10 wide and 22
    // - 2 = 20 high.
    context.Rect(Rect(1, 2, 11, 22));
    context.FillRect(Rect(0, 0, 0.5f, 1));
    // Edges in reverse order are neither swapped nor clamped: 2 - 3 gives a width and height of
    // -1.
    context.StrokeRect(Rect(3, 3, 2, 2));
    context.ClearRect(Rect(1, 1, 2, 2));
    context.SetFont(std::wstring(L"微软雅黑"), 12, cssom::FontWeight::Bold, cssom::FontStyle::Italic);
    context.FillText(std::wstring(L"hi"), 1, 2, 0);
    context.StrokeText(std::wstring(L"ho"), 3, 4, 0);
    // Each circle has one radius here but two in the operation, so 0 becomes 0, 0 and 5 becomes 5,
    // 5.
    context.CreateRadialGradient(1, 2, 0, 3, 4, 5);

    EXPECT_THAT(recording->Calls(),
                ElementsAre("SetLineDash([])", "SetLineDash([1])", "SetLineDash([2, 1])", "SetLineDash([1, 2, 3, 4])",
                            "SetLineDash([1, 2, 3, 4, 5, 6])", "Rect(1, 2, 10, 20)", "FillRect(0, 0, 0.5, 1)",
                            "StrokeRect(3, 3, -1, -1)", "ClearRect(1, 1, 1, 1)", "SetFont(\"微软雅黑\", 12, 1, 1)",
                            "FillText(\"hi\", 1, 2, 0)", "StrokeText(\"ho\", 3, 4, 0)",
                            "CreateRadialGradient(1, 2, 0, 0, 3, 4, 5, 5) -> radial#1"));
}

TEST_F(RenderingContextTest, ImagesDrawWholeAtTheirSizeOrScaledIntoABox)
{
    recording->SetImageSize(L"/a.png", 40, 30);
    ObjectLocalPtr<Image> image = context.LoadImage(L"/a.png");
    EXPECT_TRUE(context.LoadImage(L"/a.png") == image);
    // An image with no size set still comes back as an object, measuring 0 by 0, so callers get
    // something they can draw.
    ObjectLocalPtr<Image> missing = context.LoadImage(L"/missing.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetWidth(), 0);
    // Leaves just the draws below in the list to compare.
    recording->ClearCalls();

    // With no target size the image's own 40 by 30 is used; the next call scales the same whole
    // source into 10 by 20.
    context.DrawImage(image, 5, 6);
    context.DrawImage(image, 5, 6, 10, 20);
    context.DrawImage(missing, 1, 1);

    EXPECT_THAT(recording->Calls(), ElementsAre("DrawImage(image#1, 0, 0, 40, 30, 5, 6, 40, 30)",
                                                "DrawImage(image#1, 0, 0, 40, 30, 5, 6, 10, 20)",
                                                "DrawImage(image#2, 0, 0, 0, 0, 1, 1, 0, 0)"));
}

TEST_F(RenderingContextTest, ImageDataIsMadeInTheSizeOfTheBlockGiven)
{
    class Block : public ImageData {
    public:
        int GetWidth() const override { return 3; }
        int GetHeight() const override { return 2; }
        // Null is enough, as the helper needs just the width and height of the block.
        ObjectLocalPtr<ImageDataData> GetData() override { return nullptr; }
    };
    ObjectLocalPtr<ImageData> block(new Block);

    EXPECT_FALSE(context.CreateImageData(block));
    EXPECT_THAT(recording->Calls(), ElementsAre("CreateImageData(3, 2)"));
}

TEST_F(RenderingContextTest, GradientsRecordTheirStopsUnderTheirName)
{
    // The name given at creation, linear#1, ties the later stops and the fill style to this
    // gradient.
    ObjectLocalPtr<LinearGradient> gradient = context.CreateLinearGradient(0, 0, 0, 100);
    gradient->AddColorStop(0, Color(1.0f, 0.0f, 0.0f, 1.0f));
    gradient->AddColorStop(0.5f, Color(0.0f, 0.0f, 1.0f, 0.25f));
    context.SetFillStyle(gradient);

    EXPECT_THAT(recording->Calls(), ElementsAre("CreateLinearGradient(0, 0, 0, 100) -> linear#1",
                                                "AddColorStop(linear#1, 0, rgba(1, 0, 0, 1))",
                                                "AddColorStop(linear#1, 0.5, rgba(0, 0, 1, 0.25))",
                                                "SetFillStyle(linear#1)"));
}

TEST_F(RenderingContextTest, TextMeasuresFromTheWidthTableAndTheFontSize)
{
    recording->SetCharacterWidth(L'i', 3);
    recording->SetDefaultCharacterWidth(7);
    context.SetFont(std::wstring(L"Sans"), 14, cssom::FontWeight::Normal, cssom::FontStyle::Normal);

    const tessel::Size size = context.MeasureText(std::wstring(L"hi!"));
    // "h" and "!" take the default 7 and "i" its own 3, so 7 + 3 + 7 = 17; the height is the font
    // size.
    EXPECT_EQ(size.width, 17);
    EXPECT_EQ(size.height, 14);
    EXPECT_EQ(context.MeasureText(std::wstring()).width, 0);

    // The font belongs to the drawing state.
    context.Save();
    context.SetFont(std::wstring(L"Sans"), 20, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    EXPECT_EQ(context.MeasureText(std::wstring(L"a")).height, 20);
    context.Restore();
    EXPECT_EQ(context.MeasureText(std::wstring(L"a")).height, 14);
    // Measuring the empty text is recorded too, which makes four.
    EXPECT_EQ(recording->CallsNamed({"MeasureText"}).size(), 4u);
}

TEST_F(RenderingContextTest, RestoreNeverPopsBelowTheBaseSavedBySaveBase)
{
    context.Save();
    // The depth counts the current state, so it starts at 1 and one Save makes it 2.
    ASSERT_EQ(recording->GetDepth(), 2);
    // Pushes a state of its own and makes the new depth, 3, the floor for Restore.
    recording->SaveBase();
    EXPECT_EQ(recording->GetDepth(), 3);
    EXPECT_EQ(recording->GetBaseDepth(), 3);

    context.Restore();
    EXPECT_EQ(recording->GetDepth(), 3);
    // Two saves reach 5, two restores return to 3, and the third has no effect at the floor.
    context.Save();
    context.Save();
    context.Restore();
    context.Restore();
    context.Restore();
    EXPECT_EQ(recording->GetDepth(), 3);

    // Drops the base's own state and puts the floor back to 1, so the first Restore below goes
    // from 2 to 1 and the second changes nothing.
    recording->RestoreBase();
    EXPECT_EQ(recording->GetDepth(), 2);
    EXPECT_EQ(recording->GetBaseDepth(), 1);
    context.Restore();
    context.Restore();
    EXPECT_EQ(recording->GetDepth(), 1);
}

}  // namespace
}  // namespace norvane::tessel::test
