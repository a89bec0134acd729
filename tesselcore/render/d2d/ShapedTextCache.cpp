#include "tesselcore/render/d2d/ShapedTextCache.h"

#include <functional>

namespace norvane::tessel {

ShapedTextCache::ShapedTextCache(std::size_t capacity)
    : capacity_(capacity)
{
}

std::size_t ShapedTextCache::Hash::operator()(const KeyView& key) const
{
    std::size_t hash = std::hash<std::wstring_view>()(key.text);
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    const Font& font = *key.font;
    mix(std::hash<std::wstring_view>()(font.family));
    mix(std::hash<float>()(font.size));
    mix(static_cast<std::size_t>(font.weight) << 16 | static_cast<std::size_t>(font.style) << 12 |
        static_cast<std::size_t>(font.textAlignment) << 8 | static_cast<std::size_t>(font.paragraphAlignment) << 4 |
        static_cast<std::size_t>(font.wordWrapping));
    return hash;
}

std::shared_ptr<graphics::TextLayout> ShapedTextCache::Get(const graphics::TextFactory& factory,
                                                           const std::shared_ptr<graphics::TextFormat>& format,
                                                           const Font& font, std::wstring_view text)
{
    if (const auto found = index_.find(KeyView{&font, text}); found != index_.end()) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->layout;
    }
    std::shared_ptr<graphics::TextLayout> layout = factory.CreateTextLayout(text, format, 0, 0);
    if (layout == nullptr || capacity_ == 0) {
        return layout;
    }
    if (entries_.size() >= capacity_) {
        const Entry& oldest = entries_.back();
        index_.erase(KeyView{&oldest.font, oldest.text});
        entries_.pop_back();
    }
    entries_.push_front(Entry{font, std::wstring(text), layout});
    const Entry& added = entries_.front();
    index_.emplace(KeyView{&added.font, added.text}, entries_.begin());
    return layout;
}

void ShapedTextCache::Clear()
{
    index_.clear();
    entries_.clear();
}

}  // namespace norvane::tessel
