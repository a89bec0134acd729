#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "PathData.h"
#include "norvane/graphics/Bitmap.h"
#include "norvane/graphics/Brush.h"
#include "norvane/graphics/FontCollection.h"
#include "norvane/graphics/Geometry.h"
#include "norvane/graphics/RenderTarget.h"
#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/TextLayout.h"

namespace norvane::graphics {

struct Brush::Impl {
  cairo_pattern_t* pattern = nullptr;
  ~Impl();
};

struct Geometry::Impl {
  std::vector<Figure> figures;
  // Set for a rectangle, whose sides may lie infinitely far: drawing cuts it to what the target can show.
  std::optional<Box> rectangle;
  bool building = false;
  bool figureOpen = false;
  bool failed = false;
  Point current;
};

struct FontCollection::Impl {
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  ~Impl();
};

struct TextFormat::Impl {
  std::shared_ptr<FontCollection> collection;
  PangoFontDescription* font = nullptr;
  PangoLanguage* language = nullptr;
  float size = 0;
  TextAlignment textAlignment = TextAlignment::leading;
  ParagraphAlignment paragraphAlignment = ParagraphAlignment::near;
  WordWrapping wordWrapping = WordWrapping::wrap;
  ~Impl();
};

// One laid-out line: where its baseline starts, relative to the layout box's top left corner.
struct LaidOutLine {
  PangoLayoutLine* line = nullptr;
  double x = 0;
  double baseline = 0;
};

struct TextLayout::Impl {
  std::shared_ptr<FontCollection> collection;
  PangoLayout* layout = nullptr;
  std::vector<LaidOutLine> lines;
  TextMetrics metrics;
  // Where the glyphs reach, relative to the layout box's top left corner.
  Box ink;
  ~Impl();
};

struct Bitmap::Impl {
  cairo_surface_t* surface = nullptr;
  ~Impl();
};

// Sizes a target can have: cairo images reach 32767 pixels a side.
bool IsValidTargetSize(PixelSize size);

// Reaches the private state of the public classes from inside the library.
struct Access {
  template <class T>
  static auto& Of(const T& object) {
    return *object.impl_;
  }

  template <class T, class ImplT>
  static std::shared_ptr<T> Make(std::unique_ptr<ImplT> impl) {
    return std::shared_ptr<T>(new T(std::move(impl)));
  }

  static cairo_surface_t* Surface(const RenderTarget& target);
  // Ends a frame left open by a target that is being destroyed, releasing its pixels.
  static void AbandonFrame(RenderTarget& target);
};

}  // namespace norvane::graphics
