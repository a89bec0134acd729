/*
 * Drives a D2DRenderer against a real X window and checks both the target's size and the pixels
 * that reach the screen. The fixture opens the window, wraps it in a host window and hands that to
 * the renderer; Frame then draws one coloured rectangle between BeginDraw and EndDraw. The tests
 * resize, remap or destroy the X window without telling the renderer, so what they check is how
 * the next frame or query finds out.
 */
#include "norvane/graphics/TestHooks.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/render/d2d/D2DRenderer.h"

#include <memory>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include "platform/graphics/tests/XTestWindow.h"

namespace norvane::tessel::test {
namespace {

using graphics::test::IsBlue;
using graphics::test::IsRed;
using graphics::test::IsGreen;
using graphics::test::XTestWindow;

// A renderer of an X11 host window that a host thread serves, as in the program.
class D2DWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A display that is named but cannot be opened fails the test; the skip is left to
        // machines that name none. host_ stays null in both cases.
        if (!window_.Open(120, 80)) {
            ASSERT_TRUE(XTestWindow::NoDisplayNamed());
            GTEST_SKIP() << "no X display";
        }
        host_ = win32::HostWindow::CreateX11Window(window_.Host(), window_.Id());
    }

    void TearDown() override { graphics::testing::SetDeviceAvailable(true); }

    // One frame of the renderer that fills the rectangle in the colour.
    static void Frame(D2DRenderer& renderer, float x, float y, float width, float height, const Color& color)
    {
        ASSERT_TRUE(renderer.BeginDraw());
        ObjectLocalPtr<RenderingContext> context = renderer.GetRenderingContext();
        context->SetFillStyle(color);
        context->FillRect(x, y, width, height);
        renderer.EndDraw();
    }

    XTestWindow window_;
    // Declared after window_, so it is destroyed before the X window it was made from.
    std::unique_ptr<win32::HostWindow> host_;
};

TEST_F(D2DWindowTest, TheClientRectangleFollowsTheWindowsSize)
{
    win32::RECT rect;
    ASSERT_TRUE(win32::GetClientRect(host_.get(), &rect));
    EXPECT_EQ(rect.right, 120);
    EXPECT_EQ(rect.bottom, 80);
    window_.Resize(150, 90);
    ASSERT_TRUE(win32::GetClientRect(host_.get(), &rect));
    EXPECT_EQ(rect.right, 150);
    EXPECT_EQ(rect.bottom, 90);

    window_.Destroy();
    EXPECT_FALSE(win32::GetClientRect(host_.get(), &rect));
    EXPECT_EQ(rect.right, 0);
}

TEST_F(D2DWindowTest, FramesShowInTheWindowAndTheTargetFollowsItsSize)
{
    D2DRenderer renderer(host_.get());
    Frame(renderer, 0, 0, 120, 80, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(renderer.GetRenderTarget()->GetPixelSize(), (graphics::PixelSize{120, 80}));
    EXPECT_TRUE(window_.ScreenShows(60, 40, IsRed));

    window_.Resize(160, 100);
    // Fills just the strip the resize added, x from 120 to 160, so red at (60, 40) further down
    // proves that the first frame's pixels outlived the resize.
    Frame(renderer, 120, 0, 40, 100, Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(renderer.GetRenderTarget()->GetPixelSize(), (graphics::PixelSize{160, 100}));
    EXPECT_EQ(renderer.GetContext()->GetTargetGeneration(), 1u);
    EXPECT_TRUE(window_.ScreenShows(140, 50, IsGreen));
    EXPECT_TRUE(IsRed(window_.Screenshot(60, 40)));

    // Mapped again, the window shows the last frame without a new one.
    window_.Remap();
    EXPECT_TRUE(window_.ScreenShows(60, 40, IsRed));
    EXPECT_TRUE(window_.ScreenShows(140, 50, IsGreen));
}

TEST_F(D2DWindowTest, AWindowThatIsGoneDrawsNoMore)
{
    D2DRenderer renderer(host_.get());
    Frame(renderer, 0, 0, 120, 80, Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(window_.ScreenShows(60, 40, IsBlue));
    window_.Destroy();
    bool stopped = false;
    // The loss may take a while to reach the renderer, so frames are tried every 10 ms for up to 3
    // s; a BeginDraw that succeeds is closed by EndDraw before the next.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        stopped = !renderer.BeginDraw();
        if (!stopped) {
            renderer.EndDraw();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
}

}  // namespace
}  // namespace norvane::tessel::test
