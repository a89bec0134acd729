// tessel-render --root DIR --url /path/page.html --size WxH --png OUT.png [--window]: loads a page in a
// framework window of that client size, runs its frame and writes what the window shows as a PNG.
//
// DIR holds the resources themselves ("DIR/client/login.html" answers "/client/login.html"); the
// Resources folder beside the program, when there is one, is read first, as in the program. Without
// --window the window draws into a surface in memory. With --window it draws into a real X window on
// the display of $DISPLAY, which a host thread serves as in the program, and the PNG is a screenshot of
// that window taken from the X server.

#include "norvane/graphics/ImageTarget.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tools/common/PageToolSupport.h"

#include <cairo.h>
#include <poll.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using tessel::D2DRenderer;
using tessel::ObjectLocalPtr;
using tessel::Utility;

constexpr int kLargestSide = 8192;

struct Arguments {
    fs::path root;
    std::wstring url;
    int width = 0;
    int height = 0;
    fs::path png;
    bool window = false;
};

// "WxH" with both sides from 1 to the largest side.
bool ReadSize(const std::string& text, int& width, int& height)
{
    const char* const end = text.data() + text.size();
    const auto [afterWidth, widthError] = std::from_chars(text.data(), end, width);
    if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') {
        return false;
    }
    const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
    return heightError == std::errc() && afterHeight == end && width >= 1 && height >= 1 && width <= kLargestSide &&
           height <= kLargestSide;
}

std::optional<Arguments> ReadArguments(int argc, char** argv, std::string& error)
{
    Arguments arguments;
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--window") {
            arguments.window = true;
            continue;
        }
        if (argument != "--root" && argument != "--url" && argument != "--size" && argument != "--png") {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (argument == "--root") {
            arguments.root = value;
        } else if (argument == "--url") {
            arguments.url = Utility::ConvertString(value);
        } else if (argument == "--png") {
            arguments.png = value;
        } else if (!ReadSize(value, arguments.width, arguments.height)) {
            error = "the size is WxH, each side from 1 to " + std::to_string(kLargestSide) + ", not '" + value + "'";
            return std::nullopt;
        } else {
            haveSize = true;
        }
    }
    if (arguments.root.empty() || arguments.url.empty() || !haveSize || arguments.png.empty()) {
        error = "--root, --url, --size and --png are needed";
        return std::nullopt;
    }
    return arguments;
}

// Loads the page into a window of the host and, once its first frame is drawn, runs what on the window
// thread with the window's renderer; false, with the reason on standard error, when that cannot be done.
bool RenderPage(const Arguments& arguments, win32::HWND host, const std::function<bool(D2DRenderer&)>& what)
{
    tessel::WindowOptions options;
    // Set and read on the window thread only, while it runs.
    D2DRenderer* renderer = nullptr;
    options.makeRenderer = [&renderer](win32::HWND window) {
        ObjectLocalPtr<D2DRenderer> made(new D2DRenderer(window));
        renderer = made.Get();
        return made;
    };
    const std::shared_ptr<tessel::Window> window = tessel::Window::CreateInstance(host, std::move(options));
    window->SetSize(static_cast<float>(arguments.width), static_cast<float>(arguments.height));
    window->Load(arguments.url);
    bool loaded = false;
    bool done = false;
    // The load draws the page's first frame before this job runs.
    const bool answered = norvane::tools::RunOnWindow(*window, [&] {
        loaded = renderer->GetDocument() != nullptr;
        done = loaded && what(*renderer);
    });
    window->Close();
    if (!answered) {
        std::fprintf(stderr, "tessel-render: the window did not answer in time\n");
    } else if (!loaded) {
        std::fprintf(stderr, "tessel-render: the page '%s' did not load\n",
                     Utility::ConvertString(arguments.url).c_str());
    }
    return answered && done;
}

bool RenderOffscreen(const Arguments& arguments)
{
    const std::unique_ptr<win32::HostWindow> host =
        win32::HostWindow::CreateOffscreen(arguments.width, arguments.height);
    return RenderPage(arguments, host.get(), [&](D2DRenderer& renderer) {
        const auto* surface = dynamic_cast<const norvane::graphics::ImageTarget*>(renderer.GetRenderTarget());
        if (surface == nullptr) {
            std::fprintf(stderr, "tessel-render: nothing was drawn\n");
            return false;
        }
        if (!surface->WritePng(arguments.png.string())) {
            std::fprintf(stderr, "tessel-render: cannot write '%s'\n", arguments.png.string().c_str());
            return false;
        }
        return true;
    });
}

// X errors of the screenshot connection make its request fail instead of ending the program.
std::atomic<bool> screenshotFailed{false};

int OnScreenshotError(Display*, XErrorEvent*)
{
    screenshotFailed = true;
    return 0;
}

// The window's pixels as the X server shows them, written as a PNG.
bool WriteScreenshot(Display* display, Window window, int width, int height, const fs::path& png)
{
    const XErrorHandler previous = XSetErrorHandler(OnScreenshotError);
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image == nullptr || screenshotFailed) {
        std::fprintf(stderr, "tessel-render: the window's pixels cannot be read\n");
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint32_t>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                     channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) {
        std::fprintf(stderr, "tessel-render: cannot write '%s'\n", png.string().c_str());
    }
    return written;
}

// An X window of the client size, mapped, whose connection a host thread serves until it is closed.
class HostXWindow {
public:
    HostXWindow(Display* display, int width, int height) : display_(display)
    {
        const int screen = DefaultScreen(display);
        window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0,
                                      WhitePixel(display, screen));
        XStoreName(display, window_, "tessel-render");
        XSelectInput(display, window_, ExposureMask | StructureNotifyMask);
        XMapWindow(display, window_);
        for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
        }
        XSync(display, False);
        loop_ = std::thread([this] { Serve(); });
    }
    ~HostXWindow()
    {
        stop_ = true;
        loop_.join();
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    HostXWindow(const HostXWindow&) = delete;
    HostXWindow& operator=(const HostXWindow&) = delete;

    Window Id() const { return window_; }

private:
    // The framework never asks its host to redraw: the host only takes its events.
    void Serve()
    {
        pollfd watched{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
            }
            poll(&watched, 1, 20);
        }
    }

    Display* display_;
    Window window_ = 0;
    std::thread loop_;
    std::atomic<bool> stop_{false};
};

bool RenderInWindow(const Arguments& arguments)
{
    Display* display = XOpenDisplay(nullptr);
    Display* screenshots = display != nullptr ? XOpenDisplay(DisplayString(display)) : nullptr;
    if (screenshots == nullptr) {
        std::fprintf(stderr, "tessel-render: no X display can be opened\n");
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        return false;
    }
    bool done = false;
    const int screen = DefaultScreen(display);
    if (arguments.width > DisplayWidth(display, screen) || arguments.height > DisplayHeight(display, screen)) {
        std::fprintf(stderr, "tessel-render: a window of %dx%d does not fit the screen of %dx%d\n", arguments.width,
                     arguments.height, DisplayWidth(display, screen), DisplayHeight(display, screen));
    } else {
        const HostXWindow window(display, arguments.width, arguments.height);
        const std::unique_ptr<win32::HostWindow> host = win32::HostWindow::CreateX11Window(display, window.Id());
        done = RenderPage(arguments, host.get(), [&](D2DRenderer& renderer) {
            if (renderer.GetRenderTarget() == nullptr) {
                std::fprintf(stderr, "tessel-render: nothing was drawn\n");
                return false;
            }
            // The frame is on the screen once it has ended.
            return WriteScreenshot(screenshots, window.Id(), arguments.width, arguments.height, arguments.png);
        });
    }
    XCloseDisplay(screenshots);
    XCloseDisplay(display);
    return done;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<Arguments> arguments = ReadArguments(argc, argv, error);
    if (!arguments) {
        std::fprintf(stderr,
                     "tessel-render: %s\nusage: %s --root DIR --url /path/page.html --size WxH --png OUT.png "
                     "[--window]\n",
                     error.c_str(), argv[0]);
        return 2;
    }
    // Log lines, such as why a page or a picture failed to load, go to standard error.
    return norvane::tools::RunPageTool("tessel-render", arguments->root, [&] {
        return (arguments->window ? RenderInWindow(*arguments) : RenderOffscreen(*arguments)) ? 0 : 1;
    });
}
