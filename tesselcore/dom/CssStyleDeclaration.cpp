/*
 * Stores style values in a map ordered by property number and reports each real change to an owner
 * node, if one lives. Setting and removing both end in InvalidateOwner, which notes the property
 * and invalidates the node's style; TakeChanges later empties those notes. Parent rule and owner
 * are held weakly, so a declaration keeps neither alive.
 */
#include "tesselcore/dom/CssStyleDeclaration.h"

#include "tesselcore/dom/CssRule.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/dom/detail/LoggedError.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace norvane::tessel::cssom {

struct CssStyleDeclaration::Impl {
    std::map<CssPropertyName, Variant> properties;
    ObjectLocalWeakPtr<CssRule> parentRule;
    ObjectLocalWeakPtr<dom::Node> owner;
    std::vector<CssPropertyName> changes;
};

CssStyleDeclaration::CssStyleDeclaration()
    : impl_(new Impl)
{
}

CssStyleDeclaration::~CssStyleDeclaration() = default;

std::int32_t CssStyleDeclaration::GetLength() const
{
    return static_cast<std::int32_t>(impl_->properties.size());
}

CssPropertyName CssStyleDeclaration::operator[](int index) const
{
    if (index < 0 || index >= GetLength()) {
        dom::detail::ThrowLogged("norvane::tessel::cssom::CssStyleDeclaration::operator []", __LINE__,
                                 L"NotFoundError: array index out of range.");
    }
    // Map iterators advance one step at a time, so a loop over all indexes costs quadratic time;
    // GetProperties suits a full walk better.
    return std::next(impl_->properties.begin(), index)->first;
}

ObjectLocalPtr<CssRule> CssStyleDeclaration::GetParentRule() const
{
    return impl_->parentRule.Lock();
}

Variant CssStyleDeclaration::GetPropertyValue(CssPropertyName name) const
{
    const auto found = impl_->properties.find(name);
    // A stored null value and an absent property look the same to the caller.
    return found != impl_->properties.end() ? found->second : Variant();
}

void CssStyleDeclaration::SetProperty(CssPropertyName name, Variant value)
{
    const auto found = impl_->properties.find(name);
    if (found != impl_->properties.end()) {
        // Leaving before InvalidateOwner spares the owner a restyle when nothing changed.
        if (found->second == value) {
            return;
        }
        found->second = std::move(value);
    } else {
        impl_->properties.emplace(name, std::move(value));
    }
    InvalidateOwner(name);
}

Variant CssStyleDeclaration::RemoveProperty(CssPropertyName name)
{
    const auto found = impl_->properties.find(name);
    if (found == impl_->properties.end()) {
        return Variant();
    }
    // Moved out before the erase, which destroys the map's entry.
    Variant removed = std::move(found->second);
    impl_->properties.erase(found);
    InvalidateOwner(name);
    return removed;
}

const std::map<CssPropertyName, Variant>& CssStyleDeclaration::GetProperties() const
{
    return impl_->properties;
}

void CssStyleDeclaration::SetParentRule(const ObjectLocalPtr<CssRule>& rule)
{
    impl_->parentRule = rule;
}

void CssStyleDeclaration::SetOwner(const ObjectLocalPtr<dom::Node>& owner)
{
    impl_->owner = owner;
}

std::vector<CssPropertyName> CssStyleDeclaration::TakeChanges()
{
    // Leaves an empty list behind, so the next call reports only later changes.
    return std::exchange(impl_->changes, {});
}

void CssStyleDeclaration::InvalidateOwner(CssPropertyName name)
{
    if (const ObjectLocalPtr<dom::Node> owner = impl_->owner.Lock()) {
        // A linear search keeps each name once: setting the width twice before the list is taken
        // records it once, yet invalidates the owner twice. Without a living owner nothing is
        // recorded, so a rule's block gathers no changes.
        if (std::find(impl_->changes.begin(), impl_->changes.end(), name) == impl_->changes.end()) {
            impl_->changes.push_back(name);
        }
        owner->InvalidateStyle();
    }
}

}  // namespace norvane::tessel::cssom
