#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"
#include "tesselcore/runtime/Window.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tools {

// One step of a page tool's input script. Points are device pixels of the window.
struct InputItem {
    enum class Kind {
        // A virtual-key code pressed and released.
        Key,
        // Typed text.
        Text,
        // The pointer moved there.
        Move,
        // The left button pressed, released, or moved to, pressed and released there.
        Down,
        Up,
        Click,
        // A click at the centre of the first element that the selector finds.
        ClickElement,
        // The right button released.
        Context,
        // The wheel turned by a vertical delta.
        Wheel,
        // Real time passes, for timers.
        Wait,
        // Real time passes until a text node of the document reads the text, or the page has made a
        // native call with the text as its parameter; at most kInputWaitLimit.
        WaitText,
        WaitCall,
    };

    Kind kind = Kind::Key;
    // The key code, the text or the selector.
    std::wstring text;
    float x = 0;
    float y = 0;
    float delta = 0;
    int milliseconds = 0;
};

// The items of a comma-separated script of "key:CODE", "text:STRING", "move:X:Y", "down:X:Y", "up:X:Y",
// "click:X:Y", "click:SELECTOR", "context:X:Y", "wheel:X:Y:DY", "wait:MS", "wait-text:TEXT" and
// "wait-call:PARAM", with whole numbers; none,
// with the reason in error, for an item that is none of them. A click whose rest is not two whole
// numbers is a click on a selector.
std::optional<std::vector<InputItem>> ReadInput(const std::string& script, std::string& error);

// What the input items are, for a tool's usage text.
extern const char* const kInputItemsHelp;

// The first element below node, node included, in document order, that the simple selector finds,
// looking into custom elements' shadow content; null when nothing matches. Window thread only.
tessel::ObjectLocalPtr<tessel::dom::Node> FindElement(const tessel::ObjectLocalPtr<tessel::dom::Node>& node,
                                                      const std::wstring& selector);

// The laid-out border box, in page pixels, of the first element that the simple selector finds in the
// document in document order, looking into custom elements' shadow content; none when nothing matches.
// Window thread only.
std::optional<tessel::Rect> FindElementBox(const tessel::ObjectLocalPtr<tessel::dom::Document>& document,
                                           const std::wstring& selector);

// A window's pointer, used as a host's pointer is: a button or the wheel used at a point the pointer is
// not at moves it there first, so that what it does goes to what it then hovers. Points are device pixels.
class Pointer {
public:
    explicit Pointer(tessel::Window& window);

    void Move(float x, float y);
    // The left button.
    void Down(float x, float y);
    void Up(float x, float y);
    void Click(float x, float y);
    // The right button released.
    void ContextMenu(float x, float y);
    void Wheel(float x, float y, float deltaX, float deltaY);

private:
    void MoveIfElsewhere(float x, float y);

    tessel::Window& window_;
    std::optional<tessel::Offset> at_;
};

// Waits until the window has run what is queued and drawn the frame after it; false when it did not
// answer in time. Not on the window thread.
bool SettleWindow(tessel::Window& window);

// The longest a wait-text or wait-call item waits.
inline constexpr auto kInputWaitLimit = std::chrono::seconds(10);

// Whether the page has made a native call with the parameter; called on any thread.
using NativeCallSeen = std::function<bool(const std::wstring& param)>;

// Gives the items to the window one by one, each once the window has run the one before and drawn the
// frame after it, the pointer used as a Pointer; document gives the shown document on the
// window thread. False, with the reason in error, when a selector finds nothing or the window does not
// answer in time. A wait item that is not met in time fails in the same way; wait-call items ask
// called, and fail at once without it.
bool FeedInput(tessel::Window& window, const std::vector<InputItem>& items,
               const std::function<tessel::ObjectLocalPtr<tessel::dom::Document>()>& document, std::string& error);
bool FeedInput(tessel::Window& window, const std::vector<InputItem>& items,
               const std::function<tessel::ObjectLocalPtr<tessel::dom::Document>()>& document,
               const NativeCallSeen& called, std::string& error);

}  // namespace norvane::tools
