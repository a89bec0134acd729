/*
 * Wraps one Xlib connection that serves a ThreadQueue: it creates and configures X windows, turns
 * X events into InputEvent values and answers clipboard requests. DispatchEvents first empties the
 * events that MoveOrResize put aside and then the server's; Deliver finds the handle through
 * windows_, which Track fills, drops input that a box covers or the input method takes, and passes
 * the rest to DeliverEvent. Cursors, font set and input method are shared by the connection's
 * windows and released in the destructor before the display closes. The x11 functions at the end
 * need only a Display and a window id.
 */
#include "platform/win32/detail/X11Connection.h"

#include "platform/win32/Screen.h"
#include "platform/win32/Text.h"
#include "platform/win32/detail/QuietConnections.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

namespace win32::detail {

namespace {

Atom Intern(Display* display, const char* name)
{
    // False creates the atom if the server does not know the name yet, so the result can be used
    // without a check.
    return XInternAtom(display, name, False);
}

// The client message a window manager reads from the root window.
void SendToManager(Display* display, Window window, Atom type, const long (&data)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    // The window argument is only the subject of the message; it is sent to the root, where a
    // window manager listens with the substructure masks.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The 32-bit items of a window property; empty when it is missing or of another type.
std::vector<long> Property(Display* display, Window window, Atom name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // The length counts 32-bit units, so at most 4096 items are read.
    if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && actualType == type) {
        // Xlib hands out format 32 items as C longs, even where a long has 64 bits, so the data
        // must not be read as 32-bit integers.
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    // Xlib may allocate data even when the type does not match, so it is freed on each path.
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

// The keysym of a key event that names the key: unshifted, except on the keypad, whose keys name
// digits only with Num Lock.
KeySym KeyOf(XKeyEvent& key, KeySym looked)
{
    const KeySym plain = XLookupKeysym(&key, 0);
    // With Num Lock on, a key whose plain keysym is XK_KP_Home (0xff95) is looked up as XK_KP_7
    // (0xffb7), and the latter is returned. A shifted letter stays the unshifted one.
    return plain >= 0xff80 && plain <= 0xffbd && looked != NoSymbol ? looked : plain;
}

// The rectangle after the pointer moved by (dx, dy) from where a move or resize started, kept to the
// window's smallest size.
RECT TrackedRect(RECT start, int direction, int dx, int dy, const MINMAXINFO& limits)
{
    RECT rect = start;
    // 8 moves the whole window, so its size stays as it was and the limits do not matter.
    if (direction == 8) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
        return rect;
    }
    // The other directions run clockwise from 0 at the top left corner: 1 is the top edge, 3 the
    // right, 5 the bottom, 7 the left, with the corners between them. A corner sets two of these
    // flags.
    const bool left = direction == 0 || direction == 6 || direction == 7;
    const bool right = direction == 2 || direction == 3 || direction == 4;
    const bool top = direction == 0 || direction == 1 || direction == 2;
    const bool bottom = direction == 4 || direction == 5 || direction == 6;
    const long minWidth = std::max(1L, limits.ptMinTrackSize.x);
    const long minHeight = std::max(1L, limits.ptMinTrackSize.y);
    // The dragged edge stops at the smallest size while the opposite one stays put: with left 100,
    // right 300, a smallest width of 50 and dx 180, left becomes 250 and not 280.
    if (left) {
        rect.left = std::min(start.left + dx, start.right - minWidth);
    }
    if (right) {
        rect.right = std::max(start.right + dx, start.left + minWidth);
    }
    if (top) {
        rect.top = std::min(start.top + dy, start.bottom - minHeight);
    }
    if (bottom) {
        rect.bottom = std::max(start.bottom + dy, start.top + minHeight);
    }
    return rect;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::Open()
{
    // Locale and resource manager are process-wide and must be set up before a display is opened,
    // so the first call does it once for all connections.
    static std::once_flag once;
    std::call_once(once, [] {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        XrmInitialize();
    });
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    AddQuietConnection(display);
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

// Opens a connection only to try it and closes it again; nothing of it is kept.
bool X11Connection::DisplayOpens()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

X11Connection::X11Connection(::Display* display) : display_(display)
{
    // Held keys repeat as presses alone, so that a repeat is no release.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    // The input method of XMODIFIERS; without one running, the local one, which still types text.
    if (XSupportsLocale()) {
        XSetLocaleModifiers("");
        XIM im = XOpenIM(display_, nullptr, nullptr, nullptr);
        if (im == nullptr) {
            XSetLocaleModifiers("@im=none");
            im = XOpenIM(display_, nullptr, nullptr, nullptr);
        }
        // May still be null. CreateInputContext then gives no context and Deliver reads keys with
        // XLookupString.
        inputMethod_ = im;
    }
}

X11Connection::~X11Connection()
{
    // Server-side objects go first, because freeing them needs the open display. Zero or null
    // marks those that were never made.
    for (const auto& [shape, cursor] : fontCursors_) {
        XFreeCursor(display_, cursor);
    }
    if (blankCursor_ != 0) {
        XFreeCursor(display_, blankCursor_);
    }
    if (inputMethod_ != nullptr) {
        XCloseIM(static_cast<XIM>(inputMethod_));
    }
    if (fontSet_ != nullptr) {
        XFreeFontSet(display_, static_cast<XFontSet>(fontSet_));
    }
    XCloseDisplay(display_);
    RemoveQuietConnection(display_);
}

int X11Connection::Descriptor() const
{
    return ConnectionNumber(display_);
}

// Counts events that Xlib has already read from the socket and those put aside by MoveOrResize.
// Waiting on Descriptor() alone would not notice them.
bool X11Connection::HasQueuedEvents() const
{
    return XQLength(display_) > 0 || !putAside_.empty();
}

unsigned long X11Connection::CreateWindow(WindowRecord& record, unsigned long parent, const MINMAXINFO&)
{
    const int screen = DefaultScreen(display_);
    // A parent of 0 makes a child of the root window, which also gets the window manager's hints,
    // a title and an input context.
    const bool topLevel = parent == 0;
    XSetWindowAttributes attributes{};
    // The frames of the renderer, served from its back buffer, are what a host window shows. A class with
    // a background brush has the server fill the window with its colour, so that the window shows it from
    // the moment it is mapped until the first frame comes; without one the server clears nothing.
    unsigned long valueMask = CWBitGravity | CWEventMask;
    WNDCLASS windowClass;
    if (GetClassInfo(record.className, &windowClass) && windowClass.background != nullptr) {
        attributes.background_pixel = PixelOf(windowClass.background->color);
        valueMask |= CWBackPixel;
    } else {
        attributes.background_pixmap = 0;
        valueMask |= CWBackPixmap;
    }
    // Keeps the old contents at the top left when the size changes, instead of having the server
    // discard them.
    attributes.bit_gravity = NorthWestGravity;
    // These are the kinds that Deliver handles; StructureNotifyMask brings the configure, map and
    // unmap events. Client messages, selection events and mapping changes come without being
    // selected.
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | FocusChangeMask | StructureNotifyMask | ExposureMask;
    const RECT& rect = record.rect;
    // The server refuses a width or height of 0, so an empty window is made 1 by 1; Deliver turns
    // that back into 0.
    const Window window = XCreateWindow(
        display_, topLevel ? RootWindow(display_, screen) : parent, static_cast<int>(rect.left),
        static_cast<int>(rect.top), static_cast<unsigned>(std::max(1L, rect.right - rect.left)),
        static_cast<unsigned>(std::max(1L, rect.bottom - rect.top)), 0, CopyFromParent, InputOutput, CopyFromParent,
        valueMask, &attributes);
    if (window == 0) {
        return 0;
    }
    const std::string className = WideToUtf8(record.className);
    // XSetClassHint copies the strings, so pointers into a local string are enough.
    XClassHint classHint;
    classHint.res_name = const_cast<char*>(className.c_str());
    classHint.res_class = const_cast<char*>(className.c_str());
    XSetClassHint(display_, window, &classHint);
    if (topLevel) {
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(display_, window, &hints);
        // With this protocol the window manager sends a message when the user closes the window,
        // which Deliver turns into a Close event; without it the manager may cut the whole
        // connection.
        Atom protocols[] = {Intern(display_, "WM_DELETE_WINDOW")};
        XSetWMProtocols(display_, window, protocols, 1);
        x11::SetTitle(display_, window, record.text);
        if ((record.style & WS_POPUP) != 0) {
            // Motif hints with the decorations flag and no decorations: a borderless window.
            const long motif[5] = {2, 0, 0, 0, 0};
            const Atom name = Intern(display_, "_MOTIF_WM_HINTS");
            XChangeProperty(display_, window, name, name, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(motif), 5);
        }
        record.inputContext = CreateInputContext(window);
    }
    return window;
}

// Prefers the style that shows unfinished text at a given spot, and falls back to the plain style
// if the input method does not offer it, no font set is found or the context cannot be made.
// Without an input method the result is null.
void* X11Connection::CreateInputContext(unsigned long xid)
{
    auto* im = static_cast<XIM>(inputMethod_);
    if (im == nullptr) {
        return nullptr;
    }
    XIMStyles* styles = nullptr;
    bool overTheSpot = false;
    // XGetIMValues returns null on success, otherwise the name of the argument that failed.
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
        for (unsigned short i = 0; i < styles->count_styles; ++i) {
            overTheSpot = overTheSpot || styles->supported_styles[i] == (XIMPreeditPosition | XIMStatusNothing);
        }
        XFree(styles);
    }
    // The position style needs a font set. It is made once and shared by the contexts of this
    // connection.
    if (overTheSpot && fontSet_ == nullptr) {
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        fontSet_ = XCreateFontSet(display_, "-*-*-medium-r-normal--16-*-*-*-*-*-*-*,*", &missing, &missingCount,
                                  &fallback);
        // Only the list of missing character sets belongs to the caller; the fallback string
        // belongs to the font set and must not be freed.
        if (missing != nullptr) {
            XFreeStringList(missing);
        }
    }
    if (overTheSpot && fontSet_ != nullptr) {
        XPoint spot{0, 0};
        // The list holds a pointer to spot, which therefore has to live until XCreateIC has read
        // it.
        XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fontSet_, nullptr);
        XIC context = XCreateIC(im, XNInputStyle, XIMPreeditPosition | XIMStatusNothing, XNClientWindow, xid,
                                XNFocusWindow, xid, XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
        if (context != nullptr) {
            return context;
        }
    }
    return XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid, XNFocusWindow, xid,
                     nullptr);
}

// Until a window is entered here, Deliver finds no handle for its events and drops its input.
void X11Connection::Track(unsigned long xid, HWND window)
{
    windows_[xid] = window;
}

void X11Connection::SetLimits(const WindowRecord& record, const MINMAXINFO& limits)
{
    XSizeHints* hints = XAllocSizeHints();
    const RECT& rect = record.rect;
    hints->flags = USPosition | PPosition | USSize | PSize | PMinSize;
    hints->x = static_cast<int>(rect.left);
    hints->y = static_cast<int>(rect.top);
    hints->width = static_cast<int>(std::max(1L, rect.right - rect.left));
    hints->height = static_cast<int>(std::max(1L, rect.bottom - rect.top));
    hints->min_width = static_cast<int>(std::max(1L, limits.ptMinTrackSize.x));
    hints->min_height = static_cast<int>(std::max(1L, limits.ptMinTrackSize.y));
    // WS_CAPTION consists of two bits, so both are compared. A window with a caption but no sizing
    // frame gets equal smallest and largest sizes: at 400 by 300 both are 400 by 300, and the
    // manager cannot resize it.
    if ((record.style & WS_CAPTION) == WS_CAPTION && (record.style & WS_THICKFRAME) == 0) {
        hints->flags |= PMaxSize;
        hints->min_width = hints->max_width = hints->width;
        hints->min_height = hints->max_height = hints->height;
    }
    XSetWMNormalHints(display_, record.xid, hints);
    XFree(hints);
}

void X11Connection::DestroyWindow(WindowRecord& record)
{
    // The input context refers to the window, so it goes first.
    if (record.inputContext != nullptr) {
        XDestroyIC(static_cast<XIC>(record.inputContext));
        record.inputContext = nullptr;
    }
    XDestroyWindow(display_, record.xid);
    XFlush(display_);
    // Events for this id that are still queued now find no handle in Deliver.
    windows_.erase(record.xid);
}

void X11Connection::Flush()
{
    XFlush(display_);
}

void X11Connection::DispatchEvents(ThreadQueue& queue)
{
    // Events put aside are older than those still in Xlib's queue, so they go first. Each is taken
    // off before delivery, because handling it may start another MoveOrResize that adds to the
    // same list.
    while (!putAside_.empty()) {
        std::unique_ptr<XEvent> event = std::move(putAside_.front());
        putAside_.pop_front();
        Deliver(queue, *event);
    }
    // XPending also sends buffered requests and reads what has arrived without waiting, so the
    // loop ends when nothing is left.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Deliver(queue, event);
    }
}

namespace {

// The X server's time of a mouse or key event; none for other events.
std::optional<Time> InputTime(const XEvent& event)
{
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        return event.xbutton.time;
    case MotionNotify:
        return event.xmotion.time;
    case KeyPress:
    case KeyRelease:
        return event.xkey.time;
    default:
        return std::nullopt;
    }
}

// Mouse or key input to a window whose top-level window a box stands over, or stood over when the
// input was made.
bool UnderABox(const XEvent& event, HWND window)
{
    const std::optional<Time> time = InputTime(event);
    // Events other than mouse and key input have no time here, so they are not held back.
    const std::shared_ptr<WindowRecord> top = time ? FindRecord(GetAncestorRoot(window)) : nullptr;
    if (top == nullptr) {
        return false;
    }
    // 0 means that no closing time is set. The difference is taken in 32 bits with a sign: a
    // closing at 1000 and input at 990 give -10, so the input is dropped; a closing at 4294967290
    // and input at 5, after the wrap, give 11, so it passes.
    const unsigned long closedAt = top->boxClosedAt;
    // Server times are milliseconds that wrap around in 32 bits.
    return top->boxesOver > 0 || (closedAt != 0 && static_cast<std::int32_t>(*time - closedAt) <= 0);
}

}  // namespace

// Each kind of event either returns early, because it is handled on the spot or ignored, or fills
// an InputEvent that goes to DeliverEvent at the end.
void X11Connection::Deliver(ThreadQueue& queue, XEvent& event)
{
    const auto found = windows_.find(event.xany.window);
    const HWND window = found != windows_.end() ? found->second : nullptr;
    const std::shared_ptr<WindowRecord> record = FindRecord(window);
    const bool topLevel = record != nullptr && record->parent == nullptr;
    // Comes before XFilterEvent, so that the input method does not see covered keys either.
    if (record != nullptr && UnderABox(event, window)) {
        return;
    }
    // The X server gives keys to the child window under the pointer; the input method takes them as the
    // top-level window's, whose input context has that for its focus window.
    unsigned long filtered = 0;
    if ((event.type == KeyPress || event.type == KeyRelease) && record != nullptr) {
        const std::shared_ptr<WindowRecord> top = FindRecord(GetAncestorRoot(window));
        filtered = top != nullptr && top->inputContext != nullptr ? top->xid : 0;
    }
    // True means that the input method has used the event. A key press is still reported, marked
    // as composing and without text.
    if (XFilterEvent(&event, filtered)) {
        if (event.type == KeyPress && record != nullptr) {
            InputEvent composing;
            composing.type = InputEvent::Type::KeyDown;
            composing.composing = true;
            DeliverEvent(queue, window, composing);
        }
        return;
    }
    if (event.type == MappingNotify) {
        // A layout switch, or a program typing a character on a key bound to it just now: the keys that
        // follow are read by the new mapping.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    // Selection and mapping events are handled before the check for a record, so they do not
    // depend on a window entered by Track.
    if (event.type == SelectionRequest) {
        AnswerSelection(event);
        return;
    }
    if (event.type == SelectionClear) {
        ClipboardTaken();
        return;
    }
    if (record == nullptr) {
        return;
    }
    InputEvent input;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        input.type = event.type == ButtonPress ? InputEvent::Type::Press : InputEvent::Type::Release;
        input.x = event.xbutton.x;
        input.y = event.xbutton.y;
        input.state = event.xbutton.state;
        input.button = event.xbutton.button;
        break;
    case MotionNotify: {
        // Of the moves that wait one after the other only the newest counts; a move behind a press or a key
        // stays behind it, so that the press comes where it was made and the keys after it reach what it
        // focused.
        while (putAside_.empty() && XEventsQueued(display_, QueuedAlready) > 0) {
            // Peeking leaves an event of another kind or window in the queue for its own turn. For
            // waiting moves to x 10, 20 and 30, only 30 is delivered.
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type != MotionNotify || next.xany.window != event.xany.window) {
                break;
            }
            XNextEvent(display_, &event);
        }
        input.type = InputEvent::Type::Move;
        input.x = event.xmotion.x;
        input.y = event.xmotion.y;
        input.state = event.xmotion.state;
        break;
    }
    case KeyPress:
    case KeyRelease: {
        input.type = event.type == KeyPress ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        input.state = event.xkey.state;
        std::string buffer(64, '\0');
        KeySym looked = NoSymbol;
        int length = 0;
        const HWND top = GetAncestorRoot(window);
        const std::shared_ptr<WindowRecord> topRecord = FindRecord(top);
        // Xutf8LookupString is defined for presses only, so releases take the plain lookup even
        // when there is a context.
        if (event.type == KeyPress && topRecord != nullptr && topRecord->inputContext != nullptr) {
            const auto context = static_cast<XIC>(topRecord->inputContext);
            Status status = 0;
            length = Xutf8LookupString(context, &event.xkey, buffer.data(), static_cast<int>(buffer.size()), &looked, &status);
            if (status == XBufferOverflow) {
                // An input method's text committed at once may be long; the length is what it needs.
                buffer.resize(static_cast<std::size_t>(length));
                length = Xutf8LookupString(context, &event.xkey, buffer.data(), length, &looked, &status);
            }
            // Only these two results say that the buffer holds text; the others give a keysym
            // alone or nothing.
            if (status != XLookupChars && status != XLookupBoth) {
                length = 0;
            }
        } else {
            length = XLookupString(&event.xkey, buffer.data(), static_cast<int>(buffer.size()), &looked, nullptr);
        }
        if (event.type == KeyPress && length > 0) {
            input.text = Utf8ToWide(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        }
        input.keysym = KeyOf(event.xkey, looked);
        break;
    }
    case FocusIn:
    case FocusOut: {
        const XFocusChangeEvent& focus = event.xfocus;
        // Only the focus entering or leaving the whole top-level window counts, not moves within it,
        // the pointer's, or a grab's.
        if (!topLevel || focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyInferior ||
            focus.detail == NotifyPointer || focus.detail == NotifyPointerRoot || focus.detail == NotifyDetailNone) {
            return;
        }
        // The input method follows the focus, so that composed text goes to the window that has
        // it.
        if (record->inputContext != nullptr) {
            (event.type == FocusIn ? XSetICFocus : XUnsetICFocus)(static_cast<XIC>(record->inputContext));
        }
        input.type = event.type == FocusIn ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
        break;
    }
    case ConfigureNotify: {
        input.type = InputEvent::Type::Resize;
        // The size known so far tells a truly 1 pixel wide window from an empty one: width 1 from
        // the server is reported as 0 only if the record has equal left and right edges. Height
        // works the same way.
        RECT known;
        {
            std::lock_guard lock(RegistryMutex());
            known = record->rect;
        }
        // A window of no size is 1 by 1 pixels on the server.
        input.width = event.xconfigure.width == 1 && known.right == known.left ? 0 : event.xconfigure.width;
        input.height = event.xconfigure.height == 1 && known.bottom == known.top ? 0 : event.xconfigure.height;
        break;
    }
    case MapNotify:
        input.type = InputEvent::Type::Show;
        // X refuses the focus to a window that is not viewable, so a wish to activate it waits for
        // this event and is then used up.
        if (topLevel && record->activateOnMap) {
            record->activateOnMap = false;
            SetFocusTo(record->xid);
        }
        break;
    case UnmapNotify:
        // Hiding by the program itself is no iconifying; other unmaps of a top-level window are
        // reported as such.
        if (!topLevel || record->hiddenByProgram) {
            return;
        }
        input.type = InputEvent::Type::Iconify;
        break;
    case ClientMessage:
        if (event.xclient.message_type != Intern(display_, "WM_PROTOCOLS") ||
            static_cast<Atom>(event.xclient.data.l[0]) != Intern(display_, "WM_DELETE_WINDOW")) {
            return;
        }
        input.type = InputEvent::Type::Close;
        break;
    // Only remembers which window the pointer is in; no input is delivered.
    case EnterNotify:
        queue.pointerWindow = window;
        return;
    case Expose:
        // count tells how many Expose events still follow, so a group with 2, 1 and 0 erases and
        // paints once, at the last.
        if (event.xexpose.count == 0) {
            HDC dc = GetDC(window);
            CallProcedure(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(window, dc);
            CallProcedure(window, WM_PAINT, 0, 0);
        }
        return;
    default:
        return;
    }
    DeliverEvent(queue, window, input);
}

// Stores the text in a property of the asking window and then notifies it. The notice goes out on
// each path, so that the requestor is not left waiting.
void X11Connection::AnswerSelection(XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // No property in the reply means a refusal; it is filled in only after data has been stored.
    reply.property = 0;
    const Atom utf8 = Intern(display_, "UTF8_STRING");
    const Atom targets = Intern(display_, "TARGETS");
    // Older clients name no property, and by convention the target's name then serves as one.
    const Atom property = request.property != 0 ? request.property : request.target;
    const std::optional<std::wstring> text = ClipboardText();
    if (text && request.selection == Intern(display_, "CLIPBOARD")) {
        if (request.target == targets) {
            // An Atom is an unsigned long, which fits the way Xlib takes format 32 data.
            const Atom offered[] = {targets, utf8, Intern(display_, "TEXT")};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 3);
            reply.property = property;
        } else if (request.target == utf8 || request.target == Intern(display_, "TEXT")) {
            const std::string bytes = WideToUtf8(*text);
            XChangeProperty(display_, request.requestor, property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            reply.property = property;
        }
    }
    // With an empty event mask the server sends the event to the client that created the window.
    // The property is written before, since the client reads it on this notice.
    XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

// True only if a window manager is running and lists the move and resize request among what it
// supports. Otherwise MoveOrResize follows the pointer itself.
bool X11Connection::ManagerMovesWindows()
{
    const Window root = DefaultRootWindow(display_);
    const Atom check = Intern(display_, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<long> manager = Property(display_, root, check, XA_WINDOW);
    // A manager that ended leaves its properties behind; its check window names itself while it runs.
    if (manager.empty() || Property(display_, static_cast<Window>(manager[0]), check, XA_WINDOW) != manager) {
        return false;
    }
    const std::vector<long> supported = Property(display_, root, Intern(display_, "_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), static_cast<long>(Intern(display_, "_NET_WM_MOVERESIZE"))) !=
           supported.end();
}

void X11Connection::MoveOrResize(ThreadQueue& queue, HWND window, unsigned long xid, int direction)
{
    const Window root = DefaultRootWindow(display_);
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    // The button may have been released by the time the request is handled; there is then nothing
    // to drag.
    if ((mask & Button1Mask) == 0) {
        return;
    }
    queue.capture = nullptr;
    // The manager takes the pointer for itself during the move and could not do so while this
    // client holds a grab.
    XUngrabPointer(display_, CurrentTime);
    if (ManagerMovesWindows()) {
        // Source 1: a normal application.
        SendToManager(display_, xid, Intern(display_, "_NET_WM_MOVERESIZE"), {rootX, rootY, direction, 1, 1});
        XFlush(display_);
        return;
    }
    RECT start;
    if (!x11::GetWindowRect(display_, xid, &start)) {
        return;
    }
    // Defaults that the window procedure may raise; TrackedRect reads only the smallest size.
    MINMAXINFO limits{};
    limits.ptMinTrackSize = POINT{1, 1};
    CallProcedure(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The grab brings motion and the release here even when the pointer leaves the window.
    XGrabPointer(display_, xid, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, 0, 0,
                 CurrentTime);
    pollfd watched{ConnectionNumber(display_), POLLIN, 0};
    for (bool held = true; held;) {
        // Checked before poll, because events already in Xlib's queue do not make the socket
        // readable.
        if (XPending(display_) == 0) {
            // A release that went elsewhere ends the move as well.
            if (poll(&watched, 1, 100) == 0) {
                // The position goes into windowX and windowY on purpose: rootX and rootY must keep
                // the starting point from which the distance is measured.
                XQueryPointer(display_, root, &rootReturn, &child, &windowX, &windowY, &windowX, &windowY, &mask);
                held = (mask & Button1Mask) != 0;
            }
            continue;
        }
        auto event = std::make_unique<XEvent>();
        XNextEvent(display_, event.get());
        if (event->type == MotionNotify) {
            // Takes all waiting motion events, so that the window jumps to the newest position
            // instead of lagging behind.
            while (XCheckTypedEvent(display_, MotionNotify, event.get())) {
            }
            // The distance counts from the start of the drag and not from the last event: from 500
            // to 530 is 30, applied to the start rectangle. Stopping at the smallest size
            // therefore adds up no error.
            const RECT rect =
                TrackedRect(start, direction, event->xmotion.x_root - rootX, event->xmotion.y_root - rootY, limits);
            MoveWindow(window, static_cast<int>(rect.left), static_cast<int>(rect.top),
                       static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top), TRUE);
        } else if (event->type == ButtonRelease && event->xbutton.button == Button1) {
            held = false;
        } else {
            // Events of other kinds are kept in their order for DispatchEvents.
            putAside_.push_back(std::move(event));
        }
    }
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
}

void X11Connection::SetFocusTo(unsigned long xid)
{
    // The window must be viewable, otherwise the server answers with an error; Deliver therefore
    // calls this on MapNotify.
    XSetInputFocus(display_, xid, RevertToParent, CurrentTime);
    XFlush(display_);
}

void X11Connection::GrabPointer(unsigned long xid)
{
    // False for owner events reports the pointer relative to this window, even over others of this
    // program.
    XGrabPointer(display_, xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, 0, 0, CurrentTime);
    XFlush(display_);
}

void X11Connection::UngrabPointer()
{
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
}

unsigned long X11Connection::CursorFor(HCURSOR cursor, bool hidden)
{
    if (hidden) {
        if (blankCursor_ == 0) {
            const char nothing = 0;
            // A single clear bit serves as shape and as mask, so no pixel of the cursor is drawn.
            // The cursor keeps its own copy, so the pixmap can be freed at once.
            const Pixmap blank = XCreateBitmapFromData(display_, DefaultRootWindow(display_), &nothing, 1, 1);
            XColor black{};
            blankCursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
            XFreePixmap(display_, blank);
        }
        return blankCursor_;
    }
    if (cursor == nullptr) {
        // 0 means no cursor of its own: X then shows that of the parent window.
        return 0;
    }
    // A shape asked for the first time gets a new entry of 0; writing through the reference keeps
    // the cursor for the next call.
    auto& made = fontCursors_[cursor->shape];
    if (made == 0) {
        made = XCreateFontCursor(display_, cursor->shape);
    }
    return made;
}

void X11Connection::DefineCursor(unsigned long xid, HCURSOR cursor, bool hidden)
{
    XDefineCursor(display_, xid, CursorFor(cursor, hidden));
    XFlush(display_);
}

// Places the input method's unfinished text. The position is relative to the context's focus
// window, which CreateInputContext sets to the top-level window.
void X11Connection::SetSpot(void* inputContext, int x, int y)
{
    XPoint spot{static_cast<short>(x), static_cast<short>(y)};
    XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(static_cast<XIC>(inputContext), XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
}

unsigned long X11Connection::PixelOf(COLORREF colour) const
{
    XColor exact{};
    // X colours have 16 bits a channel; times 257 maps 0 to 0, 128 to 32896 and 255 to 65535, so
    // that full stays full.
    exact.red = static_cast<unsigned short>(GetRValue(colour) * 257);
    exact.green = static_cast<unsigned short>(GetGValue(colour) * 257);
    exact.blue = static_cast<unsigned short>(GetBValue(colour) * 257);
    exact.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &exact);
    return exact.pixel;
}

void X11Connection::Fill(unsigned long xid, const RECT& rect, COLORREF colour)
{
    const GC gc = XCreateGC(display_, xid, 0, nullptr);
    XSetForeground(display_, gc, PixelOf(colour));
    // A rectangle with its edges swapped is drawn as empty: left 20 and right 10 give 0, where a
    // plain cast of -10 to unsigned would be huge.
    XFillRectangle(display_, xid, gc, static_cast<int>(rect.left), static_cast<int>(rect.top),
                   static_cast<unsigned>(std::max(0L, rect.right - rect.left)),
                   static_cast<unsigned>(std::max(0L, rect.bottom - rect.top)));
    XFreeGC(display_, gc);
    XFlush(display_);
}

namespace x11 {

// Keeps the size at 1 by 1 or more, as the server refuses 0. The request stays in Xlib's buffer
// until something flushes it.
void MoveResize(Display* display, unsigned long xid, const RECT& rect)
{
    XMoveResizeWindow(display, xid, static_cast<int>(rect.left), static_cast<int>(rect.top),
                      static_cast<unsigned>(std::max(1L, rect.right - rect.left)),
                      static_cast<unsigned>(std::max(1L, rect.bottom - rect.top)));
}

bool GetWindowRect(Display* display, unsigned long xid, RECT* rect)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, xid, &attributes) == 0) {
        return false;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be a frame of the window
    // manager, so the origin is translated to the root. A 400 by 300 window at 100, 50 gives the
    // edges 100, 50, 500, 350.
    if (!XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        return false;
    }
    *rect = RECT{x, y, x + attributes.width, y + attributes.height};
    return true;
}

void SetTitle(Display* display, unsigned long xid, const std::wstring& text)
{
    const std::string title = WideToUtf8(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    const int length = static_cast<int>(title.size());
    const Atom utf8 = Intern(display, "UTF8_STRING");
    // Managers that follow the newer convention read _NET_WM_NAME, the others WM_NAME, so both
    // carry the same UTF-8 text.
    XChangeProperty(display, xid, Intern(display, "_NET_WM_NAME"), utf8, 8, PropModeReplace, bytes, length);
    XChangeProperty(display, xid, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
}

void SetIcons(Display* display, unsigned long xid, const std::vector<const IconImage*>& images)
{
    const Atom property = Intern(display, "_NET_WM_ICON");
    // An empty list removes the property, so that the window has no icon of its own.
    if (images.empty()) {
        XDeleteProperty(display, xid, property);
        return;
    }
    // Format 32 travels as longs: width, height, then the pixels of each picture.
    std::vector<long> data;
    // The pictures follow one another without a separator, so a reader relies on width and height:
    // a 16 by 16 picture takes 2 + 256 = 258 items.
    for (const IconImage* image : images) {
        data.push_back(image->width);
        data.push_back(image->height);
        data.insert(data.end(), image->pixels.begin(), image->pixels.end());
    }
    XChangeProperty(display, xid, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void SetAbove(Display* display, unsigned long xid, bool above)
{
    const Atom state = Intern(display, "_NET_WM_STATE");
    const long aboveAtom = static_cast<long>(Intern(display, "_NET_WM_STATE_ABOVE"));
    XWindowAttributes attributes;
    // Replaces the whole state list, with one entry or with none. If the window is mapped or
    // cannot be queried, the manager is asked instead, with 1 to add the state and 0 to remove it.
    if (XGetWindowAttributes(display, xid, &attributes) != 0 && attributes.map_state == IsUnmapped) {
        // The window manager reads the state of a window when it is mapped, and keeps it afterwards.
        XChangeProperty(display, xid, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&aboveAtom), above ? 1 : 0);
    } else {
        SendToManager(display, xid, state, {above ? 1 : 0, aboveAtom, 0, 1, 0});
    }
    if (above) {
        XRaiseWindow(display, xid);
    }
}

void Iconify(Display* display, unsigned long xid)
{
    // Only asks the window manager; its unmapping of the window comes back to Deliver as
    // UnmapNotify.
    XIconifyWindow(display, xid, DefaultScreen(display));
}

void Map(Display* display, unsigned long xid)
{
    XMapRaised(display, xid);
}

void Unmap(Display* display, unsigned long xid)
{
    XUnmapWindow(display, xid);
}

bool WorkArea(Display* display, RECT* area)
{
    const Window root = DefaultRootWindow(display);
    const std::vector<long> areas = Property(display, root, Intern(display, "_NET_WORKAREA"), XA_CARDINAL);
    const std::vector<long> desktop = Property(display, root, Intern(display, "_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    const std::size_t index = desktop.empty() ? 0 : static_cast<std::size_t>(std::max(0L, desktop[0]));
    // Each desktop has four items: x, y, width and height. Desktop 1 uses items 4 to 7, so at
    // least 8 must be there. A short list or an empty area returns false and leaves the result
    // untouched.
    if (areas.size() < 4 * (index + 1) || areas[4 * index + 2] <= 0 || areas[4 * index + 3] <= 0) {
        return false;
    }
    const long* at = areas.data() + 4 * index;
    *area = RECT{at[0], at[1], at[0] + at[2], at[1] + at[3]};
    return true;
}

int ResourceDpi(Display* display)
{
    // Xlib keeps this string from the time the connection was opened, so later changes of the
    // resources do not show here.
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) {
        return 0;
    }
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    int dpi = 0;
    // The value points into the database, so it has to be converted before the database is
    // destroyed. The text 95.5 gives 96; text that is no number gives 0, the same as a missing
    // entry.
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        dpi = static_cast<int>(std::lround(std::atof(value.addr)));
    }
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace x11

}  // namespace win32::detail
