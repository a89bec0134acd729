/*
 * Checks the colour stops that NodeBackgroundImage builds from gradient text, calling its linear
 * and radial parse methods directly without a page or renderer. Good text must give stops with
 * every position filled in and none lower than the one before. Bad or too short text must return
 * false and keep the gradient parsed earlier. Two helpers pick the linear or radial side by a
 * flag, so the same checks serve both kinds.
 */
#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using dom::NodeBackgroundImage;

// A stop as the parser should leave it: its position in percent and whether the text gave one.
struct ExpectedStop {
    float position;
    // The first and last stops are true even where the text gives no position, since they are then
    // set to 0 and 100. A stop between them that had to be filled in is false.
    bool hasPosition;
};

struct StopCase {
    const wchar_t* text;
    bool linear;
    std::vector<ExpectedStop> stops;
    // Compared for linear gradients only; radial rows carry a 0 that is not checked.
    float angle;
};

// Null when the image has no gradient of that kind. The pointer leads into the image, so the tests
// also compare it before and after a failed parse to see that the gradient was not replaced.
const std::vector<NodeBackgroundImage::Stop>* Stops(const NodeBackgroundImage& image, bool linear)
{
    if (linear) {
        return image.linearGradient ? &image.linearGradient->stops : nullptr;
    }
    return image.radialGradient ? &image.radialGradient->stops : nullptr;
}

bool Parse(NodeBackgroundImage& image, const std::wstring& text, bool linear)
{
    return linear ? image.ParseLinearGradient(text) : image.ParseRadialGradient(text);
}

TEST(GradientParserTest, StopsGetTheirPositionsFixedUp)
{
    // Unplaced stops are spread evenly between placed neighbours: with the last at 80, the middle
    // one gets 40. A position below an earlier one is raised to it, so 50 then 20 gives 50 and 50,
    // and 150 is cut to 100. A linear gradient without an angle gets 180, and an angle may stand
    // between stops, the last one winning. A trailing comma adds an empty stop, which pushes the
    // second colour to 50.
    const StopCase cases[] = {
        {L"90deg, #ff0000, #0000ff", true, {{0, true}, {100, true}}, 90},
        {L"#ff0000, #0000ff", true, {{0, true}, {100, true}}, 180},
        {L"#ff0000 10%, #0000ff", true, {{10, true}, {100, true}}, 180},
        {L"#ff0000, #00ff00, #0000ff", true, {{0, true}, {50, false}, {100, true}}, 180},
        {L"#ff0000, #00ff00, #0000ff 80%", true, {{0, true}, {40, false}, {80, true}}, 180},
        {L"#ff0000 50%, #0000ff 20%", true, {{50, true}, {50, true}}, 180},
        // The stops between the first and the next positioned one start from the first one's position.
        {L"#ff0000 50%, #00ff00, #0000ff", true, {{50, true}, {75, false}, {100, true}}, 180},
        {L"#ff0000, #0000ff 150%", true, {{0, true}, {100, true}}, 180},
        {L"45deg, #ff0000, 30deg, #0000ff", true, {{0, true}, {100, true}}, 30},
        {L"#ff0000 , #0000ff", true, {{0, true}, {100, true}}, 180},
        {L"#ff0000 , #0000ff", false, {{0, true}, {100, true}}, 0},
        {L"#ff0000, #0000ff, #00ff00 60%, #ffffff", false, {{0, true}, {30, false}, {60, true}, {100, true}}, 0},
        {L"circle, #ff0000, #0000ff", false, {{0, true}, {50, false}, {100, true}}, 0},
        // A radial gradient takes no angle: the word is a colour like any other.
        {L"90deg, #ff0000", false, {{0, true}, {100, true}}, 0},
        {L"#ff0000, #0000ff,", true, {{0, true}, {50, false}, {100, true}}, 180},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(std::wstring(c.text)) + (c.linear ? " (linear)" : " (radial)"));
        NodeBackgroundImage image;
        // Must stop the case on failure, because the next line dereferences the gradient's stops.
        ASSERT_TRUE(Parse(image, c.text, c.linear));
        const std::vector<NodeBackgroundImage::Stop>& stops = *Stops(image, c.linear);
        // The loop indexes the expected list by the parsed count, so differing sizes have to end
        // the test here.
        ASSERT_EQ(stops.size(), c.stops.size());
        for (std::size_t i = 0; i < stops.size(); ++i) {
            EXPECT_FLOAT_EQ(stops[i].position.value, c.stops[i].position) << "stop " << i;
            EXPECT_EQ(stops[i].position.unit, cssom::Unit::Percent) << "stop " << i;
            EXPECT_EQ(stops[i].hasPosition, c.stops[i].hasPosition) << "stop " << i;
        }
        if (c.linear) {
            EXPECT_FLOAT_EQ(image.linearGradient->angle, c.angle);
            EXPECT_FALSE(image.radialGradient);
        } else {
            EXPECT_FALSE(image.linearGradient);
        }
    }
}

TEST(GradientParserTest, ColoursAreReadWithTheirInnerCommas)
{
    NodeBackgroundImage image;
    // Only commas outside brackets separate stops, so rgba stays whole and its 30% still belongs
    // to it. The nothing between two commas counts as a stop, which makes four.
    ASSERT_TRUE(image.ParseLinearGradient(L"rgba(255, 0, 0, 0.5) 30%, #ffffff, , circle"));
    const std::vector<NodeBackgroundImage::Stop>& stops = image.linearGradient->stops;
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[0].color, Color(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_FLOAT_EQ(stops[0].position.value, 30);
    EXPECT_EQ(stops[1].color, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // An empty stop and a word that is no colour are opaque black.
    EXPECT_EQ(stops[2].color, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(stops[3].color, Color(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(GradientParserTest, BadTextIsLoggedAndLeavesTheImageAsItWas)
{
    struct FailCase {
        const wchar_t* text;
        bool linear;
        const char* message;
    };
    // Columns count from 1 and name the character where parsing gave up. For 10px that is the
    // comma ending the stop, at 13; for the unclosed rgb it is 23, one past the 22 characters of
    // text.
    const FailCase cases[] = {
        {L"#ff0000 10px, #0000ff", true, "ParseError: Unexpected stop value in #ff0000 10px, #0000ff column 13"},
        {L"#ff0000 10, #0000ff", false, "ParseError: Unexpected stop value in #ff0000 10, #0000ff column 11"},
        {L"#ff0000, rgb(0, 0, 255", true, "ParseError: Unexpected '\\0' in #ff0000, rgb(0, 0, 255 column 23"},
        {L"#ff0000 (", false, "ParseError: Unexpected '(' in #ff0000 ( column 9"},
        {L"rgb((0, 0, 0), #ff0000", true, "ParseError: Unexpected '(' in rgb((0, 0, 0), #ff0000 column 5"},
        {L"#ff0000), #0000ff", true, "ParseError: Unexpected ')' in #ff0000), #0000ff column 8"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.message);
        NodeBackgroundImage image;
        // A valid gradient goes in first, so that there is something for the failed parse to
        // preserve.
        ASSERT_TRUE(Parse(image, L"#000000, #ffffff", c.linear));
        const std::vector<NodeBackgroundImage::Stop>* before = Stops(image, c.linear);
        LogCapture log;
        EXPECT_FALSE(Parse(image, c.text, c.linear));
        EXPECT_EQ(Stops(image, c.linear), before);
        const std::string function = c.linear ? "<norvane::tessel::dom::NodeBackgroundImage::ParseLinearGradient:"
                                              : "<norvane::tessel::dom::NodeBackgroundImage::ParseRadialGradient:";
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string line = log.Lines().front();
        // The function name and the end of the line are matched separately, which leaves the text
        // between them unchecked.
        EXPECT_NE(line.find(" <trace> " + function), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("> - " + std::string(c.message))) << line;
    }
}

TEST(GradientParserTest, FewerThanTwoStopsKeepTheOldGradientWithoutALogLine)
{
    for (const bool linear : {true, false}) {
        NodeBackgroundImage image;
        ASSERT_TRUE(Parse(image, L"#000000 20%, #ffffff", linear));
        const std::vector<NodeBackgroundImage::Stop>* before = Stops(image, linear);
        LogCapture log;
        EXPECT_FALSE(Parse(image, L"#ff0000", linear));
        EXPECT_FALSE(Parse(image, L"", linear));
        // Linear only, because the radial parser reads this same text as two stops and succeeds.
        if (linear) {
            // An angle is no stop.
            EXPECT_FALSE(image.ParseLinearGradient(L"90deg, #ff0000"));
        }
        EXPECT_EQ(Stops(image, linear), before);
        // The 20 comes from the first parse, so the contents are shown to be kept as well as the
        // address.
        EXPECT_FLOAT_EQ(Stops(image, linear)->front().position.value, 20);
        EXPECT_TRUE(log.Lines().empty());
    }
}

}  // namespace
}  // namespace norvane::tessel::test
