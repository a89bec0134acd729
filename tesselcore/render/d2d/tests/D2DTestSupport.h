#pragma once

#include "norvane/graphics/ImageTarget.h"
#include "norvane/graphics/TextFactory.h"
#include "tesselcore/render/d2d/D2DRenderingContext.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace norvane::tessel::test {

// A context drawing into a 100 by 100 surface in memory, inside a frame begun by SetUp, with a fresh
// resource loader on a temporary base folder.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceLoader::CreateInstance();
        ResourceLoader::GetInstance()->SetBaseUrl(base_.BaseUrl());
        target = graphics::ImageTarget::Create({100, 100});
        ASSERT_NE(target, nullptr);
        textFactory = std::make_shared<graphics::TextFactory>();
        context.Reset(new D2DRenderingContext(target, textFactory));
        ASSERT_TRUE(target->BeginDraw());
    }

    void TearDown() override
    {
        target->EndDraw();
        context.Reset();
        ResourceLoader::ReleaseInstance();
    }

    // Ends the frame as the renderer does and begins the next one; the result of ending it.
    graphics::EndDrawResult NextFrame()
    {
        context->ResetFrame();
        const graphics::EndDrawResult result = target->EndDraw();
        EXPECT_TRUE(target->BeginDraw());
        return result;
    }

    // Whether the pixel is the colour given in 0..255 channels, within a small tolerance for edges.
    bool Is(int x, int y, int r, int g, int b, int a = 255) const
    {
        const graphics::PixelValue p = target->GetPixel(x, y);
        return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8 && std::abs(p.a - a) <= 8;
    }
    bool IsClear(int x, int y) const { return target->GetPixel(x, y).a < 16; }
    bool IsPainted(int x, int y) const { return target->GetPixel(x, y).a > 240; }

    // A file under the base folder's Resources, such as "fonts/a.ttf".
    void Write(const std::string& path, const std::string& bytes) const
    {
        WriteFile(base_.Path() / "Resources" / path, bytes);
    }
    std::filesystem::path ResourceFile(const std::string& path) const { return base_.Path() / "Resources" / path; }

    std::shared_ptr<graphics::ImageTarget> target;
    std::shared_ptr<graphics::TextFactory> textFactory;
    ObjectLocalPtr<D2DRenderingContext> context;

private:
    TempFolder base_;
};

}  // namespace norvane::tessel::test
