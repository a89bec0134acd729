/*
 * Turns literal name and value pairs into a map of shared texts and back into plain strings, so
 * that tests compare variables by content and not by pointer.
 */
#pragma once
// Header-only: custom properties as plain texts, to build and compare them in tests.

#include "tesselcore/dom/CssCustomVariables.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace norvane::tessel::test {

inline cssom::CssCustomVariables::Declared DeclaredVariables(
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> texts)
{
    cssom::CssCustomVariables::Declared declared;
    for (const auto& [name, value] : texts) {
        // A name listed twice keeps its last value.
        declared[name] = std::make_shared<const std::wstring>(value);
    }
    return declared;
}

inline std::map<std::wstring, std::wstring> VariableTexts(const cssom::CssCustomVariables::Declared& declared)
{
    std::map<std::wstring, std::wstring> texts;
    for (const auto& [name, value] : declared) {
        // Every entry must point to a text, as it is dereferenced without a check.
        texts[name] = *value;
    }
    return texts;
}

}  // namespace norvane::tessel::test
