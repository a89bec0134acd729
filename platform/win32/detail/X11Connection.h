#pragma once

#include "platform/win32/Icon.h"
#include "platform/win32/Window.h"
#include "platform/win32/detail/WindowState.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct _XDisplay;
union _XEvent;

namespace win32::detail {

// One thread's connection to the X server: its windows, their input method contexts, and the events
// that become their messages. Only that thread uses it.
class X11Connection {
public:
    // Null when no display opens.
    static std::unique_ptr<X11Connection> Open();
    // Whether the display of $DISPLAY opens, without keeping a connection.
    static bool DisplayOpens();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* Display() const { return display_; }
    int Descriptor() const;

    // Makes the X window of the record (style, text and rect set) under the parent's window (0 for the
    // root), with its title, class and hints; gives its id, 0 on failure.
    unsigned long CreateWindow(WindowRecord& record, unsigned long parent, const MINMAXINFO& limits);
    // Events of the X window go to the window.
    void Track(unsigned long xid, HWND window);
    void DestroyWindow(WindowRecord& record);
    // The window and limits are the size hints a window manager reads.
    void SetLimits(const WindowRecord& record, const MINMAXINFO& limits);

    // Sends what is buffered: other clients see the windows as they were made.
    void Flush();
    // Delivers every X event that has arrived, and those a modal loop put aside.
    void DispatchEvents(ThreadQueue& queue);
    // Whether events wait in Xlib's queue, where a wait on the descriptor cannot see them.
    bool HasQueuedEvents() const;

    // The modal move or resize (see MoveOrResize).
    void MoveOrResize(ThreadQueue& queue, HWND window, unsigned long xid, int direction);
    // The window manager lists _NET_WM_MOVERESIZE, and its check window lives.
    bool ManagerMovesWindows();

    void SetFocusTo(unsigned long xid);
    void GrabPointer(unsigned long xid);
    void UngrabPointer();
    void DefineCursor(unsigned long xid, HCURSOR cursor, bool hidden);
    // Moves the input method's composition to the point of the window.
    void SetSpot(void* inputContext, int x, int y);
    void Fill(unsigned long xid, const RECT& rect, COLORREF colour);

private:
    explicit X11Connection(_XDisplay* display);
    void Deliver(ThreadQueue& queue, ::_XEvent& event);
    // Gives another program the clipboard's text it asked for.
    void AnswerSelection(::_XEvent& event);
    // An input context of the input method for a top-level window: over the spot when the input
    // method offers it and a font set for its composition exists, else in the input method's own window.
    void* CreateInputContext(unsigned long xid);
    unsigned long CursorFor(HCURSOR cursor, bool hidden);
    // The default colormap's pixel nearest the colour.
    unsigned long PixelOf(COLORREF colour) const;

    _XDisplay* display_;
    void* inputMethod_ = nullptr;
    std::deque<std::unique_ptr<::_XEvent>> putAside_;
    std::map<unsigned long, HWND> windows_;
    std::map<unsigned, unsigned long> fontCursors_;
    // The font set of over-the-spot composition; null when it cannot be made.
    void* fontSet_ = nullptr;
    unsigned long blankCursor_ = 0;
};

// The window operations on any connection: the window thread's, or the HostWindow's own one.
namespace x11 {
void MoveResize(_XDisplay* display, unsigned long xid, const RECT& rect);
bool GetWindowRect(_XDisplay* display, unsigned long xid, RECT* rect);
void SetTitle(_XDisplay* display, unsigned long xid, const std::wstring& text);
void SetAbove(_XDisplay* display, unsigned long xid, bool above);
void Iconify(_XDisplay* display, unsigned long xid);
void Map(_XDisplay* display, unsigned long xid);
void Unmap(_XDisplay* display, unsigned long xid);
// Replaces _NET_WM_ICON with the pictures, in their order; none removes it.
void SetIcons(_XDisplay* display, unsigned long xid, const std::vector<const IconImage*>& images);
// The root window's _NET_WORKAREA of the current desktop; false without one.
bool WorkArea(_XDisplay* display, RECT* area);
// The X resource Xft.dpi, rounded; 0 without it.
int ResourceDpi(_XDisplay* display);
}  // namespace x11

// Runs call with a connection for screen facts: the calling thread's own when it has one, else one
// the process keeps for every other thread, used under a mutex. False in headless mode or when no
// display opens.
bool UseFactsConnection(const std::function<void(_XDisplay* display)>& call);

}  // namespace win32::detail
