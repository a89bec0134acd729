/*
 * Checks what a frame paints, and in which order, by comparing the calls a recording drawing
 * context has written down as strings. A test lays out a page with StyleWith, then draws through
 * the fixture's helpers, which empty the record first so that it holds a single frame. Stacking
 * order is read from the background colours, clipping from the save, path and clip calls, and the
 * tooltip from the tail of the record. Since the helpers each draw a frame of their own, a repaint
 * region added to the document serves just one of them.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Text.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

namespace norvane::tessel::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The background colours the fixtures give their elements, as the recording context writes them.
const std::map<std::string, std::string> kColours = {
    {"SetFillStyle(rgba(1, 0, 0, 1))", "red"},     {"SetFillStyle(rgba(0, 1, 0, 1))", "green"},
    {"SetFillStyle(rgba(0, 0, 1, 1))", "blue"},    {"SetFillStyle(rgba(1, 1, 0, 1))", "yellow"},
    {"SetFillStyle(rgba(1, 0, 1, 1))", "magenta"}, {"SetFillStyle(rgba(0, 1, 1, 1))", "cyan"},
};

// ClipCalls and PaintOrder both go through PaintedFrame, so calling either one draws a frame and
// replaces the record of the previous one.
class PaintPassTest : public RendererTest {
protected:
    // The drawing calls of a frame that paints.
    std::vector<std::string> PaintedFrame()
    {
        renderer.context->ClearCalls();
        renderer.Draw(false);
        return renderer.context->Calls();
    }

    // The elements a frame paints, by the colours of their backgrounds, in painting order.
    std::vector<std::string> PaintOrder()
    {
        std::vector<std::string> order;
        for (const std::string& call : PaintedFrame()) {
            // Colours are matched as whole strings, and a call not in the table is skipped without
            // notice. A fixture that uses another colour needs an entry there, or its element will
            // seem unpainted. An element painted twice is listed twice.
            if (const auto colour = kColours.find(call); colour != kColours.end()) {
                order.push_back(colour->second);
            }
        }
        return order;
    }

    // The calls that save, restore, clip or make a path.
    std::vector<std::string> ClipCalls()
    {
        // The returned list is not needed; the frame is drawn for the record, from which the calls
        // are then picked by name.
        PaintedFrame();
        return renderer.context->CallsNamed(
            {"Save", "Restore", "Clip", "Rect", "RoundRect", "BeginPath", "MoveTo", "LineTo", "ArcTo", "ClosePath"});
    }
};

// #n at -1 comes even before the body's cyan. The static #s follows with the body's own content,
// then #b and #c, which share z-index 1 and keep their document order, and #a at 2 comes last
// although it is first in the markup.
TEST_F(PaintPassTest, StackingContextsPaintByZIndexThenInCreationOrderNegativeOnesBeforeTheBody)
{
    StyleWith("body { background-color: #00ffff; } .p { position: absolute; width: 10px; height: 10px; }"
              " #a { z-index: 2; background-color: #ff0000; } #b { z-index: 1; background-color: #00ff00; }"
              " #c { z-index: 1; background-color: #0000ff; } #n { z-index: -1; background-color: #ff00ff; }"
              " #s { width: 10px; background-color: #ffff00; }",
              "<div id=\"a\" class=\"p\"></div><div id=\"b\" class=\"p\"></div><div id=\"s\"></div>"
              "<div id=\"c\" class=\"p\"></div><div id=\"n\" class=\"p\"></div>");
    EXPECT_THAT(PaintOrder(), ElementsAre("magenta", "cyan", "yellow", "green", "blue", "red"));
}

// Here a hidden element ends the painting of its flow children, so the visible #v is not drawn,
// although standard CSS would show it. #p is painted by its own stacking context and so does not
// depend on #h being painted.
TEST_F(PaintPassTest, AHiddenElementHidesItsSubtreeButNotItsPositionedDescendants)
{
    StyleWith("#h { visibility: hidden; width: 50px; background-color: #ff0000; }"
              " #v { visibility: visible; width: 10px; background-color: #00ff00; }"
              " #p { position: absolute; width: 10px; height: 10px; background-color: #0000ff; }",
              "<div id=\"h\"><div id=\"v\"></div><div id=\"p\"></div></div>");
    EXPECT_THAT(PaintOrder(), ElementsAre("blue"));
}

// The first red and green come from the body's flow, the second pair from the stacking context of
// #r, which paints the whole subtree again.
TEST_F(PaintPassTest, ARelativeElementIsPaintedInFlowAndAgainByItsOwnContext)
{
    StyleWith("#r { position: relative; width: 10px; background-color: #ff0000; }"
              " #k { width: 5px; background-color: #00ff00; }",
              "<div id=\"r\"><div id=\"k\"></div></div>");
    EXPECT_THAT(PaintOrder(), ElementsAre("red", "green", "red", "green"));
}

// With its margins #c starts at (10, 20) and measures 100 by 50. Borders of 2, 3, 4 and 5 pixels
// on the left, top, right and bottom leave a padding box of 94 by 42 at (12, 23). The borders take
// up this room although their style is none.
TEST_F(PaintPassTest, AClippingElementClipsToItsPaddingBoxRoundedByTheInnerRadii)
{
    struct Case {
        std::string container;
        std::string child;
        // Four equal inner radii give a single RoundRect; unequal ones give a path in which a
        // corner of radius 0 is a plain LineTo. For a radius of 5 the top left corner keeps 5 -
        // max(2, 3) = 2 and the bottom right 5 - max(4, 5) = 0.
        std::vector<std::string> calls;
    };
    // The padding box of #c runs from (12, 23) to (106, 65).
    const Case cases[] = {
        {"",
         "width: 200px; height: 200px;",
         {"Save()", "Save()", "Rect(12, 23, 94, 42)", "Clip()", "Restore()", "Restore()"}},
        // Children that fit need no clip, unless the corners are round.
        {"", "width: 10px; height: 10px;", {"Save()", "Restore()"}},
        // Each corner's radius less its thicker border: 2, 1, 0 and 0.
        {"border-radius: 5px;",
         "width: 10px; height: 10px;",
         {"Save()", "Save()", "BeginPath()", "MoveTo(14, 23)", "ArcTo(106, 23, 106, 24, 1)", "LineTo(106, 65)",
          "LineTo(12, 65)", "ArcTo(12, 23, 106, 23, 2)", "ClosePath()", "Clip()", "Restore()", "Restore()"}},
        {"border-radius: 8px; border-left: 3px none; border-top: 3px none; border-right: 3px none;"
         " border-bottom: 3px none;",
         "width: 10px; height: 10px;",
         {"Save()", "Save()", "RoundRect(13, 23, 94, 44, 5)", "Clip()", "Restore()", "Restore()"}},
        {"border-radius: 5px 0 5px 0;",
         "width: 200px; height: 200px;",
         {"Save()", "Save()", "BeginPath()", "MoveTo(14, 23)", "LineTo(106, 23)", "LineTo(106, 65)", "LineTo(12, 65)",
          "ArcTo(12, 23, 106, 23, 2)", "ClosePath()", "Clip()", "Restore()", "Restore()"}},
        // The contexts above a clipping element are clipped by it too; a relative one paints twice.
        {"position: relative;",
         "position: absolute; width: 200px; height: 200px;",
         {"Save()", "Save()", "Rect(12, 23, 94, 42)", "Clip()", "Restore()", "Save()", "Rect(12, 23, 94, 42)", "Clip()",
          "Restore()", "Save()", "Rect(12, 23, 94, 42)", "Clip()", "Restore()", "Restore()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container + " " + c.child);
        // The case's declarations come after the common ones, so that they can replace the
        // borders. Without flex-shrink: 0 the wide child could be shrunk to fit and there would be
        // nothing to clip.
        StyleWith("#c { margin: 20px 0 0 10px; width: 100px; height: 50px; overflow: hidden;"
                  " border-left: 2px none; border-top: 3px none; border-right: 4px none; border-bottom: 5px none; " +
                      c.container + " } #k { flex-shrink: 0; " + c.child + " }",
                  "<div id=\"c\"><div id=\"k\"></div></div>");
        EXPECT_THAT(ClipCalls(), ElementsAreArray(c.calls));
    }
}

// The region is given by its edges, 10 to 40 by 20 to 40, and the clip is one pixel larger than
// its 30 by 20. At a scale of 1.5 its edges may fall between device pixels, so it grows by one
// more pixel on each side: from 9 to 42 and from 19 to 42. A whole scale such as 2 needs no such
// margin.
TEST_F(PaintPassTest, TheRepaintRegionClipsAFrameAndCoversAntiAliasedEdgesOffWholePixels)
{
    struct Case {
        float scale;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, {"Save()", "Rect(10, 20, 31, 21)", "Clip()"}},
        {1.5f, {"Save()", "Scale(1.5, 1.5)", "Rect(9, 19, 33, 23)", "Clip()"}},
        {2, {"Save()", "Scale(2, 2)", "Rect(10, 20, 31, 21)", "Clip()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        renderer.SetViewport(800, 600, c.scale);
        // #a spans 0 to 50 and meets the region. The uncoloured #g keeps #b, which starts at 100,
        // well away from it.
        StyleWith("#a { width: 50px; background-color: #ff0000; } #b { width: 50px; background-color: #00ff00; }"
                  " #g { width: 50px; }",
                  "<div id=\"a\"></div><div id=\"g\"></div><div id=\"b\"></div>");
        // This frame uses up the repaint still pending from StyleWith; otherwise the next one
        // would not be limited to the rectangle.
        PaintedFrame();
        document->AddDirtyRect(Rect(10, 20, 40, 40));
        const std::vector<std::string> calls = PaintedFrame();
        // The comparison below steps the iterator on by the expected count, so a shorter record
        // must stop the test here.
        ASSERT_GE(calls.size(), c.calls.size());
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + c.calls.size()), c.calls);
        // Only what meets the region is painted.
        document->AddDirtyRect(Rect(10, 20, 40, 40));
        // PaintOrder draws another frame, which is why the rectangle had to be added a second
        // time.
        EXPECT_THAT(PaintOrder(), ElementsAre("red"));
    }
}

// The box is the text's 30 by 12 plus a border of 1 and a padding of 6 on each side: 44 by 26. It
// starts 5 pixels right of the pointer and 20 below. At x 780 it would end at 829, so it moves to
// 800 - 5 - 44 = 751. At y 590 it would end at 636, past the viewport's 600, so it goes to 590 -
// 10 - 26 = 554. A padding of 10 makes it 52 by 34.
TEST_F(PaintPassTest, TheTooltipBoxGoesBesideThePointerInsideTheViewportFilledThenStroked)
{
    struct Case {
        float x;
        float y;
        std::string css;
        std::string fill;
    };
    const Case cases[] = {
        {100, 100, "", "FillRect(105, 120, 44, 26)"},
        // The right edge stays 5 pixels inside the viewport's 800.
        {780, 100, "", "FillRect(751, 120, 44, 26)"},
        // Near the bottom the box ends 10 pixels above the pointer.
        {100, 590, "", "FillRect(105, 554, 44, 26)"},
        {100, 100, "--tooltip-padding: 10px;", "FillRect(105, 120, 52, 34)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        StyleWith("body { " + c.css + " }", "");
        document->ShowTooltip(c.x, c.y, L"abc");
        EXPECT_THAT(PaintedFrame(), testing::Contains(c.fill));
    }

    // An empty sheet drops the padding the last case set, so the defaults are what is checked.
    StyleWith("", "");
    document->ShowTooltip(100, 100, L"abc");
    std::vector<std::string> calls = PaintedFrame();
    // The tooltip is painted last, so everything from its first call to the end of the record
    // belongs to it. The stroke is set in by half a pixel, which keeps its line inside the filled
    // box, and the text starts at 105 + 1 + 6 and 120 + 1 + 6.
    const auto start = std::find(calls.begin(), calls.end(), "SetLineWidth(1)");
    ASSERT_NE(start, calls.end());
    EXPECT_THAT(std::vector<std::string>(start, calls.end()),
                ElementsAre("SetLineWidth(1)", "SetFillStyle(rgba(1, 1, 1, 1))", "SetStrokeStyle(rgba(0, 0, 0, 1))",
                            "FillRect(105, 120, 44, 26)", "StrokeRect(105.5, 120.5, 43, 25)",
                            "SetFillStyle(rgba(0, 0, 0, 1))", "SetTextBaseline(1)", "SetTextAlign(3)",
                            "SetFont(\"Microsoft YaHei\", 12, 0, 0)", "FillText(\"abc\", 112, 127, 0)", "Restore()"));
    // Painting leaves the tooltip where the document put it.
    EXPECT_EQ(document->GetTooltip()->GetRenderState().absoluteX, 100);
}

TEST_F(PaintPassTest, TheTooltipTakesItsLooksFromThePagesCustomPropertiesAndHidesAtNegativeCoordinates)
{
    StyleWith("body { --tooltip-font-family: \"Song\"; --tooltip-font-size: 14px; --tooltip-bkgnd-color: #ffff00;"
              " --tooltip-border-color: #0000ff; --tooltip-text-color: #ff0000; --tooltip-border-size: 2px; }",
              "");
    document->ShowTooltip(100, 100, L"abc");
    const std::vector<std::string> calls = PaintedFrame();
    const auto start = std::find(calls.begin(), calls.end(), "SetLineWidth(1)");
    ASSERT_NE(start, calls.end());
    // 30 by 14 of text with 2 of border and 6 of padding, moved by 13 and 28.
    EXPECT_THAT(std::vector<std::string>(start, calls.end()),
                ElementsAre("SetLineWidth(1)", "SetFillStyle(rgba(1, 1, 0, 1))", "SetStrokeStyle(rgba(0, 0, 1, 1))",
                            "FillRect(105, 120, 46, 30)", "StrokeRect(106, 121, 44, 28)",
                            "SetFillStyle(rgba(1, 0, 0, 1))", "SetTextBaseline(1)", "SetTextAlign(3)",
                            "SetFont(\"Song\", 14, 0, 0)", "FillText(\"abc\", 113, 128, 0)", "Restore()"));

    // The tooltip is still showing at this point, so the negative position has to take it away.
    // The page has no text of its own, and a FillText in the next frame could only be the
    // tooltip's.
    document->ShowTooltip(-5, -5, L"abc");
    PaintedFrame();
    EXPECT_THAT(renderer.context->CallsNamed({"SetLineWidth", "FillText"}), testing::IsEmpty());
}

}  // namespace
}  // namespace norvane::tessel::test
