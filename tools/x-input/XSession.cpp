/*
 * Drives other programs' windows over an X connection as a user would: it finds a window by its
 * title, reads its place, focus, process and colours, and sends pointer and key input through the
 * XTest extension. Open makes the session and the destructor closes the connection. A WindowPlace
 * is a snapshot, so it has to be found again after the window moves or changes size. The input
 * methods take screen coordinates, while ColourAt takes coordinates within the window. Characters
 * without a usable key are bound to spare key codes, which the session remembers in bound_.
 */
#include "tools/x-input/XSession.h"

#include "tesselcore/runtime/Utility.h"
#include "tools/common/PageCanvas.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>
#include <thread>

namespace norvane::tools {

namespace {

// Gives the property as bytes, or an empty string when it is absent, of another type or not made
// of 8-bit units. The length is counted in 32-bit units, so at most 16384 bytes are read.
std::string TextProperty(::Display* display, Window window, const char* name, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        value.assign(reinterpret_cast<char*>(data), count);
    }
    // Xlib allocates the data even for a result that is not used here, so it is freed on either
    // path.
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

std::string TitleOf(::Display* display, Window window)
{
    // The UTF-8 title comes first; the older WM_NAME, in whatever encoding it has, serves windows
    // that do not set the other.
    const std::string title = TextProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return title.empty() ? TextProperty(display, window, "WM_NAME", AnyPropertyType) : title;
}

// The first window below under, depth first, that matches.
Window FindBelow(::Display* display, Window under, const std::function<bool(Window)>& matches)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    // A child is tested before the windows below it, and the loop ends at the first match. X lists
    // children from the bottom of the stack to the top, so among siblings that match, the lowest
    // is found.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = matches(children[i]) ? children[i] : FindBelow(display, children[i], matches);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Xlib reports a window that went away between two calls through its error handler, which would end the
// process; such a window is simply not found.
int IgnoreError(::Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

std::unique_ptr<XSession> XSession::Open(std::string& error)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "no display opens";
        return nullptr;
    }
    int event = 0;
    int failure = 0;
    int major = 0;
    int minor = 0;
    // No session owns the connection yet, so it is closed here by hand.
    if (!XTestQueryExtension(display, &event, &failure, &major, &minor)) {
        XCloseDisplay(display);
        error = "the display has no XTest extension";
        return nullptr;
    }
    // The handler holds for the whole process, not for this display alone.
    XSetErrorHandler(IgnoreError);
    return std::unique_ptr<XSession>(new XSession(display));
}

XSession::XSession(::Display* display) : display_(display)
{
}

XSession::~XSession()
{
    XCloseDisplay(display_);
}

std::optional<WindowPlace> XSession::FindWindow(const std::string& title) const
{
    // Viewable means that the window and its ancestors are mapped, so a hidden window with the
    // right title is passed over. The title must match exactly.
    const Window found = FindBelow(display_, DefaultRootWindow(display_), [&](Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable &&
               TitleOf(display_, window) == title;
    });
    // Asked again because the search hands back just the window's id, and the window may have gone
    // since; the call then returns zero.
    XWindowAttributes attributes{};
    if (found == 0 || !XGetWindowAttributes(display_, found, &attributes)) {
        return std::nullopt;
    }
    WindowPlace place{found, 0, 0, attributes.width, attributes.height};
    Window child = 0;
    // The position in the attributes is relative to the parent, often a window manager's frame.
    // Translating the window's own corner to the root gives its place on the screen.
    if (!XTranslateCoordinates(display_, found, DefaultRootWindow(display_), 0, 0, &place.x, &place.y, &child)) {
        return std::nullopt;
    }
    return place;
}

std::optional<WindowPlace> XSession::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::optional<WindowPlace> place = FindWindow(title)) {
            return place;
        }
        // The time is checked after a search, so even a limit of zero looks once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Focus often lies on a child of the window that was found, so the search climbs from the focused
// window through its parents until it meets the window or the root.
bool XSession::HoldsFocus(const WindowPlace& place) const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // None and PointerRoot name no window: keys then go nowhere or wherever the pointer happens to be.
    const Window root = DefaultRootWindow(display_);
    while (focus != None && focus != PointerRoot && focus != root) {
        if (focus == place.window) {
            return true;
        }
        Window top = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // A window that vanished during the climb counts as not holding the focus.
        if (!XQueryTree(display_, focus, &top, &parent, &children, &count)) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        focus = parent;
    }
    return false;
}

// Gives the process id the window's program has set on it, or 0 when there is none.
int XSession::ProcessOf(unsigned long window) const
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int pid = 0;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &actual, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands out 32-bit properties as an array of long, which takes 8 bytes on 64-bit
        // Linux; reading through a pointer to int would be wrong for the array's layout.
        pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

std::optional<ScreenColour> XSession::ColourAt(const WindowPlace& place, int x, int y) const
{
    const int screenX = place.x + x;
    const int screenY = place.y + y;
    // XGetImage fails for a place outside the screen, so such a point gives no colour. On a screen
    // 1920 wide the last valid x is 1919.
    if (screenX < 0 || screenY < 0 || screenX >= DisplayWidth(display_, DefaultScreen(display_)) ||
        screenY >= DisplayHeight(display_, DefaultScreen(display_))) {
        return std::nullopt;
    }
    // From the root, so that the colour is what the screen shows there, whichever window draws it.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), screenX, screenY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // Moves the channel's mask down to bit 0 and scales its value to 0 to 255. With the red mask
    // 0xF800 the shift is 11 and the mask becomes 31, so a stored 16 gives 16 * 255 / 31 = 131. An
    // empty mask gives 0 instead of a division by zero.
    const auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    const ScreenColour colour{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    // Frees the pixels along with the image, so the colour is worked out before.
    XDestroyImage(image);
    return colour;
}

bool XSession::Screenshot(const WindowPlace& place, const std::filesystem::path& png, std::string& error) const
{
    // The size is the one noted when the window was found.
    return WriteScreenshot(display_, place.window, place.width, place.height, png, error);
}

void XSession::MoveTo(int x, int y) const
{
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is sent without
    // one.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    // Requests wait in Xlib's buffer; this sends them and returns once the server has handled
    // them.
    XSync(display_, False);
}

void XSession::Wheel(int x, int y, int notches) const
{
    MoveTo(x, y);
    // X reports the wheel as buttons 4 (away from the user) and 5 (towards).
    const unsigned int button = notches < 0 ? 4 : 5;
    // A notch is one press and release, so -3 sends three pairs of button 4. Zero just moves the
    // pointer.
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    XSync(display_, False);
}

void XSession::Click(int x, int y) const
{
    // A faked button event takes place wherever the pointer is, so the move has to come first.
    MoveTo(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    // A window manager that focuses on a click holds the pointer in a grab of its own until it hands the
    // click on, while keys go on to the window: what is typed next waits until the pointer is free, so
    // that it reaches what the click focused (at most 2 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The grab is a probe: it fails while another client holds the pointer and succeeds once it is
    // free. Its event mask is empty, as no pointer events are wanted.
    while (XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) != GrabSuccess &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Without this the session would keep the pointer it has just grabbed, and later clicks would
    // not reach the windows.
    XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
}

// Finds the key and whether Shift is needed: on a usual layout "a" gives its key without Shift and
// "A" the same key with it.
std::optional<std::pair<unsigned char, bool>> XSession::KeyFor(unsigned long keysym) const
{
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        return std::nullopt;
    }
    for (const bool shift : {false, true}) {
        // XKeysymToKeycode also finds symbols that need other modifiers or another layout group.
        // Checking the two plain levels of the first group rejects these, as Press can add no more
        // than Shift.
        if (XkbKeycodeToKeysym(display_, code, 0, shift ? 1 : 0) == keysym) {
            return std::pair{static_cast<unsigned char>(code), shift};
        }
    }
    return std::nullopt;
}

// Shift goes down before the key and up after it. There is no XSync here, so that Type can send a
// whole text before it waits; callers do that themselves.
void XSession::Press(unsigned char code, bool shift) const
{
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) {
        XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) {
        XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
    }
}

bool XSession::Key(const std::string& name) const
{
    // Names are those of X key symbols, such as "Return" or "F5"; an unknown name gives false and
    // nothing is pressed.
    const KeySym keysym = XStringToKeysym(name.c_str());
    const auto key = keysym == NoSymbol ? std::nullopt : KeyOrSpareFor(keysym);
    if (!key) {
        return false;
    }
    Press(key->first, key->second);
    XSync(display_, False);
    return true;
}

std::optional<std::pair<unsigned char, bool>> XSession::KeyOrSpareFor(unsigned long keysym) const
{
    // A key of the present layout is preferred, since it leaves the keyboard mapping alone.
    if (const std::optional<std::pair<unsigned char, bool>> key = KeyFor(keysym)) {
        return key;
    }
    // Looking here before binding keeps a repeated character from using up another spare key.
    if (const auto found = bound_.find(keysym); found != bound_.end()) {
        return std::pair{found->second, false};
    }
    if (const std::optional<unsigned char> spare = BindSpareKey(keysym)) {
        return std::pair{*spare, false};
    }
    return std::nullopt;
}

// Sends one half of a key stroke, so that a modifier can stay down during other input; the caller
// has to release it with a second call. It uses keys of the present layout and binds no spare
// ones.
bool XSession::Hold(const std::string& name, bool down) const
{
    const KeySym keysym = XStringToKeysym(name.c_str());
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        return false;
    }
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
    return true;
}

std::optional<unsigned char> XSession::BindSpareKey(unsigned long keysym) const
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display_, &first, &last);
    int perCode = 0;
    KeySym* mapping = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (mapping == nullptr) {
        return std::nullopt;
    }
    std::optional<unsigned char> spare;
    // Searches from the highest code down and takes the first that has no symbol in any column.
    // When there is none, the mapping stays as it is and the result is empty.
    for (int code = last; code >= first && !spare; --code) {
        // The table holds perCode symbols for each code, starting at the first code: with first 8
        // and perCode 7, code 10 starts at entry 14.
        const KeySym* syms = mapping + static_cast<std::ptrdiff_t>(code - first) * perCode;
        if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; })) {
            spare = static_cast<unsigned char>(code);
        }
    }
    XFree(mapping);
    if (spare) {
        // The symbol stands in both the plain and the Shift column, so the key gives it whichever
        // of the two applies.
        KeySym bound[] = {keysym, keysym};
        XChangeKeyboardMapping(display_, *spare, 2, bound, 1);
        // The new mapping has to be in place at the server before the key is pressed.
        XSync(display_, False);
        bound_[keysym] = *spare;
    }
    return spare;
}

bool XSession::Type(const std::string& text) const
{
    // The keys are gathered before the first is pressed, so a text with a character that cannot be
    // typed sends nothing at all, though spare keys may already be bound.
    std::vector<std::pair<unsigned char, bool>> keys;
    for (const wchar_t c : tessel::Utility::ConvertString(text)) {
        // Control characters, a tab or a line break among them, are refused; Key can press those
        // by name.
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
        // The key syms of Latin-1 are its code points, those of the rest of Unicode 0x1000000 above them.
        const unsigned long keysym = c < 0x100 ? static_cast<unsigned long>(c) : 0x1000000ul + static_cast<unsigned long>(c);
        // U+00E9 stays 0xE9, while U+20AC becomes 0x10020AC. Symbols the layout has under an older
        // value are not found this way and get a spare key.
        const std::optional<std::pair<unsigned char, bool>> key = KeyOrSpareFor(keysym);
        if (!key) {
            return false;
        }
        keys.push_back(*key);
    }
    for (const auto& [code, shift] : keys) {
        Press(code, shift);
    }
    // One wait for the whole text: on return the server has handled the key events, though the
    // window may still be working on them.
    XSync(display_, False);
    return true;
}

}  // namespace norvane::tools
