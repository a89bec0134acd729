/*
 * Exercises D2DRenderer against test and offscreen hosts: what it posts to the host, when it
 * creates, keeps or replaces its target, and how it passes fonts and drawing on to its context. A
 * frame runs from a successful BeginDraw to EndDraw, and the context obtained beforehand stays
 * usable across frames and targets. The context's target generation shows how many targets there
 * have been. Hooks in graphics::testing switch the device off or simulate its loss, and one test
 * goes through a whole Window instead of calling the renderer itself.
 */
#include "D2DTestSupport.h"

#include "norvane/graphics/TestHooks.h"
#include "platform/win32/Message.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Window.h"

#include <gmock/gmock.h>

#include <future>
#include <mutex>
#include <thread>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// What the host received: (message, wParam, lParam).
using Posted = std::tuple<std::uint32_t, std::uintptr_t, std::intptr_t>;

class D2DRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceLoader::CreateInstance();
        ResourceLoader::GetInstance()->SetBaseUrl(base_.BaseUrl());
    }
    void TearDown() override
    {
        // The switch outlives a single test, so it is turned back on here even when a test stops
        // early; otherwise later tests could not draw.
        graphics::testing::SetDeviceAvailable(true);
        ResourceLoader::ReleaseInstance();
    }

    // Collects what is posted to the host.
    void Listen(win32::HWND host)
    {
        win32::RegisterMessageSink(host, [this](const win32::Message& message) {
            // Messages can arrive from a thread other than the test's, so posted_ is touched only
            // under the lock.
            std::lock_guard lock(mutex_);
            posted_.emplace_back(message.message, message.wParam, message.lParam);
        });
    }
    std::vector<Posted> Received()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy, so the caller can examine it after the lock is gone while more messages
        // come in.
        return posted_;
    }

    static graphics::ImageTarget& Surface(const D2DRenderer& renderer)
    {
        // Needs a target, so call it only after a successful BeginDraw. The cast throws
        // std::bad_cast if the target is not an ImageTarget.
        return dynamic_cast<graphics::ImageTarget&>(*renderer.GetRenderTarget());
    }

    TempFolder base_;
    std::mutex mutex_;
    std::vector<Posted> posted_;
};

TEST_F(D2DRendererTest, CursorChangesArePostedOnceAndFocusRequestsEveryTime)
{
    const auto host = win32::HostWindow::CreateTestHost();
    Listen(host.get());
    D2DRenderer renderer(host.get());
    renderer.SetCursor(0);
    renderer.SetCursor(4);
    renderer.SetCursor(4);
    renderer.RequestFocus();
    renderer.SetCursor(9);
    renderer.SetCursor(0);
    renderer.RequestFocus();
    // Seven calls give five messages: the first SetCursor(0) matches the initial cursor and the
    // second SetCursor(4) repeats the current one. wParam 1 carries the cursor in lParam, wParam 2
    // is a focus request.
    EXPECT_THAT(Received(), ElementsAre(Posted{1124, 1, 4}, Posted{1124, 2, 0}, Posted{1124, 1, 9},
                                        Posted{1124, 1, 0}, Posted{1124, 2, 0}));
}

TEST_F(D2DRendererTest, AnOffscreenHostGetsATargetOfItsSizeWhosePixelsSurviveFrames)
{
    const auto host = win32::HostWindow::CreateOffscreen(64, 48);
    D2DRenderer renderer(host.get());
    EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
    ObjectLocalPtr<RenderingContext> context = renderer.GetRenderingContext();
    EXPECT_TRUE(context == renderer.GetContext());
    // Layout measures text before the first frame.
    EXPECT_GT(context->MeasureText(L"行情 Quote").width, 20);

    ASSERT_TRUE(renderer.BeginDraw());
    EXPECT_EQ(renderer.GetRenderTarget()->GetPixelSize(), (graphics::PixelSize{64, 48}));
    EXPECT_EQ(renderer.GetContext()->GetTargetGeneration(), 1u);
    context->SetFillStyle(Color(1.0f, 0.0f, 0.0f, 1.0f));
    context->FillRect(0, 0, 10, 10);
    // The saved state and the translation are left open on purpose of the next check: EndDraw must
    // bring the stack back to one state.
    context->Save();
    context->Translate(20, 0);
    renderer.EndDraw();
    EXPECT_EQ(renderer.GetContext()->GetStates().size(), 1u);

    ASSERT_TRUE(renderer.BeginDraw());
    // With the translation by 20 still in force this would land at x 70, outside the 64 pixel wide
    // surface. The fill colour is not set again, so it has to carry over from the first frame.
    context->FillRect(50, 30, 5, 5);
    renderer.EndDraw();
    const graphics::ImageTarget& surface = Surface(renderer);
    EXPECT_EQ(surface.GetPixel(5, 5), (graphics::PixelValue{255, 0, 0, 255}));
    EXPECT_EQ(surface.GetPixel(52, 32), (graphics::PixelValue{255, 0, 0, 255}));
    EXPECT_EQ(renderer.GetContext()->GetTargetGeneration(), 1u);
}

TEST_F(D2DRendererTest, NothingIsDrawnForATestHostOrWhileTheDeviceIsUnavailable)
{
    const auto testHost = win32::HostWindow::CreateTestHost();
    D2DRenderer bare(testHost.get());
    EXPECT_FALSE(bare.BeginDraw());
    bare.EndDraw();

    const auto host = win32::HostWindow::CreateOffscreen(20, 20);
    D2DRenderer renderer(host.get());
    // One good frame comes first, so the renderer already owns a target when the device goes away
    // and has to give it up.
    ASSERT_TRUE(renderer.BeginDraw());
    renderer.EndDraw();
    graphics::testing::SetDeviceAvailable(false);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(renderer.BeginDraw()) << frame;
    }
    EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
    graphics::testing::SetDeviceAvailable(true);
    // The same renderer recovers on its own at the next BeginDraw.
    EXPECT_TRUE(renderer.BeginDraw());
    renderer.EndDraw();
}

TEST_F(D2DRendererTest, ALostTargetIsReplacedOnceAndPicturesDrawOnTheNewOne)
{
    {
        auto picture = graphics::ImageTarget::Create({4, 4});
        ASSERT_TRUE(picture->BeginDraw());
        picture->Clear(graphics::Color{0, 1, 0, 1});
        picture->EndDraw();
        std::filesystem::create_directories(base_.Path() / "Resources");
        ASSERT_TRUE(picture->WritePng((base_.Path() / "Resources" / "green.png").string()));
    }
    const auto host = win32::HostWindow::CreateOffscreen(32, 32);
    D2DRenderer renderer(host.get());
    ObjectLocalPtr<RenderingContext> context = renderer.GetRenderingContext();
    // The image is loaded before there is any target, and the same object is later drawn on three
    // successive ones.
    ObjectLocalPtr<Image> image = context->LoadImage(L"/green.png");
    ASSERT_TRUE(renderer.BeginDraw());
    context->DrawImage(image, 0, 0);
    renderer.EndDraw();
    EXPECT_EQ(renderer.GetContext()->GetTargetGeneration(), 1u);

    // Lost between frames: the next frame draws on a new target.
    graphics::testing::SimulateDeviceLoss();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(renderer.BeginDraw()) << frame;
        context->DrawImage(image, 10, 10);
        renderer.EndDraw();
    }
    // Three frames after the loss raise the generation only from 1 to 2, so the replacement
    // happens once and not per frame.
    EXPECT_EQ(renderer.GetContext()->GetTargetGeneration(), 2u);
    EXPECT_EQ(Surface(renderer).GetPixel(12, 12), (graphics::PixelValue{0, 255, 0, 255}));

    // Lost during a frame: that frame is not repeated, the next one draws on a new target.
    ASSERT_TRUE(renderer.BeginDraw());
    graphics::testing::SimulateDeviceLoss();
    context->DrawImage(image, 20, 20);
    renderer.EndDraw();
    // EndDraw notices the loss and drops the target, and what was drawn in that frame is gone
    // until the caller draws it again.
    EXPECT_EQ(renderer.GetRenderTarget(), nullptr);
    ASSERT_TRUE(renderer.BeginDraw());
    context->DrawImage(image, 20, 20);
    renderer.EndDraw();
    EXPECT_EQ(renderer.GetContext()->GetTargetGeneration(), 3u);
    EXPECT_EQ(Surface(renderer).GetPixel(22, 22), (graphics::PixelValue{0, 255, 0, 255}));
    // The picture covered x and y 10 to 13 on the previous target. The new one starts blank and
    // nothing was drawn there, so the pixel is empty.
    EXPECT_EQ(Surface(renderer).GetPixel(12, 12), (graphics::PixelValue{0, 0, 0, 0}));
}

TEST_F(D2DRendererTest, LoadFontRegistersWithTheContextAndPassesFailuresOn)
{
    const auto host = win32::HostWindow::CreateTestHost();
    D2DRenderer renderer(host.get());
    EXPECT_THROW(renderer.LoadFont(L"Quote Digits", L"/fonts/missing.ttf"), Exception);
    WriteFile(base_.Path() / "Resources" / "fonts" / "digits.ttf", "not a font");
    // A test host never gets a target, yet the font is still registered and copied to the cache.
    renderer.LoadFont(L"Quote Digits", L"/fonts/digits.ttf");
    EXPECT_TRUE(
        std::filesystem::exists(base_.Path() / "Resources" / "cache" / "font-7db75035a7b5ab651f63efb71c1be787"));
}

TEST_F(D2DRendererTest, AWindowDrawsThroughItsDefaultRendererWhichPostsTheCursor)
{
    WriteFile(base_.Path() / "Resources" / "page.html",
              "<html><head><link rel=\"stylesheet\" href=\"page.css\"></link></head><body><div></div></body></html>");
    WriteFile(base_.Path() / "Resources" / "page.css", "div { width: 40px; height: 40px; cursor: pointer; }");
    const auto host = win32::HostWindow::CreateOffscreen(100, 100);
    Listen(host.get());
    const std::shared_ptr<Window> window = Window::CreateInstance(host.get());
    window->SetSize(100, 100);
    window->Load(L"/page.html");
    // The pointer moves once the page is there.
    std::promise<void> loaded;
    // The promise is fulfilled by a task queued after Load, which lets the test wait for the
    // window's work instead of sleeping.
    window->PostTask(std::wstring(), [&loaded] { loaded.set_value(); }, true);
    ASSERT_EQ(loaded.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    window->MouseMove(20, 20);
    // The first message must be in before the pointer moves on, so that entering and leaving the
    // div are seen as two separate changes.
    EXPECT_TRUE(WaitFor([&] { return !Received().empty(); }));
    // This point lies outside the 40 by 40 div, so the cursor goes back from 4 to 0.
    window->MouseMove(60, 60);
    EXPECT_TRUE(WaitFor([&] { return Received().size() >= 2; }));
    window->Close();
    EXPECT_THAT(Received(), ElementsAre(Posted{1124, 1, 4}, Posted{1124, 1, 0}));
}

TEST_F(D2DRendererTest, RenderersMadeAtOnceOnManyThreadsShareOneSetUp)
{
    constexpr int kThreads = 8;
    // The vector has its full size from the start and each thread writes only its own element, so
    // no lock is needed; the values are read after all threads have joined.
    std::vector<float> widths(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &widths] {
            // Without a host the renderer can still measure text, but it cannot begin a frame.
            D2DRenderer renderer(nullptr);
            widths[i] = renderer.GetRenderingContext()->MeasureText(L"行情 Quote").width;
            EXPECT_FALSE(renderer.BeginDraw());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const float width : widths) {
        EXPECT_GT(width, 20);
        EXPECT_EQ(width, widths.front());
    }
    EXPECT_THAT(D2DRenderer::GetFontConfiguration(), EndsWith("tessel-fonts.conf"));
}

}  // namespace
}  // namespace norvane::tessel::test
