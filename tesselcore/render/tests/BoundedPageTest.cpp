#include "PictureSamples.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

// Pages whose boxes, pictures or texts pass what a window can draw at once, drawn into pixels.
class BoundedPageTest : public ::testing::Test {
protected:
    PageHarness page{PageHarness::Settings{.width = 200, .height = 100, .pixels = true}};
};

// Boxes wider than cairo's coordinates reach, starting left of the window: a red one with a white
// border, and a green one that clips its blue child.
TEST_F(BoundedPageTest, BoxesPastTheDrawingRangePaintTheWindowAndTheirChildren)
{
    for (const std::string width : {"8400000px", "16000000px", "1000000000px", "1e40px"}) {
        SCOPED_TRACE(width);
        page.WriteResource("/wide.css",
                           "body{margin:0px;background-color:#000000;}\n"
                           "#a{position:absolute;left:-100px;top:0px;width:" + width +
                               ";height:40px;border:4px solid #FFFFFF;background-color:#FF0000;}\n"
                           "#b{position:absolute;left:-100px;top:60px;width:" + width +
                               ";height:40px;overflow:hidden;background-color:#00FF00;}\n"
                           "#c{margin-left:150px;width:50px;height:20px;background-color:#0000FF;}\n");
        ASSERT_TRUE(page.LoadFragment("<div id=\"a\"></div><div id=\"b\"><div id=\"c\"></div></div>",
                                      "<link rel=\"stylesheet\" href=\"wide.css\"/>"));
        for (int x : {0, 100, 199}) {
            EXPECT_EQ(page.PixelAt(x, 1), "#FFFFFF") << x;
            EXPECT_EQ(page.PixelAt(x, 20), "#FF0000") << x;
            EXPECT_EQ(page.PixelAt(x, 90), "#00FF00") << x;
        }
        EXPECT_EQ(page.PixelAt(75, 70), "#0000FF");
    }
}

// A page's picture over the decoder's budget draws as a missing one, over the box's own colour, beside one
// that fits.
TEST_F(BoundedPageTest, APictureOverTheBudgetDrawsAsAMissingOne)
{
    LogCapture log;
    const graphics::samples::Bytes huge = graphics::samples::BlankPng(4097, 4097);
    const graphics::samples::Bytes small = graphics::samples::BlankPng(40, 40);
    page.WriteResource("/huge.png", std::string(huge.begin(), huge.end()));
    page.WriteResource("/small.png", std::string(small.begin(), small.end()));
    page.WriteResource("/pictures.css",
                       "body{margin:0px;flex-direction:row;background-color:#FFFFFF;}\n"
                       "div{width:40px;height:40px;background-color:#0000FF;background-size:cover;}\n"
                       "#huge{background-image:url(/huge.png);}\n#small{background-image:url(/small.png);}\n");
    ASSERT_TRUE(page.LoadFragment("<div id=\"huge\"></div><div id=\"small\"></div>",
                                  "<link rel=\"stylesheet\" href=\"pictures.css\"/>"));
    EXPECT_EQ(page.PixelAt(20, 20), "#0000FF");
    EXPECT_EQ(page.PixelAt(60, 20), "#000000");
    EXPECT_EQ(log.Find("The picture '/huge.png' is not drawn: it declares 4097 x 4097 pixels").size(), 1u);
}

}  // namespace
}  // namespace norvane::tessel::test
