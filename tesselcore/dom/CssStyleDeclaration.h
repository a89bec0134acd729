#pragma once

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Variant.h"

#include <map>
#include <memory>
#include <vector>

namespace norvane::tessel::dom {
class Node;
}

namespace norvane::tessel::cssom {

class CssRule;

// A set of style values by property number: a rule's declaration block or an element's inline style.
// An inline declaration restyles its element when it changes.
class CssStyleDeclaration : public Object {
public:
    CssStyleDeclaration();
    ~CssStyleDeclaration() override;

    std::int32_t GetLength() const;
    // The property at index in ascending property number; throws NotFoundError (logged) out of range.
    CssPropertyName operator[](int index) const;
    ObjectLocalPtr<CssRule> GetParentRule() const;
    // A null value when absent.
    Variant GetPropertyValue(CssPropertyName name) const;
    // Nothing happens when the same value (type and bytes) is stored already.
    void SetProperty(CssPropertyName name, Variant value);
    // The removed value, or a null value when absent.
    Variant RemoveProperty(CssPropertyName name);
    const std::map<CssPropertyName, Variant>& GetProperties() const;

    void SetParentRule(const ObjectLocalPtr<CssRule>& rule);
    // The element whose inline style this is.
    void SetOwner(const ObjectLocalPtr<dom::Node>& owner);
    // The properties set or removed while the owner lived, each once, since the last call: the style
    // pass takes them when it restyles the owner, to tell a change of colours from one that moves boxes.
    std::vector<CssPropertyName> TakeChanges();

private:
    // Restyles the owner, when it lives, and keeps the property among the changes.
    void InvalidateOwner(CssPropertyName name);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
