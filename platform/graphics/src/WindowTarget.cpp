/*
 * Shows a render target's back buffer in an X11 window, over a display connection opened for that
 * target alone. Present copies a drawn area to the window, while a thread of the target's own
 * repeats the copy for areas the server reports as exposed. Both go through Show under the
 * connection's mutex, which LockPixels and UnlockPixels hand to the drawing side. An X error on
 * the connection, the window's destruction or a hang-up sets the lost flag, after which Show
 * copies nothing.
 */
#include "norvane/graphics/WindowTarget.h"

#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "DeviceState.h"
#include "Internal.h"

namespace norvane::graphics {
namespace {

// X errors arrive at one process-wide handler. Those on the targets' own connections mark the target lost;
// the others go on to the handler that was installed before.
std::mutex registryMutex;
// The values point into Connection objects, so an entry must be erased before its Connection's
// memory goes.
std::map<Display*, std::atomic<bool>*> ownConnections;
XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* event) {
  {
    std::lock_guard lock(registryMutex);
    const auto found = ownConnections.find(display);
    if (found != ownConnections.end()) {
      found->second->store(true);
      return 0;
    }
  }
  // The lock is released by now, so the earlier handler does not run under registryMutex.
  return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

void InstallErrorHandler() {
  static std::once_flag once;
  // A second installation would return OnXError itself as the previous handler, and foreign errors
  // would then recurse without end.
  std::call_once(once, [] { previousHandler = XSetErrorHandler(OnXError); });
}

}  // namespace

struct WindowTarget::Connection {
  Display* display = nullptr;
  Window window = 0;
  cairo_surface_t* surface = nullptr;
  PixelSize surfaceSize;
  int wake = -1;
  // Guards the back buffer and the display, which both threads use.
  std::mutex mutex;
  std::atomic<bool> lost{false};
  std::atomic<bool> stopping{false};
  std::thread thread;

  ~Connection() {
    // The surface draws through the display, so it goes before the connection closes.
    if (surface != nullptr) cairo_surface_destroy(surface);
    if (display != nullptr) XCloseDisplay(display);
    {
      std::lock_guard lock(registryMutex);
      ownConnections.erase(display);
    }
    if (wake >= 0) close(wake);
  }

  void Wake() {
    // Adds one to the eventfd's counter, which keeps it readable, and poll returning, until the
    // thread reads it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake, &one, sizeof one);
  }

  // Copies the area of the back buffer to the window; the caller holds the mutex.
  void Show(cairo_surface_t* backBuffer, int x, int y, int width, int height) {
    if (lost) return;
    const PixelSize size{cairo_image_surface_get_width(backBuffer), cairo_image_surface_get_height(backBuffer)};
    if (size != surfaceSize) {
      // An Xlib surface does not follow its window's size by itself; with the old size, drawing
      // past the old edges would be cut off.
      cairo_xlib_surface_set_size(surface, std::max(1, size.width), std::max(1, size.height));
      surfaceSize = size;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, backBuffer, 0, 0);
    // SOURCE replaces the window's pixels, where the default operator would blend translucent ones
    // over the previous frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // A round trip: the server has drawn the area when the frame ends, before any other client looks.
    XSync(display, False);
    // Events read while waiting for replies sit in Xlib's queue, where poll cannot see them.
    if (XQLength(display) > 0) Wake();
  }
};

WindowTarget::WindowTarget(PixelSize size, std::unique_ptr<Connection> connection)
    : RenderTarget(size), connection_(std::move(connection)) {}

WindowTarget::~WindowTarget() {
  Access::AbandonFrame(*this);
  // The flag is set before the wake-up, so a thread roused from poll finds it on its next check.
  // The join must finish before the members and the base go, because the thread uses both.
  connection_->stopping = true;
  connection_->Wake();
  if (connection_->thread.joinable()) connection_->thread.join();
}

std::unique_ptr<WindowTarget> WindowTarget::Create(_XDisplay* display, unsigned long window, PixelSize size) {
  if (!DeviceAvailable() || display == nullptr || window == 0 || !IsValidTargetSize(size)) return nullptr;
  InstallErrorHandler();
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(DisplayString(display));
  if (connection->display == nullptr) return nullptr;
  {
    std::lock_guard lock(registryMutex);
    // Registered before the first request about the window, so that a bad window id sets lost
    // instead of reaching the application's handler.
    ownConnections[connection->display] = &connection->lost;
  }
  XWindowAttributes attributes;
  const bool exists = XGetWindowAttributes(connection->display, window, &attributes) != 0;
  if (exists) XSelectInput(connection->display, window, ExposureMask | StructureNotifyMask);
  // Errors arrive asynchronously; the round trip brings in those of the requests above before lost
  // is read.
  XSync(connection->display, False);
  if (!exists || connection->lost) return nullptr;
  connection->window = window;
  connection->surfaceSize = {std::max(1, size.width), std::max(1, size.height)};
  connection->surface = cairo_xlib_surface_create(connection->display, window, attributes.visual,
                                                  connection->surfaceSize.width, connection->surfaceSize.height);
  connection->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (connection->wake < 0) return nullptr;
  auto target = std::unique_ptr<WindowTarget>(new WindowTarget(size, std::move(connection)));
  // The thread keeps the target's address, which stays the same when the unique_ptr is moved to
  // the caller.
  target->StartExposureThread();
  return target;
}

void WindowTarget::LockPixels() { connection_->mutex.lock(); }

void WindowTarget::UnlockPixels() { connection_->mutex.unlock(); }

// Takes no lock itself: the caller must already hold the one from LockPixels, as Show needs it.
void WindowTarget::Present(int x, int y, int width, int height) {
  connection_->Show(Access::Surface(*this), x, y, width, height);
}

bool WindowTarget::IsLost() const { return connection_->lost; }

void WindowTarget::StartExposureThread() {
  connection_->thread = std::thread([this] {
    Connection& c = *connection_;
    pollfd watched[2] = {{ConnectionNumber(c.display), POLLIN, 0}, {c.wake, POLLIN, 0}};
    while (!c.stopping) {
      {
        std::lock_guard lock(c.mutex);
        Box exposed;
        // Xlib's queue is emptied before poll, which sees just the socket. Exposures of 10 x 10 at
        // (0, 0) and at (50, 50) become one 60 x 60 copy.
        while (!c.lost && XPending(c.display) > 0) {
          XEvent event;
          XNextEvent(c.display, &event);
          if (event.type == Expose && event.xexpose.window == c.window) {
            const XExposeEvent& e = event.xexpose;
            exposed = exposed.Unite({double(e.x), double(e.y), double(e.x + e.width), double(e.y + e.height)});
          } else if (event.type == DestroyNotify && event.xdestroywindow.window == c.window) {
            c.lost = true;
          }
        }
        if (!exposed.IsEmpty()) {
          c.Show(Access::Surface(*this), int(exposed.x0), int(exposed.y0), int(exposed.x1 - exposed.x0),
                 int(exposed.y1 - exposed.y0));
        }
      }
      // Waits without a timeout and with the mutex released, so drawing can go on meanwhile.
      if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
      if (watched[0].revents & (POLLERR | POLLHUP)) {
        c.lost = true;
        break;
      }
      if (watched[1].revents & POLLIN) {
        std::uint64_t count = 0;
        // Reading resets the counter, so several wake-ups cost one pass; left unread, it would
        // make each poll return at once.
        [[maybe_unused]] const auto read = ::read(c.wake, &count, sizeof count);
      }
    }
  });
}

}  // namespace norvane::graphics
