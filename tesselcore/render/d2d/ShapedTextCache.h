#pragma once

#include "norvane/graphics/TextFactory.h"
#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/TextLayout.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norvane::tessel {

// The single-line layouts a rendering context has shaped, for measuring and drawing the same text
// again without shaping it anew: a window measures and draws the same short texts (prices, volumes,
// labels) frame after frame, and shaping is the dearest part of both. An entry is found by the text and
// everything of the format its layout depends on. The cache holds a bounded number of layouts and drops
// the one used least recently for each new one beyond, so that no frame pays for dropping many at once.
class ShapedTextCache {
public:
    // What of a text format a layout depends on.
    struct Font {
        std::wstring family;
        float size = 0;
        int weight = 0;
        int style = 0;
        int textAlignment = 0;
        int paragraphAlignment = 0;
        int wordWrapping = 0;

        bool operator==(const Font&) const = default;
    };

    explicit ShapedTextCache(std::size_t capacity = 4096);
    ShapedTextCache(const ShapedTextCache&) = delete;
    ShapedTextCache& operator=(const ShapedTextCache&) = delete;

    // The text laid out in the format on a box without size, shaped on the first request; null when the
    // factory makes none.
    std::shared_ptr<graphics::TextLayout> Get(const graphics::TextFactory& factory,
                                              const std::shared_ptr<graphics::TextFormat>& format, const Font& font,
                                              std::wstring_view text);
    // Forgets every layout, as when the fonts a family names change.
    void Clear();
    std::size_t GetSize() const { return entries_.size(); }

private:
    struct Entry {
        Font font;
        std::wstring text;
        std::shared_ptr<graphics::TextLayout> layout;
    };
    using Entries = std::list<Entry>;
    // A key that refers to an entry's font and text, or to those of a request.
    struct KeyView {
        const Font* font;
        std::wstring_view text;
    };
    struct Hash {
        std::size_t operator()(const KeyView& key) const;
    };
    struct Equal {
        bool operator()(const KeyView& a, const KeyView& b) const { return a.text == b.text && *a.font == *b.font; }
    };

    std::size_t capacity_;
    // The most recently used first.
    Entries entries_;
    std::unordered_map<KeyView, Entries::iterator, Hash, Equal> index_;
};

}  // namespace norvane::tessel
