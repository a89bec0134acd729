#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace norvane::graphics {

// A font file that pages name by family; the family need not be the one stored inside the file.
struct FontFile {
  std::string path;
  std::wstring family;
};

// The set of fonts that text formats look families up in: the installed fonts with the program's font
// configuration, plus the private files of a collection made by TextFactory::CreateFontCollection.
// Belongs to the thread that made it, like everything made from it.
class FontCollection {
 public:
  // State defined inside the library.
  struct Impl;

  ~FontCollection();
  FontCollection(const FontCollection&) = delete;
  FontCollection& operator=(const FontCollection&) = delete;

  // The family of the font that text asking for family is drawn with, for diagnostics.
  std::string ResolveFamily(std::wstring_view family) const;

 private:
  explicit FontCollection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
