#include "ControlPage.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/ui/UI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;
using std::chrono::milliseconds;
using ui::HintPosition;
using ui::HintType;

// The hint frames of the black theme on a body of 1000 x 700, their timers on the virtual clock. Each
// hint is told apart by its title.
class HintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.LoadBody(std::string())); }

    void Show(const std::wstring& title, HintType type = HintType::Info, HintPosition position = HintPosition::TopRight)
    {
        page.Act([&](const DocumentHandle& document) {
            ui::UI::Hint(document, title, L"detail of " + title, type, position);
        });
    }

    // The frame whose title is the text.
    static Query FrameOf(const DocumentHandle& document, const std::wstring& title)
    {
        Query frames(document, L".tessel-ui-hint-box-frame");
        for (int i = 0; i < frames.GetLength(); ++i) {
            if (frames.Eq(i).Find(L".tessel-ui-hint-box-hint-text").Text() == title) {
                return frames.Eq(i);
            }
        }
        return Query();
    }

    // Where the hint of the title is laid out; an empty rectangle when it is not in the page.
    Rect Placed(const std::wstring& title)
    {
        Rect placed(0, 0, -1, -1);
        page.Act([&](const DocumentHandle& document) {
            if (const Query frame = FrameOf(document, title)) {
                placed = frame.OffsetRect();
            }
        });
        return placed;
    }

    // The tops of the hints of the titles, in that order.
    std::vector<float> Tops(const std::vector<std::wstring>& titles)
    {
        std::vector<float> tops;
        for (const std::wstring& title : titles) {
            tops.push_back(Placed(title).top);
        }
        return tops;
    }

    ControlPage page;
};

// The rest position of a hint of 250 x 80 at the top right.
const Rect kRest(740, 10, 990, 90);

TEST_F(HintTest, TheTypeChoosesTheSizeTheIconAndTheDetailArea)
{
    struct Case {
        HintType type;
        float width, height;
        const wchar_t* glyph;
        const wchar_t* iconClass;
        bool detailShown;
    };
    const Case cases[] = {
        {HintType::CenterInfo, 268, 40, L"\xe6a7", L"tessel-ui-hint-box-frame-center-info", false},
        {HintType::Info, 250, 80, L"\xe6a7", L"tessel-ui-hint-box-frame-info", true},
        {HintType::InfoRevocation, 250, 80, L"\xe6a7", L"tessel-ui-hint-box-frame-info-revocation", true},
        {HintType::Warning, 250, 80, L"\xe6bf", L"tessel-ui-hint-box-frame-warning", true},
        {HintType::Error, 250, 80, L"\xe6a8", L"tessel-ui-hint-box-frame-error", true},
        {static_cast<HintType>(7), 250, 80, L"", L"", true},
    };
    for (const Case& c : cases) {
        const int type = static_cast<int>(c.type);
        const std::wstring title = L"type " + std::to_wstring(type);
        Show(title, c.type, static_cast<HintPosition>(10 + type));
        page.Advance(milliseconds(300));
        Rect placed = Placed(title);
        EXPECT_EQ(placed.GetWidth(), c.width) << type;
        EXPECT_EQ(placed.GetHeight(), c.height) << type;
        page.Act([&](const DocumentHandle& document) {
            const Query frame = FrameOf(document, title);
            const Query icon = frame.Find(L".tessel-ui-hint-box-hint-icon");
            const Query detail = frame.Find(L".tessel-io-hint-box-hint-detail");
            EXPECT_EQ(icon.Text(), c.glyph) << type;
            for (const Case& other : cases) {
                if (*other.iconClass != 0) {
                    EXPECT_EQ(icon.HasClass(other.iconClass), other.iconClass == c.iconClass) << type;
                }
            }
            EXPECT_EQ(detail.Text(), L"detail of " + title) << type;
            EXPECT_EQ(detail.IsDisplayNone(), !c.detailShown) << type;
            EXPECT_TRUE(frame.HasClass(L"tessel-ui-hint-box-frame-position-" + std::to_wstring(10 + type))) << type;
        });
    }
}

TEST_F(HintTest, HintsOfOnePositionStackTheNewestAtTheRestPositionAndAtMostFive)
{
    for (const wchar_t* title : {L"1", L"2", L"3"}) {
        Show(title);
    }
    page.Advance(milliseconds(1000));
    EXPECT_EQ(Placed(L"3"), kRest);
    EXPECT_THAT(Tops({L"3", L"2", L"1"}), ElementsAre(10, 100, 190));

    Show(L"elsewhere", HintType::Info, HintPosition::BottomRight);
    for (const wchar_t* title : {L"4", L"5", L"6"}) {
        Show(title);
    }
    page.Advance(milliseconds(300));
    EXPECT_THAT(Tops({L"6", L"5", L"4", L"3", L"2"}), ElementsAre(10, 100, 190, 280, 370));
    EXPECT_TRUE(Placed(L"1").IsEmpty()) << "the sixth pushed the oldest out";
    EXPECT_EQ(Placed(L"elsewhere"), Rect(740, 610, 990, 690));
}

TEST_F(HintTest, AtTheBottomRightTheNewestRestsAboveTheBottomAndOlderOnesRiseAboveIt)
{
    Show(L"older", HintType::Info, HintPosition::BottomRight);
    Show(L"small", HintType::CenterInfo, HintPosition::BottomRight);
    page.Advance(milliseconds(300));
    EXPECT_EQ(Placed(L"small"), Rect(722, 650, 990, 690));
    EXPECT_EQ(Placed(L"older"), Rect(740, 560, 990, 640));
}

// Centred between the window's left and the body's right, whatever the body's left; sliding down from
// 100 px above.
TEST(HintCentreTest, AtTheTopCentreAHintRestsHalfwayToTheBodysRightAndSlidesDownToIt)
{
    ControlPage page;
    ASSERT_TRUE(page.LoadBody(std::string(), "body { margin-left: 100px; }"));
    page.Act([](const DocumentHandle& document) {
        ui::UI::Hint(document, L"centred", L"", HintType::Info, HintPosition::TopCenter);
    });
    EXPECT_EQ(page.BoxOf(L".tessel-ui-hint-box-frame"), Rect(375, -90, 625, -10));
    page.Advance(milliseconds(100));
    EXPECT_EQ(page.BoxOf(L".tessel-ui-hint-box-frame"), Rect(375, -40, 625, 40));
    page.Advance(milliseconds(100));
    EXPECT_EQ(page.BoxOf(L".tessel-ui-hint-box-frame"), Rect(375, 10, 625, 90));
}

// Shown at t = 0: ten slide-in ticks at 20 ms to 200, the rest to 3200, ten fading ticks to 3400.
TEST_F(HintTest, AHintSlidesInRestsFadesOutAndDetachesItself)
{
    Show(L"hint");
    EXPECT_EQ(Placed(L"hint"), Rect(1010, 10, 1260, 90));
    for (int tick = 1; tick <= 10; ++tick) {
        page.Advance(milliseconds(20));
        float p = 0;
        for (int i = 0; i < tick; ++i) {
            p = std::min(1.0f, p + 0.1f);
        }
        EXPECT_FLOAT_EQ(Placed(L"hint").left, (1 - p) * 270 + 740) << tick;
    }
    EXPECT_EQ(Placed(L"hint"), kRest);

    page.Advance(milliseconds(2999));
    const auto alpha = [&] {
        float a = -1;
        page.Act([&](const DocumentHandle& document) {
            const Variant colour = FrameOf(document, L"hint").Css(cssom::CssPropertyName::BackgroundColor);
            a = colour.IsColor() ? colour.GetColor().a : -1;
        });
        return a;
    };
    EXPECT_EQ(alpha(), 1);
    page.Advance(milliseconds(1));
    EXPECT_EQ(alpha(), 1) << "the fading starts with its first tick";
    for (int tick = 1; tick < 10; ++tick) {
        page.Advance(milliseconds(20));
        EXPECT_NEAR(alpha(), 1 - 0.1f * tick, 1e-5) << tick;
        EXPECT_EQ(Placed(L"hint"), kRest) << tick;
    }
    std::string rgb;
    page.Act([&](const DocumentHandle& document) {
        const Color colour = FrameOf(document, L"hint").Css(cssom::CssPropertyName::BackgroundColor).GetColor();
        rgb = std::to_string(std::lround(colour.r * 255)) + "," + std::to_string(std::lround(colour.g * 255)) + "," +
              std::to_string(std::lround(colour.b * 255));
    });
    EXPECT_EQ(rgb, "52,73,94") << "the theme's colour kept";
    page.Advance(milliseconds(20));
    EXPECT_TRUE(Placed(L"hint").IsEmpty());
    EXPECT_EQ(page.Count(L".tessel-ui-hint-box-frame"), 0);
}

TEST_F(HintTest, AClickDetachesTheHintAndTheOthersCloseTheGapAtOnce)
{
    for (const wchar_t* title : {L"1", L"2", L"3"}) {
        Show(title);
    }
    page.Advance(milliseconds(1000));
    page.Click(900, 140);
    EXPECT_TRUE(Placed(L"2").IsEmpty());
    EXPECT_THAT(Tops({L"3", L"1"}), ElementsAre(10, 100));
    // A click on the close glyph, the first one of the page's, the oldest hint's, is a click on its frame.
    ASSERT_TRUE(page.Click(L".tessel-ui-hint-box-hint-close"));
    EXPECT_TRUE(Placed(L"1").IsEmpty());
    EXPECT_THAT(Tops({L"3"}), ElementsAre(10));
    // The clicked hints' timers go on with no element in the page; the last one rests until it fades.
    page.Advance(milliseconds(3500));
    EXPECT_EQ(page.Count(L".tessel-ui-hint-box-frame"), 0);
}

// A restack places a fading hint at its target plus (1 - fading progress) times its start offset.
TEST_F(HintTest, ARestackPlacesAFadingHintByItsFadingProgress)
{
    Show(L"fading");
    page.Advance(milliseconds(3300));
    Show(L"new");
    EXPECT_FLOAT_EQ(Placed(L"fading").left, 740 + 0.5f * 270);
    EXPECT_EQ(Placed(L"fading").top, 100);
}

TEST_F(HintTest, WithoutAWindowTheHintStaysAtItsStartWithNoTimer)
{
    page.Act([](const DocumentHandle&) {
        const DocumentHandle detached = ResourceLoader::GetInstance()
                                            ->ParseHtml(L"<html><body></body></html>", L"/detached.html")
                                            .Cast<dom::Document>();
        ui::UI::Hint(detached, L"alone", L"", HintType::Info, HintPosition::TopRight);
        const Query frame(detached, L".tessel-ui-hint-box-frame");
        // The body of a page never laid out spans nothing: the rest x is -260, the start 270 right of it.
        EXPECT_EQ(frame.Css(cssom::CssPropertyName::Left).GetCssLength().value, 10);
        EXPECT_EQ(frame.Css(cssom::CssPropertyName::Top).GetCssLength().value, 10);
        EXPECT_TRUE(frame.Data(L"animation-timer").IsNull());
        EXPECT_TRUE(frame.Data(L"animation-tiker").IsNull());
    });
    EXPECT_EQ(page.Count(L".tessel-ui-hint-box-frame"), 0);
}

// The frame's click handler finds the body from the frame: a page that is never unloaded lets its body
// and its hints go once nothing holds them.
TEST_F(HintTest, APageWithoutAWindowIsFreedWithItsHints)
{
    page.Act([](const DocumentHandle&) {
        ObjectLocalWeakPtr<dom::Node> body;
        ObjectLocalWeakPtr<dom::Node> frame;
        {
            const DocumentHandle detached = ResourceLoader::GetInstance()
                                                ->ParseHtml(L"<html><body></body></html>", L"/detached.html")
                                                .Cast<dom::Document>();
            ui::UI::Hint(detached, L"first", L"", HintType::Info, HintPosition::TopRight);
            ui::UI::Hint(detached, L"second", L"", HintType::Error, HintPosition::BottomRight);
            body = detached->GetBody();
            frame = Query(detached, L".tessel-ui-hint-box-frame").Get(0);
            ASSERT_FALSE(frame.Expired());
        }
        EXPECT_TRUE(body.Expired());
        EXPECT_TRUE(frame.Expired());
    });
}

}  // namespace
}  // namespace norvane::tessel::test
