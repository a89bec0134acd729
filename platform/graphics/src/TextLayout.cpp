/*
 * Breaks text into lines with pango and works out where each line is drawn. MakeTextLayout lets
 * pango shape and wrap the text, then places the lines itself from the format's alignments,
 * gathering the metrics and the ink box on the way. Positions are relative to the layout's origin,
 * which DrawTextLayout adds when drawing.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "Internal.h"
#include "TextSetup.h"
#include "Utf8.h"

namespace norvane::graphics {
namespace {

// Pango counts in 1024ths of a unit: 1536 is 1.5.
double FromPango(int units) { return double(units) / PANGO_SCALE; }

// Negative, infinite and NaN lengths become 0.
double BoxLength(float value) { return std::isfinite(value) ? std::max(0.0, double(value)) : 0.0; }

// Width of the line without its trailing white space, which hangs past an alignment edge.
double WidthWithoutTrailingSpace(PangoLayoutLine* line, const char* text, double fullWidth) {
  // Pango's line positions are byte offsets into the whole text, not character counts.
  const int start = line->start_index;
  const int end = start + line->length;
  int trimmed = end;
  while (trimmed > start) {
    // Steps back by whole characters, since a UTF-8 space can take several bytes.
    const char* previous = g_utf8_find_prev_char(text + start, text + trimmed);
    if (previous == nullptr || !g_unichar_isspace(g_utf8_get_char(previous))) break;
    trimmed = int(previous - text);
  }
  if (trimmed == end) return fullWidth;
  if (trimmed == start) return 0;
  int x = 0;
  pango_layout_line_index_to_x(line, trimmed, FALSE, &x);
  return FromPango(x);
}

// Room 100 with 40 used gives 0, 60 or 30. Text larger than its room gives a negative offset when
// trailing or centred, so it sticks out before the box.
double AlignmentOffset(double room, double used, int alignment) {
  // 0 leading or near, 1 trailing or far, 2 centre.
  if (alignment == 1) return room - used;
  if (alignment == 2) return (room - used) / 2;
  return 0;
}

int TextAlignmentCode(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::trailing: return 1;
    case TextAlignment::center: return 2;
    case TextAlignment::leading: break;
  }
  return 0;
}

int ParagraphAlignmentCode(ParagraphAlignment alignment) {
  switch (alignment) {
    case ParagraphAlignment::far: return 1;
    case ParagraphAlignment::center: return 2;
    case ParagraphAlignment::near: break;
  }
  return 0;
}

}  // namespace

// The stored lines belong to the pango layout, so they are valid only until this release.
TextLayout::Impl::~Impl() {
  if (layout != nullptr) g_object_unref(layout);
}

TextLayout::TextLayout(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TextLayout::~TextLayout() = default;

TextMetrics TextLayout::GetMetrics() const { return impl_->metrics; }

std::shared_ptr<TextLayout> MakeTextLayout(std::wstring_view text, const TextFormat& format, float maxWidth,
                                           float maxHeight) {
  const TextFormat::Impl& style = Access::Of(format);
  auto impl = std::make_unique<TextLayout::Impl>();
  // Keeps the collection alive along with the layout made from its context.
  impl->collection = style.collection;
  PangoLayout* layout = pango_layout_new(Access::Of(*style.collection).context);
  impl->layout = layout;
  pango_layout_set_font_description(layout, style.font);
  if (style.language != nullptr) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_language_new(style.language));
    pango_layout_set_attributes(layout, attributes);
    // The layout has taken its own reference to the list.
    pango_attr_list_unref(attributes);
  }
  const std::string utf8 = ToUtf8(text);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  const double width = BoxLength(maxWidth);
  const double height = BoxLength(maxHeight);
  if (style.wordWrapping == WordWrapping::wrap) {
    // The cap keeps the conversion to int in range. Words too long for a line are broken between
    // characters.
    pango_layout_set_width(layout, int(std::min(width * PANGO_SCALE, double(INT_MAX / 2))));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    // -1 turns wrapping off, so lines end only at breaks in the text.
    pango_layout_set_width(layout, -1);
  }

  PangoRectangle block;
  // Asked for after the width is set, because wrapping decides the height.
  pango_layout_get_extents(layout, nullptr, &block);
  TextMetrics& metrics = impl->metrics;
  metrics.height = float(FromPango(block.height));
  metrics.top = float(AlignmentOffset(height, metrics.height, ParagraphAlignmentCode(style.paragraphAlignment)));
  metrics.layoutWidth = float(width);
  metrics.layoutHeight = float(height);
  const char* layoutText = pango_layout_get_text(layout);
  double left = INFINITY;
  PangoLayoutIter* iterator = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iterator);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    const double full = FromPango(logical.width);
    const double trimmed = WidthWithoutTrailingSpace(line, layoutText, full);
    const double x = AlignmentOffset(width, trimmed, TextAlignmentCode(style.textAlignment));
    const double baseline = metrics.top + FromPango(pango_layout_iter_get_baseline(iterator));
    // The logical box need not begin at 0, so its offset is taken off to put its left edge at x.
    impl->lines.push_back({line, x - FromPango(logical.x), baseline});
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    const double inkLeft = x - FromPango(logical.x) + FromPango(ink.x);
    const double inkTop = baseline + FromPango(ink.y);
    // A line without ink, such as one of spaces, has an empty box and leaves the union unchanged.
    impl->ink = impl->ink.Unite({inkLeft, inkTop, inkLeft + FromPango(ink.width), inkTop + FromPango(ink.height)});
    left = std::min(left, x);
    metrics.width = std::max(metrics.width, float(trimmed));
    metrics.widthIncludingTrailingWhitespace = std::max(metrics.widthIncludingTrailingWhitespace, float(full));
  } while (pango_layout_iter_next_line(iterator));
  pango_layout_iter_free(iterator);
  // Finite, because pango gives even an empty text one line.
  metrics.left = float(left);
  metrics.lineCount = int(impl->lines.size());
  return Access::Make<TextLayout>(std::move(impl));
}

}  // namespace norvane::graphics
