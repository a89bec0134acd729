#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/NativeCallRecorder.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "tools/common/PageInput.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace norvane::tessel::test {

// The modifier keys held during a key event.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// A page in a framework window as a user meets it, for the tests of pages and controls. The window has
// a viewport of the given size at scale 1, so page coordinates are device pixels; its pages are read by
// the library's resource loader, made fresh for the harness, from the Resources built beside the test
// programs first, then from the harness's own folder; the global style sheet "uitheme" is the black
// theme, as in the hosts, once that sheet is built. Frames style and lay the page out for real after
// every step, so that the geometry readers see the layout: silently, with text measured from a fixed
// width table, or in the pixel mode drawn through D2DRenderer with the program's fonts into a surface
// that the test reads. Input goes through the window's input operations; the page's native calls go to
// a recorder; its timers run on the virtual clock, which stands still until the test moves it.
//
// Everything is called from the test's thread; what touches the page runs on the window thread inside
// OnShown.
class PageHarness {
public:
    struct Settings {
        int width = 1000;
        int height = 700;
        // Frames drawn into pixels, which PixelAt and WritePng read.
        bool pixels = false;
    };
    PageHarness() : PageHarness(Settings()) {}
    explicit PageHarness(Settings settings);
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    WindowHarness& harness() { return harness_; }
    Window& window() const { return harness_.window(); }
    VirtualClock& clock() { return harness_.clock(); }
    NativeCallRecorder& nativeCalls() const { return *nativeCalls_; }

    // The harness's own resource folder: "/pages/a.html" is ResourceFolder() / "pages/a.html".
    std::filesystem::path ResourceFolder() const { return folder_.Path() / "Resources"; }
    void WriteResource(const std::string& path, const std::string& text) const;
    void RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory) const;

    // Loads the page and runs until the window is idle; false, failing the test, when it is not shown.
    bool Load(const std::wstring& url);
    // Loads a page of the given body and head markup, written into the harness's folder at the root.
    bool LoadFragment(const std::string& body, const std::string& head = std::string());

    // Runs fn on the window thread with a Query of the shown document's elements that match the selector.
    void OnShown(const std::wstring& selector, const std::function<void(Query)>& fn);
    // The laid-out border box of the first element the simple selector finds, in document order and
    // inside custom elements' shadow content; none when nothing matches.
    std::optional<Rect> BoxOf(const std::wstring& selector);
    // The direct text of the first element the selector finds, as UTF-8; empty when none matches.
    std::string TextOf(const std::wstring& selector);

    // Input at page coordinates, each followed by RunUntilIdle. The pointer is used as a host's is
    // (tools::Pointer): a button or the wheel used where it is not moves it there first. Click presses
    // and releases the left button; a frame is drawn after the whole of it.
    void MouseMove(float x, float y);
    void MouseDown(float x, float y);
    void MouseUp(float x, float y);
    void Click(float x, float y);
    // A click at the centre of BoxOf(selector); false, failing the test, when nothing matches.
    bool Click(const std::wstring& selector);
    // The right button released.
    void ContextMenu(float x, float y);
    void Wheel(float x, float y, float deltaY, float deltaX = 0);
    // A virtual-key code in decimal ("13" for Enter) and the character the key makes, if any.
    void KeyDown(const std::wstring& code, KeyModifiers modifiers = KeyModifiers(),
                 const std::wstring& key = std::wstring());
    void KeyUp(const std::wstring& code, KeyModifiers modifiers = KeyModifiers(),
               const std::wstring& key = std::wstring());
    void Type(const std::wstring& text);

    void RunUntilIdle() { harness_.RunUntilIdle(); }
    void Advance(std::chrono::milliseconds span) { harness_.Advance(span); }

    // The pixel mode's last frame at page coordinates, "#RRGGBB", or "#RRGGBBAA" (premultiplied) where it
    // is not opaque; empty, failing the test, without the pixel mode or before a frame.
    std::string PixelAt(int x, int y);
    // The last frame as a PNG; false, failing the test, when there is none.
    bool WritePng(const std::filesystem::path& png);

private:
    // The library's resource loader, fresh for the harness, over its base folder.
    class FreshLoader {
    public:
        explicit FreshLoader(const TempFolder& base);
        ~FreshLoader();
    };

    static WindowHarness::Settings HarnessSettings(const Settings& settings);

    TempFolder folder_;
    FreshLoader loader_{folder_};
    WindowHarness harness_;
    tools::Pointer pointer_{harness_.window()};
    std::shared_ptr<NativeCallRecorder> nativeCalls_ = std::make_shared<NativeCallRecorder>();
    int fragments_ = 0;
};

}  // namespace norvane::tessel::test
