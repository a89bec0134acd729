/*
 * Makes icons from checked pictures and attaches them to windows. A window record holds one handle
 * per kind, guarded by the registry mutex; SetIcon swaps the handle and, for a top-level X window,
 * publishes the best-fitting pictures. The record stores the bare pointer, so the icon has to
 * outlive its use there.
 */
#include "platform/win32/Icon.h"

#include "platform/win32/Screen.h"
#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <utility>

namespace win32 {

HICON CreateIcon(std::vector<IconImage> images)
{
    if (images.empty()) {
        return nullptr;
    }
    for (const IconImage& image : images) {
        // Both sides are widened before multiplying, so large sizes cannot overflow int. A 16 by
        // 16 picture needs exactly 256 pixels.
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            return nullptr;
        }
    }
    return new Icon{std::move(images)};
}

bool DestroyIcon(HICON icon)
{
    delete icon;
    return icon != nullptr;
}

namespace detail {

namespace {

// The picture of the icon whose width is nearest to the size.
const IconImage* NearestTo(HICON icon, int size)
{
    const IconImage* nearest = nullptr;
    for (const IconImage& image : icon->images) {
        // The strict comparison keeps the earlier picture on a tie: for size 32, widths 16 and 48
        // are both 16 away and the first listed wins.
        if (nearest == nullptr || std::abs(image.width - size) < std::abs(nearest->width - size)) {
            nearest = &image;
        }
    }
    return nearest;
}

}  // namespace

LRESULT SetIcon(HWND window, WPARAM kind, HICON icon)
{
    const std::shared_ptr<WindowRecord> record = FindOwnRecord(window);
    if (record == nullptr || kind > ICON_BIG) {
        return 0;
    }
    HICON before = nullptr;
    HICON big = nullptr;
    HICON small = nullptr;
    {
        // Both handles are read under the same lock as the swap, because the X property is
        // rewritten as a whole from the pair.
        std::lock_guard lock(RegistryMutex());
        before = std::exchange(record->icons[kind], icon);
        big = record->icons[ICON_BIG];
        small = record->icons[ICON_SMALL];
    }
    X11Connection* x11 = record->queue->Connection();
    // Child windows and windows without an X id only remember the handle.
    if (x11 != nullptr && record->xid != 0 && record->parent == nullptr) {
        std::vector<const IconImage*> images;
        if (big != nullptr) {
            images.push_back(NearestTo(big, GetSystemMetrics(SM_CXICON)));
        }
        if (small != nullptr) {
            images.push_back(NearestTo(small, GetSystemMetrics(SM_CXSMICON)));
        }
        x11::SetIcons(x11->Display(), record->xid, images);
        XFlush(x11->Display());
    }
    return reinterpret_cast<LRESULT>(before);
}

LRESULT GetIcon(HWND window, WPARAM kind)
{
    const std::shared_ptr<WindowRecord> record = FindRecord(window);
    if (record == nullptr || kind > ICON_BIG) {
        return 0;
    }
    std::lock_guard lock(RegistryMutex());
    return reinterpret_cast<LRESULT>(record->icons[kind]);
}

}  // namespace detail

}  // namespace win32
