#pragma once

#include "tesselcore/dom/CssPropertyName.h"

#include <cstdint>
#include <span>

namespace norvane::tessel::cssom {

// How the value text of a property number is read.
enum class CssValueKind : std::int32_t {
    // Numbers that only key the keyword table.
    None = 0,
    // A keyword of the property's keyword list, stored as a CssPropertyEnum.
    Keyword = 1,
    // A float.
    Number = 2,
    Length = 3,
    Colour = 4,
    // The text itself, after the treatment its property name gives it.
    Text = 5,
};

// One property number: the name that stores a value under it as read (null when only shorthands or
// a name with a treatment of its own set it), how its value is read, whose keyword list it uses, and
// whether "inherit" and "auto" are accepted.
struct CssPropertyRow {
    CssPropertyName number;
    const wchar_t* name;
    CssValueKind kind;
    CssPropertyName keywords;
    bool inheritAllowed;
    bool autoAllowed;
};

// One keyword of a property's keyword list and the value it stores.
struct CssKeywordRow {
    CssPropertyName property;
    const wchar_t* keyword;
    std::int32_t value;
};

// Every property number, 0 to 74, in number order.
std::span<const CssPropertyRow> CssPropertyTable();
// The keyword lists of every keyword property except the cursor.
std::span<const CssKeywordRow> CssKeywordTable();
// The keywords of the cursor property; their values are also the cursor ids a renderer hands to its host.
std::span<const CssKeywordRow> CssCursorTable();

}  // namespace norvane::tessel::cssom
