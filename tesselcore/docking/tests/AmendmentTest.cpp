/*
 * Checks the sizing half of the docking utility on real laid-out pages: split counts, flex basis
 * setters, amendments after a resize, the fixed model and the sharing of a title row among its
 * tabs. Each test loads a frame of known size, builds a layout from text fragments and does its
 * checks in OnLayout, where measured sizes are available. Expected numbers follow from the frame
 * size, the 4 px resizer and the 50 px minimum per part. Where nothing should change, a snapshot
 * of the sizes is compared before and after.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/dom/Length.h"

#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using Dock = ui::MultiWndExtendUtility;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The inline-or-computed flex sizes of an element: a length basis or none, grow and shrink.
struct Flex {
    // True when the flex basis is a length. Otherwise the number in basis carries no meaning and
    // the checks leave it alone.
    bool fixed;
    float basis;
    float grow;
    float shrink;
};

Flex FlexOf(const Query& element)
{
    const Variant basis = element.Css(CssPropertyName::FlexBasis);
    return {basis.IsCssLength(), basis.GetCssLength().value, element.Css(CssPropertyName::FlexGrow).GetFloat(),
            element.Css(CssPropertyName::FlexShrink).GetFloat()};
}

// A fixed part has a length basis and neither grows nor shrinks, so its neighbour has to take up
// any change in the split's size.
void ExpectFixed(const Query& element, float basis, const char* what)
{
    const Flex flex = FlexOf(element);
    EXPECT_TRUE(flex.fixed) << what;
    EXPECT_FLOAT_EQ(flex.basis, basis) << what;
    EXPECT_EQ(flex.grow, 0) << what;
    EXPECT_EQ(flex.shrink, 0) << what;
}

// Looks only at the kind of basis, not at its number, along with grow and shrink of 1.
void ExpectFlexible(const Query& element, const char* what)
{
    const Flex flex = FlexOf(element);
    EXPECT_FALSE(flex.fixed) << what;
    EXPECT_EQ(flex.grow, 1) << what;
    EXPECT_EQ(flex.shrink, 1) << what;
}

// The parts of the top split: its element children.
Query Parts(const Query& layout)
{
    // Resizers are element children too: in a two-way split index 0 is the first part, 1 the
    // resizer and 2 the second part. The tests below index by this.
    return ui::detail::ElementChildren(layout.Children(Extend(L"container")));
}

// Layout fragments with one tab each and no size of their own, so they share the room that sized
// neighbours leave.
const std::wstring kA = Window({Item(L"a")});
const std::wstring kB = Window({Item(L"b")});
const std::wstring kC = Window({Item(L"c")});

// A split with two parts counts one along its own axis, and nested splits on that axis add to it:
// a vertical pair of two vertical pairs gives 1 + 1 + 1 = 3. A lone window gives 0.
TEST(SplitCountTest, CountsOfPartsSideBySide)
{
    struct Case {
        const char* what;
        std::wstring layout;
        int horizontal;
        int vertical;
    };
    // The last case has three windows and two resizers, five children in all. Only three-child
    // splits are counted, so it gives 0 on both axes.
    const std::vector<Case> cases = {
        {"a window container", kA, 0, 0},
        {"a horizontal pair", Split(L"horizontal", {kA, kB}), 1, 0},
        {"a pair whose left part is a pair", Split(L"horizontal", {Split(L"horizontal", {kA, kB}), kC}), 2, 0},
        {"a vertical split of a window and a pair", Split(L"vertical", {kA, Split(L"horizontal", {kB, kC})}), 1, 1},
        {"a vertical pair of vertical pairs",
         Split(L"vertical", {Split(L"vertical", {kA, kB}), Split(L"vertical", {kC, kA})}), 0, 3},
        {"a five-child split", Split(L"horizontal", {kA, kB, kC}), 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh page for each case, so that no sizes carry over from the case before.
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(c.layout);
        page.OnLayout([&](Query layout) {
            const Query top = layout.Children(Extend(L"container"));
            EXPECT_EQ(Dock::GetMaxHorizontalContainerNum(top), c.horizontal) << c.what;
            EXPECT_EQ(Dock::GetMaxVerticalContainerNum(top), c.vertical) << c.what;
        });
    }
}

// The four setters pin one side of every three-child split at 50 px per part and skip the others.
TEST(SplitCountTest, FlexBaseSettersFixOneSidePerSplit)
{
    struct Case {
        const char* what;
        std::wstring layout;
        std::function<void(Query)> set;
        // An index into Parts, so 0 is the first side and 2 the second; 1 would be the resizer.
        int fixedPart;  // -1: nothing changes
        float basis;
    };
    // The basis is 50 px for each window along the axis on the pinned side: a left part that is
    // itself a pair of two windows gets 100, a single window 50. The last two cases cover a setter
    // on the wrong axis and a split of more than three children.
    const std::vector<Case> cases = {
        {"left of a pair whose left holds two windows",
         Split(L"horizontal", {Split(L"horizontal", {kA, kB}), kC}), &Dock::SetHorizontalLeftFlexBase, 0, 100},
        {"right of a plain pair", Split(L"horizontal", {kA, kB}), &Dock::SetHorizontalRightFlexBase, 2, 50},
        {"top of a vertical pair", Split(L"vertical", {kA, kB}), &Dock::SetVerticalTopFlexBase, 0, 50},
        {"bottom of a vertical pair whose bottom is vertical",
         Split(L"vertical", {kA, Split(L"vertical", {kB, kC})}), &Dock::SetVerticalBottomFlexBase, 2, 100},
        {"a vertical setter on a horizontal pair", Split(L"horizontal", {kA, kB}), &Dock::SetVerticalTopFlexBase, -1,
         0},
        {"a five-child split", Split(L"horizontal", {kA, kB, kC}), &Dock::SetHorizontalLeftFlexBase, -1, 0},
    };
    for (const Case& c : cases) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(c.layout);
        page.OnLayout([&](Query layout) {
            c.set(layout.Children(Extend(L"container")));
            const Query parts = Parts(layout);
            // Steps over the resizers at odd indexes. The five-child split is checked at 0, 2 and
            // 4.
            for (int k = 0; k < parts.GetLength(); k += 2) {
                const Flex flex = FlexOf(parts.Eq(k));
                if (k == c.fixedPart) {
                    ExpectFixed(parts.Eq(k), c.basis, c.what);
                } else if (c.fixedPart >= 0) {
                    ExpectFlexible(parts.Eq(k), c.what);
                } else {
                    // With nothing to pin, the parts must keep what they were built with: no
                    // length basis and a grow of 1.
                    EXPECT_FALSE(flex.fixed) << c.what;
                    EXPECT_TRUE(parts.Eq(k).Css(CssPropertyName::FlexGrow).GetFloat() == 1) << c.what;
                }
            }
        });
    }
}

// Of a pair whose first part has a length basis of 120 px and a 300 px box, the first keeps 300 px.
TEST(SplitAmendmentTest, APairKeepsThePartThatHadALengthBasisFixed)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(kA);
    // Rebuilt and changed in one task, so that the first layout pass sees the growing first part.
    page.WithExtend([](ui::MultiWndExtend& control, const DocumentHandle& document) {
        // The sizes leave room on purpose: 1000 - 4 - 120 - 696 = 180. With the grow set below,
        // the first part takes all of it and is laid out at 300, which tells its box apart from
        // its basis.
        control.Config(Split(L"horizontal", {Window({Item(L"a")}, L",\"size\":120"), Window({Item(L"b")}, L",\"size\":696")}));
        Query(document, L".tessel-ui-multiwnd-extend-container-horizontal")
            .Children(Extend(L"container"))
            .Eq(0)
            .Css(CssPropertyName::FlexGrow, 1.0f);
    });
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        ASSERT_EQ(parts.Eq(0).Width(), 300);
        // The part has to be pinned at its laid-out 300, not at the basis of 120 it came with.
        Dock::AmendContainerHorizontal(parts.Eq(0));
        ExpectFixed(parts.Eq(0), 300, "the first part");
        ExpectFlexible(parts.Eq(2), "its neighbour");
        // The amendment works on a part and the resizer after it. The last part has none, so this
        // call must leave it flexible.
        Dock::AmendContainerHorizontal(parts.Eq(2));
        ExpectFlexible(parts.Eq(2), "a part without a resizer after it is left alone");
    });
}

// The neighbour must be able to give up what the squeezed part lacks without falling below its own
// minimum.
TEST(SplitAmendmentTest, AContractionPushesAPartBackToItsMinimumOnlyWhenTheNeighbourHasRoom)
{
    struct Case {
        int frame;
        int lower;
        bool pushed;
    };
    // Both frames leave the upper part 30 px: 434 - 4 - 400 and 74 - 4 - 40. Reaching 50 takes 20
    // px from the lower part, which 400 can spare, while 40 would drop to 20.
    for (const Case& c : {Case{434, 400, true}, Case{74, 40, false}}) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(600, c.frame));
        page.BuildExtend(Split(L"vertical", {kA, Window({Item(L"b")}, L",\"size\":" + std::to_wstring(c.lower))}));
        page.OnLayout([&](Query layout) {
            const Query parts = Parts(layout);
            ASSERT_EQ(parts.Eq(0).Height(), 30);
            // Taken before the call, so that the case without a push can show that no size was
            // touched.
            const std::string before = LayoutPage::Sizes(layout);
            Dock::InnerVerticalContraction(parts.Eq(0), 0);
            if (c.pushed) {
                ExpectFixed(parts.Eq(0), 50, "the squeezed part");
                ExpectFlexible(parts.Eq(2), "its neighbour");
            } else {
                EXPECT_EQ(LayoutPage::Sizes(layout), before);
            }
        });
    }
}

TEST(SplitAmendmentTest, TheFixedModelPinsOnlyElementsWithoutALengthBasis)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {Window({Item(L"a")}, L",\"size\":300"), kB}));
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        // Both parts go in with one call, so the choice between them has to be made per element.
        // The first has a length basis of 300 and gets no width or height; the second is pinned at
        // its box, 1000 - 4 - 300 = 696 wide and 600 high.
        Dock::ToFixedModel(parts.Eq(0).Add(parts.Eq(2)));
        EXPECT_TRUE(parts.Eq(0).Css(CssPropertyName::Width).IsNull());
        EXPECT_TRUE(parts.Eq(0).Css(CssPropertyName::Height).IsNull());
        EXPECT_FLOAT_EQ(parts.Eq(2).Css(CssPropertyName::Width).GetCssLength().value, 696);
        EXPECT_FLOAT_EQ(parts.Eq(2).Css(CssPropertyName::Height).GetCssLength().value, 600);
    });
}

// Body 800 high, the split 700, one resizer of 4, the lower pane length-based at 500.
TEST(SplitAmendmentTest, TheVerticalAmendmentSizesTheFramesAndKeepsTheLowerPaneWithinItsLimit)
{
    PageHarness::Settings settings;
    settings.height = 800;
    LayoutPage page(settings);
    ASSERT_TRUE(page.LoadFrame(1000, 700));
    page.BuildExtend(Split(L"vertical", {kA, Window({Item(L"b")}, L",\"size\":500")}));
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        ASSERT_EQ(parts.Eq(1).Height(), 4);
        // The resizer is passed, not a pane; the amendment finds the panes on both sides of it.
        Dock::AmendVerticalLayout(parts.Eq(1), 1);
        EXPECT_FLOAT_EQ(layout.Css(CssPropertyName::Height).GetCssLength().value, 730) << "the main frame";
        ExpectFlexible(parts.Eq(0), "the upper pane");
        // 500 is under the limit of 700 - 4 - 50 = 646, so the lower pane keeps its size.
        ExpectFixed(parts.Eq(2), 500, "the lower pane");
    });
    // A lower pane of 680 leaves the upper 16: the limit min(730 - 50, 646) holds it at 646.
    page.Act([](const DocumentHandle& document) {
        // Drops the height of 730 that the first amendment set. With it still in place the second
        // layout would leave the upper pane 46 px instead of the 16 asserted below.
        Query(document, L".main-frame").Css(CssPropertyName::Height, Variant());
    });
    page.BuildExtend(Split(L"vertical", {kA, Window({Item(L"b")}, L",\"size\":680")}));
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        ASSERT_EQ(parts.Eq(0).Height(), 16);
        Dock::AmendVerticalLayout(parts.Eq(1), 1);
        // Of the two limits, 680 and 646, the smaller one holds; 646 leaves the upper pane its 50
        // px beside the resizer in a split of 700.
        ExpectFixed(parts.Eq(2), 646, "the lower pane at the parent's bound");
    });
}

// An amendment called on a resizer of the other axis must do nothing. Both directions are tried,
// the vertical amendment on a horizontal split and then the reverse, each against a snapshot.
TEST(SplitAmendmentTest, EachAmendmentLeavesTheOtherAxisAlone)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {kA, Window({Item(L"b")}, L",\"size\":500")}));
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        const std::string before = LayoutPage::Sizes(layout);
        Dock::AmendVerticalLayout(parts.Eq(1), 1);
        EXPECT_EQ(LayoutPage::Sizes(layout), before);
    });
    page.BuildExtend(Split(L"vertical", {kA, Window({Item(L"b")}, L",\"size\":300")}));
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        const std::string before = LayoutPage::Sizes(layout);
        Dock::AmendHorizontalLayout(parts.Eq(1), 1);
        EXPECT_EQ(LayoutPage::Sizes(layout), before);
    });
}

// A left pane of 30 beside a length-based right pane: the left gets 50 px and flexes, the right is
// held to min(body 1000 - 50, round(1000 - 4 - 50)) = 946.
TEST(SplitAmendmentTest, TheHorizontalAmendmentGivesATooNarrowLeftPaneFiftyPixels)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {kA, Window({Item(L"b")}, L",\"size\":966")}));
    page.OnLayout([](Query layout) {
        const Query parts = Parts(layout);
        // 1000 - 4 - 966 = 30, below the minimum, which is what sets off the correction.
        ASSERT_EQ(parts.Eq(0).Width(), 30);
        Dock::AmendHorizontalLayout(parts.Eq(1), 1);
        ExpectFlexible(parts.Eq(0), "the left pane");
        // The width is set even though the pane flexes. With the right pane at 946 and the resizer
        // at 4, these 50 px fill the 1000 exactly.
        EXPECT_FLOAT_EQ(parts.Eq(0).Css(CssPropertyName::Width).GetCssLength().value, 50);
        ExpectFixed(parts.Eq(2), 946, "the right pane");
    });
}

// A row of the frame's width holding the tabs; the first tab is the selected one.
TEST(TabsLayoutTest, RowsShareTheirWidthAmongTheirTabs)
{
    struct Case {
        int width;
        int tabs;
        float tabWidth;
        float margin;
        // Per tab: close shown, close with the shadow class, right shadow shown.
        std::vector<std::vector<bool>> looks;
    };
    // In the table the margin is a tenth of the tab width, 9.8 for 98 and 7 for 70, but 6 for 28
    // and 10 for 250. At 98 px every tab shows its close button; at 70 and 28 only the selected
    // one does, and the others show the right shadow instead. Five tabs of 28 px need 140 and
    // overflow their row of 100. A lone tab takes the whole row.
    const std::vector<Case> cases = {
        {420, 4, 98, 9.8f, {{true, true, false}, {true, true, false}, {true, true, false}, {true, true, false}}},
        {300, 4, 70, 7, {{true, true, false}, {false, false, true}, {false, false, true}, {false, false, true}}},
        {100, 5, 28, 6,
         {{true, false, false}, {false, false, true}, {false, false, true}, {false, false, true}, {false, false, true}}},
        {250, 1, 250, 10, {{true, true, false}}},
    };
    for (const Case& c : cases) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(c.width, 300));
        std::vector<std::wstring> items;
        for (int k = 0; k < c.tabs; ++k) {
            items.push_back(Item(L"t" + std::to_wstring(k)));
        }
        page.BuildExtend(Window(items));
        page.OnLayout([&](Query layout) {
            Query rows = layout.Find(Extend(L"panel-title-top"));
            // The shares are computed from the row's width, so a row that does not fill the frame
            // would make the expected numbers meaningless.
            ASSERT_EQ(rows.Width(), c.width);
            Dock::TabsLayoutChange(rows);
            const Query tabs = rows.Find(Extend(L"panel-title-item"));
            for (int k = 0; k < c.tabs; ++k) {
                const Query tab = tabs.Eq(k);
                // Width, tab count and tab index name the failing case, as all cases run through
                // the same checks.
                const std::string what = std::to_string(c.width) + " / " + std::to_string(c.tabs) + " tab " + std::to_string(k);
                EXPECT_FLOAT_EQ(tab.Css(CssPropertyName::Width).GetCssLength().value, c.tabWidth) << what;
                EXPECT_FLOAT_EQ(tab.Find(Extend(L"panel-title-item-label")).Css(CssPropertyName::MarginLeft).GetCssLength().value,
                                c.margin)
                    << what;
                const Query close = tab.Find(Extend(L"panel-title-item-close"));
                EXPECT_EQ(!close.IsDisplayNone(), c.looks[k][0]) << what;
                EXPECT_EQ(close.HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-close-shadow"), c.looks[k][1]) << what;
                EXPECT_EQ(!tab.Find(Extend(L"panel-title-item-right-shadow")).IsDisplayNone(), c.looks[k][2]) << what;
            }
            // A lone tab has no neighbour to be set apart from, so it has no separator and is not
            // marked as selected, neither on the tab nor on its label.
            if (c.tabs == 1) {
                EXPECT_TRUE(tabs.Find(Extend(L"panel-title-item-right-separator")).IsDisplayNone());
                EXPECT_FALSE(tabs.HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-select"));
                EXPECT_FALSE(tabs.Find(Extend(L"panel-title-item-label"))
                                 .HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-label-active"));
            }
        });
    }
}

}  // namespace
}  // namespace norvane::tessel::test
