#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <string>
#include <vector>

namespace norvane::tessel::ui::detail {

inline constexpr const wchar_t* kMenuItemSelector = L".tessel-ui-popup-menu-item";
// The item data that a click hands to the item callback.
inline constexpr const wchar_t* kItemLabel = L"menu-item-label";
inline constexpr const wchar_t* kItemData = L"menu-item-data";

// The items of a popup menu, made detached for the menu element to take.
class MenuItems {
public:
    MenuItems() = delete;

    // The label as plain text.
    static Query MakeTextItem(const std::wstring& label, const std::wstring& data, bool disabled);
    // The label parsed as markup; throws the parser's ParseError.
    static Query MakeMarkupItem(const std::wstring& label, const std::wstring& data);
    // The items of a JSON menu description, with their icons and sub-menu templates; an entry whose
    // label is matchLabel and whose "sub-menu" is an empty array gets extra's nodes, moved, as its
    // template's content. Text that is not JSON gives none. Everything is parsed before anything is
    // moved, so a ParseError of a label or an icon leaves extra where it was.
    static std::vector<Query> ReadJson(const std::wstring& json, const std::wstring& matchLabel, Query& extra);
};

}  // namespace norvane::tessel::ui::detail
