/*
 * Holds the custom variables declared in one scope and resolves names through the chain of
 * enclosing scopes.
 */
#include "tesselcore/dom/CssCustomVariables.h"

#include <utility>

namespace norvane::tessel::cssom {

CssCustomVariables::CssCustomVariables(Declared declared, std::shared_ptr<const CssCustomVariables> outer,
                                       std::size_t substitutedUnits)
    : declared_(std::move(declared)), outer_(std::move(outer)), substitutedUnits_(substitutedUnits)
{
}

// The innermost declaration wins, and null means no scope has the name. The pointer leads into a
// scope's own map, so it must not outlive the chain.
const CssCustomVariables::Value* CssCustomVariables::Find(const std::wstring& name) const
{
    for (const CssCustomVariables* scope = this; scope != nullptr; scope = scope->outer_.get()) {
        if (const auto found = scope->declared_.find(name); found != scope->declared_.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

}  // namespace norvane::tessel::cssom
