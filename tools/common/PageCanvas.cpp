/*
 * Gives a page a host window to draw over and writes what it shows as a PNG, either from an image
 * in memory or from a real X window. MakeRenderer remembers the renderer it makes, and both
 * WritePng methods refuse while there is none or it has no render target. For the X window, one
 * thread runs the message loop while screenshots are requested over a separate display connection.
 * That window has to be closed and its thread joined before the connection goes.
 */
#include "tools/common/PageCanvas.h"

#include "platform/win32/Headless.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "tesselcore/render/d2d/D2DRenderer.h"

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace norvane::tools {

namespace {

// X errors of the screenshot connection make its request fail instead of ending the program.
std::atomic<bool> screenshotFailed{false};

// Xlib ignores the returned value; the flag is what carries the failure back to WriteScreenshot.
int OnScreenshotError(Display*, XErrorEvent*)
{
    screenshotFailed = true;
    return 0;
}

}  // namespace

bool WriteScreenshot(Display* display, unsigned long window, int width, int height, const std::filesystem::path& png,
                     std::string& error)
{
    screenshotFailed = false;
    // The handler belongs to the whole process, not to one display, so it is replaced only for
    // this request and then put back.
    const XErrorHandler previous = XSetErrorHandler(OnScreenshotError);
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    // Waits until the server has dealt with the request, so that a late error still reaches the
    // handler above and not the previous one. False keeps queued events.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image == nullptr || screenshotFailed) {
        if (image != nullptr) {
            XDestroyImage(image);
        }
        error = "the window's pixels cannot be read";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Scales one colour field to 0..255 by moving the mask and the pixel down to bit 0. With the
    // mask 0xF800 the shift is 11 and the mask becomes 31, so a field of 16 gives 16 * 255 / 31 =
    // 131 and 31 gives 255. A zero mask yields 0, with the divisor 1 avoiding a division by zero.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint32_t>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed width * 4, so it is applied before the cast to
        // 32-bit pixels. Each pixel is then 0x00RRGGBB, as CAIRO_FORMAT_RGB24 expects.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                     channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    // Cairo has to be told that the pixels were changed behind its back before it reads the
    // surface again.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) {
        error = "cannot write '" + png.string() + "'";
    }
    return written;
}

namespace {

// A window of the layer, of the client size and mapped, whose own thread runs its message loop as a
// host's main thread does until it is closed.
class HostXWindow {
public:
    HostXWindow(int width, int height)
    {
        // The constructor blocks on this promise until the window is shown or could not be made,
        // so Host() has its final value once construction is over.
        std::promise<win32::HWND> shown;
        std::future<win32::HWND> window = shown.get_future();
        loop_ = std::thread([&shown, width, height] {
            win32::WNDCLASS windowClass;
            windowClass.className = L"tessel-render";
            win32::RegisterClass(windowClass);
            bool told = false;
            const win32::HWND made = win32::CreateWindowEx(
                0, windowClass.className, L"tessel-render", win32::WS_POPUP | win32::WS_VISIBLE, 0, 0, width, height,
                nullptr, [&](win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) {
                    // A promise takes a value only once and a second set_value throws, so told
                    // lets later WM_SHOWWINDOW messages pass.
                    if (message == win32::WM_SHOWWINDOW && !told) {
                        told = true;
                        shown.set_value(window);
                    } else if (message == win32::WM_DESTROY) {
                        win32::PostQuitMessage(0);
                    }
                    return win32::DefWindowProc(window, message, wParam, lParam);
                });
            if (made == nullptr) {
                shown.set_value(nullptr);
                return;
            }
            win32::RunMessageLoop([] { return true; });
        });
        window_ = window.get();
    }
    ~HostXWindow()
    {
        if (window_ != nullptr) {
            // The window belongs to the loop's thread, so it is asked by message to close. The
            // default handling of WM_CLOSE destroys it, WM_DESTROY posts the quit message, the
            // loop returns and join can finish. When no window was made, the thread has already
            // left or is leaving by itself.
            win32::PostMessage(window_, win32::WM_CLOSE, 0, 0);
        }
        loop_.join();
    }
    HostXWindow(const HostXWindow&) = delete;
    HostXWindow& operator=(const HostXWindow&) = delete;

    // Null when the window could not be made.
    win32::HWND Host() const { return window_; }

private:
    std::thread loop_;
    win32::HWND window_ = nullptr;
};

}  // namespace

PageCanvas::~PageCanvas() = default;

tessel::ObjectLocalPtr<tessel::Renderer> PageCanvas::MakeRenderer(win32::HWND host)
{
    tessel::ObjectLocalPtr<tessel::D2DRenderer> made(new tessel::D2DRenderer(host));
    // A plain pointer that does not keep the renderer alive; a second call replaces it.
    renderer_ = made.Get();
    return made;
}

OffscreenCanvas::OffscreenCanvas(int width, int height) : host_(win32::HostWindow::CreateOffscreen(width, height))
{
}

OffscreenCanvas::~OffscreenCanvas() = default;

// Null also when the render target is not an ImageTarget, since the cast then fails.
const graphics::ImageTarget* OffscreenCanvas::Surface() const
{
    return GetRenderer() != nullptr ? dynamic_cast<const graphics::ImageTarget*>(GetRenderer()->GetRenderTarget())
                                    : nullptr;
}

bool OffscreenCanvas::WritePng(const std::filesystem::path& png, std::string& error) const
{
    const graphics::ImageTarget* surface = Surface();
    if (surface == nullptr) {
        error = "nothing was drawn";
        return false;
    }
    if (!surface->WritePng(png.string())) {
        error = "cannot write '" + png.string() + "'";
        return false;
    }
    return true;
}

struct XWindowCanvas::Impl {
    // Screenshots go over a connection of their own, apart from the one the host thread serves.
    Display* screenshots = nullptr;
    int width = 0;
    int height = 0;
    std::unique_ptr<HostXWindow> window;

    ~Impl()
    {
        // Members are destroyed only after this body, so without the reset the window would
        // outlive the display connection. Early returns of Create come through here too, with
        // either pointer still null.
        window.reset();
        if (screenshots != nullptr) {
            XCloseDisplay(screenshots);
        }
    }
};

std::unique_ptr<XWindowCanvas> XWindowCanvas::Create(int width, int height, std::string& error)
{
    auto impl = std::make_unique<Impl>();
    // A headless run does not even try to connect, and ends in the same error as a display that
    // fails to open.
    impl->screenshots = win32::IsHeadless() ? nullptr : XOpenDisplay(nullptr);
    if (impl->screenshots == nullptr) {
        error = "no X display can be opened";
        return nullptr;
    }
    const int screen = DefaultScreen(impl->screenshots);
    const int screenWidth = DisplayWidth(impl->screenshots, screen);
    const int screenHeight = DisplayHeight(impl->screenshots, screen);
    // XGetImage fails for a window that reaches beyond the screen, so such a size is refused
    // before a window is made. On a 1920x1080 screen a width of 1920 passes and 1921 does not.
    if (width > screenWidth || height > screenHeight) {
        error = "a window of " + std::to_string(width) + "x" + std::to_string(height) + " does not fit the screen of " +
                std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
        return nullptr;
    }
    impl->width = width;
    impl->height = height;
    impl->window = std::make_unique<HostXWindow>(width, height);
    // A host of another kind has no X window for WritePng to capture.
    if (impl->window->Host() == nullptr || impl->window->Host()->GetKind() != win32::HostWindow::Kind::X11Window) {
        error = "no X window can be made";
        return nullptr;
    }
    // The constructor is private, which make_unique could not call.
    return std::unique_ptr<XWindowCanvas>(new XWindowCanvas(std::move(impl)));
}

XWindowCanvas::XWindowCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}

// Defined here because deleting Impl needs its complete type, which the header only declares.
XWindowCanvas::~XWindowCanvas() = default;

win32::HWND XWindowCanvas::Host() const
{
    return impl_->window->Host();
}

bool XWindowCanvas::WritePng(const std::filesystem::path& png, std::string& error) const
{
    if (GetRenderer() == nullptr || GetRenderer()->GetRenderTarget() == nullptr) {
        error = "nothing was drawn";
        return false;
    }
    // The frame is on the screen once it has ended.
    return WriteScreenshot(impl_->screenshots, impl_->window->Host()->GetX11Window(), impl_->width, impl_->height, png,
                           error);
}

}  // namespace norvane::tools
