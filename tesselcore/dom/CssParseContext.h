#pragma once

#include "tesselcore/dom/CssCustomVariables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel::cssom {

// What the style sheets parsed for one scope share: the caller's rule counter, the custom properties
// declared so far, which later var() references read in parse order, and what those references have
// copied, which the parser bounds for the whole context.
struct CssParseContext {
    // Kept by the caller, which numbers rules in document order with it; the parser leaves it alone.
    std::int32_t ruleCounter = 0;
    // Declared by the sheets read with this context, by the whole name, leading "--" included, to the
    // value text.
    CssCustomVariables::Declared customVariables;
    // Those of the scope around this one, shared with it; a name declared here hides the same name there.
    std::shared_ptr<const CssCustomVariables> inheritedVariables;
    // The code units var() references copied into the values of the sheets read with this context,
    // starting from those of the inherited scope; a value that keeps the text of its one whole
    // reference shares it and copies nothing.
    std::size_t substitutedUnits = 0;

    // What a var() reference to the name reads; null when the name is declared nowhere.
    const CssCustomVariables::Value* FindCustomVariable(const std::wstring& name) const
    {
        if (const auto found = customVariables.find(name); found != customVariables.end()) {
            return &found->second;
        }
        return inheritedVariables ? inheritedVariables->Find(name) : nullptr;
    }
};

}  // namespace norvane::tessel::cssom
