#pragma once

#include "norvane/graphics/RenderTarget.h"
#include "norvane/graphics/TextFactory.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/render/d2d/D2DRenderingContext.h"

#include <memory>
#include <string>

namespace norvane::tessel {

// The renderer of a framework window on the drawing device: binds the window to its host window, keeps
// the host's render target and the window's rendering context, draws each frame into the target, and
// asks the host for cursors and the keyboard focus by posting message 1124. Made and used on the
// window thread.
class D2DRenderer : public Renderer {
public:
    // The message a renderer posts to its host: wParam 1 shows the cursor of the id in lParam, wParam 2
    // asks the host to take the keyboard focus.
    static constexpr std::uint32_t kHostMessage = 1124;
    static constexpr std::uintptr_t kSetCursor = 1;
    static constexpr std::uintptr_t kRequestFocus = 2;

    explicit D2DRenderer(win32::HWND host);
    ~D2DRenderer() override;

    ObjectLocalPtr<RenderingContext> GetRenderingContext() override;
    // Makes sure a target of the host's client size exists and begins drawing on it; false when
    // nothing can be drawn. A target that can draw no more is replaced by a new one.
    bool BeginDraw() override;
    // Resets the context, ends drawing and presents; a lost target is dropped, the next frame makes a
    // new one.
    void EndDraw() override;
    // Posts the cursor message when the id differs from the last one posted (initially 0).
    void SetCursor(int cursor) override;
    void LoadFont(std::wstring family, std::wstring source) override;
    void RequestFocus() override;

    // The target the last frames drew into; null before the first frame and after a loss.
    graphics::RenderTarget* GetRenderTarget() const { return target_.get(); }
    const ObjectLocalPtr<D2DRenderingContext>& GetContext() const { return context_; }

    // The font configuration the drawing libraries were set up with, once for the process by the first
    // renderer; empty when the program has none.
    static const std::string& GetFontConfiguration();

private:
    // Makes the target of the host's current client size, or resizes the one there is.
    void PrepareTarget();

    win32::HWND host_;
    std::shared_ptr<graphics::TextFactory> textFactory_;
    std::shared_ptr<graphics::RenderTarget> target_;
    ObjectLocalPtr<D2DRenderingContext> context_;
    int cursor_ = 0;
};

}  // namespace norvane::tessel
