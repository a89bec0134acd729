#pragma once

#include <pango/pango.h>

#include <memory>
#include <vector>

#include "norvane/graphics/FontCollection.h"

namespace norvane::graphics {

// Gives a context the one resolution and set of font options that both measuring and drawing use, so
// that text measures the same as it draws at any transform.
void ConfigureTextContext(PangoContext* context);

std::shared_ptr<FontCollection> MakeFontCollection(const std::vector<FontFile>& files);

}  // namespace norvane::graphics

#include <string_view>

#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/TextLayout.h"

namespace norvane::graphics {

std::shared_ptr<TextLayout> MakeTextLayout(std::wstring_view text, const TextFormat& format, float maxWidth,
                                           float maxHeight);

}  // namespace norvane::graphics
