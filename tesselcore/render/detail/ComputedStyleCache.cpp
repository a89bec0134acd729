/*
 * Lets nodes with the same style share one immutable record. Share looks a record up by the
 * addresses of its sources and converts on a miss; Intern looks it up by value, so different
 * sources that give equal values end at one record. A miss in Share and a call of Intern first
 * make room, by dropping everything once the bound is reached, and a returned reference lasts
 * until such a clearing.
 */
#include "tesselcore/render/detail/ComputedStyleCache.h"

#include "tesselcore/dom/CssStyleDeclaration.h"

#include <boost/container_hash/hash.hpp>

namespace norvane::tessel::detail {

namespace {

// Pages that give many elements inline values never seen again (a colour per cell) add records that
// never come back; past this many the cache starts again rather than grow.
constexpr std::size_t kMaxEntries = 16384;

void HashColor(std::size_t& hash, const Color& colour)
{
    boost::hash_combine(hash, colour.r);
    boost::hash_combine(hash, colour.g);
    boost::hash_combine(hash, colour.b);
    boost::hash_combine(hash, colour.a);
}

}  // namespace

// Hashes the addresses, not what they point to: an equal declaration at another address is another
// key.
std::size_t ComputedStyleCache::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = 0;
    boost::hash_combine(hash, key.declaration);
    boost::hash_combine(hash, key.parent);
    boost::hash_combine(hash, static_cast<std::uint8_t>(key.kind));
    return hash;
}

// The values inline styles set most, which tell records apart; the equality compares them all.
std::size_t ComputedStyleCache::ValueHash::operator()(const std::shared_ptr<const dom::ComputedStyle>& record) const
{
    const dom::ComputedStyle& s = *record;
    std::size_t hash = 0;
    HashColor(hash, s.textColor);
    HashColor(hash, s.backgroundColor);
    HashColor(hash, s.borderTopColor);
    boost::hash_combine(hash, s.fontFamily);
    boost::hash_combine(hash, s.fontSize);
    boost::hash_combine(hash, s.fontWeight);
    boost::hash_combine(hash, s.display);
    boost::hash_combine(hash, s.visibility);
    boost::hash_combine(hash, s.paddingLeft);
    boost::hash_combine(hash, s.marginLeft);
    boost::hash_combine(hash, s.flexGrow);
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
    MakeRoom();
    std::shared_ptr<const dom::ComputedStyle> record = Intern(convert());
    // Entered only after Intern, whose MakeRoom may empty entries_ as well.
    return entries_.emplace(key, Entry{declaration, parent, std::move(record)}).first->second.record;
}

const std::shared_ptr<const dom::ComputedStyle>& ComputedStyleCache::Intern(dom::ComputedStyle values)
{
    MakeRoom();
    // insert gives back the record already held when the values are equal, and the new one is
    // dropped.
    return *records_.insert(std::make_shared<const dom::ComputedStyle>(std::move(values))).first;
}

void ComputedStyleCache::Clear()
{
    entries_.clear();
    records_.clear();
}

void ComputedStyleCache::MakeRoom()
{
    // Both tables count: at 16,383 a miss in Share may still add a record and an entry, giving
    // 16,385, and the next miss clears.
    if (Size() >= kMaxEntries) {
        Clear();
    }
}

}  // namespace norvane::tessel::detail
