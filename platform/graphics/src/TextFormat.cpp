/*
 * Holds a font description with the alignment and wrapping settings that MakeTextLayout reads when
 * it builds a layout; layouts already built keep the old settings.
 */
#include "Internal.h"

namespace norvane::graphics {

// The Impl owns the description that CreateTextFormat allocates through pango, so it is freed
// here.
TextFormat::Impl::~Impl() {
  if (font != nullptr) pango_font_description_free(font);
}

TextFormat::TextFormat(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TextFormat::~TextFormat() = default;

void TextFormat::SetTextAlignment(TextAlignment alignment) { impl_->textAlignment = alignment; }

void TextFormat::SetParagraphAlignment(ParagraphAlignment alignment) { impl_->paragraphAlignment = alignment; }

void TextFormat::SetWordWrapping(WordWrapping wrapping) { impl_->wordWrapping = wrapping; }

TextAlignment TextFormat::GetTextAlignment() const { return impl_->textAlignment; }

ParagraphAlignment TextFormat::GetParagraphAlignment() const { return impl_->paragraphAlignment; }

WordWrapping TextFormat::GetWordWrapping() const { return impl_->wordWrapping; }

float TextFormat::FontSize() const { return impl_->size; }

}  // namespace norvane::graphics
