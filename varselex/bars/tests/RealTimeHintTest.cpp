/*
 * Checks how hint boxes behave over time: the slide, the stacking, the wait, the fade, and what
 * hovering, closing and ticking change. A test shows a box, moves the virtual clock by exact
 * amounts and reads the box back from the document, so the numbers follow one timeline: ticks of
 * 20 ms, ten for the slide, a wait of 5000 ms and ten ticks for the fade. The fixture also
 * collects broadcasts from the data service, under a group it removes again. The last tests use
 * documents without a window, where no timer runs, and look at the state and lifetime of the
 * boxes.
 */
#include "HintPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/TestHooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using std::chrono::milliseconds;

// The resting place of the newest box on the 1000 x 700 body.
const Rect kNewest(625, 572, 995, 660);

class RealTimeHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody());
        // The handler captures this fixture and the service is held through a shared pointer, so
        // the group must be removed in TearDown, or a later broadcast could reach a destroyed
        // test.
        service->SetBroadcastEventHandler(kGroup, [this](const std::wstring& name, const std::wstring& message) {
            broadcasts.push_back(Utility::ConvertString(name + L" " + message));
        });
    }
    void TearDown() override { service->RemoveGroup(kGroup); }

    // Whether the window has any timer left.
    bool TimersLeft() { return TestHooks::GetEarliestTimer(page.window()).has_value(); }

    // The background alpha of the box of the title, inline or from the theme; -1 without the box.
    float Alpha(const std::wstring& title)
    {
        // Also stays -1 when the style gives no colour, so a comparison with a real alpha fails
        // instead of passing by chance.
        float alpha = -1;
        page.Act([&](const ObjectLocalPtr<dom::Document>& document) {
            const Variant colour = HintPage::BoxOf(document, title).Css(cssom::CssPropertyName::BackgroundColor);
            alpha = colour.IsColor() ? colour.GetColor().a : -1;
        });
        return alpha;
    }

    // Moves the pointer onto the box of the title, near its left edge, which shows while it slides in.
    void Hover(const std::wstring& title)
    {
        // The box must have made at least one tick: at its start of 1005 the point would lie right
        // of the body. After three ticks the left edge is 891 and the pointer goes to 911, 616.
        const Rect box = page.Placed(title);
        page.MouseMove(box.left + 20, (box.top + box.bottom) / 2);
    }
    // Far left of the boxes, which rest at 625 and come in from the right, so the move counts as
    // leaving.
    void PointerAway() { page.MouseMove(100, 100); }

    static constexpr const wchar_t* kGroup = L"real-time-hint-test";
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    std::vector<std::string> broadcasts;
    HintPage page;
};

TEST_F(RealTimeHintTest, ABoxSlidesInFromBeyondTheRightEdgeInTenTicks)
{
    page.Show(L"a");
    EXPECT_EQ(page.Placed(L"a"), Rect(1005, 572, 1375, 660));
    // The start is 380 right of the resting place and each tick covers a tenth of it, 38 pixels:
    // 1005 - 38 = 967, then 929, down to 625. The small tolerance below allows for the float sums
    // on the way; the final place is compared exactly.
    const float lefts[] = {967, 929, 891, 853, 815, 777, 739, 701, 663, 625};
    for (int tick = 0; tick < 10; ++tick) {
        page.Advance(milliseconds(20));
        const Rect placed = page.Placed(L"a");
        EXPECT_NEAR(placed.left, lefts[tick], 0.01) << tick + 1;
        EXPECT_EQ(placed.top, 572) << tick + 1;
    }
    EXPECT_EQ(page.Placed(L"a"), kNewest);
    // Fifty more tick lengths must not move the box: the slide stops at its target.
    page.Advance(milliseconds(1000));
    EXPECT_EQ(page.Placed(L"a"), kNewest);
}

TEST_F(RealTimeHintTest, BoxesStackUpwardNinetyThreePixelsApartAndASixthPushesTheOldestOut)
{
    for (const wchar_t* title : {L"1", L"2", L"3", L"4", L"5"}) {
        page.Show(title);
        // Lets each slide end before the next box comes. All five are shown within 1500 ms, well
        // before the first would begin to fade at 5200, so none is missing for that reason.
        page.Advance(milliseconds(300));
    }
    // A box is 88 high and the next begins 93 above it, which leaves a gap of 5. The fifth has its
    // top at 572 - 4 * 93 = 200.
    EXPECT_THAT(page.Tops({L"5", L"4", L"3", L"2", L"1"}), ElementsAre(572, 479, 386, 293, 200));
    page.Show(L"6");
    // The clock has not moved since the sixth box was shown, so the oldest was removed and the
    // others lifted within Show itself, not by a timer.
    EXPECT_EQ(page.Count(), 5);
    EXPECT_TRUE(page.Placed(L"1").IsEmpty()) << "removed at once";
    EXPECT_THAT(page.Tops({L"6", L"5", L"4", L"3", L"2"}), ElementsAre(572, 479, 386, 293, 200));
    // The lift changes only the top of the older box, while the new one waits at its start beyond
    // the edge.
    EXPECT_EQ(page.Placed(L"5").left, 625);
    EXPECT_EQ(page.Placed(L"6").left, 1005);
}

TEST_F(RealTimeHintTest, ABoxShownDuringAnotherSlideLiftsItAtOnceWhileItsSlideGoesOn)
{
    page.Show(L"older");
    // Five ticks: 1005 - 5 * 38 = 815, halfway through the slide.
    page.Advance(milliseconds(100));
    const float left = page.Placed(L"older").left;
    EXPECT_NEAR(left, 815, 0.01);
    page.Show(L"newer");
    // The top jumps by 93 to 479 with no time passed, and the left stays where the slide had
    // brought it.
    EXPECT_EQ(page.Placed(L"older").top, 479);
    EXPECT_EQ(page.Placed(L"older").left, left);
    // The next tick must go on from 815 to 777 and keep the new top: a tick that wrote the old
    // target back would drop the box to 572 again.
    page.Advance(milliseconds(20));
    EXPECT_NEAR(page.Placed(L"older").left, 777, 0.01);
    EXPECT_EQ(page.Placed(L"older").top, 479);
    // Together with the 20 ms before, this gives the newer box its ten ticks; the older one
    // finished its own earlier.
    page.Advance(milliseconds(180));
    EXPECT_EQ(page.Placed(L"older"), Rect(625, 479, 995, 567));
    EXPECT_EQ(page.Placed(L"newer"), kNewest);
}

// Shown at 0: in place at 200, the wait to 5200, ten fading ticks to 5400.
TEST_F(RealTimeHintTest, ABoxHoldsFiveSecondsThenFadesItsBackgroundAndRemovesItself)
{
    page.Show(L"a");
    page.Advance(milliseconds(200));
    EXPECT_EQ(Alpha(L"a"), 1) << "the theme's opaque background before the fade";
    // The clock is at 5200, where the wait ends. The first fading tick comes 20 ms later, so the
    // background is still opaque.
    page.Advance(milliseconds(5000));
    EXPECT_EQ(page.Placed(L"a"), kNewest);
    EXPECT_EQ(Alpha(L"a"), 1) << "the fade begins with its first tick";
    // The box is held to read its last alpha once it is gone.
    Query held;
    // At the tenth tick the box leaves the document and BoxOf would no longer find it. The held
    // query still reaches the element, so its alpha of 0 can be read.
    page.Act([&](const ObjectLocalPtr<dom::Document>& document) { held = HintPage::BoxOf(document, L"a"); });
    for (int tick = 1; tick <= 10; ++tick) {
        page.Advance(milliseconds(20));
        page.Act([&](const ObjectLocalPtr<dom::Document>&) {
            // The fade writes a whole colour, so red, green and blue are checked as well: only the
            // alpha may fall, by 0.1 a tick, for example to 0.7 at the third.
            const Color colour = held.Css(cssom::CssPropertyName::BackgroundColor).GetColor();
            EXPECT_NEAR(colour.a, 1 - 0.1 * tick, 1e-5) << tick;
            // The theme's background with its alpha lowered.
            EXPECT_EQ(std::lround(colour.r * 255), 0x22) << tick;
            EXPECT_EQ(std::lround(colour.g * 255), 0x30) << tick;
            EXPECT_EQ(std::lround(colour.b * 255), 0x3E) << tick;
        });
        // The box goes in the same tick that brings its alpha to 0, not one tick later.
        EXPECT_EQ(page.Count(), tick < 10 ? 1 : 0) << tick;
    }
    // The held query is emptied inside Act, on the window thread, where it was filled and read.
    page.Act([&](const ObjectLocalPtr<dom::Document>&) { held = Query(); });
    EXPECT_FALSE(TimersLeft());
}

TEST_F(RealTimeHintTest, HoveringHoldsTheBoxAndLeavingStartsAFreshWait)
{
    page.Show(L"a");
    // The slide ended at 200, so the pointer comes in the middle of the wait that would end at
    // 5200.
    page.Advance(milliseconds(1000));
    Hover(L"a");
    // The clock reaches 11000, far beyond the end of that wait, so an opaque box shows that
    // entering stopped it.
    page.Advance(milliseconds(10000));
    EXPECT_EQ(page.Placed(L"a"), kNewest);
    EXPECT_EQ(Alpha(L"a"), 1);
    PointerAway();
    // One millisecond short of a full wait since the leave: time waited before the hover must not
    // count.
    page.Advance(milliseconds(4999));
    EXPECT_EQ(Alpha(L"a"), 1) << "a full wait from the leave";
    // 4999 + 21 = 5020, the wait and one fading tick, which gives 0.9. The next 180 ms are the
    // other nine ticks.
    page.Advance(milliseconds(21));
    EXPECT_NEAR(Alpha(L"a"), 0.9, 1e-5);
    page.Advance(milliseconds(180));
    EXPECT_EQ(page.Count(), 0);
    EXPECT_FALSE(TimersLeft());
}

// Each leave starts a wait and the end of the slide starts one: only one fade may follow, and no timer
// may outlive the box.
TEST_F(RealTimeHintTest, EnteringAndLeavingDuringTheSlideLeavesOneFadeAndNoTimerBehind)
{
    page.Show(L"a");
    // Three of the ten ticks have run, so the left edge is at 891 and the box can be reached by
    // the pointer.
    page.Advance(milliseconds(60));
    Hover(L"a");
    PointerAway();
    // The leave at 60 starts a wait to 5060, the end of the slide at 200 one to 5200. The clock is
    // now at 5200 and the alpha is still 1, so the earlier wait was replaced.
    page.Advance(milliseconds(140 + 5000));
    EXPECT_EQ(Alpha(L"a"), 1);
    // Five ticks of a single fade give 0.5. A second fade beside it would have lowered the alpha
    // further.
    page.Advance(milliseconds(100));
    EXPECT_NEAR(Alpha(L"a"), 0.5, 1e-5) << "one fade, not two";
    page.Advance(milliseconds(100));
    EXPECT_EQ(page.Count(), 0);
    EXPECT_FALSE(TimersLeft());
}

// A second leave without an enter between them, as a page may send: the newer wait replaces the older.
TEST_F(RealTimeHintTest, ASecondLeaveReplacesThePendingWait)
{
    page.Show(L"a");
    page.Advance(milliseconds(1000));
    // The pointer cannot leave twice without entering between, so the event is built by hand,
    // aimed at the box and dispatched straight to it.
    const auto leave = [&] {
        page.Act([&](const ObjectLocalPtr<dom::Document>& document) {
            const ObjectLocalPtr<dom::Node> box = HintPage::BoxOf(document, L"a").Get(0);
            const ObjectLocalPtr<dom::Event> event(new dom::MouseEvent(dom::EventType::MouseLeave, false, false));
            event->SetTarget(box);
            event->SetCurrentTarget(box);
            event->SetEventPhase(dom::EventPhase::AtTarget);
            box->DispatchEvent(event);
        });
    };
    // This leave, at 1000, starts a wait to 6000; the next, at 2000, one to 7000.
    leave();
    page.Advance(milliseconds(1000));
    leave();
    // The clock is at 6999. Had the first wait survived, the fade would have begun at 6000 and the
    // box would be gone by now.
    page.Advance(milliseconds(4999));
    EXPECT_EQ(Alpha(L"a"), 1) << "the first wait was cleared";
    // The clock is at 7120: six ticks after the wait ended at 7000, so 1 - 0.6 = 0.4.
    page.Advance(milliseconds(121));
    EXPECT_NEAR(Alpha(L"a"), 0.4, 1e-5);
    page.Advance(milliseconds(200));
    EXPECT_EQ(page.Count(), 0);
    EXPECT_FALSE(TimersLeft());
}

TEST_F(RealTimeHintTest, TheCloseGlyphRemovesTheBoxAndLowersTheOlderOnes)
{
    for (const wchar_t* title : {L"1", L"2", L"3", L"4"}) {
        page.Show(title);
        page.Advance(milliseconds(300));
    }
    // Read before the click, as the glyph's place can no longer be asked for once its box is gone.
    const Rect close = page.CloseGlyphOf(L"3");
    page.Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_TRUE(page.Placed(L"3").IsEmpty());
    // Only the boxes above the closed one come down: 2 from 386 to 479 and 1 from 293 to 386,
    // while 4 keeps its place. No time has passed, so they do not wait for a timer.
    EXPECT_THAT(page.Tops({L"4", L"2", L"1"}), ElementsAre(572, 479, 386));
    EXPECT_EQ(page.Count(), 3);
}

TEST_F(RealTimeHintTest, TheCheckBoxTicksAndUnticksAndBroadcastsTheChoiceWhileTheBoxStays)
{
    page.Show(L"a");
    page.Advance(milliseconds(300));
    ASSERT_TRUE(page.Click(L".real-time-hint-bottom-checkbox"));
    EXPECT_EQ(page.TextOf(L".real-time-hint-bottom-checkbox"), "\u221a");
    ASSERT_TRUE(page.Click(L".real-time-hint-bottom-checkbox"));
    EXPECT_EQ(page.TextOf(L".real-time-hint-bottom-checkbox"), "");
    // The message is the opposite of the tick: the first click sets the mark and sends false, the
    // second takes it away and sends true.
    EXPECT_THAT(broadcasts, ElementsAre("/RealTimeHint/hint-checked false", "/RealTimeHint/hint-checked true"));
    EXPECT_EQ(page.Placed(L"a"), kNewest);
    // The clicks left the pointer on the box, which holds it. Moving away starts a new wait, and
    // 5200 covers its 5000 and the 200 of the fade.
    PointerAway();
    page.Advance(milliseconds(5200));
    EXPECT_EQ(page.Count(), 0) << "it fades as any box";
}

TEST_F(RealTimeHintTest, TheTypeChoosesTheIconAndTheClasses)
{
    struct Case {
        int type;
        const wchar_t* glyph;
        const wchar_t* boxClass;
        const wchar_t* iconClass;
    };
    // Type 3 has a glyph of its own but shares the classes of type 2. Type 5 has the glyph of type
    // 2 and no type class, which the null pointers stand for.
    const Case cases[] = {
        {1, L"\xe6a8", L"real-time-hint-frame-info", L"real-time-hint-icon-info"},
        {2, L"\xe6a9", L"real-time-hint-frame-warning", L"real-time-hint-icon-warning"},
        {3, L"\xe6af", L"real-time-hint-frame-warning", L"real-time-hint-icon-warning"},
        {4, L"\xe6a7", L"real-time-hint-frame-success", L"real-time-hint-icon-success"},
        {5, L"\xe6a9", nullptr, nullptr},
    };
    // All six names are tried on both the box and the icon, so a class too many, or one on the
    // wrong element, fails as well as a missing one.
    const std::wstring typeClasses[] = {
        L"real-time-hint-frame-info", L"real-time-hint-frame-warning", L"real-time-hint-frame-success",
        L"real-time-hint-icon-info", L"real-time-hint-icon-warning", L"real-time-hint-icon-success"};
    // A null expectation matches no name, so for type 5 each HasClass must be false.
    const auto is = [](const wchar_t* expected, const std::wstring& name) { return expected != nullptr && name == expected; };
    for (const Case& c : cases) {
        const std::wstring title = L"type " + std::to_wstring(c.type);
        page.Show(title, c.type);
        page.Act([&](const ObjectLocalPtr<dom::Document>& document) {
            const Query box = HintPage::BoxOf(document, title);
            ASSERT_TRUE(box) << c.type;
            const Query icon = box.Find(L".real-time-hint-top-icon");
            EXPECT_EQ(icon.Text(), c.glyph) << c.type;
            EXPECT_TRUE(box.HasClass(L"real-time-hint-frame tessel-ui-hint-box-frame-position-2")) << c.type;
            for (const std::wstring& name : typeClasses) {
                const std::string trace = std::to_string(c.type) + " " + Utility::ConvertString(name);
                EXPECT_EQ(box.HasClass(name), is(c.boxClass, name)) << trace;
                EXPECT_EQ(icon.HasClass(name), is(c.iconClass, name)) << trace;
            }
        });
    }
    EXPECT_EQ(page.Count(), 5);
    // Type 0 shows nothing. The count alone would not tell, as a sixth box would push out the
    // oldest and leave five, so the box is also looked up by its title.
    page.Show(L"type 0", 0);
    EXPECT_EQ(page.Count(), 5);
    EXPECT_TRUE(page.Placed(L"type 0").IsEmpty());
}

TEST_F(RealTimeHintTest, TitleAndTextArePlainTextAndTheTimeIsTheTimeOfTheHint)
{
    // Set before Show, because the box takes the time at which it is shown: the digits 093005 come
    // back as 09:30:05.
    page.clock().SetWallDateTime(20260105093005000);
    const std::wstring title = L"<b>bold</b> &amp;";
    const std::wstring text = L"a <i>long</i> text";
    page.Show(title, 2, text);
    page.Act([&](const ObjectLocalPtr<dom::Document>& document) {
        const Query box = HintPage::BoxOf(document, title);
        ASSERT_TRUE(box);
        // Had the title or the text been parsed as markup, b or i elements would be found. BoxOf
        // also compares the title with its tags and entity unchanged.
        EXPECT_EQ(box.Find(L"b").GetLength() + box.Find(L"i").GetLength(), 0);
        const Query content = box.Find(L".real-time-hint-content");
        EXPECT_EQ(content.Text(), text);
        // The content carries its full text in the title attribute too.
        EXPECT_EQ(content.Attr(L"title"), text);
        EXPECT_EQ(box.Find(L".real-time-hint-bottom-time").Text(), L"09:30:05");
        EXPECT_EQ(box.Find(L".real-time-hint-bottom-checkbox").Text(), L"");
        EXPECT_EQ(box.Find(L".real-time-hint-bottom-checkbox-tab").Text(), L"不再提示");
        EXPECT_EQ(box.Find(L".real-time-hint-top-close").Text(), L"\xe6a6");
    });
}

TEST_F(RealTimeHintTest, WithoutAWindowTheBoxStaysAtItsStartWithNoTimers)
{
    // The shown document is not used: Act is here to run the body on the window thread.
    page.Act([](const ObjectLocalPtr<dom::Document>&) {
        const ObjectLocalPtr<dom::Document> detached = ResourceLoader::GetInstance()
                                                           ->ParseHtml(L"<html><body></body></html>", L"/detached.html")
                                                           .Cast<dom::Document>();
        RealTimeHint::Show(detached, L"alone", L"text", 1);
        const Query box(detached, L".real-time-hint-frame");
        ASSERT_EQ(box.GetLength(), 1);
        // A body never laid out spans nothing: the final left is -375 and the start 380 right of it.
        EXPECT_EQ(box.Css(cssom::CssPropertyName::Left).GetCssLength().value, 5);
        // The same sum for the height: 0 - 88 - 5 = -93.
        EXPECT_EQ(box.Css(cssom::CssPropertyName::Top).GetCssLength().value, -93);
        EXPECT_EQ(box.Css(cssom::CssPropertyName::Width).GetCssLength().value, 370);
        // Without a window no timer is started, so neither the timer's id nor the slide's progress
        // is stored.
        EXPECT_TRUE(box.Data(L"animation-timer").IsNull());
        EXPECT_TRUE(box.Data(L"animation-tiker").IsNull());
    });
    EXPECT_FALSE(TimersLeft());
    // The box went into the detached document, so the shown page holds none.
    EXPECT_EQ(page.Count(), 0);
}

TEST_F(RealTimeHintTest, TheBoxKeepsItsStateInItsDataValues)
{
    page.Show(L"a");
    // Two ticks: the slide has begun but not ended.
    page.Advance(milliseconds(40));
    page.Act([](const ObjectLocalPtr<dom::Document>& document) {
        const Query box = HintPage::BoxOf(document, L"a");
        const Variant ticker = box.Data(L"animation-tiker");
        EXPECT_TRUE(ticker.IsFloat());
        // Progress is summed in floats, 0.1 a tick, so the same sum is used here to compare
        // exactly.
        EXPECT_EQ(ticker.GetFloat(), 0.1f + 0.1f);
        EXPECT_TRUE(box.Data(L"animation-timer").IsInt());
        EXPECT_GT(box.Data(L"animation-timer").GetInt(), 0);
        // The target is the resting place and the offset the distance from it at the start, 1005 -
        // 625 = 380. With 0.2 done, the left is 625 + 380 * 0.8 = 929. The vertical offset is 0,
        // as the slide is horizontal.
        EXPECT_EQ(box.Data(L"animation-target-x").GetFloat(), 625);
        EXPECT_EQ(box.Data(L"animation-target-y").GetFloat(), 572);
        EXPECT_EQ(box.Data(L"animation-offset-x").GetFloat(), 380);
        EXPECT_EQ(box.Data(L"animation-offset-y").GetFloat(), 0);
        EXPECT_EQ(box.Data(L"animation-size-x").GetFloat(), 370);
        EXPECT_EQ(box.Data(L"animation-size-y").GetFloat(), 88);
        // The wait is set when the slide ends or the pointer leaves, and neither has happened yet.
        EXPECT_TRUE(box.Data(L"animation-timeout").IsNull());
    });
}

// The box's handlers hold neither the document nor the body it is in: a page that is never unloaded
// goes with its boxes once nothing holds it.
TEST_F(RealTimeHintTest, APageWithoutAWindowIsFreedWithItsBoxes)
{
    page.Act([](const ObjectLocalPtr<dom::Document>&) {
        // The weak pointers live outside the inner scope, so they can be asked after its end has
        // dropped the last strong pointer the test holds.
        ObjectLocalWeakPtr<dom::Document> document;
        ObjectLocalWeakPtr<dom::Node> box;
        {
            const ObjectLocalPtr<dom::Document> detached =
                ResourceLoader::GetInstance()
                    ->ParseHtml(L"<html><body></body></html>", L"/detached.html")
                    .Cast<dom::Document>();
            RealTimeHint::Show(detached, L"first", L"text", 1);
            // The second box also lifts the first, so the test covers boxes that have been
            // stacked.
            RealTimeHint::Show(detached, L"second", L"text", 4);
            document = detached;
            box = Query(detached, L".real-time-hint-frame").Get(0);
            // Shows that the box was alive inside the scope; otherwise the checks below would pass
            // on a pointer that was never filled.
            ASSERT_FALSE(box.Expired());
        }
        EXPECT_TRUE(document.Expired());
        EXPECT_TRUE(box.Expired());
    });
}

}  // namespace
}  // namespace norvane::tessel::test
