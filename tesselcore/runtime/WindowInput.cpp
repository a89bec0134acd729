/*
 * Moves the host's calls about size, scale, visibility, focus and input over to the window thread:
 * the public methods queue jobs holding their arguments, and the private ones do the work there.
 * The size, the saved focus and the caret's timer id are thus touched here only inside such jobs
 * and need no lock. Size and factor changes meet in ApplyScale, while focus changes and presses
 * meet in RestartCaret, whose interval drives BlinkCaret. Input goes through QueueInput, which
 * tags it for the modal wait.
 */
#include "tesselcore/runtime/WindowImpl.h"

#include "platform/win32/KeyState.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/EventProcessor.h"
#include "tesselcore/runtime/LogRecord.h"

#include <cmath>

namespace norvane::tessel {

namespace {

// The caret's blink period.
constexpr int kCaretMilliseconds = 500;

// NaN fails both tests, but infinity is greater than zero and needs the finite test to be turned
// away.
bool IsUsableFactor(float factor)
{
    return std::isfinite(factor) && factor > 0;
}

}  // namespace

void WindowImpl::SetSize(float width, float height)
{
    Post(std::wstring(), [this, width, height] {
        width_ = width;
        height_ = height;
        ApplyScale();
    }, false);
}

void WindowImpl::Resize(float width, float height)
{
    SetSize(width, height);
}

void WindowImpl::SetDpiScale(float scale)
{
    // Checked before posting, so a bad factor leaves the scale in force as it was.
    if (!IsUsableFactor(scale)) {
        TESSEL_LOG(Error) << L"TypeError: A DPI scale must be a positive number, not " << std::to_wstring(scale) << L".";
        return;
    }
    Post(std::wstring(), [this, scale] {
        dpiScale_ = scale;
        ApplyScale();
    }, false);
}

void WindowImpl::SetZoom(float zoom)
{
    if (!IsUsableFactor(zoom)) {
        TESSEL_LOG(Error) << L"TypeError: A zoom must be a positive number, not " << std::to_wstring(zoom) << L".";
        return;
    }
    Post(std::wstring(), [this, zoom] {
        zoom_ = zoom;
        ApplyScale();
    }, false);
}

// Gives the renderer the size divided by the scale and rounded, and the event processor the
// undivided size: 1000 by 600 at scale 1.5 makes a viewport of 667 by 400, while the processor
// gets 1000, 600 and 1.5. The renderer may be missing, but the event processor must exist before
// this runs.
void WindowImpl::ApplyScale()
{
    const float scale = GetScale();
    if (renderer_) {
        renderer_->SetViewport(std::round(width_ / scale), std::round(height_ / scale), scale);
    }
    eventProcessor_->SetSize(width_, height_, scale);
    eventProcessor_->OnResize();
}

void WindowImpl::InvalidateViewport()
{
    if (document_) {
        const float scale = GetScale();
        document_->InvalidateRect(Rect(0, 0, std::round(width_ / scale), std::round(height_ / scale)));
    }
}

void WindowImpl::SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url)
{
    Post(std::wstring(), [this, name, url] {
        if (renderer_) {
            renderer_->SetGlobalStyleSheet(name, url);
        }
        if (document_) {
            document_->GetRenderState().Set(dom::NodeState::StyleSheetDirty);
        }
    }, false);
}

void WindowImpl::SetVisible(bool visible)
{
    Post(std::wstring(), [this, visible] {
        if (visible) {
            InvalidateViewport();
        }
    }, false);
}

void WindowImpl::SetFocused(bool focused)
{
    Post(std::wstring(), [this, focused] { ChangeFocus(focused); }, false);
}

// Losing focus remembers the active element and clears it; gaining focus puts it back. The page
// may have removed the element in between, so it returns only if its root is still the current
// document. RestartCaret then goes by whatever element is active.
void WindowImpl::ChangeFocus(bool focused)
{
    if (!document_) {
        return;
    }
    if (!focused) {
        savedFocus_ = document_->GetActiveElement();
        document_->SetActiveElement(nullptr);
        StopCaret();
        return;
    }
    if (savedFocus_ && savedFocus_->GetRootNode() == document_) {
        document_->SetActiveElement(savedFocus_);
    }
    RestartCaret();
}

// Stopping first keeps at most one blink timer and starts the period anew. Only an active element
// named input gets a timer.
void WindowImpl::RestartCaret()
{
    StopCaret();
    const ObjectLocalPtr<dom::Element> active = document_ ? document_->GetActiveElement() : nullptr;
    if (active && active->GetNodeName() == L"input") {
        caretTimerId_ = SetInterval(std::wstring(), [this] { BlinkCaret(); }, kCaretMilliseconds);
    }
}

void WindowImpl::StopCaret()
{
    ClearInterval(std::wstring(), caretTimerId_);
    caretTimerId_ = 0;
}

// Flips the caret on each tick, so at 500 ms a full cycle of shown and hidden takes 1000 ms. A
// tick that finds no active element in the Focused state stops the timer from inside its own job.
void WindowImpl::BlinkCaret()
{
    const ObjectLocalPtr<dom::Element> active = document_ ? document_->GetActiveElement() : nullptr;
    if (active && active->GetRenderState().Has(dom::NodeState::Focused)) {
        dom::NodeRenderState& state = active->GetRenderState();
        if (state.Has(dom::NodeState::CaretShown)) {
            state.Clear(dom::NodeState::CaretShown);
        } else {
            state.Set(dom::NodeState::CaretShown);
        }
        active->InvalidateStyle();
        return;
    }
    if (active) {
        document_->DropActiveElement();
    }
    StopCaret();
}

// ready_ is atomic because it is read here on the caller's thread. Before the window is ready,
// input that requires it is lost, while presses and key downs pass false and wait in the queue.
void WindowImpl::QueueInput(const wchar_t* name, bool onlyWhenReady, Job&& job)
{
    if (onlyWhenReady && !ready_) {
        return;
    }
    Queue(Task{name, std::move(job), false, TaskKind::Input}, false);
}

// The jobs look the event processor up when they run: input queued before the thread was ready runs
// through the processor the set-up made since.
void WindowImpl::MouseMove(float x, float y)
{
    QueueInput(L"#mouse-move", true, [this, x, y] {
        if (eventProcessor_) {
            eventProcessor_->OnMouseMove(x, y);
        }
    });
}

void WindowImpl::MouseDown(float x, float y)
{
    QueueInput(L"", false, [this, x, y] {
        if (!document_ || !eventProcessor_) {
            return;
        }
        eventProcessor_->OnMouseDown(x, y);
        // The page is read again here, since handling the press may have taken it away.
        const ObjectLocalPtr<dom::Element> hovered = document_ ? document_->GetHoveredElement() : nullptr;
        if (hovered && hovered->HasTabIndex()) {
            RestartCaret();
        }
    });
}

void WindowImpl::MouseUp(float x, float y)
{
    QueueInput(L"", true, [this, x, y] {
        if (eventProcessor_) {
            eventProcessor_->OnMouseUp(x, y);
        }
    });
}

void WindowImpl::ContextMenu(float x, float y)
{
    QueueInput(L"", true, [this, x, y] {
        if (eventProcessor_) {
            eventProcessor_->OnContextMenu(x, y);
        }
    });
}

void WindowImpl::Wheel(float x, float y, float deltaX, float deltaY)
{
    QueueInput(L"#wheel", true, [this, x, y, deltaX, deltaY] {
        if (eventProcessor_) {
            eventProcessor_->OnWheel(x, y, deltaX, deltaY);
        }
    });
}

namespace {

// Read on the host's thread as the key's message left the keyboard: the page may handle the key after
// Control has been released.
bool LeftControlDown()
{
    // The high bit tells that the key is down; the low bit is its toggle state and must not count.
    return (::win32::GetKeyState(::win32::VK_LCONTROL) & 0x8000) != 0;
}

}  // namespace

void WindowImpl::KeyDown(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                         const std::wstring& code, const std::wstring& key)
{
    const bool leftCtrl = LeftControlDown();
    QueueInput(L"", false, [=, this] {
        // Code 9 without ctrl, alt, meta or a composition moves the focus, backwards with shift.
        // It does so before OnKeyDown, so the processor gets the key after the move.
        if (document_ && code == L"9" && !ctrl && !alt && !meta && !isComposing) {
            if (shift) {
                document_->FocusPreviousElement();
            } else {
                document_->FocusNextElement();
            }
        }
        if (eventProcessor_) {
            eventProcessor_->OnKeyDown(shift, ctrl, alt, meta, repeat, isComposing, code, key, leftCtrl);
        }
    });
}

void WindowImpl::KeyUp(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                       const std::wstring& code, const std::wstring& key)
{
    const bool leftCtrl = LeftControlDown();
    QueueInput(L"", true, [=, this] {
        if (eventProcessor_) {
            eventProcessor_->OnKeyUp(shift, ctrl, alt, meta, repeat, isComposing, code, key, leftCtrl);
        }
    });
}

void WindowImpl::Input(const std::wstring& text)
{
    // Captured as a copy, since the caller's string may be gone when the job runs.
    QueueInput(L"", true, [this, text] {
        if (eventProcessor_) {
            eventProcessor_->OnInput(text);
        }
    });
}

}  // namespace norvane::tessel
