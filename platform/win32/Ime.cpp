#include "platform/win32/Ime.h"

#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

namespace win32 {

struct InputContext {
    HWND window;
    // The X input context of the window's top-level window; null in headless mode.
    void* xic;
};

HIMC ImmGetContext(HWND window)
{
    const std::shared_ptr<detail::WindowRecord> top = detail::FindOwnRecord(GetAncestorRoot(window));
    if (top == nullptr || (top->xid != 0 && top->inputContext == nullptr)) {
        return nullptr;
    }
    return new InputContext{window, top->inputContext};
}

bool ImmReleaseContext(HWND, HIMC context)
{
    delete context;
    return context != nullptr;
}

bool ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form)
{
    if (context == nullptr || form == nullptr) {
        return false;
    }
    // The spot is given in the window's pixels; the input method takes it in its top-level window's.
    POINT spot = form->ptCurrentPos;
    ClientToScreen(context->window, &spot);
    ScreenToClient(GetAncestorRoot(context->window), &spot);
    const std::shared_ptr<detail::WindowRecord> record = detail::FindOwnRecord(context->window);
    if (record == nullptr) {
        return false;
    }
    if (context->xic == nullptr) {
        detail::Journal("SetCompositionWindow " + detail::ClassText(*record) + " " + std::to_string(spot.x) + "," +
                        std::to_string(spot.y));
        return true;
    }
    detail::X11Connection* x11 = record->queue->Connection();
    if (x11 == nullptr) {
        return false;
    }
    x11->SetSpot(context->xic, static_cast<int>(spot.x), static_cast<int>(spot.y));
    return true;
}

}  // namespace win32
