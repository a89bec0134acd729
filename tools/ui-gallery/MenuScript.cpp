/*
 * Turns a page element into a button whose click opens a popup menu built from JSON. OnLoad only
 * sets up the button; each click calls OpenMenu, which makes a new menu under it. The menu's
 * callbacks both write into the same status line, so the later text replaces the earlier one.
 */
#include "tools/ui-gallery/MenuScript.h"

#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/Button.h"
#include "tesselcore/ui/PopupMenu.h"

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Query;
namespace dom = tessel::dom;
namespace ui = tessel::ui;

// The raw string lets the JSON keep its quotes unescaped. "menu-label" is the text shown and
// "menu-data" the value that goes with it to the click callback.
constexpr const wchar_t* kMenu = LR"({"menu": [
    {"menu-label": "Quote board", "menu-data": "board"},
    {"menu-label": "Step trades", "menu-data": "trades", "menu-selected": 1},
    {"menu-label": "Market", "menu-data": "market", "menu-sub-select-flag": 1, "sub-menu": [
        {"menu-label": "Shanghai", "menu-data": "SH", "menu-selected": 1},
        {"menu-label": "Shenzhen", "menu-data": "SZ"}
    ]},
    {"menu-label": "Settings", "menu-data": "settings"}
]})";

void OpenMenu(const ObjectLocalPtr<dom::Document>& document)
{
    // Measured at each opening, so the menu follows the button if the page has moved it. A button
    // whose bottom is at 40 gets its menu at 42.
    const tessel::Rect button = Query(document, L"#open").OffsetRect();
    ui::PopupMenu()
        .Build(document)
        .AddItemList(kMenu)
        .SetOffset(tessel::Offset(button.left, button.bottom + 2))
        .OnItemClick([document](const std::wstring& label, const std::wstring& data, Query&) {
            // Picking "Shenzhen" in the sub-menu writes "Picked Shenzhen (SZ)".
            Query(document, L"#status").Text(L"Picked " + label + L" (" + data + L")");
            return 1;
        })
        .Open2([document](ObjectLocalPtr<dom::Event>) { Query(document, L"#status").Text(L"Menu closed"); });
}

}  // namespace

void MenuScript::OnLoad()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    Query button(document, L"#open");
    // The handler copies the document pointer, because clicks arrive after OnLoad and its local
    // variables are gone.
    ui::Button(button).Build().SetLabel(L"Menu").OnClick([document](ObjectLocalPtr<dom::Event>) {
        OpenMenu(document);
    });
}

}  // namespace norvane::tools::gallery
