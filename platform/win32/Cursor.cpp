/*
 * Keeps a cursor and a display count in each thread's queue and shows the result on the X window
 * under the pointer. LoadCursorW hands out pointers into a static table; SetCursor and ShowCursor
 * change the queue's state and call Apply only when something visible may differ.
 */
#include "platform/win32/Cursor.h"

#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <X11/cursorfont.h>

namespace win32 {

namespace {

// The system cursors and the X font cursors that stand for them.
constexpr Cursor kCursors[] = {
    {IDC_ARROW, XC_left_ptr},          {IDC_IBEAM, XC_xterm},
    {IDC_WAIT, XC_watch},              {IDC_CROSS, XC_crosshair},
    {IDC_SIZENWSE, XC_bottom_right_corner}, {IDC_SIZENESW, XC_bottom_left_corner},
    {IDC_SIZEWE, XC_sb_h_double_arrow}, {IDC_SIZENS, XC_sb_v_double_arrow},
    {IDC_SIZEALL, XC_fleur},           {IDC_NO, XC_X_cursor},
    {IDC_HAND, XC_hand2},              {IDC_APPSTARTING, XC_watch},
    {IDC_HELP, XC_question_arrow},
};

// Shows the thread's cursor, or the blank one, over the window that holds the pointer.
void Apply(detail::ThreadQueue& queue)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindOwnRecord(queue.pointerWindow);
    if (record == nullptr || record->xid == 0) {
        return;
    }
    // A count below 0 asks for the blank cursor but leaves queue.cursor alone, so raising the
    // count brings the same cursor back.
    if (detail::X11Connection* x11 = queue.Connection()) {
        x11->DefineCursor(record->xid, queue.cursor, queue.cursorCount < 0);
    }
}

}  // namespace

HCURSOR LoadCursorW(const void* instance, int id)
{
    if (instance != nullptr) {
        return nullptr;
    }
    for (const Cursor& cursor : kCursors) {
        if (cursor.id == id) {
            // The handle points into the static table, so it stays valid and nobody frees it.
            return &cursor;
        }
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    const HCURSOR before = std::exchange(queue->cursor, cursor);
    if (before != cursor) {
        Apply(*queue);
    }
    return before;
}

int ShowCursor(BOOL show)
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    const bool wasShown = queue->cursorCount >= 0;
    queue->cursorCount += show ? 1 : -1;
    // Only crossing between 0 and -1 changes what is seen: 0 to -1 hides the cursor, while 1 to 0
    // or -1 to -2 needs no call to X.
    if (wasShown != (queue->cursorCount >= 0)) {
        Apply(*queue);
    }
    return queue->cursorCount;
}

bool GetCursorInfo(CURSORINFO* info)
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    info->flags = queue->cursorCount >= 0 ? CURSOR_SHOWING : 0;
    info->cursor = queue->cursor;
    return true;
}

}  // namespace win32
