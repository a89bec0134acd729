#include "ScaleTestSupport.h"

namespace norvane::tessel::test {
namespace {

using PaddingBoxClipTest = PaintedPageTest;

// Four boxes, each clipping a red child that overflows it: a plain border, a rounded thick border, a
// border beside a vertical scrollbar, and children in the last pixels of a padding box whose left and
// top borders are thicker than the right and bottom ones.
const char* const kSheet =
    "body { background-color: #ffffff; }"
    " .box { position: absolute; overflow: hidden; background-color: #00ff00; }"
    " .all { flex-shrink: 0; width: 300px; height: 300px; background-color: #ff0000; }"
    " #plain { left: 10px; top: 10px; width: 70px; height: 50px; border-left: 5px solid #0000ff;"
    " border-top: 5px solid #0000ff; border-right: 5px solid #0000ff; border-bottom: 5px solid #0000ff; }"
    " #round { left: 100px; top: 10px; width: 100px; height: 100px; border-radius: 40px;"
    " border-left: 12px solid #0000ff; border-top: 12px solid #0000ff; border-right: 12px solid #0000ff;"
    " border-bottom: 12px solid #0000ff; }"
    " #scroll { left: 10px; top: 130px; width: 70px; height: 50px; overflow-y: scroll;"
    " border-left: 5px solid #0000ff; border-top: 5px solid #0000ff; border-right: 5px solid #0000ff;"
    " border-bottom: 5px solid #0000ff; }"
    " #edge { left: 100px; top: 130px; width: 100px; height: 60px; justify-content: flex-end;"
    " align-items: flex-end; border-left: 10px solid #0000ff; border-top: 10px solid #0000ff;"
    " border-right: 2px solid #0000ff; border-bottom: 2px solid #0000ff; }"
    " #corner { flex-shrink: 0; width: 8px; height: 8px; background-color: #ff0000; }";

const char* const kBody =
    "<div id=\"plain\" class=\"box\"><div class=\"all\"></div></div>"
    "<div id=\"round\" class=\"box\"><div class=\"all\"></div></div>"
    "<div id=\"scroll\" class=\"box\"><div class=\"all\"></div></div>"
    "<div id=\"edge\" class=\"box\"><div id=\"corner\"></div></div>";

TEST_F(PaddingBoxClipTest, ChildrenStopAtThePaddingBoxOnAllFourSides)
{
    Paint(kSheet, kBody, 220, 200);
    // #plain: border box 10..80 by 10..60, padding box 15..75 by 15..55.
    struct Probe {
        int x;
        int y;
        bool child;
    };
    const Probe probes[] = {
        {15, 30, true},  {74, 30, true},  {40, 15, true},  {40, 54, true},   {12, 30, false},
        {77, 30, false}, {40, 12, false}, {40, 57, false}, {75, 30, false}, {40, 55, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        EXPECT_TRUE(p.child ? Is(p.x, p.y, 255, 0, 0) : Is(p.x, p.y, 0, 0, 255));
    }
    // #scroll: the scrollbar track (x 67..74 inside the right border) keeps its grey.
    EXPECT_TRUE(Is(66, 150, 255, 0, 0));
    EXPECT_TRUE(Is(68, 150, 241, 241, 241));
    EXPECT_TRUE(Is(73, 150, 241, 241, 241));
    EXPECT_TRUE(Is(77, 150, 0, 0, 255));
}

TEST_F(PaddingBoxClipTest, ARoundedClipFollowsTheInnerCurveOfTheBorder)
{
    Paint(kSheet, kBody, 220, 200);
    // #round: border box 100..200 by 10..110; the inner curve of the top left corner has radius 28 about
    // (140, 50). Between it and a curve of the outer radius on the padding box lies the box's background.
    EXPECT_TRUE(Is(121, 31, 255, 0, 0));
    EXPECT_TRUE(Is(178, 31, 255, 0, 0));
    EXPECT_TRUE(Is(121, 88, 255, 0, 0));
    EXPECT_TRUE(Is(178, 88, 255, 0, 0));
    int background = 0;
    for (int y = 10; y < 110; ++y) {
        for (int x = 100; x < 200; ++x) {
            const graphics::PixelValue p = Surface().GetPixel(x, y);
            background += p.g > 160 && p.r < 96 && p.b < 96;
        }
    }
    EXPECT_EQ(background, 0);
}

TEST_F(PaddingBoxClipTest, AChildInTheLastBorderWidthPixelsOfThePaddingBoxIsDrawn)
{
    Paint(kSheet, kBody, 220, 200);
    // #edge: padding box 110..198 by 140..188; the child fills its last 8 by 8 pixels.
    EXPECT_TRUE(Is(190, 180, 255, 0, 0));
    EXPECT_TRUE(Is(197, 187, 255, 0, 0));
    EXPECT_TRUE(Is(189, 180, 0, 255, 0));
    EXPECT_TRUE(Is(198, 187, 0, 0, 255));
}

}  // namespace
}  // namespace norvane::tessel::test
