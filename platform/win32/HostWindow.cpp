/*
 * Builds the three kinds of host window through factories that share one private constructor, each
 * passing null or 0 for what its kind lacks.
 */
#include "platform/win32/HostWindow.h"

#include "platform/win32/Message.h"

#include <stdexcept>

namespace win32 {

std::unique_ptr<HostWindow> HostWindow::CreateX11Window(_XDisplay* display, unsigned long window)
{
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<HostWindow>(new HostWindow(Kind::X11Window, display, window, 0, 0));
}

std::unique_ptr<HostWindow> HostWindow::CreateOffscreen(int width, int height)
{
    if (width < 0 || height < 0) {
        throw std::invalid_argument("an offscreen surface cannot have a negative size");
    }
    return std::unique_ptr<HostWindow>(new HostWindow(Kind::Offscreen, nullptr, 0, width, height));
}

std::unique_ptr<HostWindow> HostWindow::CreateTestHost()
{
    return std::unique_ptr<HostWindow>(new HostWindow(Kind::TestHost, nullptr, 0, 0, 0));
}

HostWindow::HostWindow(Kind kind, _XDisplay* display, unsigned long window, int width, int height)
    : kind_(kind), display_(display), window_(window), width_(width), height_(height)
{
}

HostWindow::~HostWindow()
{
    // The sink is registered under this address, so it has to go before the address can be reused.
    UnregisterMessageSink(this);
    CloseQueryDisplay(queryDisplay_);
}

}  // namespace win32
