#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <vector>

namespace win32 {

// One picture of an icon: rows from the top, each pixel 0xAARRGGBB with its colour not multiplied by
// its alpha.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// An icon in the sizes it was drawn at.
struct Icon {
    std::vector<IconImage> images;
};
using HICON = const Icon*;

// Null when there is no picture or one whose pixels do not fill its size.
HICON CreateIcon(std::vector<IconImage> images);
// The icon must no longer be set on a window.
bool DestroyIcon(HICON icon);

// WM_SETICON's wParam: which of a window's two icons lParam (an HICON, null for none) replaces; it
// answers with the icon of that kind before. WM_GETICON answers with the icon of a kind. A top-level X
// window shows its icons to the window manager as _NET_WM_ICON: the big icon's picture nearest to
// SM_CXICON, then the small one's nearest to SM_CXSMICON.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

}  // namespace win32
