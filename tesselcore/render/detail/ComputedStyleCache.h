#pragma once

#include "tesselcore/render/ComputedStyle.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace norvane::tessel::cssom {
class CssStyleDeclaration;
}  // namespace norvane::tessel::cssom

namespace norvane::tessel::detail {

// The computed style records of one renderer by what they were converted from: an element without
// inline style gets its record from its matched declaration, its parent's record and whether it is an
// input; a text node from its parent's record alone. Nodes with the same sources share one record and
// the values are converted once. Each entry holds its sources, so no address is reused while it lives.
class ComputedStyleCache {
public:
    enum class Kind : std::uint8_t { Element, Input, Text };

    // The shared record of the sources; convert makes it when there is none yet.
    const std::shared_ptr<const dom::ComputedStyle>&
    Share(Kind kind, const ObjectLocalPtr<cssom::CssStyleDeclaration>& declaration,
          const std::shared_ptr<const dom::ComputedStyle>& parent, const std::function<dom::ComputedStyle()>& convert);
    // Drops every record, as when the style sheets were gathered again and the declarations are new.
    void Clear() { entries_.clear(); }

private:
    struct Key {
        const void* declaration;
        const void* parent;
        Kind kind;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        ObjectLocalPtr<cssom::CssStyleDeclaration> declaration;
        std::shared_ptr<const dom::ComputedStyle> parent;
        std::shared_ptr<const dom::ComputedStyle> record;
    };

    std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace norvane::tessel::detail
