#pragma once

#include "platform/win32/Window.h"

namespace win32 {

// The system cursors, by the numbers LoadCursorW takes.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDC_APPSTARTING = 32650;
inline constexpr int IDC_HELP = 32651;

// One system cursor: an X font cursor on each display that shows it.
struct Cursor {
    int id;
    // The cursor's shape in the X cursor font.
    unsigned shape;
};

// The system cursor of that number; null for an instance (no cursor resources here) or an unknown
// number. The same handle every time.
HCURSOR LoadCursorW(const void* instance, int id);
// The calling thread's cursor, shown over the window that holds the pointer unless the display count is
// below 0. Gives the cursor before.
HCURSOR SetCursor(HCURSOR cursor);
// Raises or lowers the thread's display count by one and gives the new count; the cursor is hidden
// (a blank cursor) while it is below 0.
int ShowCursor(BOOL show);

inline constexpr unsigned CURSOR_SHOWING = 1;
struct CURSORINFO {
    unsigned flags = 0;
    HCURSOR cursor = nullptr;
};
bool GetCursorInfo(CURSORINFO* info);

}  // namespace win32
