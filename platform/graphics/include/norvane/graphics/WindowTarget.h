#pragma once

#include <memory>

#include "norvane/graphics/RenderTarget.h"

struct _XDisplay;

namespace norvane::graphics {

// Render target of an X11 window. Frames draw into a back buffer, and each frame shows the area it changed,
// which is on the screen when EndDraw returns.
// The target keeps a display connection of its own and a thread that answers exposures from the back
// buffer, so the window shows its last frame after it is mapped or uncovered without a new frame, while
// the host goes on using its own connection on its own thread. The target is lost when the window is
// destroyed or the connection fails.
class WindowTarget final : public RenderTarget {
 public:
  // window is an Xlib window id on the server of display; display is only read for its name. Null when the
  // device is unavailable, the server cannot be reached or the window does not exist.
  static std::unique_ptr<WindowTarget> Create(_XDisplay* display, unsigned long window, PixelSize size);
  ~WindowTarget() override;

 private:
  struct Connection;
  explicit WindowTarget(PixelSize size, std::unique_ptr<Connection> connection);
  void LockPixels() override;
  void UnlockPixels() override;
  void Present(int x, int y, int width, int height) override;
  bool IsLost() const override;
  void StartExposureThread();
  std::unique_ptr<Connection> connection_;
};

}  // namespace norvane::graphics
