/*
 * Pins the numbers of flex layout: sizes, positions, scrollbars and the areas repainted after a
 * change. StyleWith loads a small page and lays it out, and Box gives an element's render state,
 * where x and y are relative to the parent and absoluteX and absoluteY to the window. Tests of
 * later changes first call Draw to settle the page, then alter a style, a class or the child list
 * and draw again, so that they see what a partial layout moves. Those that check repainting clear
 * the recorded renderer calls just before the second draw, since BeginDraw would otherwise also
 * show earlier frames.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/render/NodeBoxShadow.h"

#include <gmock/gmock.h>

#include <functional>

namespace norvane::tessel::test {
namespace {

namespace NodeState = dom::NodeState;
using cssom::CssPropertyName;

// The x and the width of boxes along a row.
using Row = std::vector<std::pair<float, float>>;

class FlexLayoutTest : public RendererTest {
protected:
    // The x and width of the elements of the ids, in that order.
    Row Placed(const std::vector<std::wstring>& ids) const
    {
        // Here x counts from the parent, unlike absoluteX, so the expected rows do not depend on
        // where the container sits.
        Row row;
        for (const std::wstring& id : ids) {
            row.emplace_back(Box(id).x, Box(id).width);
        }
        return row;
    }
};

TEST_F(FlexLayoutTest, GrowthIsRoundedAndItsOvershootOfOnePixelGoesToTheJustification)
{
    struct Case {
        std::string justify;
        Row row;
    };
    // The free 50 is shared 1 : 1 : 2 as 12.5, 12.5 and 25; the id rule gives d its factor of 2.
    // The widths 62.5, 62.5 and 75 round to 63, 63 and 75, which is 201, so the space left to
    // justify is -1. At flex-end it moves the whole row by -1, and the half pixel of center also
    // comes out as -1. With space-between each of the two gaps becomes -1: 63 - 1 = 62 and 62 + 63
    // - 1 = 124.
    const Case cases[] = {
        {"flex-start", {{0, 63}, {63, 63}, {126, 75}}},
        {"flex-end", {{-1, 63}, {62, 63}, {125, 75}}},
        {"center", {{-1, 63}, {62, 63}, {125, 75}}},
        {"space-between", {{0, 63}, {62, 63}, {124, 75}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justify);
        StyleWith("#c { width: 200px; height: 50px; justify-content: " + c.justify +
                      "; } .g { width: 50px; flex-grow: 1; } #d { flex-grow: 2; }",
                  "<div id=\"c\"><div id=\"a\" class=\"g\"></div><div id=\"b\" class=\"g\"></div>"
                  "<div id=\"d\" class=\"g\"></div></div>");
        EXPECT_EQ(Placed({L"a", L"b", L"d"}), c.row);
    }
}

TEST_F(FlexLayoutTest, GrowthFactorsSummingBelowOneShareTheFreeSpaceAsIfTheySummedToOne)
{
    struct Case {
        std::string body;
        Row row;
    };
    // The free space is 100 in both cases. A factor below one takes just that fraction of it: 0.5
    // adds 50 to a width of 50, and 0.25 adds 25 to each width of 25. The remaining 50 pixels stay
    // empty, where dividing by the sum of the factors would have filled the row.
    const Case cases[] = {
        {"<div id=\"a\" class=\"half\"></div>", {{0, 100}}},
        {"<div id=\"a\" class=\"quarter\"></div><div id=\"b\" class=\"quarter\"></div>", {{0, 50}, {50, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        StyleWith("#c { width: 150px; } .half { width: 50px; flex-grow: 0.5; }"
                  " .quarter { width: 25px; flex-grow: 0.25; }",
                  "<div id=\"c\">" + c.body + "</div>");
        // Only the second case has an element b, and Box must not be asked for a missing one.
        std::vector<std::wstring> ids{L"a"};
        if (c.row.size() > 1) {
            ids.push_back(L"b");
        }
        EXPECT_EQ(Placed(ids), c.row);
    }
}

TEST_F(FlexLayoutTest, JustifyContentPlacesTheChildrenInTheFreeSpaceAndCentresALoneOne)
{
    struct Case {
        std::string justify;
        Row one;
        Row two;
    };
    // One child leaves 150 free, and each of the space keywords centres it at 75. Two children
    // leave 100. With space-around each child gets 50, half on either side: 25, then 25 + 50 + 50
    // = 125. With space-evenly three gaps share the 100 and are cut to 33: 33, then 33 + 50 + 33 =
    // 116.
    const Case cases[] = {
        {"flex-start", {{0, 50}}, {{0, 50}, {50, 50}}},
        {"flex-end", {{150, 50}}, {{100, 50}, {150, 50}}},
        {"center", {{75, 50}}, {{50, 50}, {100, 50}}},
        {"space-between", {{75, 50}}, {{0, 50}, {150, 50}}},
        {"space-around", {{75, 50}}, {{25, 50}, {125, 50}}},
        {"space-evenly", {{75, 50}}, {{33, 50}, {116, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justify);
        const std::string css = "#c { width: 200px; justify-content: " + c.justify + "; }";
        StyleWith(css + " #a { width: 50px; }", "<div id=\"c\"><div id=\"a\"></div></div>");
        EXPECT_EQ(Placed({L"a"}), c.one);
        StyleWith(css + " #a { width: 50px; } #b { width: 50px; }",
                  "<div id=\"c\"><div id=\"a\"></div><div id=\"b\"></div></div>");
        EXPECT_EQ(Placed({L"a", L"b"}), c.two);
    }
}

TEST_F(FlexLayoutTest, ShrinkingTakesTheOverflowByFactorAndStopsAtAnEmptyBox)
{
    struct Case {
        std::string first;
        std::string second;
        Row row;
    };
    // The overflow is split by factor alone, not weighted by width: 120 and 80 into 100 are 100
    // too much, so each gives 50. What a box cannot give is not passed on to the other, so the
    // second row stays 195 wide. With a factor of 0 the first keeps its 120, and the second owes
    // all 100 and ends at 0. A margin counts towards the overflow but does not shrink: 70 + 60 is
    // 30 too much, 15 each, and b starts at 10 + 45 = 55.
    const Case cases[] = {
        {"width: 120px;", "width: 80px;", {{0, 70}, {70, 30}}},
        // Outer widths 300 and 10 into 100: each gives back 105, which the second cannot.
        {"width: 300px;", "width: 10px;", {{0, 195}, {195, 0}}},
        {"width: 120px; flex-shrink: 0;", "width: 80px;", {{0, 120}, {120, 0}}},
        {"width: 60px; margin-left: 10px;", "width: 60px;", {{10, 45}, {55, 45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " " + c.second);
        StyleWith("#c { width: 100px; } #a { " + c.first + " } #b { " + c.second + " }",
                  "<div id=\"c\"><div id=\"a\"></div><div id=\"b\"></div></div>");
        EXPECT_EQ(Placed({L"a", L"b"}), c.row);
        // Page code that asks through Query gets the width after shrinking, not the one in the
        // style.
        EXPECT_EQ(Query(ById(L"b")).Width(), c.row[1].second);
    }
}

TEST_F(FlexLayoutTest, AlignItemsPlacesEachChildOnTheCrossAxis)
{
    struct Case {
        std::string align;
        std::string child;
        float y;
        float height;
    };
    // For center, the child with its margins takes 5 + 20 + 3 = 28 of the 100; half of the
    // remaining 72 is 36, and the top margin makes it 41. Stretching leaves a child with a height
    // of its own at 20, and gives one without 100 - 5 - 3 = 92. Here baseline places the child as
    // flex-start does.
    const Case cases[] = {
        {"flex-start", "height: 20px;", 5, 20},
        {"baseline", "height: 20px;", 5, 20},
        {"flex-end", "height: 20px;", 72, 20},
        {"center", "height: 20px;", 41, 20},
        {"stretch", "height: 20px;", 5, 20},
        {"stretch", "", 5, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align + " " + c.child);
        StyleWith("#c { height: 100px; align-items: " + c.align + "; } #a { width: 10px; margin: 5px 0 3px 0; " +
                      c.child + " }",
                  "<div id=\"c\"><div id=\"a\"></div></div>");
        EXPECT_EQ(Box(L"a").y, c.y);
        EXPECT_EQ(Box(L"a").height, c.height);
    }

    // Margins wider than the line leave a stretched child empty rather than of a negative height.
    StyleWith("#c { height: 6px; } #a { width: 10px; margin: 5px 0 3px 0; }", "<div id=\"c\"><div id=\"a\"></div></div>");
    // The line of 6 less the margins of 5 and 3 would be -2.
    EXPECT_EQ(Box(L"a").height, 0);

    // Across a column the widths stretch, up to the scrollbar.
    StyleWith("#c { width: 100px; flex-direction: column; overflow-y: scroll; padding: 0 4px; } #a { height: 10px; }",
              "<div id=\"c\"><div id=\"a\"></div></div>");
    // Of the 100, the padding takes 4 on each side and the scrollbar 8, which leaves 84.
    EXPECT_EQ(Box(L"a").x, 4);
    EXPECT_EQ(Box(L"a").width, 84);
}

TEST_F(FlexLayoutTest, AnAbsoluteChildIsPlacedFromItsOffsetsAlsoWhenItsContainerOnlyMoves)
{
    StyleWith("#s { width: 20px; } #c { position: relative; width: 300px; height: 50px; }"
              " #r { position: absolute; width: 100px; height: 20px; right: 10px; bottom: 5px; }",
              "<div id=\"s\"></div><div id=\"c\"><div id=\"r\"></div></div>");
    // Within the container, 300 - 10 - 100 = 190 and 50 - 5 - 20 = 25. The container itself starts
    // at 20, behind the spacer, hence 210.
    EXPECT_EQ(Box(L"r").x, 190);
    EXPECT_EQ(Box(L"r").y, 25);
    EXPECT_EQ(Box(L"r").absoluteX, 210);
    EXPECT_EQ(Box(L"r").paintedRect, Rect(210, 25, 310, 45));

    // The spacer grows: the container moves without being laid out again (a layout would take the
    // child's measured width, changed behind the renderer's back), and its child moves with it.
    renderer.Draw(false);
    Box(L"r").measuredWidth = 50;
    ById(L"s")->GetStyle()->SetProperty(CssPropertyName::Width, Variant(cssom::Length(70, cssom::Unit::Pixels)));
    renderer.calls.clear();
    renderer.Draw(false);
    // The container now ends at 70 + 300 = 370, which is the right edge of the repainted area
    // checked below.
    EXPECT_EQ(Box(L"c").absoluteX, 70);
    EXPECT_EQ(Box(L"r").width, 100);
    EXPECT_EQ(Box(L"r").x, 190);
    EXPECT_EQ(Box(L"r").absoluteX, 260);
    EXPECT_EQ(Box(L"r").paintedRect, Rect(260, 25, 360, 45));
    // The old and new places of the spacer (as high as the body), the container and the child.
    EXPECT_THAT(renderer.CallsStarting("BeginDraw"), testing::ElementsAre("BeginDraw 0,0,370,600"));
}

// Only the child's left and top change: its container is not laid out again, the child is placed anew
// and both its places are repainted.
TEST_F(FlexLayoutTest, NewOffsetsMoveAnAbsoluteChildWhoseSizeStays)
{
    StyleWith("#c { position: absolute; left: 0px; top: 0px; width: 0px; height: 0px; }"
              " #a { position: absolute; width: 100px; height: 20px; left: 10px; top: 5px; }",
              "<div id=\"c\"><div id=\"a\"></div></div>");
    EXPECT_EQ(Box(L"a").paintedRect, Rect(10, 5, 110, 25));
    renderer.Draw(false);

    ById(L"a")->GetStyle()->SetProperty(CssPropertyName::Left, Variant(cssom::Length(300, cssom::Unit::Pixels)));
    ById(L"a")->GetStyle()->SetProperty(CssPropertyName::Top, Variant(cssom::Length(200, cssom::Unit::Pixels)));
    renderer.calls.clear();
    renderer.Draw(false);
    EXPECT_EQ(Box(L"a").absoluteX, 300);
    EXPECT_EQ(Box(L"a").absoluteY, 200);
    EXPECT_EQ(Box(L"a").paintedRect, Rect(300, 200, 400, 220));
    // A single rectangle spans both places, from the old corner 10,5 to the new far corner
    // 400,220.
    EXPECT_THAT(renderer.CallsStarting("BeginDraw"), testing::ElementsAre("BeginDraw 10,5,400,220"));
}

// Hiding or showing a child whose size stays moves its siblings: the parent is laid out again.
TEST_F(FlexLayoutTest, AChildHiddenOrShownLaysItsSiblingsOutAgain)
{
    StyleWith("#c { width: 100px; height: 100px; flex-direction: column; } #t { height: 24px; flex-shrink: 0; }"
              " #b { flex-grow: 1; }",
              "<div id=\"c\"><div id=\"t\"></div><div id=\"b\"></div></div>");
    EXPECT_EQ(Box(L"b").absoluteY, 24);
    EXPECT_EQ(Box(L"b").height, 76);
    renderer.Draw(false);

    // While t is hidden it takes no room, so b grows from 76 to the full 100 and moves up to 0.
    Query(ById(L"t")).Hide();
    renderer.Draw(false);
    EXPECT_EQ(Box(L"b").absoluteY, 0);
    EXPECT_EQ(Box(L"b").height, 100);

    Query(ById(L"t")).Show();
    renderer.Draw(false);
    EXPECT_EQ(Box(L"b").absoluteY, 24);
    EXPECT_EQ(Box(L"b").height, 76);
}

// A child's restyle that keeps its size but changes its margins or how it grows moves it and its
// siblings: the parent is laid out again.
TEST_F(FlexLayoutTest, AChildsNewMarginsOrGrowthMoveItAndItsSiblings)
{
    StyleWith("#c { width: 200px; height: 20px; } #a { width: 40px; } #b { width: 40px; }"
              " .wide { margin-left: 30px; } .growing { flex-grow: 1; }",
              "<div id=\"c\"><div id=\"a\"></div><div id=\"b\"></div></div>");
    renderer.Draw(false);
    EXPECT_EQ(Box(L"b").absoluteX, 40);

    ById(L"a")->AddClass(L"wide");
    renderer.Draw(false);
    EXPECT_EQ(Box(L"a").absoluteX, 30);
    EXPECT_EQ(Box(L"b").absoluteX, 70);

    // SetClass also drops the class wide and with it the margin. That leaves 200 - 80 = 120 free,
    // and a, the only one that grows, takes it all: 40 + 120 = 160.
    ById(L"a")->SetClass(L"growing");
    renderer.Draw(false);
    EXPECT_EQ(Box(L"a").width, 160);
    EXPECT_EQ(Box(L"b").absoluteX, 160);
}

// A child list changed after a layout moves the siblings of the changed child though no size changed:
// a row taken from the front and appended goes last, one taken away or emptied leaves no gap, and the
// list a row moved out of closes up too.
TEST_F(FlexLayoutTest, AChangedChildListPlacesTheChildrenAgainInDocumentOrder)
{
    using Tops = std::vector<std::pair<std::wstring, float>>;
    struct Case {
        const char* change;
        std::function<void()> apply;
        Tops tops;
    };
    // The cases are built before the test loads a page, and each case then loads its own. The
    // callbacks therefore look up the elements by id when they run; an element fetched here would
    // not belong to the page under test.
    const auto list = [this] { return ById(L"list"); };
    // AppendChild and InsertBefore also accept a row that still has a parent and move it. When x
    // leaves the other list, y closes up there from 20 to 0.
    const Case cases[] = {
        {"the first row detached and appended",
         [&] { list()->AppendChild(list()->RemoveChild(ById(L"a"))); },
         {{L"box", 0}, {L"b", 20}, {L"c", 40}, {L"a", 60}}},
        {"the first row appended", [&] { list()->AppendChild(ById(L"a")); },
         {{L"box", 0}, {L"b", 20}, {L"c", 40}, {L"a", 60}}},
        {"the first row removed", [&] { list()->RemoveChild(ById(L"a")); },
         {{L"box", 0}, {L"b", 20}, {L"c", 40}}},
        {"a row of the other list inserted", [&] { list()->InsertBefore(ById(L"x"), ById(L"a")); },
         {{L"box", 0}, {L"x", 20}, {L"a", 40}, {L"b", 60}, {L"c", 80}, {L"y", 0}}},
        {"the box sized by its content emptied", [&] { ById(L"box")->RemoveAllChildren(); },
         {{L"box", 0}, {L"a", 0}, {L"b", 20}, {L"c", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        StyleWith("#list { width: 100px; height: 200px; flex-direction: column; }"
                  " #other { width: 100px; height: 200px; flex-direction: column; }"
                  " #box { flex-direction: column; flex-shrink: 0; } .r { height: 20px; flex-shrink: 0; }",
                  "<div id=\"list\"><div id=\"box\"><div class=\"r\"></div></div><div id=\"a\" class=\"r\"></div>"
                  "<div id=\"b\" class=\"r\"></div><div id=\"c\" class=\"r\"></div></div>"
                  "<div id=\"other\"><div id=\"x\" class=\"r\"></div><div id=\"y\" class=\"r\"></div></div>");
        renderer.Draw(false);
        // The box has no height of its own and is 20 high through its single row, which puts a at
        // 20. Once the box is emptied, a moves up to 0.
        EXPECT_EQ(Box(L"a").absoluteY, 20);

        c.apply();
        renderer.Draw(false);
        for (const auto& [id, top] : c.tops) {
            EXPECT_EQ(Box(id).absoluteY, top) << Utility::ConvertString(id);
        }
    }
}

TEST_F(FlexLayoutTest, OffsetsMoveAbsoluteElementsButNotRelativeOnes)
{
    StyleWith("#c { width: 300px; height: 50px; padding: 4px; }"
              " #r { position: relative; width: 10px; height: 10px; top: 10px; left: 10px; }"
              " #a { position: absolute; width: 10px; height: 10px; top: 10px; left: 15px; }",
              "<div id=\"c\"><div id=\"r\"></div><div id=\"a\"></div></div>");
    // The 4 is the container's padding alone: the offsets of 10 have no effect on a relative
    // child.
    EXPECT_EQ(Box(L"r").x, 4);
    EXPECT_EQ(Box(L"r").y, 4);
    EXPECT_EQ(Box(L"r").absoluteX, 4);
    EXPECT_EQ(Box(L"a").x, 15);
    EXPECT_EQ(Box(L"a").y, 10);
    // The containing block is the nearest relative ancestor, here none: the window.
    EXPECT_EQ(Box(L"a").absoluteX, 15);
}

// Only the child's own style changed: its container lays out just its marked children, which still
// take their offsets from their style, as page code moving a floating box relies on.
TEST_F(FlexLayoutTest, NewOffsetsMoveAnAbsoluteChildWhenNothingElseChanged)
{
    StyleWith("#c { width: 300px; height: 50px; }"
              " #a { position: absolute; width: 10px; height: 10px; top: 10px; left: 15px; }",
              "<div id=\"c\"><div id=\"a\"></div></div>");
    EXPECT_EQ(Box(L"a").absoluteX, 15);
    renderer.Draw(false);

    Query(ById(L"a")).Offset(Offset(100, 50));
    renderer.calls.clear();
    renderer.Draw(false);
    EXPECT_EQ(Box(L"a").x, 100);
    EXPECT_EQ(Box(L"a").absoluteX, 100);
    EXPECT_EQ(Box(L"a").absoluteY, 50);
    EXPECT_EQ(Box(L"a").paintedRect, Rect(100, 50, 110, 60));
    // Its old and new places.
    EXPECT_THAT(renderer.CallsStarting("BeginDraw"), testing::ElementsAre("BeginDraw 15,10,110,60"));
}

TEST_F(FlexLayoutTest, AnAbsoluteChildInAWrappedLineTakesItsMeasuredWidthThere)
{
    // The absolute child takes up room in its line here. Without it, 80 + 50 would fit in 200 and
    // b would sit beside a instead of in a second line.
    StyleWith("#c { width: 200px; flex-wrap: wrap; align-items: flex-start; } #a { width: 80px; height: 20px; }"
              " #x { position: absolute; width: 100px; height: 30px; } #b { width: 50px; height: 10px; }",
              "<div id=\"c\"><div id=\"a\"></div><div id=\"x\"></div><div id=\"b\"></div></div>");
    EXPECT_EQ(Box(L"x").width, 100);
    EXPECT_EQ(Box(L"x").height, 30);
    // 80 and 100 fill the first line, 30 thick; 50 more does not fit in 200.
    EXPECT_EQ(Box(L"b").x, 0);
    EXPECT_EQ(Box(L"b").y, 30);
    EXPECT_EQ(Box(L"a").x, 0);
    EXPECT_EQ(Box(L"a").y, 0);
}

TEST_F(FlexLayoutTest, AutoOverflowAddsAScrollbarAndLaysTheChildrenOutAgainInTheNarrowerBox)
{
    struct Case {
        std::string child;
        bool scrollbar;
        float width;
        float scrollMax;
    };
    const Case cases[] = {
        {"height: 80px;", true, 92, 30},
        {"height: 40px;", false, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        StyleWith("#c { width: 100px; height: 50px; overflow-y: auto; align-items: flex-start; }"
                  " #a { flex-grow: 1; " + c.child + " }",
                  "<div id=\"c\"><div id=\"a\"></div></div>");
        // A child 80 high in a box of 50 brings the scrollbar, 8 wide, and leaves 80 - 50 = 30 to
        // scroll; laid out again, the child grows only to 100 - 8 = 92. A child of 40 fits, so
        // there is no bar, no clipping and the full 100.
        const dom::NodeRenderState& container = Box(L"c");
        EXPECT_EQ(container.Has(NodeState::HasVerticalScrollbar), c.scrollbar);
        EXPECT_EQ(container.verticalScrollbarWidth, c.scrollbar ? 8 : 0);
        EXPECT_EQ(container.Rare().scrollTopMax, c.scrollMax);
        EXPECT_EQ(container.Has(NodeState::ClipsContent), c.scrollbar);
        EXPECT_FALSE(container.Has(NodeState::HasHorizontalScrollbar));
        EXPECT_EQ(Box(L"a").width, c.width);
    }
}

TEST_F(FlexLayoutTest, ScrollingMovesTheChildrenWithinTheClipOfTheirContainer)
{
    StyleWith("#c { width: 100px; height: 50px; overflow-y: auto; flex-direction: column; }"
              " #a { height: 40px; flex-shrink: 0; } #b { height: 40px; flex-shrink: 0; }",
              "<div id=\"c\"><div id=\"a\"></div><div id=\"b\"></div></div>");
    EXPECT_EQ(Box(L"b").absoluteY, 40);
    EXPECT_EQ(Box(L"b").paintedRect, Rect(0, 40, 92, 50));

    // The content is 80 high in a box of 50, so the requested 100 is cut to 30 at once, before the
    // next draw. That draw moves b from 40 to 10, and a to -30, of which only the lowest 10 pixels
    // lie within the clip.
    ById(L"c")->SetScrollTop(100);
    EXPECT_EQ(ById(L"c")->GetScrollTop(), 30);
    renderer.Draw(true);
    EXPECT_EQ(Box(L"b").absoluteY, 10);
    EXPECT_EQ(Box(L"b").paintedRect, Rect(0, 10, 92, 50));
    EXPECT_EQ(Box(L"a").paintedRect, Rect(0, 0, 92, 10));
}

TEST_F(FlexLayoutTest, ABoxShadowAndUnclippedOverflowGrowTheLocalBox)
{
    StyleWith("#s { width: 20px; height: 10px; box-shadow: 1px 2px 3px 4px #ff0000; }"
              " #o { width: 20px; height: 10px; } #w { width: 50px; height: 30px; flex-shrink: 0; }",
              "<div id=\"s\"></div><div id=\"o\"><div id=\"w\"></div></div>");
    const dom::NodeRenderState& shadowed = Box(L"s");
    ASSERT_TRUE(shadowed.Rare().boxShadow);
    // The shadow is the 20 by 10 box moved by 1,2 and widened by the spread of 4: left 0 + 1 - 4 =
    // -3, right 20 + 1 + 4 = 25, top -2, bottom 16. The blur of 3 adds three times its value, 9,
    // on each side, which gives -12, -11, 34 and 25. The local box has to cover all of that.
    EXPECT_EQ(shadowed.Rare().boxShadow->shadowRect, Rect(-3, -2, 25, 16));
    EXPECT_EQ(shadowed.Rare().boxShadow->blurRect, Rect(-12, -11, 34, 25));
    EXPECT_EQ(shadowed.localBox, Rect(-12, -11, 34, 25));

    const dom::NodeRenderState& outer = Box(L"o");
    // The inner box may not shrink, so it stays 50 by 30 in a parent of 20 by 10. Nothing clips
    // it, and the parent's local box grows to cover it.
    EXPECT_TRUE(outer.Has(NodeState::OverflowsBox));
    EXPECT_EQ(outer.localBox, Rect(0, 0, 50, 30));
}

}  // namespace
}  // namespace norvane::tessel::test
