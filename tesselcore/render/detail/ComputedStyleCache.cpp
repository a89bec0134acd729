#include "tesselcore/render/detail/ComputedStyleCache.h"

#include "tesselcore/dom/CssStyleDeclaration.h"

#include <boost/container_hash/hash.hpp>

namespace norvane::tessel::detail {

namespace {

// Inline styles and hovered subtrees add sources that never come back; past this many the cache
// starts again rather than grow.
constexpr std::size_t kMaxEntries = 16384;

}  // namespace

std::size_t ComputedStyleCache::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = 0;
    boost::hash_combine(hash, key.declaration);
    boost::hash_combine(hash, key.parent);
    boost::hash_combine(hash, static_cast<std::uint8_t>(key.kind));
    return hash;
}

const std::shared_ptr<const dom::ComputedStyle>&
ComputedStyleCache::Share(Kind kind, const ObjectLocalPtr<cssom::CssStyleDeclaration>& declaration,
                          const std::shared_ptr<const dom::ComputedStyle>& parent,
                          const std::function<dom::ComputedStyle()>& convert)
{
    const Key key{declaration.Get(), parent.get(), kind};
    if (const auto found = entries_.find(key); found != entries_.end()) {
        return found->second.record;
    }
    if (entries_.size() >= kMaxEntries) {
        entries_.clear();
    }
    Entry entry{declaration, parent, std::make_shared<dom::ComputedStyle>(convert())};
    return entries_.emplace(key, std::move(entry)).first->second.record;
}

}  // namespace norvane::tessel::detail
