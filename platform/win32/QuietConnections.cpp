/*
 * Swallows X protocol errors on registered connections and hands the others to the handler that
 * was there before. The first AddQuietConnection installs the handler for the whole process.
 */
#include "platform/win32/detail/QuietConnections.h"

#include <X11/Xlib.h>

#include <mutex>
#include <set>

namespace win32::detail {

namespace {

std::mutex connectionsMutex;
std::set<Display*> quietConnections;
XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* event)
{
    {
        // The lock ends before the previous handler runs, as Xlib's default one ends the process
        // and does not return.
        std::lock_guard lock(connectionsMutex);
        if (quietConnections.contains(display)) {
            return 0;
        }
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

}  // namespace

void AddQuietConnection(Display* display)
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(OnXError); });
    std::lock_guard lock(connectionsMutex);
    quietConnections.insert(display);
}

void RemoveQuietConnection(Display* display)
{
    std::lock_guard lock(connectionsMutex);
    quietConnections.erase(display);
}

}  // namespace win32::detail
