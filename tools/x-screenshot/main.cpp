// x-screenshot SECONDS PNG [--close]: waits on the display of $DISPLAY until a top-level window is
// mapped (at most 60 s), prints it as "window 0xID 'TITLE' WxH+X+Y", waits SECONDS more and writes the
// whole screen as a PNG; with --close it then asks the first top-level window mapped at that moment (the
// one it printed, unless that one went and another came) to close, as a window manager does.
// Exit code 1 when no window came or the PNG cannot be written, 2 for bad arguments.

#include "tools/common/PageCanvas.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

// Finding windows, reading their titles and asking them to close as other programs do, which the tests
// in a virtual X server share; last, since Xlib's macros would clash with the names above.
#include "platform/win32/tests/XTestHelpers.h"

namespace {

constexpr auto kWindowWaitLimit = std::chrono::seconds(60);

// The first mapped child of the root window, in stacking order.
std::optional<Window> MappedTopLevel(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                !attributes.override_redirect) {
                found = children[i];
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = -1;
    const bool close = argc == 4 && std::string(argv[3]) == "--close";
    if (argc == 3 || close) {
        const std::string text = argv[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size()) {
            seconds = -1;
        }
    }
    if (seconds < 0) {
        std::fprintf(stderr, "usage: %s SECONDS PNG [--close]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x-screenshot: no display opens\n");
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kWindowWaitLimit;
    std::optional<Window> window = MappedTopLevel(display);
    while (!window && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = MappedTopLevel(display);
    }
    if (!window) {
        std::fprintf(stderr, "x-screenshot: no top-level window was mapped within 60 s\n");
        XCloseDisplay(display);
        return 1;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, *window, &attributes);
    std::printf("window 0x%lx '%s' %dx%d+%d+%d\n", *window, win32::test::Title(display, *window).c_str(), attributes.width,
                attributes.height, attributes.x, attributes.y);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::string error;
    const Screen* screen = DefaultScreenOfDisplay(display);
    const bool written = norvane::tools::WriteScreenshot(display, DefaultRootWindow(display), WidthOfScreen(screen),
                                                         HeightOfScreen(screen), argv[2], error);
    if (close) {
        win32::test::RequestClose(display, MappedTopLevel(display).value_or(*window));
    }
    XCloseDisplay(display);
    if (!written) {
        std::fprintf(stderr, "x-screenshot: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
