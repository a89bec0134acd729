#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace norvane::tessel::cssom {

// The custom properties of one style scope: those its own sheets declare, over those of the scope
// around it, which it shares rather than copies, so that nested scopes cost only what they declare.
// Never changed once made, so any number of scopes may hold it.
class CssCustomVariables {
public:
    // A value text; a custom property whose value is one whole reference shares the text it names.
    using Value = std::shared_ptr<const std::wstring>;
    using Declared = std::map<std::wstring, Value>;

    // substitutedUnits is what var() references copied while this scope's sheets were read, those of
    // the scopes around it included.
    CssCustomVariables(Declared declared, std::shared_ptr<const CssCustomVariables> outer,
                       std::size_t substitutedUnits = 0);

    // Whether a declaration of the name sets a custom property: "--" and at least one more character.
    static bool IsCustomName(const std::wstring& name) { return name.size() > 2 && name.starts_with(L"--"); }

    // The value of the whole name (leading "--" included), from the innermost scope that declares it;
    // null when none does.
    const Value* Find(const std::wstring& name) const;
    // Only what this scope declares.
    const Declared& GetDeclared() const { return declared_; }
    std::size_t GetSubstitutedUnits() const { return substitutedUnits_; }

private:
    Declared declared_;
    std::shared_ptr<const CssCustomVariables> outer_;
    std::size_t substitutedUnits_;
};

}  // namespace norvane::tessel::cssom
