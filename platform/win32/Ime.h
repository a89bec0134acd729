#pragma once

#include "platform/win32/Window.h"

namespace win32 {

// A window's input context: the X input method's context of its top-level window.
struct InputContext;
using HIMC = InputContext*;
inline constexpr DWORD CFS_POINT = 0x0002;
inline constexpr DWORD CFS_RECT = 0x0001;
struct COMPOSITIONFORM {
    DWORD dwStyle = 0;
    POINT ptCurrentPos;
    RECT rcArea;
};

// Null when the window has no input context (no input method opened for it).
HIMC ImmGetContext(HWND window);
bool ImmReleaseContext(HWND window, HIMC context);
// Puts the input method's composition at the point, in the window's client pixels.
bool ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);

}  // namespace win32
