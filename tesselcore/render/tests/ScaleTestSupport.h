#pragma once

#include "norvane/graphics/ImageTarget.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace norvane::tessel::test {

// Pages drawn for real: each is loaded from a temporary Resources folder and painted by the drawing
// device into a surface in memory of the given size, whose pixels the test reads.
class PaintedPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceLoader::CreateInstance();
        ResourceLoader::GetInstance()->SetBaseUrl(base_.BaseUrl());
    }
    void TearDown() override
    {
        renderer_.Reset();
        document_.Reset();
        host_.reset();
        ResourceLoader::ReleaseInstance();
    }

    // Paints the body with the sheet into a surface of width by height; the document stays open.
    const graphics::ImageTarget& Paint(const std::string& css, const std::string& body, int width, int height)
    {
        WriteFile(base_.Path() / "Resources" / "page" / "s.css", css);
        WriteFile(base_.Path() / "Resources" / "page" / "p.html",
                  "<html><head><link rel=\"stylesheet\" href=\"s.css\"/></head><body>" + body + "</body></html>");
        document_ = ResourceLoader::GetInstance()->LoadDocument(L"/page/p.html");
        host_ = win32::HostWindow::CreateOffscreen(width, height);
        renderer_.Reset(new D2DRenderer(host_.get()));
        renderer_->SetViewport(static_cast<float>(width), static_cast<float>(height), 1);
        renderer_->SetDocument(document_);
        renderer_->Draw(false);
        return Surface();
    }

    const graphics::ImageTarget& Surface() const
    {
        return dynamic_cast<const graphics::ImageTarget&>(*renderer_->GetRenderTarget());
    }

    // Whether the pixel is the colour given in 0..255 channels, within a tolerance for edges.
    bool Is(int x, int y, int r, int g, int b) const
    {
        const graphics::PixelValue p = Surface().GetPixel(x, y);
        return std::abs(p.r - r) <= 24 && std::abs(p.g - g) <= 24 && std::abs(p.b - b) <= 24;
    }

    const ObjectLocalPtr<dom::HtmlDocument>& Document() const { return document_; }
    const ObjectLocalPtr<D2DRenderer>& Renderer() const { return renderer_; }

private:
    TempFolder base_;
    std::unique_ptr<win32::HostWindow> host_;
    ObjectLocalPtr<D2DRenderer> renderer_;
    ObjectLocalPtr<dom::HtmlDocument> document_;
};

}  // namespace norvane::tessel::test
