#pragma once

#include "norvane/graphics/ImageTarget.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <filesystem>
#include <memory>
#include <string>

namespace norvane::tessel {
class D2DRenderer;
}

struct _XDisplay;

namespace norvane::tools {

// The window's pixels of (0, 0) to (width, height) as the X server shows them, written as a PNG; false,
// with the reason in error, when they cannot be read or written.
bool WriteScreenshot(_XDisplay* display, unsigned long window, int width, int height, const std::filesystem::path& png,
                     std::string& error);

// Where a framework window draws its page with a D2DRenderer and the program's fonts, for the page tools
// and the test harness: a host window, the renderer made for it, and what the window shows written as a
// PNG. The renderer is read on the window thread only, while the window lives.
class PageCanvas {
public:
    virtual ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // The host to make the framework window over.
    virtual win32::HWND Host() const = 0;
    // For WindowOptions::makeRenderer.
    tessel::ObjectLocalPtr<tessel::Renderer> MakeRenderer(win32::HWND host);
    // The renderer made last; null before. Window thread only.
    tessel::D2DRenderer* GetRenderer() const { return renderer_; }
    // What the window shows after its last frame, as a PNG; false with the reason in error. Window thread only.
    virtual bool WritePng(const std::filesystem::path& png, std::string& error) const = 0;

protected:
    PageCanvas() = default;

private:
    tessel::D2DRenderer* renderer_ = nullptr;
};

// A surface in memory of a fixed size in device pixels.
class OffscreenCanvas final : public PageCanvas {
public:
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas() override;

    win32::HWND Host() const override { return host_.get(); }
    // The surface of the frames; null before the first. Window thread only.
    const graphics::ImageTarget* Surface() const;
    bool WritePng(const std::filesystem::path& png, std::string& error) const override;

private:
    std::unique_ptr<win32::HostWindow> host_;
};

// A mapped X window of the client size on the display of $DISPLAY, whose events a thread of its own
// takes as a host's message loop would; the PNG is a screenshot of it taken from the X server.
class XWindowCanvas final : public PageCanvas {
public:
    // Null, with the reason in error, when no display opens or the window does not fit its screen.
    static std::unique_ptr<XWindowCanvas> Create(int width, int height, std::string& error);
    ~XWindowCanvas() override;

    win32::HWND Host() const override;
    bool WritePng(const std::filesystem::path& png, std::string& error) const override;

private:
    struct Impl;
    explicit XWindowCanvas(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tools
