#pragma once

#include "platform/win32/HostWindow.h"

#include <string>
#include <utility>
#include <vector>

namespace win32 {

// The screen of headless mode: one monitor with no X server behind it.
struct HeadlessScreen {
    int width = 1920;
    int height = 1080;
    // The monitor's work area; an empty one is the whole screen.
    RECT workArea;
    // LOGPIXELSX and LOGPIXELSY.
    int dpi = 96;
};

// From now on every window is an offscreen one on this screen, whatever display is named; windows made
// before keep what they are. Tests call it before their first window; without a display the layer
// takes this mode with the default screen by itself.
void UseHeadlessMode(const HeadlessScreen& screen);
bool IsHeadless();

// For the program itself, before its first window: the layer never takes headless mode by itself, so
// that a window fails to open without an X server rather than running unseen. False, with the reason
// naming DISPLAY, when no X display opens now.
bool RequireDisplay(std::string& reason);

// One input event as the X server reports it, for headless windows: the layer turns these into
// messages as it turns X events. Points are pixels of the window's client area; state holds the
// modifiers and buttons down before the event, in X's bits.
struct InputEvent {
    enum class Type {
        // A button pressed or released, the pointer moved.
        Press,
        Release,
        Move,
        KeyDown,
        KeyUp,
        // The top-level window gained or lost the keyboard focus.
        FocusGained,
        FocusLost,
        // The window's client size became width by height.
        Resize,
        // The window was mapped.
        Show,
        // The window was iconified.
        Iconify,
        // The window manager asked the window to close.
        Close,
    };
    static constexpr unsigned kShift = 1 << 0;
    static constexpr unsigned kLock = 1 << 1;
    static constexpr unsigned kControl = 1 << 2;
    static constexpr unsigned kAlt = 1 << 3;
    static constexpr unsigned kSuper = 1 << 6;
    static constexpr unsigned kButton1 = 1 << 8;
    static constexpr unsigned kButton2 = 1 << 9;
    static constexpr unsigned kButton3 = 1 << 10;

    // A pointer event at (x, y) of the window, a key event of a keysym with the text it typed.
    static InputEvent Pointer(Type type, int x, int y, unsigned state = 0, unsigned button = 0)
    {
        InputEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.state = state;
        event.button = button;
        return event;
    }
    static InputEvent Key(Type type, unsigned long keysym, std::wstring text = std::wstring(), unsigned state = 0)
    {
        InputEvent event;
        event.type = type;
        event.keysym = keysym;
        event.text = std::move(text);
        event.state = state;
        return event;
    }

    Type type = Type::Move;
    int x = 0;
    int y = 0;
    unsigned state = 0;
    // 1 left, 2 middle, 3 right, 4 to 7 the wheels (up, down, left, right).
    unsigned button = 0;
    // The X keysym of the key, unshifted.
    unsigned long keysym = 0;
    // The characters the key typed.
    std::wstring text;
    // Set on a key press that the input method took for a composition.
    bool composing = false;
    int width = 0;
    int height = 0;
};

// Queues the event for the window's thread, which turns it into messages when it next reads its queue.
// False for no window.
bool InjectEvent(HWND window, const InputEvent& event);

// What headless windows were drawn and told, one line each, such as "FillRect 0,0,100,50 #444A54" or
// "SetCompositionWindow 10,30"; the lines so far, leaving none.
std::vector<std::string> TakeHeadlessJournal();

}  // namespace win32
