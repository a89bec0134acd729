#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// What the form controls share: attribute passes, numbers held as text, which are read by the leading
// decimal number of their text, list heights, event texts, which are JSON objects of string members,
// the arrows of their lists and the keys of key events.
class FormControls {
public:
    FormControls() = delete;

    // The icon font's arrows of a closed and of an open list.
    static constexpr const wchar_t* kArrowClosed = L"\xE691";
    static constexpr const wchar_t* kArrowOpen = L"\xE694";

    // Whether an attribute pass applies the attribute: the empty set of a connection names them all.
    static bool Names(const std::set<std::wstring>& names, const wchar_t* name);

    using Members = std::vector<std::pair<std::wstring, std::wstring>>;

    // The leading decimal number of the text: an optional sign, digits and a fraction ("-12.5px" gives
    // -12.5, ".5" 0.5); 0 when the text does not begin with one.
    static double LeadingNumber(const std::wstring& text);
    // The same in single precision; 0 as well when it lies beyond the float range.
    static float LeadingFloat(const std::wstring& text);
    // The integer part of the leading number, limited to the int range.
    static int LeadingInt(const std::wstring& text);
    // A size in px from a text: LeadingFloat, never below 0.
    static float Size(const std::wstring& text);

    // The height of a list frame of count items: with a row limit that is neither empty nor "0" and
    // fewer rows than items, the limit's rows; the items' otherwise; plus the frame's 2 px of border.
    static float ListHeight(std::size_t count, const std::wstring& rowLimit, float itemHeight);

    // The compact JSON text of an object with these string members in this order, the strings escaped.
    static std::wstring ObjectText(const Members& members);

    // The style text of an element: the shared control sheet, then the element's own sheet.
    static std::wstring StyleText(const std::wstring& sheet);

    // The key code of a key event, as the host gives it (the virtual key's number); empty for any
    // other event.
    static std::wstring KeyCode(const ObjectLocalPtr<dom::Event>& event);
    // Escape's key code: it closes the topmost drop-down or dialog.
    static constexpr const wchar_t* kEscape = L"27";
};

}  // namespace norvane::tessel::test
