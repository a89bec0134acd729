/*
 * Turns a framework cursor number into a system one by a table lookup, so that the caller either
 * has a cursor to load or knows to hide the pointer.
 */
#include "varselex/shell/HostCursors.h"

#include "platform/win32/Cursor.h"

#include <array>

std::optional<int> SystemCursorOf(int cursorNumber)
{
    using namespace win32;
    // By framework cursor number, 0 to 34; 0 hides.
    static constexpr std::array<int, 35> kCursors = {
        IDC_ARROW,    0,           IDC_ARROW,    IDC_HELP,     IDC_HAND,     IDC_APPSTARTING, IDC_WAIT,
        IDC_CROSS,    IDC_CROSS,   IDC_IBEAM,    IDC_IBEAM,    IDC_ARROW,    IDC_ARROW,       IDC_SIZEALL,
        IDC_NO,       IDC_NO,      IDC_ARROW,    IDC_ARROW,    IDC_CROSS,    IDC_SIZEWE,      IDC_SIZENS,
        IDC_SIZENS,   IDC_SIZEWE,  IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZENESW, IDC_SIZENWSE,    IDC_SIZENWSE,
        IDC_SIZENESW, IDC_SIZEWE,  IDC_SIZENS,   IDC_SIZENESW, IDC_SIZENWSE, IDC_ARROW,       IDC_ARROW,
    };
    // The range test stands first, so the table is not read outside 0 to 34: 3 gives IDC_HELP,
    // while -1, 1 and 35 give none.
    if (cursorNumber < 0 || cursorNumber >= static_cast<int>(kCursors.size()) || kCursors[cursorNumber] == 0) {
        return std::nullopt;
    }
    return kCursors[cursorNumber];
}
