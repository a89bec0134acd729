/*
 * Styles, lays out and paints a page of 511 nested boxes around one red leaf on a thread of its
 * own, then checks the leaf's place and pixels.
 */
#include "ScaleTestSupport.h"

#include "tesselcore/dom/Element.h"

#include <thread>

namespace norvane::tessel::test {
namespace {

using DeepPageTest = PaintedPageTest;

TEST_F(DeepPageTest, ThePassesStyleLayOutAndPaintTheDeepestPageAWindowThreadTakes)
{
    std::string body;
    for (int level = 0; level < 511; ++level) {
        body += "<div class=\"level\">";
    }
    body += "<div id=\"leaf\"></div>";
    for (int level = 0; level < 511; ++level) {
        body += "</div>";
    }
    // Frames run on a thread with the default stack, as a window's do.
    std::thread frame([&] {
        Paint("body { background-color: #ffffff; } .level { padding-left: 0; }"
              " #leaf { width: 30px; height: 20px; background-color: #ff0000; }",
              body, 64, 48);
    });
    // The join must come before the checks, which read what the frame thread wrote.
    frame.join();
    const ObjectLocalPtr<dom::Element> leaf = Document()->GetElementById(L"leaf");
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->GetRenderState().width, 30);
    EXPECT_EQ(leaf->GetRenderState().absoluteY, 0);
    // The leaf covers 30 by 20 pixels from the corner: x 40 is right of it, y 30 below it.
    EXPECT_TRUE(Is(15, 10, 255, 0, 0));
    EXPECT_TRUE(Is(40, 10, 255, 255, 255));
    EXPECT_TRUE(Is(15, 30, 255, 255, 255));
}

}  // namespace
}  // namespace norvane::tessel::test
