/*
 * Gives a top-level window a menu that is no more than a list of items, built empty on the first
 * request and owned by the window's record. GetSystemMenu hands out a raw pointer to it, through
 * which the functions below append and read. Only GetSystemMenu takes the registry lock; the list
 * itself is used without one.
 */
#include "platform/win32/Menu.h"

#include "platform/win32/detail/WindowState.h"

namespace win32 {

HMENU GetSystemMenu(HWND window, BOOL revert)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(detail::RegistryMutex());
    if (record->parent != nullptr || (record->style & WS_SYSMENU) == 0) {
        return nullptr;
    }
    // The menu is destroyed here, so handles given out before dangle; the next request starts with
    // an empty one.
    if (revert) {
        record->systemMenu.reset();
        return nullptr;
    }
    if (record->systemMenu == nullptr) {
        record->systemMenu = std::make_unique<Menu>();
    }
    return record->systemMenu.get();
}

bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t id, const wchar_t* text)
{
    if (menu == nullptr) {
        return false;
    }
    if ((flags & MF_SEPARATOR) != 0) {
        menu->items.push_back({MF_SEPARATOR, 0, {}});
        return true;
    }
    if (text == nullptr) {
        return false;
    }
    menu->items.push_back({flags, id, text});
    return true;
}

int GetMenuItemCount(HMENU menu)
{
    // -1 tells no menu from an empty one, which gives 0.
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
        return 0xFFFFFFFF;
    }
    return static_cast<UINT>(menu->items[position].id);
}

std::wstring GetMenuString(HMENU menu, int position)
{
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) {
        return {};
    }
    return menu->items[position].text;
}

}  // namespace win32
