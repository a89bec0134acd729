#pragma once

#include <map>
#include <memory>
#include <string>

namespace norvane::tessel::cssom {

// The custom properties of one style scope: those its own sheets declare, over those of the scope
// around it, which it shares rather than copies, so that nested scopes cost only what they declare.
// Never changed once made, so any number of scopes may hold it.
class CssCustomVariables {
public:
    using Declared = std::map<std::wstring, std::wstring>;

    CssCustomVariables(Declared declared, std::shared_ptr<const CssCustomVariables> outer);

    // The value text of the whole name (leading "--" included), from the innermost scope that declares
    // it; null when none does.
    const std::wstring* Find(const std::wstring& name) const;
    // Only what this scope declares.
    const Declared& GetDeclared() const { return declared_; }

private:
    Declared declared_;
    std::shared_ptr<const CssCustomVariables> outer_;
};

}  // namespace norvane::tessel::cssom
