/*
 * Sets up a pango font map and text context over a fontconfig configuration: the shared system one
 * when no files are given, otherwise one built for those files. The resulting collection owns both
 * pango objects and can tell which family a requested name really leads to.
 */
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "FontConfig.h"
#include "Internal.h"
#include "TextSetup.h"
#include "Utf8.h"

namespace norvane::graphics {

FontCollection::Impl::~Impl() {
  // The checks matter when MakeFontCollection gives up early, with a font map but no context yet.
  if (context != nullptr) g_object_unref(context);
  if (fontMap != nullptr) g_object_unref(fontMap);
}

FontCollection::FontCollection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FontCollection::~FontCollection() = default;

std::string FontCollection::ResolveFamily(std::wstring_view family) const {
  PangoFontDescription* description = pango_font_description_new();
  const std::string name = ToUtf8(family);
  pango_font_description_set_family(description, name.c_str());
  pango_font_description_set_absolute_size(description, 16 * PANGO_SCALE);
  std::string resolved;
  // Loading the font runs the matching, substitutions included, so the family read back is the one
  // chosen, not the one asked for. When no font loads, the result is empty.
  if (PangoFont* font = pango_context_load_font(impl_->context, description)) {
    PangoFontDescription* actual = pango_font_describe(font);
    if (const char* actualFamily = pango_font_description_get_family(actual)) resolved = actualFamily;
    pango_font_description_free(actual);
    g_object_unref(font);
  }
  pango_font_description_free(description);
  return resolved;
}

std::shared_ptr<FontCollection> MakeFontCollection(const std::vector<FontFile>& files) {
  FcConfig* config = files.empty() ? SystemFontConfig() : CreateFontConfig(files);
  if (config == nullptr) return nullptr;
  auto impl = std::make_unique<FontCollection::Impl>();
  impl->fontMap = pango_cairo_font_map_new();
  if (!PANGO_IS_FC_FONT_MAP(impl->fontMap)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(impl->fontMap), config);
  // The font map took its own reference in the call above, so this gives up just the one obtained
  // here.
  FcConfigDestroy(config);
  impl->context = pango_font_map_create_context(impl->fontMap);
  ConfigureTextContext(impl->context);
  return Access::Make<FontCollection>(std::move(impl));
}

}  // namespace norvane::graphics
