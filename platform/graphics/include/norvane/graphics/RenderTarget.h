#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "norvane/graphics/Bitmap.h"
#include "norvane/graphics/Brush.h"
#include "norvane/graphics/Geometry.h"
#include "norvane/graphics/StrokeStyle.h"
#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/TextLayout.h"
#include "norvane/graphics/Types.h"

namespace norvane::graphics {

enum class EndDrawResult {
  ok,
  // The target can draw no more: make a new one.
  targetLost,
  // No frame was begun, or the frame left clips pushed or popped them out of order (it is still shown).
  misuse,
};

// A surface to draw on, 96 dots per inch, whose pixels survive between frames. Drawing happens between
// BeginDraw and EndDraw, on one thread; calls outside a frame draw nothing. Nothing that is drawn can put
// the target into a failed state: a call with a transform that is not invertible, or with values that are
// not finite, draws nothing.
class RenderTarget {
 public:
  // State defined inside the library.
  struct Impl;

  virtual ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  PixelSize GetPixelSize() const;
  // Outside a frame: the pixels both sizes share stay, new ones are transparent black, and the next frame
  // shows the whole surface. False during a frame or for a size the target cannot have.
  bool Resize(PixelSize size);

  // False when nothing can be drawn: the device is unavailable, the target is lost, or a frame is open.
  bool BeginDraw();
  // Pops clips left pushed, shows what the frame drew, and reports whether the target is still good.
  EndDrawResult EndDraw();

  // Applies to everything drawn and clipped after it; kept across frames.
  void SetTransform(const Matrix& transform);
  Matrix GetTransform() const;

  // The box in user space around the part of the target that drawing can still change: the target inside
  // the clips, mapped back through the transform. Empty (right below left) outside a frame or under a
  // transform that draws nothing.
  Rect GetVisibleBounds() const;
  // Sets every pixel inside the clips to the colour, whatever the transform.
  void Clear(const Color& color);
  void FillGeometry(const Geometry& geometry, const Brush& brush);
  void DrawGeometry(const Geometry& geometry, const Brush& brush, float strokeWidth, const StrokeStyle& style = {});

  // Clips to the bounding box, on the target, of the rectangle under the transform. A transform that is
  // not invertible clips everything away. Clips are popped in the reverse order of their pushes.
  void PushAxisAlignedClip(const Rect& rect);
  void PopAxisAlignedClip();
  // Clips to the geometry under the transform.
  void PushLayer(const Geometry& mask);
  void PopLayer();

  // The soft shadow of the rectangle: its area in the colour, blurred with the given standard deviation.
  void DrawShadow(const Rect& rect, float blurStandardDeviation, const Color& color);

  // Lays the text out in the rectangle by the format and draws it; the text may spill out of the rectangle.
  void DrawText(std::wstring_view text, const TextFormat& format, const Rect& layoutRect, const Brush& brush);
  // Draws a layout with its layout box's top left corner at origin.
  void DrawTextLayout(Point origin, const TextLayout& layout, const Brush& brush);

  // Draws the part source of the bitmap (the whole bitmap without one) into destination, smoothly scaled.
  void DrawBitmap(const Bitmap& bitmap, const Rect& destination, float opacity = 1,
                  const std::optional<Rect>& source = std::nullopt);

 protected:
  explicit RenderTarget(PixelSize size);

 private:
  // Guards the pixels against a reader on another thread: held for a whole frame and during Resize.
  virtual void LockPixels() {}
  virtual void UnlockPixels() {}
  // Shows the area in pixels that changed at the end of a frame.
  virtual void Present(int x, int y, int width, int height) = 0;
  // True once the target can draw no more for a reason of its own.
  virtual bool IsLost() const { return false; }

  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
