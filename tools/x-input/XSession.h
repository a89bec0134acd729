#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <map>
#include <optional>
#include <string>

struct _XDisplay;

namespace norvane::tools {

// Where a top-level window shows on the screen: its own X window and its client area in root coordinates.
struct WindowPlace {
    unsigned long window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A colour of 8-bit channels as the screen shows it.
struct ScreenColour {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The display of $DISPLAY as a user at it meets it: windows found by their titles, the pixels they show,
// and the pointer and the keyboard driven through XTest, as real input that the X server delivers.
class XSession {
public:
    // Null, with the reason in error, when no display opens or it has no XTest.
    static std::unique_ptr<XSession> Open(std::string& error);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    _XDisplay* XDisplay() const { return display_; }

    // The first viewable window titled so (_NET_WM_NAME, else WM_NAME), depth first below the root.
    std::optional<WindowPlace> FindWindow(const std::string& title) const;
    // The same, polled until it shows or the limit passes.
    std::optional<WindowPlace> WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const;
    // Whether the keyboard focus is on the window or on a window inside it, so that keys reach it.
    bool HoldsFocus(const WindowPlace& place) const;
    // The process that made the window (_NET_WM_PID); 0 when it does not say.
    int ProcessOf(unsigned long window) const;

    // The colour the screen shows at (x, y) of the window's client area; none outside the screen.
    std::optional<ScreenColour> ColourAt(const WindowPlace& place, int x, int y) const;
    // What the window's client area shows, as a PNG; false with the reason in error.
    bool Screenshot(const WindowPlace& place, const std::filesystem::path& png, std::string& error) const;

    // The pointer to (x, y) of the screen; a left click there, done once no window manager holds the
    // pointer for it any more.
    void MoveTo(int x, int y) const;
    void Click(int x, int y) const;
    // The wheel turned at (x, y) of the screen by the notches: towards the user (down) when positive.
    void Wheel(int x, int y, int notches) const;
    // Presses and releases the key of the X key name (such as "Return" or "BackSpace"), on a spare key
    // bound to it when no key carries it; false for a name of no key sym or when no key is spare.
    bool Key(const std::string& name) const;
    // Presses the key of the X key name (such as "Control_L") and leaves it down, or releases it, as a
    // user holds a modifier while pressing other keys; false for a name that no key carries.
    bool Hold(const std::string& name, bool down) const;
    // Types the text (UTF-8, no control characters), with the shift key where a character needs it. A
    // character on no key, such as any outside ASCII, goes on a spare key bound to it first, as a
    // layout switch or an input tool does, and the key stays bound to it; false, typing nothing, for a
    // control character or when no key is spare.
    bool Type(const std::string& text) const;

private:
    explicit XSession(_XDisplay* display);
    // The key code and whether it needs shift; none for a key sym on no key.
    std::optional<std::pair<unsigned char, bool>> KeyFor(unsigned long keysym) const;
    // A key that no key sym is on, bound to this one now; none when every key has key syms.
    std::optional<unsigned char> BindSpareKey(unsigned long keysym) const;
    // The key sym's own key, else the spare key bound to it, now or before.
    std::optional<std::pair<unsigned char, bool>> KeyOrSpareFor(unsigned long keysym) const;
    void Press(unsigned char code, bool shift) const;

    _XDisplay* display_;
    // The spare keys bound so far, by key sym: this connection does not read the mapping's changes.
    mutable std::map<unsigned long, unsigned char> bound_;
};

}  // namespace norvane::tools
