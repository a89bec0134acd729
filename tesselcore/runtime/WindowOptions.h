#pragma once

#include "platform/win32/HostWindow.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <chrono>
#include <functional>
#include <string>

namespace norvane::tessel {

class Renderer;

namespace dom {
class Document;
}

// What a window is made with beyond its host window: what a host, a tool or a test chooses.
struct WindowOptions {
    // Makes the window's renderer on the window thread during its set-up; an empty handle draws nothing.
    // Empty: a D2DRenderer for the host window.
    std::function<ObjectLocalPtr<Renderer>(win32::HWND host)> makeRenderer;
    // Reads and parses the page of a url into a new document on the window thread; it throws an
    // Exception for a page that cannot be loaded and may return an empty handle. Empty: the library's
    // resource loader reads the page file of the url.
    std::function<ObjectLocalPtr<dom::Document>(const std::wstring& url)> loadDocument;
    // The time stamps of input events, milliseconds since 1970-01-01 UTC. Empty: the system clock.
    std::function<long long()> eventClock;
    // The clock of the window's timers. Empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> timerClock;
    // How long HasFocusedElement and GetCaretRect wait for the window thread.
    std::chrono::milliseconds queryTimeout = std::chrono::seconds(5);
};

}  // namespace norvane::tessel
