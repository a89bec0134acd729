#include "PictureSamples.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// A text node of two million characters on one line draws its start as the same text cut short does:
// laid out whole, the glyphs' positions passed what the drawing device holds and piled up.
TEST_F(BoundedPageTest, AHugeTextNodeDrawsItsStartAsAShortOneDoes)
{
    std::string text;
    while (text.size() < 2'000'000) {
        text += "quote 行情 price 0.125 ";
    }
    page.WriteResource("/text.css", "body{margin:0px;background-color:#000000;color:#FFFFFF;}\n");
    const std::string head = "<link rel=\"stylesheet\" href=\"text.css\"/>";
    std::vector<std::filesystem::path> drawn;
    for (const std::size_t length : {text.size(), std::size_t(300)}) {
        ASSERT_TRUE(page.LoadFragment("<div>" + text.substr(0, length) + "</div>", head));
        drawn.push_back(page.ResourceFolder() / ("text-" + std::to_string(length) + ".png"));
        ASSERT_TRUE(page.WritePng(drawn.back()));
    }
    const PngImage huge(drawn[0]);
    const PngImage shortened(drawn[1]);
    ASSERT_TRUE(huge.IsRead() && shortened.IsRead());
    EXPECT_GT(shortened.DifferingIn(0, 0, 200, 20, Rgb{0, 0, 0}), 100);
    EXPECT_EQ(DifferingPixels(huge, shortened), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
