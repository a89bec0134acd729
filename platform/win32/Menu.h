#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// A window menu: the items a program adds to the window menu of one of its windows.
struct Menu {
    struct Item {
        UINT flags = 0;
        std::uintptr_t id = 0;
        std::wstring text;
    };
    std::vector<Item> items;
};
using HMENU = Menu*;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// The window menu of a live top-level window with WS_SYSMENU, which lives as long as the window; null
// for any other window, and after revert, which drops the items added. The window manager draws the
// window menu of an X window and takes no items from programs, so what is added here is never shown and
// a command of it reaches the window only when the program sends it (WM_SYSCOMMAND with the item's id).
HMENU GetSystemMenu(HWND window, BOOL revert);
// A separator (MF_SEPARATOR, no id or text) or an item with an id and a text (MF_STRING) at the end.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t id = 0, const wchar_t* text = nullptr);
// -1 for no menu.
int GetMenuItemCount(HMENU menu);
// The id of the item at the position; 0 for a separator, 0xFFFFFFFF when there is no such item.
UINT GetMenuItemID(HMENU menu, int position);
// The text of the item at the position; empty for a separator or no such item.
std::wstring GetMenuString(HMENU menu, int position);

}  // namespace win32
