#pragma once

#include "norvane/graphics/TextFactory.h"
#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvane::tessel {

// The single-line layouts a rendering context has shaped, for measuring and drawing the same text
// again without shaping it anew: a window measures and draws the same short texts (prices, volumes,
// labels) frame after frame, and shaping is the dearest part of both. An entry is found by the text and
// everything of the format its layout depends on. The cache holds a bounded number of layouts, of texts
// no longer than kLongestText; when it is full, each new one takes the place of one not used since the
// sweep for a place last passed it, so that no frame pays for dropping many layouts at once. A font stays
// in its table, found by hash, while a layout of it does.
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

    // Longer texts are shaped for their request alone: one layout costs about a hundred bytes a character.
    static constexpr std::size_t kLongestText = 4096;

    explicit ShapedTextCache(std::size_t capacity = 4096);

    // The text laid out in the format on a box without size, shaped on the first request; null when the
    // factory makes none.
    std::shared_ptr<graphics::TextLayout> Get(const graphics::TextFactory& factory,
                                              const std::shared_ptr<graphics::TextFormat>& format, const Font& font,
                                              std::wstring_view text);
    // Forgets every layout, as when the fonts a family names change.
    void Clear();
    std::size_t GetSize() const { return index_.size(); }
    // The fonts of the layouts kept.
    std::size_t GetFontCount() const { return fontIndex_.size(); }

private:
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t font = 0;
        std::wstring text;
        std::shared_ptr<graphics::TextLayout> layout;
        // Found since the sweep last passed the slot.
        bool used = false;
    };
    // A slot's text, or a requested one, with its font's index and the hash of both.
    struct Key {
        std::size_t hash;
        std::uint32_t font;
        std::wstring_view text;
    };
    struct Hash {
        std::size_t operator()(const Key& key) const { return key.hash; }
    };
    struct Equal {
        bool operator()(const Key& a, const Key& b) const
        {
            return a.hash == b.hash && a.font == b.font && a.text == b.text;
        }
    };

    struct FontHash {
        std::size_t operator()(const Font& font) const;
    };
    // A font of the table and the number of slots holding a layout of it.
    struct FontEntry {
        Font font;
        std::size_t slots = 0;
    };

    // The font's place in the table, made for a new one.
    std::uint32_t FontIndex(const Font& font);
    // A slot no longer holds a layout of the font: a font without slots leaves the table.
    void ReleaseFont(std::uint32_t index);
    // The slot for a new layout: a fresh one below the capacity, else the next one the sweep finds unused.
    std::size_t TakeSlot();

    std::size_t capacity_;
    std::vector<FontEntry> fonts_;
    // The places of fonts_ that left the table, for the next new fonts.
    std::vector<std::uint32_t> freeFonts_;
    std::unordered_map<Font, std::uint32_t, FontHash> fontIndex_;
    // A deque, whose slots stay in place as it grows: the index refers to their texts.
    std::deque<Slot> slots_;
    std::size_t sweep_ = 0;
    std::unordered_map<Key, std::size_t, Hash, Equal> index_;
};

}  // namespace norvane::tessel
