/*
 * Paints a page with a linear gradient background and reads the offsets handed to the drawing
 * context, to check that stop positions out of range, infinite or not a number still end up
 * between 0 and 1.
 */
#include "RendererTestSupport.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace norvane::tessel::test {
namespace {

using GradientStopTest = RendererTest;

// The offsets of the colour stops the painted frame gives the gradient, in order.
std::vector<double> StopOffsets(const std::vector<std::string>& calls)
{
    std::vector<double> offsets;
    for (const std::string& call : calls) {
        // "AddColorStop(linear#1, 0.5, rgba(...))"
        if (call.starts_with("AddColorStop(")) {
            // The number starts after the first comma and space, and strtod stops at the next
            // comma, before the colour.
            offsets.push_back(std::strtod(call.c_str() + call.find(", ") + 2, nullptr));
        }
    }
    return offsets;
}

TEST_F(GradientStopTest, EveryStopIsDrawnInsideTheGradient)
{
    struct Case {
        const char* stops;
        std::vector<double> offsets;
    };
    // Values that are not finite as a float count as not given: nan between 20% and a 150% cut to
    // 1 lands halfway, at 0.6, and a leading 1e39% becomes 0.
    const Case cases[] = {
        {"#ff0000 150%, #0000ff", {1, 1}},
        {"#ff0000 1e39%, #0000ff", {0, 1}},
        {"#ff0000 -5%, #0000ff", {0, 1}},
        {"#ff0000 inf%, #0000ff", {0, 1}},
        {"#ff0000 -5%, #00ff00 inf%, #0000ff 1e39%", {0, 0.5, 1}},
        {"#ff0000 20%, #00ff00 nan%, #0000ff 150%", {0.2, 0.6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stops);
        StyleWith(std::string("#g { width: 40px; height: 20px; background-image: linear-gradient(") + c.stops +
                      "); }",
                  "<div id=\"g\"></div>");
        // Drops calls left from the previous case or from loading the page.
        renderer.context->ClearCalls();
        renderer.Draw(false);
        const std::vector<double> offsets = StopOffsets(renderer.context->Calls());
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_NEAR(offsets[i], c.offsets[i], 1e-6) << "stop " << i;
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
