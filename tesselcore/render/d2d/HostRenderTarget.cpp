/*
 * Chooses the surface to draw on by the kind of host, asking the host for its display and window
 * just when it is an X11 one.
 */
#include "tesselcore/render/d2d/HostRenderTarget.h"

#include "norvane/graphics/ImageTarget.h"
#include "norvane/graphics/WindowTarget.h"

namespace norvane::tessel {

std::shared_ptr<graphics::RenderTarget> CreateHostRenderTarget(win32::HWND host, graphics::PixelSize size)
{
    if (host == nullptr) {
        return nullptr;
    }
    switch (host->GetKind()) {
    case win32::HostWindow::Kind::X11Window:
        return graphics::WindowTarget::Create(host->GetDisplay(), host->GetX11Window(), size);
    case win32::HostWindow::Kind::Offscreen:
        return graphics::ImageTarget::Create(size);
    case win32::HostWindow::Kind::TestHost:
        break;
    }
    // A kind the switch does not name also ends here.
    return nullptr;
}

}  // namespace norvane::tessel
