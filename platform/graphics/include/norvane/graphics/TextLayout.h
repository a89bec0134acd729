#pragma once

#include <memory>

namespace norvane::graphics {

// Extent of laid-out text relative to the layout box's top left corner.
struct TextMetrics {
  float left = 0;
  float top = 0;
  float width = 0;
  float widthIncludingTrailingWhitespace = 0;
  float height = 0;
  float layoutWidth = 0;
  float layoutHeight = 0;
  int lineCount = 0;
};

// Text broken into lines and placed in a layout box by its format, made by TextFactory. The format's
// alignments are read when the layout is made.
class TextLayout {
 public:
  // State defined inside the library.
  struct Impl;

  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  TextMetrics GetMetrics() const;

 private:
  explicit TextLayout(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
