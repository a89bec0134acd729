/*
 * Calls ProcessInsertWindow with hand-built hit results, so each zone number is tested without
 * moving a pointer, and then reads the changed layout back from the page. A test loads a frame,
 * builds a layout, usually gives the panel to be hit the id "hit", and calls Insert. The id has to
 * be set before Insert, which looks the target up inside the frame. Where an insertion must be
 * refused, the frame is dumped as text before and after and the two texts must match.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "LayoutPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using Dock = ui::MultiWndExtendUtility;
using cssom::CssPropertyName;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The page's factory gives the window of item "a" the id "w-a", which is why the tests look for
// "#w-a" and "#w-b".
const std::wstring kA = Window({Item(L"a")});
const std::wstring kB = Window({Item(L"b")});

// A dragged tab "n" with its window "#w-n", detached, the window's config as given.
struct Dragged {
    Query tab;
    Query window;
};

// The config travels as data on the window element, not on the tab, and is an empty string when
// the caller gives none. The tab's markup is written out by hand because no layout has built it;
// its label "n" is what the joining test later finds in the title.
Dragged MakeDragged(const std::wstring& config = std::wstring())
{
    Query tab(std::wstring(L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item\">"
                           L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-label\">n</div>"
                           L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-close\">"
                           L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-close-img\"></div></div></div>"));
    Query window(std::wstring(L"<div id=\"w-n\" class=\"window\"></div>"));
    window.Data(L"tessel-ui-multiwnd-extend-config", Variant(config));
    return {tab, window};
}

// Inserts a new tab at the zone over the target the selector names inside the main frame ("" for
// the main frame itself); the result.
bool Insert(LayoutPage& page, int zone, const std::wstring& target, const std::wstring& config = std::wstring(),
            bool withContent = true)
{
    // Starts as false, so an Act that never ran the callback would read as a refused insertion.
    bool inserted = false;
    page.Act([&](const DocumentHandle& shown) {
        // The callback's handle is const, so a local copy of it is passed on.
        ObjectLocalPtr<dom::Document> document = shown;
        Query frame(shown, L".main-frame");
        Dragged dragged = MakeDragged(config);
        // Without content the tab is still passed and just the window is an empty Query, so a
        // refusal comes down to the missing window.
        Query content = withContent ? dragged.window : Query();
        Dock::HitTestWindowResult result;
        result.iHitType = zone;
        // Eq(0) keeps the first match, so a selector that fits several panels still gives a single
        // target.
        result.qTarget = target.empty() ? frame : frame.Find(target).Eq(0);
        inserted = Dock::ProcessInsertWindow(document, dragged.tab, content, result, frame);
    });
    return inserted;
}

// The ids of the windows of the top split's parts, "|" for a resizer.
std::string Order(LayoutPage& page)
{
    std::string order;
    page.OnLayout([&](Query layout) {
        // Starts from the container directly under the layout; its children are the parts and the
        // resizers between them.
        Query split = layout.Children(Extend(L"container"));
        // After a lone window has been split, the top container can still be the window's own,
        // with the split inside it. The split is then looked for below, in either direction, and
        // the first one found is read.
        if (split.HasClass(L"tessel-ui-multiwnd-extend-container-window")) {
            split = split.Find(Extend(L"container-vertical")).Add(split.Find(Extend(L"container-horizontal"))).Eq(0);
        }
        for (const Query::NodeHandle& child : ui::detail::ElementChildren(split).Get()) {
            const Query part(child);
            if (part.HasClass(L"tessel-ui-multiwnd-extend-resizer")) {
                order += "|";
                continue;
            }
            // Find reaches windows at any depth, so a part that is itself a split of a and b adds
            // "ab" with no "|" of its own. An outer insertion before it therefore reads "n|ab".
            for (const Query::NodeHandle& window : part.Find(L".window").Get()) {
                // Drops the "w-" prefix, so "w-a" adds "a". An id shorter than two characters
                // would make substr throw.
                order += Utility::ConvertString(Query(window).Attr(L"id").substr(2));
            }
        }
    });
    return order;
}

// Zones 2 to 5 split the hit panel and put the new part above, right, below and left of it in that
// order. Zones 7 to 10 do the same around the whole layout, but in the order top, left, right,
// bottom, so the two ranges do not run parallel.
TEST(InsertionTest, EachZonePutsTheNewPartOnItsSide)
{
    struct Case {
        int zone;
        const wchar_t* target;  // "#w-a": the panel of a; "": the layout
        std::string order;
        const wchar_t* kind;
    };
    const std::vector<Case> cases = {
        {2, L"#w-a", "n|a", L"container-vertical"},   {3, L"#w-a", "a|n", L"container-horizontal"},
        {4, L"#w-a", "a|n", L"container-vertical"},   {5, L"#w-a", "n|a", L"container-horizontal"},
        {7, L"", "n|ab", L"container-vertical"},      {8, L"", "n|ab", L"container-horizontal"},
        {9, L"", "ab|n", L"container-horizontal"},    {10, L"", "ab|n", L"container-vertical"},
    };
    for (const Case& c : cases) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        // The outer zones start from two windows, so that the order shows whether the new part
        // went outside both: "n|ab" is right, while "a|n|b" would mean it landed between them.
        page.BuildExtend(c.zone >= 7 ? Split(L"horizontal", {kA, kB}) : kA);
        std::wstring target = c.target;
        // The case's selector just tells a panel hit from a layout hit. The target passed on is
        // the panel, not the window "#w-a" inside it, so the first panel gets an id of its own.
        if (!target.empty()) {
            page.OnLayout([](Query layout) { layout.Find(Extend(L"panel")).Eq(0).Attr(L"id", L"hit"); });
            target = L"#hit";
        }
        ASSERT_TRUE(Insert(page, c.zone, target)) << c.zone;
        if (c.zone < 7) {
            EXPECT_EQ(Order(page), c.order) << c.zone;
            EXPECT_EQ(page.Count(Extend(c.kind)), 1) << c.zone;
        } else {
            page.OnLayout([&](Query layout) {
                const Query split = layout.Children(Extend(L"container"));
                // A failing ASSERT leaves the lambda alone, not the test, so the checks on "#w-n"
                // below still run.
                ASSERT_EQ(split.GetLength(), 1) << c.zone;
                // An outer insertion must make the new split the layout's direct child, so the
                // class is checked on that child rather than searched for further down.
                EXPECT_TRUE(split.HasClass(std::wstring(L"tessel-ui-multiwnd-extend-") + c.kind)) << c.zone;
                std::string order;
                for (const Query::NodeHandle& child : ui::detail::ElementChildren(split).Get()) {
                    const Query part(child);
                    if (part.HasClass(L"tessel-ui-multiwnd-extend-resizer")) {
                        order += "|";
                    }
                    for (const Query::NodeHandle& window : part.Find(L".window").Get()) {
                        order += Utility::ConvertString(Query(window).Attr(L"id").substr(2));
                    }
                }
                EXPECT_EQ(order, c.order) << c.zone;
            });
        }
        // Whatever the zone, the new panel must end up focused, with its tab in the grow state and
        // exactly one change element inside.
        page.OnShown(L"#w-n", [&](Query window) {
            const Query panel = window.Closest(Extend(L"panel"));
            EXPECT_TRUE(panel.IsFocus()) << c.zone;
            EXPECT_TRUE(panel.Find(Extend(L"panel-title-item")).HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-grow"));
            EXPECT_EQ(panel.Find(L".multiwnd-extend-resize-custom").GetLength(), 1) << c.zone;
        });
    }
}

// Splits need 100 px along their axis; the new part takes half, rounded away from zero.
TEST(InsertionTest, APanelSplitNeedsOneHundredPixelsAndGivesTheNewPartHalf)
{
    struct Case {
        int zone;
        int width;
        int height;
        bool inserted;
        // Read for the inserted cases alone; the refused ones hold 0 as a filler.
        float basis;
    };
    // The limit is met at exactly 100 and missed at 99, measured along the split's axis: zone 4 is
    // refused at 400 x 99 because the height counts there. The height 301 shows the rounding, as
    // half of it is 150.5 and the new part gets 151.
    const std::vector<Case> cases = {
        {3, 99, 300, false, 0}, {3, 100, 300, true, 50}, {5, 100, 300, true, 50},
        {2, 400, 301, true, 151}, {4, 400, 99, false, 0},
    };
    for (const Case& c : cases) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(c.width, c.height));
        page.BuildExtend(kA);
        page.OnLayout([](Query layout) { layout.Find(Extend(L"panel")).Attr(L"id", L"hit"); });
        // Structure and sizes are taken together, so a refusal that merely touched a flex value
        // would still be noticed.
        const std::string before = page.Dump(L".main-frame") + page.SizesOf(L".main-frame");
        EXPECT_EQ(Insert(page, c.zone, L"#hit"), c.inserted) << c.zone << " at " << c.width << " x " << c.height;
        if (!c.inserted) {
            EXPECT_EQ(page.Dump(L".main-frame") + page.SizesOf(L".main-frame"), before) << "nothing changed";
            // A refused insertion leaves no "#w-n" to examine.
            continue;
        }
        page.OnShown(L"#w-n", [&](Query window) {
            // The flex values sit on the panel's parent, the part that takes its place in the
            // split, and not on the panel.
            const Query part = window.Closest(Extend(L"panel")).Parent(L"");
            const Variant basis = part.Css(CssPropertyName::FlexBasis);
            EXPECT_FLOAT_EQ(basis.GetCssLength().value, c.basis) << c.zone;
            // With grow and shrink at 0 the part keeps its basis, and the old part has to take up
            // any change in room.
            EXPECT_EQ(part.Css(CssPropertyName::FlexGrow).GetFloat(), 0);
            EXPECT_EQ(part.Css(CssPropertyName::FlexShrink).GetFloat(), 0);
        });
    }
}

// A vertical split of two windows counts 1, 100 > 50; with its lower part split again it counts 2.
TEST(InsertionTest, AnOuterSplitNeedsMoreThanFiftyPixelsPerPartInHalfTheLayout)
{
    // Half of the height 200 is 100. At a count of 1 the need is more than 50 and the insertion
    // goes through; at a count of 2 it is more than 100, which 100 itself does not meet, so it is
    // refused.
    for (const bool deeper : {false, true}) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(400, 200));
        page.BuildExtend(Split(L"vertical", {kA, deeper ? Split(L"vertical", {kB, Window({Item(L"c")})}) : kB}));
        const std::string before = page.Dump(L".main-frame") + page.SizesOf(L".main-frame");
        EXPECT_EQ(Insert(page, 7, L""), !deeper);
        if (deeper) {
            EXPECT_EQ(page.Dump(L".main-frame") + page.SizesOf(L".main-frame"), before);
            continue;
        }
        page.OnShown(L"#w-a", [](Query window) {
            // The old split is now the lower half, so its own container carries the other 100 px.
            const Query old = window.Closest(Extend(L"container-vertical"));
            EXPECT_FLOAT_EQ(old.Css(CssPropertyName::FlexBasis).GetCssLength().value, 100);
        });
    }
}

// When the new part goes to the right of a horizontal pair, the pair's right window is pinned and
// its left window stays flexible, so the left one takes up the change in width. The basis is
// compared by its number alone; its unit is not checked.
TEST(InsertionTest, AnOuterRightSplitFixesTheOldPairsRightWindow)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    page.BuildExtend(Split(L"horizontal", {kA, kB}));
    ASSERT_TRUE(Insert(page, 9, L""));
    page.OnShown(L"#w-b", [](Query window) {
        const Query right = window.Closest(Extend(L"container"));
        EXPECT_FLOAT_EQ(right.Css(CssPropertyName::FlexBasis).GetCssLength().value, 50);
        EXPECT_EQ(right.Css(CssPropertyName::FlexGrow).GetFloat(), 0);
        // "#w-a" is no ancestor of "#w-b", so the search climbs to the body and starts down again
        // from there.
        const Query left = Query(window.ClosestEx(L"body"), L"#w-a").Closest(Extend(L"container"));
        EXPECT_FALSE(left.Css(CssPropertyName::FlexBasis).IsCssLength());
        EXPECT_EQ(left.Css(CssPropertyName::FlexGrow).GetFloat(), 1);
    });
}

TEST(InsertionTest, JoiningAPanelPutsTheTabLastSelectedAndShowsTheTitle)
{
    LayoutPage page;
    ASSERT_TRUE(page.LoadFrame(1000, 600));
    // The first tab's config asks for a hidden title, which must not keep the title hidden once a
    // tab joins.
    page.BuildExtend(Window({Item(L"a", L"{\"showTitle\":false}"), Item(L"b")}));
    page.Act([](const DocumentHandle& document) {
        // Hides the title and marks the second tab as grown by hand, so that the checks below
        // prove the join undid both rather than finding them unset from the start.
        Query(document, L".tessel-ui-multiwnd-extend-panel-title").Hide();
        Query(document, L".tessel-ui-multiwnd-extend-panel-title-item").Eq(1).AddClass(L"tessel-ui-multiwnd-extend-panel-title-item-grow");
        Query(document, L".tessel-ui-multiwnd-extend-panel").Attr(L"id", L"hit");
    });
    // Zone 6 adds the tab to the hit panel instead of splitting anything.
    ASSERT_TRUE(Insert(page, 6, L"#hit"));
    page.OnShown(L"#hit", [](Query panel) {
        const Query tabs = panel.Find(Extend(L"panel-title-item"));
        ASSERT_EQ(tabs.GetLength(), 3);
        EXPECT_EQ(tabs.Eq(2).Find(Extend(L"panel-title-item-label")).Text(), L"n");
        EXPECT_TRUE(tabs.Eq(2).HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-select"));
        EXPECT_FALSE(tabs.HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-grow"));
        // Tabs and windows run in step: the third tab belongs to the third window, which must be
        // the visible one.
        const Query windows = ui::detail::ElementChildren(panel.Find(Extend(L"panel-content")));
        ASSERT_EQ(windows.GetLength(), 3);
        EXPECT_EQ(windows.Eq(2).Attr(L"id"), L"w-n");
        EXPECT_FALSE(windows.Eq(2).IsDisplayNone());
        EXPECT_TRUE(windows.Eq(0).IsDisplayNone());
        EXPECT_FALSE(panel.Find(Extend(L"panel-title")).IsDisplayNone());
        EXPECT_TRUE(panel.IsFocus());
    });
}

TEST(InsertionTest, OnlyTheLiteralFalseHidesTheNewPanelsTitle)
{
    for (const bool literal : {true, false}) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(kA);
        page.OnLayout([](Query layout) { layout.Find(Extend(L"panel")).Attr(L"id", L"hit"); });
        // The config reaches the insertion as the dragged window's data. The JSON value false
        // hides the title, while the string "false" leaves it shown.
        ASSERT_TRUE(Insert(page, 5, L"#hit", literal ? L"{\"showTitle\":false}" : L"{\"showTitle\":\"false\"}"));
        page.OnShown(L"#w-n", [&](Query window) {
            EXPECT_EQ(window.Closest(Extend(L"panel")).Find(Extend(L"panel-title")).IsDisplayNone(), literal);
        });
    }
}

// Nothing dragged, or a zone that is none of 2 to 10: false and nothing changes.
TEST(InsertionTest, NoContentOrNoZoneInsertsNothing)
{
    struct Case {
        int zone;
        bool withContent;
    };
    // The first case has a valid zone and lacks just the content. The others have content and lie
    // outside the range, on both sides of it.
    for (const Case& c : {Case{3, false}, Case{0, true}, Case{1, true}, Case{11, true}}) {
        LayoutPage page;
        ASSERT_TRUE(page.LoadFrame(1000, 600));
        page.BuildExtend(kA);
        page.OnLayout([](Query layout) { layout.Find(Extend(L"panel")).Attr(L"id", L"hit"); });
        const std::string before = page.Dump(L".main-frame");
        EXPECT_FALSE(Insert(page, c.zone, L"#hit", L"", c.withContent)) << c.zone;
        EXPECT_EQ(page.Dump(L".main-frame"), before) << c.zone;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
