#pragma once

#include <memory>
#include <string>

namespace norvane::graphics {

enum class FontStyle { normal, oblique, italic };

// Where lines sit across the layout box: leading starts them at its left edge, trailing ends them at its
// right edge (trailing white space hangs past it).
enum class TextAlignment { leading, trailing, center };

// Where the block of lines sits in the height of the layout box: near at its top, far at its bottom.
enum class ParagraphAlignment { near, far, center };

enum class WordWrapping { wrap, noWrap };

// Font and alignment of text, made by TextFactory; the alignments may change after it is made.
class TextFormat {
 public:
  // State defined inside the library.
  struct Impl;

  ~TextFormat();
  TextFormat(const TextFormat&) = delete;
  TextFormat& operator=(const TextFormat&) = delete;

  void SetTextAlignment(TextAlignment alignment);
  void SetParagraphAlignment(ParagraphAlignment alignment);
  void SetWordWrapping(WordWrapping wrapping);
  TextAlignment GetTextAlignment() const;
  ParagraphAlignment GetParagraphAlignment() const;
  WordWrapping GetWordWrapping() const;

  float FontSize() const;

 private:
  explicit TextFormat(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
