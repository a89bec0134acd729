/*
 * Finds a shaped layout by its text and font, or shapes it and stores it in a slot that a sweep
 * picks. Fonts are reduced to small indexes, counted by the slots that use them, so that keys
 * compare a number instead of a whole font. The index views texts held in the slots, so an entry
 * leaves the index before its slot is written again.
 */
#include "tesselcore/render/d2d/ShapedTextCache.h"

#include <boost/container_hash/hash.hpp>

#include <functional>

namespace norvane::tessel {

ShapedTextCache::ShapedTextCache(std::size_t capacity)
    : capacity_(capacity)
{
}

std::shared_ptr<graphics::TextLayout> ShapedTextCache::Get(const graphics::TextFactory& factory,
                                                           const std::shared_ptr<graphics::TextFormat>& format,
                                                           const Font& font, std::wstring_view text)
{
    const std::uint32_t fontIndex = FontIndex(font);
    std::size_t hash = std::hash<std::wstring_view>()(text);
    boost::hash_combine(hash, fontIndex);
    // Views the caller's text for the lookup alone; the stored key is built again over the slot's
    // own copy.
    const Key key{hash, fontIndex, text};
    if (const auto found = index_.find(key); found != index_.end()) {
        Slot& slot = slots_[found->second];
        slot.used = true;
        return slot.layout;
    }
    std::shared_ptr<graphics::TextLayout> layout = factory.CreateTextLayout(text, format, 0, 0);
    // Counted before a slot is taken, whose old layout may be the font's last.
    ++fonts_[fontIndex].slots;
    if (layout == nullptr || capacity_ == 0 || text.size() > kLongestText) {
        // Takes back the count added above, so a font that no slot uses leaves the table again.
        ReleaseFont(fontIndex);
        return layout;
    }
    const std::size_t taken = TakeSlot();
    Slot& slot = slots_[taken];
    slot.hash = key.hash;
    slot.font = fontIndex;
    slot.text.assign(text);
    slot.layout = layout;
    // A new layout starts unmarked: it must be found once more before the sweep returns to be
    // spared.
    slot.used = false;
    index_.emplace(Key{slot.hash, slot.font, slot.text}, taken);
    return layout;
}

std::size_t ShapedTextCache::TakeSlot()
{
    if (slots_.size() < capacity_) {
        slots_.emplace_back();
        return slots_.size() - 1;
    }
    // Ends after one turn at most, since each step clears a mark. With slots 0 and 1 of three
    // marked and the sweep at 0, both marks are cleared, slot 2 is taken and the sweep wraps to 0.
    while (slots_[sweep_].used) {
        slots_[sweep_].used = false;
        sweep_ = (sweep_ + 1) % slots_.size();
    }
    const std::size_t taken = sweep_;
    sweep_ = (sweep_ + 1) % slots_.size();
    const Slot& old = slots_[taken];
    index_.erase(Key{old.hash, old.font, old.text});
    ReleaseFont(old.font);
    return taken;
}

std::size_t ShapedTextCache::FontHash::operator()(const Font& font) const
{
    std::size_t hash = std::hash<std::wstring>()(font.family);
    for (const int part : {font.weight, font.style, font.textAlignment, font.paragraphAlignment, font.wordWrapping}) {
        boost::hash_combine(hash, part);
    }
    boost::hash_combine(hash, font.size);
    return hash;
}

std::uint32_t ShapedTextCache::FontIndex(const Font& font)
{
    if (const auto found = fontIndex_.find(font); found != fontIndex_.end()) {
        return found->second;
    }
    std::uint32_t index;
    if (freeFonts_.empty()) {
        index = static_cast<std::uint32_t>(fonts_.size());
        fonts_.push_back(FontEntry{font});
    } else {
        index = freeFonts_.back();
        freeFonts_.pop_back();
        fonts_[index] = FontEntry{font};
    }
    fontIndex_.emplace(font, index);
    return index;
}

void ShapedTextCache::ReleaseFont(std::uint32_t index)
{
    FontEntry& entry = fonts_[index];
    if (--entry.slots > 0) {
        return;
    }
    fontIndex_.erase(entry.font);
    entry.font = Font();
    freeFonts_.push_back(index);
}

void ShapedTextCache::Clear()
{
    index_.clear();
    slots_.clear();
    fonts_.clear();
    freeFonts_.clear();
    fontIndex_.clear();
    sweep_ = 0;
}

}  // namespace norvane::tessel
