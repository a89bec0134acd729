#include "tesselcore/ui/detail/MenuItems.h"

#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Variant.h"

#include <cstdint>
#include <memory>

namespace norvane::tessel::ui::detail {

namespace {

constexpr const wchar_t* kItemMarkup =
    L"<div class=\"tessel-ui-popup-menu-item\"><div class=\"tessel-ui-popup-menu-item-text\"></div></div>";
constexpr const wchar_t* kIconMarkup = L"<div class=\"tessel-ui-popup-menu-item-icon\"></div>";
constexpr const wchar_t* kSelectedClass = L"tessel-ui-popup-menu-item-selected";
// The glyphs of the icon font: the sub-menu arrow and the default selection mark.
constexpr const wchar_t* kArrowGlyph = L"&#xe054;";
constexpr const wchar_t* kSelectedGlyph = L"&#xe045;";

// The elements of an array node, in order.
std::vector<std::shared_ptr<Json>> ArrayElements(Json& array)
{
    std::vector<std::shared_ptr<Json>> elements;
    const std::uint64_t length = array.GetLength(std::wstring());
    for (std::uint64_t i = 0; i < length; ++i) {
        elements.push_back(array.Get(static_cast<int>(i)));
    }
    return elements;
}

// What one entry or sub-entry of a JSON menu says.
struct EntryValues {
    std::wstring label;
    std::wstring data;
    std::wstring dataEx1;
    std::wstring icon;
    bool selected = false;

    explicit EntryValues(Json& entry)
        : label(entry.GetString(L"/menu-label", L"")),
          data(entry.GetString(L"/menu-data", L"")),
          dataEx1(entry.GetString(L"/menu-data-ex1", L"")),
          icon(entry.GetString(L"/menu-icon", kSelectedGlyph)),
          selected(entry.GetInt(L"/menu-selected", 0) != 0)
    {
    }
};

Query MakeIcon(const std::wstring& markup)
{
    Query icon(kIconMarkup);
    icon.Html(markup);
    return icon;
}

// An item holding its text element with the label as markup; the item data set last, by the caller.
Query MakeJsonItem(const EntryValues& values)
{
    Query item(kItemMarkup);
    ElementChildren(item).Html(values.label);
    return item;
}

void SetItemData(Query& item, const EntryValues& values)
{
    item.Data(kItemData, values.data).Data(L"menu-item-data-ex1", values.dataEx1).Data(kItemLabel, values.label);
}

// An item marked selected, with its selection icon as first child.
void MarkSelected(Query& item, const std::wstring& icon)
{
    item.AddClass(kSelectedClass);
    item.Prepend(MakeIcon(icon));
}

// One entry of "/menu", parsed: its item and, when "/sub-menu" is an array, the template and whether
// extra's nodes belong in it.
struct ParsedEntry {
    Query item;
    Query subMenu;
    bool takesExtra = false;
};

// A sub-entry's item; with the parent's sub-select flag it has an icon column, empty when not selected.
Query MakeSubItem(Json& subEntry, bool iconColumn)
{
    const EntryValues values(subEntry);
    Query item = MakeJsonItem(values);
    if (iconColumn) {
        if (values.selected) {
            MarkSelected(item, values.icon);
        } else {
            item.Prepend(Query(kIconMarkup));
        }
    }
    SetItemData(item, values);
    return item;
}

ParsedEntry ParseEntry(Json& entry, const std::wstring& matchLabel)
{
    const EntryValues values(entry);
    ParsedEntry parsed{MakeJsonItem(values), Query(), false};
    const bool hasSubMenu = entry.IsArray(L"/sub-menu");
    if (hasSubMenu) {
        parsed.item.Append(MakeIcon(kArrowGlyph));
    }
    if (values.selected) {
        MarkSelected(parsed.item, values.icon);
    }
    SetItemData(parsed.item, values);
    if (!hasSubMenu) {
        return parsed;
    }
    parsed.subMenu = Query(L"<div class=\"tessel-ui-popup-sub-menu\"></div>");
    const std::vector<std::shared_ptr<Json>> subEntries = ArrayElements(*entry.Get(L"/sub-menu"));
    const bool iconColumn = entry.GetInt(L"/menu-sub-select-flag", 0) != 0;
    for (const std::shared_ptr<Json>& subEntry : subEntries) {
        parsed.subMenu.Append(MakeSubItem(*subEntry, iconColumn));
    }
    parsed.takesExtra = subEntries.empty() && values.label == matchLabel;
    return parsed;
}

}  // namespace

Query MenuItems::MakeTextItem(const std::wstring& label, const std::wstring& data, bool disabled)
{
    Query item(L"<div class=\"tessel-ui-popup-menu-item\"></div>");
    item.Data(kItemData, data).Data(kItemLabel, label).Text(label);
    if (disabled) {
        item.AddClass(L"tessel-ui-popup-menu-item-disabled");
    }
    return item;
}

Query MenuItems::MakeMarkupItem(const std::wstring& label, const std::wstring& data)
{
    Query item(L"<div class=\"tessel-ui-popup-menu-item\"></div>");
    item.Html(label);
    item.Data(kItemData, data).Data(kItemLabel, label);
    return item;
}

std::vector<Query> MenuItems::ReadJson(const std::wstring& json, const std::wstring& matchLabel, Query& extra)
{
    const std::shared_ptr<Json> root = Json::Parse(json);
    std::vector<ParsedEntry> entries;
    if (root->IsArray(L"/menu")) {
        for (const std::shared_ptr<Json>& entry : ArrayElements(*root->Get(L"/menu"))) {
            entries.push_back(ParseEntry(*entry, matchLabel));
        }
    }
    std::vector<Query> items;
    for (ParsedEntry& entry : entries) {
        if (entry.takesExtra) {
            entry.subMenu.Append(extra);
        }
        if (ElementChildren(entry.subMenu)) {
            entry.item.Append(entry.subMenu);
        }
        items.push_back(std::move(entry.item));
    }
    return items;
}

}  // namespace norvane::tessel::ui::detail
