#pragma once

#include "tesselcore/render/ComputedStyle.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace norvane::tessel::cssom {
class CssStyleDeclaration;
}  // namespace norvane::tessel::cssom

namespace norvane::tessel::detail {

// The computed style records of one renderer, one record for each set of values: an element without
// inline style finds its record by its matched declaration, its parent's record and whether it is an
// input, a text node by its parent's record alone, so the values of such sources are converted once;
// an element with inline style, whose sources no other node shares, finds the record of the values it
// converted. Records by value keep the sources of their children stable: restyling an inline-styled
// element to values seen before adds nothing. Each entry holds its sources, so no address is reused
// while it lives.
class ComputedStyleCache {
public:
    enum class Kind : std::uint8_t { Element, Input, Text };

    // The shared record of the sources; convert makes its values when there is none yet.
    const std::shared_ptr<const dom::ComputedStyle>&
    Share(Kind kind, const ObjectLocalPtr<cssom::CssStyleDeclaration>& declaration,
          const std::shared_ptr<const dom::ComputedStyle>& parent, const std::function<dom::ComputedStyle()>& convert);
    // The shared record of the values.
    const std::shared_ptr<const dom::ComputedStyle>& Intern(dom::ComputedStyle values);
    // Drops every record, as when the style sheets were gathered again and the declarations are new.
    void Clear();
    // The entries by sources and by values held.
    std::size_t Size() const { return entries_.size() + records_.size(); }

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
    struct ValueHash {
        std::size_t operator()(const std::shared_ptr<const dom::ComputedStyle>& record) const;
    };
    struct ValueEqual {
        bool operator()(const std::shared_ptr<const dom::ComputedStyle>& one,
                        const std::shared_ptr<const dom::ComputedStyle>& other) const
        {
            return *one == *other;
        }
    };

    // Starts again rather than grow past the bound.
    void MakeRoom();

    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::unordered_set<std::shared_ptr<const dom::ComputedStyle>, ValueHash, ValueEqual> records_;
};

}  // namespace norvane::tessel::detail
