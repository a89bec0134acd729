/*
 * Sets up one div's render state by hand, paints it into a recording context and compares the text
 * of the recorded drawing calls, so geometry, colours and paint order are checked without a real
 * surface. The fixture owns both the element and the recorder, and its helpers change the state
 * that the next Draw reads. State set in a test stays in force for its later draws, which is why
 * loops set again whatever the previous case changed. Expected strings must match exactly,
 * including how numbers are written, and many checks rely on a call's place counted from the start
 * or the end of the list.
 */
#include "tesselcore/dom/HtmlDivElement.h"
#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/render/NodeBoxShadow.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using dom::NodeBackgroundImage;
using dom::NodeRenderState;
namespace NodeState = dom::NodeState;
using Calls = std::vector<std::string>;

// Each channel is either 0 or 1, so the recorded text holds no rounded fractions.
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);
// These spell kRed and kBlue as the recorder writes them, so each text has to change together with
// its colour.
const char* const kRedText = "rgba(1, 0, 0, 1)";
const char* const kBlueText = "rgba(0, 0, 1, 1)";

// A div with a 100 by 50 border box at (10, 20) and a recording context to paint it on.
class ElementPaintTest : public ::testing::Test {
protected:
    // The members below are initialized before this body runs, so State() already has an element.
    // The right edge is at 110 and the bottom edge at 70, and the expected coordinates in the
    // tests are derived from these four numbers.
    ElementPaintTest()
    {
        State().absoluteX = 10;
        State().absoluteY = 20;
        State().width = 100;
        State().height = 50;
    }

    // Hands out the element's own state by reference, so a change made through it is seen by the
    // next Draw without another step.
    NodeRenderState& State() { return element_->GetRenderState(); }
    RecordingRenderingContext& Recorder() { return *recorder_; }

    // Clears the journal first, so the result covers a single paint and a test can draw repeatedly
    // while still counting calls from index 0.
    Calls Draw()
    {
        recorder_->ClearCalls();
        ObjectLocalPtr<RenderingContext> context = recorder_;
        element_->Draw(context);
        return recorder_->Calls();
    }

    // The calls between the line state set before the borders and the solid dash set after them.
    Calls DrawBorders()
    {
        // Searches for the offset from the front and for the dash from the back. Borders may set
        // an empty dash themselves, so the first "SetLineDash([])" can belong to a border, while
        // the last one is the reset after them.
        const Calls calls = Draw();
        const auto begin = std::find(calls.begin(), calls.end(), "SetLineDashOffset(0)");
        const auto last = std::find(calls.rbegin(), calls.rend(), "SetLineDash([])");
        if (begin == calls.end() || last == calls.rend()) {
            ADD_FAILURE() << "no line state around the borders";
            return Calls();
        }
        // The base of a reverse iterator points one past the element found, so stepping back once
        // ends the range just before the closing dash. For a bare box the two markers are
        // neighbours and the result is empty.
        return Calls(begin + 1, std::prev(last.base()));
    }

    // Gives the four sides the same width, style and colour, which also undoes what an earlier
    // case did to a single side. Corner radii are left as they were.
    void SetBorders(float width, std::int32_t style, const Color& color)
    {
        NodeRenderState& state = State();
        state.MutableStyle().borderTopWidth = state.MutableStyle().borderRightWidth =
            state.MutableStyle().borderBottomWidth = state.MutableStyle().borderLeftWidth = width;
        state.MutableStyle().borderTopStyle = state.MutableStyle().borderRightStyle =
            state.MutableStyle().borderBottomStyle = state.MutableStyle().borderLeftStyle = style;
        state.MutableStyle().borderTopColor = state.MutableStyle().borderRightColor =
            state.MutableStyle().borderBottomColor = state.MutableStyle().borderLeftColor = color;
    }

    // Takes the radii clockwise from the top left, the same order as the radii arrays in the
    // tests.
    void SetRadii(float topLeft, float topRight, float bottomRight, float bottomLeft)
    {
        State().MutableStyle().borderTopLeftRadius = topLeft;
        State().MutableStyle().borderTopRightRadius = topRight;
        State().MutableStyle().borderBottomRightRadius = bottomRight;
        State().MutableStyle().borderBottomLeftRadius = bottomLeft;
    }

    // Installs a fresh image of the given kind and sets the state bit for it. The reference is to
    // the image the state now holds, so edits made through it show in the next Draw.
    NodeBackgroundImage& SetBackgroundImage(std::int32_t kind)
    {
        State().MutableRare().backgroundImage.Reset(new NodeBackgroundImage);
        State().Rare().backgroundImage->kind = kind;
        State().Set(NodeState::HasBackgroundImage);
        return *State().Rare().backgroundImage;
    }

private:
    ObjectLocalPtr<RecordingRenderingContext> recorder_{new RecordingRenderingContext};
    ObjectLocalPtr<dom::HtmlDivElement> element_{new dom::HtmlDivElement};
};

TEST_F(ElementPaintTest, ABareBoxOnlyResetsTheLineState)
{
    // These four calls come even when nothing is painted. The scrollbar tests can therefore count
    // from the end of the list, because the bars are painted after this line state.
    EXPECT_EQ(Draw(), (Calls{"SetLineCap(0)", "SetLineDashOffset(0)", "SetLineDash([])", "SetLineDashOffset(0)"}));
}

TEST_F(ElementPaintTest, ThePartsArePaintedInOrderShadowBackgroundImageBordersScrollbars)
{
    State().Set(NodeState::HasBoxShadow | NodeState::HasBackground | NodeState::HasHorizontalScrollbar);
    State().MutableRare().boxShadow.Reset(new dom::NodeBoxShadow);
    // The last two numbers act as right and bottom edges, not as a size: the width is 104 - (-2) =
    // 106 and the height 56 - 3 = 53. The origin is relative to the box, giving 10 - 2 = 8 and 20
    // + 3 = 23.
    State().Rare().boxShadow->shadowRect = Rect(-2, 3, 104, 56);
    State().Rare().boxShadow->blur.Set(4, cssom::Unit::Pixels);
    State().Rare().boxShadow->color = kBlue;
    State().MutableStyle().backgroundColor = kRed;
    // The new gradient has no colour stops, so no AddColorStop call appears in the expected names.
    SetBackgroundImage(NodeBackgroundImage::Radial).radialGradient.Reset(new NodeBackgroundImage::RadialGradient);
    SetBorders(1, 4, kBlue);
    State().horizontalScrollbarHeight = 10;

    const Calls calls = Draw();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "DrawShadow(8, 23, 106, 53, 4, " + std::string(kBlueText) + ")");
    Calls names;
    for (const std::string& call : calls) {
        // Cutting at the first parenthesis drops the arguments, and for gradients also the result
        // name written after them, so the comparison is about order alone.
        names.push_back(call.substr(0, call.find('(')));
    }
    // The bar contributes one SetFillStyle and FillRect pair, for its track. No scroll range is
    // set, so there is no thumb.
    EXPECT_EQ(names, (Calls{"DrawShadow", "SetFillStyle", "FillRect", "CreateRadialGradient", "SetFillStyle",
                            "FillRect", "SetLineCap", "SetLineDashOffset", "SetLineDash", "SetLineWidth",
                            "SetStrokeStyle", "StrokeRect", "SetLineDash", "SetLineDashOffset", "SetFillStyle",
                            "FillRect"}));
}

TEST_F(ElementPaintTest, TheBackgroundFollowsTheCornerRadii)
{
    struct Case {
        float radii[4];
        Calls calls;
    };
    // Equal radii use a single rectangle call, and mixed ones a path that runs clockwise from the
    // top left. With radii 4, 0, 4, 0 the path starts at x = 10 + 4 = 14, meets the square top
    // right corner with a LineTo and rounds the bottom right with an ArcTo.
    const Case cases[] = {
        {{0, 0, 0, 0}, {"FillRect(10, 20, 100, 50)"}},
        {{4, 4, 4, 4}, {"FillRoundRect(10, 20, 100, 50, 4)"}},
        {{4, 0, 4, 0},
         {"BeginPath()", "MoveTo(14, 20)", "LineTo(110, 20)", "ArcTo(110, 70, 10, 70, 4)", "LineTo(10, 70)",
          "ArcTo(10, 20, 110, 20, 4)", "ClosePath()", "Fill()"}},
        {{0, 6, 0, 2},
         {"BeginPath()", "MoveTo(10, 20)", "ArcTo(110, 20, 110, 26, 6)", "LineTo(110, 70)", "ArcTo(10, 70, 10, 20, 2)",
          "LineTo(10, 20)", "ClosePath()", "Fill()"}},
    };
    State().Set(NodeState::HasBackground);
    State().MutableStyle().backgroundColor = kRed;
    for (const Case& c : cases) {
        SetRadii(c.radii[0], c.radii[1], c.radii[2], c.radii[3]);
        Calls expected{"SetFillStyle(" + std::string(kRedText) + ")"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        const Calls calls = Draw();
        // Compares just the leading calls, since the line state follows the background. The min
        // keeps the range inside a list that is too short, which then fails the comparison instead
        // of being read past its end.
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(std::min(calls.size(), expected.size()))),
                  expected)
            << c.radii[0] << " " << c.radii[1] << " " << c.radii[2] << " " << c.radii[3];
    }
}

TEST_F(ElementPaintTest, UniformBordersAreOneStroke)
{
    // A stroke is centred on its path, so the rectangle is inset by half the line width: for width
    // 1 it starts at 10.5, 20.5 and measures 99 by 49.
    SetBorders(1, 4, kRed);
    EXPECT_EQ(DrawBorders(), (Calls{"SetLineDash([])", "SetLineWidth(1)", "SetStrokeStyle(" + std::string(kRedText) + ")",
                                    "StrokeRect(10.5, 20.5, 99, 49)"}));

    SetBorders(2, 4, kRed);
    // The radius shrinks by the same half width, here 6 - 1 = 5, to follow the centre line of the
    // border.
    SetRadii(6, 6, 6, 6);
    EXPECT_EQ(DrawBorders().back(), "StrokeRoundRect(11, 21, 98, 48, 5)");

    SetRadii(6, 0, 6, 0);
    const Calls path = DrawBorders();
    // Skips the dash, width and colour calls, which come before the path when the four sides are
    // alike.
    EXPECT_EQ(Calls(path.begin() + 3, path.end()),
              (Calls{"BeginPath()", "MoveTo(18, 21)", "LineTo(109, 21)", "ArcTo(109, 69, 11, 69, 5)", "LineTo(11, 69)",
                     "ArcTo(11, 21, 109, 21, 5)", "ClosePath()", "Stroke()"}));

    // A radius inside the half line width leaves square inner corners instead of a negative radius.
    SetBorders(4, 4, kRed);
    SetRadii(1, 1, 1, 1);
    EXPECT_EQ(DrawBorders().back(), "StrokeRoundRect(12, 22, 96, 46, 0)");
}

TEST_F(ElementPaintTest, BordersThatDifferAreStrokedSideBySide)
{
    SetBorders(1, 4, kRed);
    // One differing colour is enough to give each side a path and stroke of its own, in the order
    // top, right, bottom, left.
    State().MutableStyle().borderBottomColor = kBlue;
    const std::string red = "SetStrokeStyle(" + std::string(kRedText) + ")";
    const std::string blue = "SetStrokeStyle(" + std::string(kBlueText) + ")";
    // Each side takes seven calls. It starts at the outer edge of the box and ends on the centre
    // line of the next side: the top runs from x = 10 to 109.5, and the right side then starts at
    // y = 20.
    EXPECT_EQ(DrawBorders(),
              (Calls{"BeginPath()", "MoveTo(10, 20.5)",  "LineTo(109.5, 20.5)", "SetLineDash([])", "SetLineWidth(1)",
                     red,           "Stroke()",          "BeginPath()",         "MoveTo(109.5, 20)", "LineTo(109.5, 69.5)",
                     "SetLineDash([])", "SetLineWidth(1)", red,                 "Stroke()",          "BeginPath()",
                     "MoveTo(110, 69.5)", "LineTo(10.5, 69.5)", "SetLineDash([])", "SetLineWidth(1)", blue,
                     "Stroke()",    "BeginPath()",       "MoveTo(10.5, 70)",    "LineTo(10.5, 20.5)", "SetLineDash([])",
                     "SetLineWidth(1)", red,             "Stroke()"}));

    // Rounded corners: each side ends in the arc of the corner after it.
    SetBorders(2, 4, kRed);
    // Now the widths differ while the colours agree, which separates the sides as well.
    State().MutableStyle().borderTopWidth = 4;
    SetRadii(0, 6, 8, 0);
    // With seven calls a side, the sides begin at indexes 0, 7, 14 and 21, and the MoveTo is the
    // second call of each. The top's centre line is at 20 + 4 / 2 = 22 and its arc radius is 6 - 2
    // = 4. The right side starts below its corner at 20 + 6 = 26 and ends in an arc of 8 - 1 = 7.
    // The bottom starts at 110 - 8 = 102 and meets a square corner, hence the LineTo.
    const Calls calls = DrawBorders();
    EXPECT_EQ(calls[1], "MoveTo(10, 22)");
    EXPECT_EQ(calls[2], "ArcTo(108, 22, 108, 26, 4)");
    EXPECT_EQ(calls[8], "MoveTo(109, 26)");
    EXPECT_EQ(calls[9], "ArcTo(109, 69, 11, 69, 7)");
    EXPECT_EQ(calls[15], "MoveTo(102, 69)");
    EXPECT_EQ(calls[16], "LineTo(11, 69)");
}

TEST_F(ElementPaintTest, SidesWithoutWidthOrVisibleStyleAreLeftOut)
{
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*change)(NodeRenderState&);
        Calls starts;
    };
    // Each visible side has one MoveTo with its own coordinates, so the list of starting points
    // tells which sides were stroked. The three cases cover the ways a side drops out: style 1,
    // style 0 and a width of 0.
    const Case cases[] = {
        {"top hidden",
         [](NodeRenderState& s) { s.MutableStyle().borderTopStyle = 1; },
         {"MoveTo(109.5, 20)", "MoveTo(110, 69.5)", "MoveTo(10.5, 70)"}},
        {"bottom none",
         [](NodeRenderState& s) { s.MutableStyle().borderBottomStyle = 0; },
         {"MoveTo(10, 20.5)", "MoveTo(109.5, 20)", "MoveTo(10.5, 70)"}},
        {"left 0 wide",
         [](NodeRenderState& s) { s.MutableStyle().borderLeftWidth = 0; },
         {"MoveTo(10, 20.5)", "MoveTo(109.5, 20)", "MoveTo(110, 69.5)"}},
    };
    for (const Case& c : cases) {
        // Restores the side that the previous case changed, so that exactly one side is missing at
        // a time.
        SetBorders(1, 4, kRed);
        c.change(State());
        Calls starts;
        for (const std::string& call : DrawBorders()) {
            if (call.starts_with("MoveTo")) {
                starts.push_back(call);
            }
        }
        EXPECT_EQ(starts, c.starts) << c.what;
    }
}

TEST_F(ElementPaintTest, BorderStylesSetTheirDash)
{
    struct Case {
        std::int32_t style;
        Calls dashes;
    };
    // The sides are alike, so there is one stroke and at most one dash call. The closing reset is
    // already cut off by DrawBorders, which is why the last case can expect an empty list.
    const Case cases[] = {
        {2, {"SetLineDash([1])"}},
        {3, {"SetLineDash([2, 1])"}},
        {4, {"SetLineDash([])"}},
        // A style without a dash of its own strokes with the dash in force.
        {7, {}},
    };
    for (const Case& c : cases) {
        SetBorders(1, c.style, kRed);
        Calls dashes;
        for (const std::string& call : DrawBorders()) {
            if (call.starts_with("SetLineDash(")) {
                dashes.push_back(call);
            }
        }
        EXPECT_EQ(dashes, c.dashes) << "style " << c.style;
    }
}

TEST_F(ElementPaintTest, LinearGradientsRunAlongTheirAxisInTheContentBox)
{
    struct Case {
        float angle;
        const char* points;
    };
    // Content box (12, 22, 96, 46) inside 2-pixel borders that are not drawn.
    const Case cases[] = {
        {0, "60, 68, 60, 22"},   {90, "12, 45, 108, 45"}, {270, "108, 45, 12, 45"}, {180, "60, 22, 60, 68"},
        {45, "60, 22, 60, 68"},  {400, "60, 22, 60, 68"}, {-30, "60, 68, 60, 22"},
    };
    // Style 0 keeps the borders from being stroked, yet their width still shrinks the content box.
    SetBorders(2, 0, kRed);
    NodeBackgroundImage& image = SetBackgroundImage(NodeBackgroundImage::Linear);
    ASSERT_TRUE(image.ParseLinearGradient(L"#ff0000, #0000ff 40%"));
    for (const Case& c : cases) {
        image.linearGradient->angle = c.angle;
        const Calls calls = Draw();
        // Five calls are needed for the indexing here and below: the gradient, two stops, the fill
        // style and the rectangle.
        ASSERT_GE(calls.size(), 5u);
        EXPECT_TRUE(calls[0].starts_with("CreateLinearGradient(" + std::string(c.points) + ") -> ")) << c.angle << ": " << calls[0];
    }
    const Calls calls = Draw();
    // The gradient is created anew on each draw, so its name is read from the recorded call
    // instead of being written out. The 3 skips the length of "-> ".
    const std::string name = calls[0].substr(calls[0].find("-> ") + 3);
    // The first colour has no position and lands at 0, while 40% becomes 0.4.
    EXPECT_EQ(Calls(calls.begin() + 1, calls.begin() + 5),
              (Calls{"AddColorStop(" + name + ", 0, " + kRedText + ")", "AddColorStop(" + name + ", 0.4, " + kBlueText + ")",
                     "SetFillStyle(" + name + ")", "FillRect(12, 22, 96, 46)"}));
}

TEST_F(ElementPaintTest, RadialGradientsFillTheContentBoxFromItsCentre)
{
    SetBorders(2, 0, kRed);
    // The width alone narrows the content box, from 96 to 90, although the state bit for the
    // scrollbar is not set here.
    State().verticalScrollbarWidth = 6;
    NodeBackgroundImage& image = SetBackgroundImage(NodeBackgroundImage::Radial);
    ASSERT_TRUE(image.ParseRadialGradient(L"#ff0000, #0000ff"));
    const Calls calls = Draw();
    ASSERT_GE(calls.size(), 5u);
    // The centre is 12 + 90 / 2 = 57 and 22 + 46 / 2 = 45. The outer radii are half the width and
    // half the height, 45 and 23, so the gradient is an ellipse that touches the edges of the box.
    EXPECT_EQ(calls[0], "CreateRadialGradient(57, 45, 0, 0, 57, 45, 45, 23) -> radial#1");
    EXPECT_EQ(Calls(calls.begin() + 1, calls.begin() + 5),
              (Calls{"AddColorStop(radial#1, 0, " + std::string(kRedText) + ")",
                     "AddColorStop(radial#1, 1, " + std::string(kBlueText) + ")", "SetFillStyle(radial#1)",
                     "FillRect(12, 22, 90, 46)"}));
}

TEST_F(ElementPaintTest, PicturesAreSizedCentredAndClippedToTheContentBox)
{
    struct Case {
        std::int32_t sizeKeyword;
        cssom::Length width;
        cssom::Length height;
        Calls calls;
    };
    // A 100 by 80 content box at (10, 20); the picture is 30 by 20 pixels.
    const std::string draw = "DrawImage(image#1, 0, 0, 30, 20, ";
    // Offsets are half the free space, with a half rounded away from zero before the origin is
    // added: (100 - 25) / 2 = 37.5 gives 38 and x = 48, while (100 - 101) / 2 = -0.5 gives -1 and
    // x = 9. The clip appears once the picture is larger than the box, so 101 pixels bring it in
    // and an exact fit does not. Keyword 0 ignores the lengths and fills the box.
    const Case cases[] = {
        {2, {50, cssom::Unit::Percent}, {50, cssom::Unit::Percent}, {draw + "35, 40, 50, 40)"}},
        // The width's unit decides for both lengths.
        {2, {25, cssom::Unit::Percent}, {25, cssom::Unit::Pixels}, {draw + "48, 50, 25, 20)"}},
        {2, {30, cssom::Unit::Pixels}, {20, cssom::Unit::Pixels}, {draw + "45, 50, 30, 20)"}},
        {2, {150, cssom::Unit::Pixels}, {150, cssom::Unit::Pixels},
         {"Save()", "Rect(10, 20, 100, 80)", "Clip()", draw + "-15, -15, 150, 150)", "Restore()"}},
        {2, {101, cssom::Unit::Pixels}, {20, cssom::Unit::Pixels},
         {"Save()", "Rect(10, 20, 100, 80)", "Clip()", draw + "9, 50, 101, 20)", "Restore()"}},
        {0, {50, cssom::Unit::Pixels}, {50, cssom::Unit::Pixels}, {draw + "10, 20, 100, 80)"}},
    };
    State().height = 80;
    Recorder().SetImageSize(L"/picture.png", 30, 20);
    NodeBackgroundImage& image = SetBackgroundImage(NodeBackgroundImage::Picture);
    image.picture = Recorder().LoadImage(L"/picture.png");
    for (const Case& c : cases) {
        image.sizeKeyword = c.sizeKeyword;
        image.sizeWidth = c.width;
        image.sizeHeight = c.height;
        const Calls calls = Draw();
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(std::min(calls.size(), c.calls.size()))),
                  c.calls)
            << c.width.value << " by " << c.height.value;
    }
}

TEST_F(ElementPaintTest, AHorizontalThumbGrowsToTwiceTheBarHeightInsideTheTrack)
{
    struct Case {
        float scrollLeft;
        const char* thumb;
    };
    // A 300-pixel track whose content extent is 3000: the thumb is 30 long, grown to 40 and moved back by 5.
    const Case cases[] = {
        {0, "FillRect(10, 50, 35, 20)"},
        {1350, "FillRect(140, 50, 40, 20)"},
        {2700, "FillRect(275, 50, 35, 20)"},
    };
    State().width = 300;
    State().Set(NodeState::HasHorizontalScrollbar);
    State().horizontalScrollbarHeight = 20;
    State().MutableRare().scrollLeftMax = 2700;
    State().MutableRare().scrollbarTrackColor = kBlue;
    State().MutableRare().scrollbarThumbColor = kRed;
    for (const Case& c : cases) {
        State().MutableRare().scrollLeft = c.scrollLeft;
        const Calls calls = Draw();
        // The bar is painted last, so the final four calls are colour and rectangle for the track,
        // then for the thumb. The bar lies along the bottom at y = 70 - 20 = 50.
        EXPECT_EQ(Calls(calls.end() - 4, calls.end()),
                  (Calls{"SetFillStyle(" + std::string(kBlueText) + ")", "FillRect(10, 50, 300, 20)",
                         "SetFillStyle(" + std::string(kRedText) + ")", c.thumb}))
            << c.scrollLeft;
    }
}

TEST_F(ElementPaintTest, VerticalScrollbarsSitInsideTheBordersAndRoundTheirThumb)
{
    // Undrawn borders still push the bar inwards: x = 110 - 2 - 10 = 98, y = 22, and a track of
    // 204 - 4 = 200.
    SetBorders(2, 0, kRed);
    State().height = 204;
    State().Set(NodeState::HasVerticalScrollbar);
    State().verticalScrollbarWidth = 10;
    State().MutableRare().scrollbarThumbRadius = 5;
    State().MutableRare().scrollTopMax = 200;
    State().MutableRare().scrollTop = 100;
    State().MutableRare().scrollbarTrackColor = kBlue;
    State().MutableRare().scrollbarThumbColor = kRed;
    const Calls calls = Draw();
    // Track 200 long, extent 400: a thumb of 100 at 50.
    EXPECT_EQ(Calls(calls.end() - 4, calls.end()),
              (Calls{"SetFillStyle(" + std::string(kBlueText) + ")", "FillRect(98, 22, 10, 200)",
                     "SetFillStyle(" + std::string(kRedText) + ")", "FillRoundRect(98, 72, 10, 100, 5)"}));
}

TEST_F(ElementPaintTest, ThumbsDarkenWhileHoveredAndMoreWhileDragged)
{
    struct Case {
        std::uint64_t bits;
        const char* fill;
    };
    // Dragging takes precedence over hovering and does not add to it, so both bits together give
    // the same 0.3 as dragging alone. Alpha stays at 1 throughout.
    const Case cases[] = {
        {0, "SetFillStyle(rgba(0.5, 0.5, 0.5, 1))"},
        {NodeState::HorizontalThumbHovered, "SetFillStyle(rgba(0.4, 0.4, 0.4, 1))"},
        {NodeState::HorizontalThumbDragged, "SetFillStyle(rgba(0.3, 0.3, 0.3, 1))"},
        {NodeState::HorizontalThumbHovered | NodeState::HorizontalThumbDragged, "SetFillStyle(rgba(0.3, 0.3, 0.3, 1))"},
        // The other bar's bits leave this thumb alone.
        {NodeState::VerticalThumbDragged, "SetFillStyle(rgba(0.5, 0.5, 0.5, 1))"},
    };
    State().horizontalScrollbarHeight = 10;
    // Without a scroll range there would be no thumb to colour.
    State().MutableRare().scrollLeftMax = 100;
    State().MutableRare().scrollbarThumbColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    for (const Case& c : cases) {
        // Set adds to the bits already there, so those of the previous case have to go first.
        State().Clear(NodeState::HorizontalThumbHovered | NodeState::HorizontalThumbDragged |
                      NodeState::VerticalThumbDragged);
        State().Set(NodeState::HasHorizontalScrollbar | c.bits);
        const Calls calls = Draw();
        // The last call fills the thumb, and the one before it sets the colour.
        EXPECT_EQ(calls[calls.size() - 2], c.fill) << c.bits;
    }
}

TEST_F(ElementPaintTest, NothingToScrollDrawsTheTrackWithoutAThumb)
{
    State().Set(NodeState::HasHorizontalScrollbar);
    State().horizontalScrollbarHeight = 10;
    const Calls calls = Draw();
    // Starting at the closing line state shows that the track is the only thing painted after it.
    // The track is opaque black because no colour was given, and sits at y = 70 - 10 = 60.
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()),
              (Calls{"SetLineDashOffset(0)", "SetFillStyle(rgba(0, 0, 0, 1))", "FillRect(10, 60, 100, 10)"}));
}

}  // namespace
}  // namespace norvane::tessel::test
