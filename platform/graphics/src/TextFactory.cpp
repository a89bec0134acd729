/*
 * Creates font collections, text formats and layouts on top of pango. The system collection is
 * made once, in the constructor, and stands in whenever a format names no collection.
 * CreateTextFormat checks its input and fills a pango font description, which CreateTextLayout
 * then passes on to MakeTextLayout. Bad sizes and missing formats come back as null.
 */
#include "norvane/graphics/TextFactory.h"

#include <algorithm>
#include <cmath>

#include "FontConfig.h"
#include "Internal.h"
#include "TextSetup.h"
#include "Utf8.h"

namespace norvane::graphics {
namespace {

// Larger sizes are no text a screen can show, and only cost the rasteriser memory.
constexpr float kLargestFontSize = 10000;

// Null for an empty locale, in which case MakeTextLayout sets no language. Case is folded first,
// so "CHS" also becomes zh-cn.
PangoLanguage* LanguageOf(std::string_view locale) {
  std::string tag(locale);
  // The character is taken as unsigned because std::tolower is undefined for negative values.
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (tag.empty()) return nullptr;
  if (tag == "chs") tag = "zh-cn";
  return pango_language_from_string(tag.c_str());
}

PangoStyle PangoStyleOf(FontStyle style) {
  switch (style) {
    case FontStyle::italic: return PANGO_STYLE_ITALIC;
    case FontStyle::oblique: return PANGO_STYLE_OBLIQUE;
    case FontStyle::normal: break;
  }
  return PANGO_STYLE_NORMAL;
}

}  // namespace

// An empty file list asks for the system fonts.
TextFactory::TextFactory() : system_(MakeFontCollection({})) {}

std::string TextFactory::FontConfigurationPath() { return ProgramFontConfigurationPath(); }

TextFactory::~TextFactory() = default;

std::shared_ptr<FontCollection> TextFactory::GetSystemFontCollection() const { return system_; }

std::shared_ptr<FontCollection> TextFactory::CreateFontCollection(const std::vector<FontFile>& files) const {
  return MakeFontCollection(files);
}

std::shared_ptr<TextFormat> TextFactory::CreateTextFormat(std::wstring_view family,
                                                          std::shared_ptr<FontCollection> collection, int weight,
                                                          FontStyle style, float size, std::string_view locale) const {
  if (!std::isfinite(size) || !(size > 0) || size > kLargestFontSize) return nullptr;
  if (collection == nullptr) collection = system_;
  if (collection == nullptr) return nullptr;
  auto impl = std::make_unique<TextFormat::Impl>();
  impl->collection = std::move(collection);
  impl->size = size;
  impl->language = LanguageOf(locale);
  impl->font = pango_font_description_new();
  const std::string name = ToUtf8(family);
  // Pango copies the name, so the local string may go.
  pango_font_description_set_family(impl->font, name.c_str());
  // An absolute size is in device units rather than points: 12 becomes 12 * 1024 = 12288.
  pango_font_description_set_absolute_size(impl->font, double(size) * PANGO_SCALE);
  pango_font_description_set_weight(impl->font, PangoWeight(std::clamp(weight, 100, 1000)));
  pango_font_description_set_style(impl->font, PangoStyleOf(style));
  return Access::Make<TextFormat>(std::move(impl));
}

// The layout copies what it needs from the format, so later changes to the format do not reach it.
std::shared_ptr<TextLayout> TextFactory::CreateTextLayout(std::wstring_view text, std::shared_ptr<TextFormat> format,
                                                          float maxWidth, float maxHeight) const {
  if (format == nullptr) return nullptr;
  return MakeTextLayout(text, *format, maxWidth, maxHeight);
}

}  // namespace norvane::graphics
