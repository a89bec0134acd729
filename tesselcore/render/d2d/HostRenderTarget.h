#pragma once

#include "norvane/graphics/RenderTarget.h"
#include "platform/win32/HostWindow.h"

#include <memory>

namespace norvane::tessel {

// The render target of a host window at a pixel size: the target of its X11 window, or a surface in
// memory for an offscreen host. Null for a test host, which has nothing to draw into, and when the
// device cannot make the target.
std::shared_ptr<graphics::RenderTarget> CreateHostRenderTarget(win32::HWND host, graphics::PixelSize size);

}  // namespace norvane::tessel
