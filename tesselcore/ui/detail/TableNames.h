#pragma once

namespace norvane::tessel::ui::detail {

// The class names and the column-width data item of one template generation of the table: Build
// uses the "tessel-ui-" names, Build2 the older "wispui-" ones, and the listeners each binds keep them.
struct TableNames {
    const wchar_t* target;
    const wchar_t* contentMarkup;
    const wchar_t* header;
    const wchar_t* row;
    const wchar_t* headerCell;
    const wchar_t* rowCell;
    const wchar_t* columnWidth;
    const wchar_t* frozenHeaderCell;
    const wchar_t* frozenRowCell;
    // Selectors of the header cell and of the two handles inside one.
    const wchar_t* headerCellSelector;
    const wchar_t* resizer;
    const wchar_t* draggerSelector;
};

inline constexpr TableNames kTesselTableNames{
    L"tessel-ui-table",
    L"<div class=\"tessel-ui-table-content\"></div>",
    L"tessel-ui-table-header",
    L"tessel-ui-table-row",
    L"tessel-ui-table-header-item",
    L"tessel-ui-table-row-item",
    L"tessel-ui-table-column-width",
    L"tessel-ui-table-header-item-fronzen",
    L"tessel-ui-table-row-item-fronzen",
    L".tessel-ui-table-header-item",
    L"tessel-ui-table-header-resizer",
    L".tessel-ui-table-header-dragger",
};

inline constexpr TableNames kWispTableNames{
    L"wispui-table",
    L"<div class=\"wispui-table-content\"></div>",
    L"wispui-table-header",
    L"wispui-table-row",
    L"wispui-table-header-item",
    L"wispui-table-row-item",
    L"wispui-table-column-width",
    L"wispui-table-header-item-fronzen",
    L"wispui-table-row-item-fronzen",
    L".wispui-table-header-item",
    L"wispui-table-header-resizer",
    L".wispui-table-header-dragger",
};

// The same for both generations.
inline constexpr const wchar_t* kRowIndexItem = L"tessel-ui-table-row-index";
inline constexpr const wchar_t* kMovingColumnClass = L"commodity-list-table-row-item-dragger";

}  // namespace norvane::tessel::ui::detail
