#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace norvane::tessel::cssom {

// What the style sheets parsed for one scope share: the caller's rule counter and the custom
// properties declared so far, which later var() references read in parse order.
struct CssParseContext {
    // Kept by the caller, which numbers rules in document order with it; the parser leaves it alone.
    std::int32_t ruleCounter = 0;
    // By the whole name, leading "--" included, to the value text.
    std::map<std::wstring, std::wstring> customVariables;
};

}  // namespace norvane::tessel::cssom
