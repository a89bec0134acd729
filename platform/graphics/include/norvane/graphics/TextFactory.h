#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "norvane/graphics/FontCollection.h"
#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/TextLayout.h"

namespace norvane::graphics {

// Makes font collections, text formats and text layouts. Text is measured exactly as it is drawn, with
// sizes in pixels at 96 dots per inch, and needs no render target. One factory serves one thread.
class TextFactory {
 public:
  TextFactory();
  ~TextFactory();
  TextFactory(const TextFactory&) = delete;
  TextFactory& operator=(const TextFactory&) = delete;

  // The program's font configuration in use, "tessel-fonts.conf" beside the library or the program; empty
  // when there is none, and the pages' families then fall to whatever the system picks.
  static std::string FontConfigurationPath();

  std::shared_ptr<FontCollection> GetSystemFontCollection() const;
  // The installed fonts plus the given files; a file that is not a font is left out.
  std::shared_ptr<FontCollection> CreateFontCollection(const std::vector<FontFile>& files) const;

  // weight runs from 1 to 999 (400 normal, 700 bold); size is in pixels; locale is a language tag such as
  // "en-us", or "chs" for simplified Chinese. A null collection means the system one. Null for a size that
  // is not positive and finite.
  std::shared_ptr<TextFormat> CreateTextFormat(std::wstring_view family, std::shared_ptr<FontCollection> collection,
                                               int weight, FontStyle style, float size, std::string_view locale) const;
  // Null without a format.
  std::shared_ptr<TextLayout> CreateTextLayout(std::wstring_view text, std::shared_ptr<TextFormat> format,
                                               float maxWidth, float maxHeight) const;

 private:
  std::shared_ptr<FontCollection> system_;
};

}  // namespace norvane::graphics
