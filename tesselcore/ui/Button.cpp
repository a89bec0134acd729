/*
 * Styles, labels and wires up the attached elements as buttons; each call checks for a target
 * first and then changes the elements directly, so no order among the calls is needed.
 */
#include "tesselcore/ui/Button.h"

#include "tesselcore/dom/Event.h"

#include <utility>

namespace norvane::tessel::ui {

namespace {

constexpr const wchar_t* kDisabled = L"tessel-ui-button-disabled";

}  // namespace

Button::~Button() = default;

Button& Button::Build()
{
    RequireTarget();
    GetTarget().AddClass(L"tessel-ui-button");
    return *this;
}

Button& Button::SetLabel(const std::wstring& label)
{
    RequireTarget();
    GetTarget().Text(label);
    return *this;
}

Button& Button::SetEnabled(bool enabled)
{
    RequireTarget();
    enabled ? GetTarget().RemoveClass(kDisabled) : GetTarget().AddClass(kDisabled);
    return *this;
}

Button& Button::OnClick(dom::EventListener fn)
{
    RequireTarget();
    GetTarget().Click([fn = std::move(fn)](ObjectLocalPtr<dom::Event> event) {
        // The class is read at click time from the element the listener sits on, so a later
        // SetEnabled takes effect without binding again.
        if (fn && !Query(event->GetCurrentTarget()).HasClass(kDisabled)) {
            fn(event);
        }
    });
    return *this;
}

}  // namespace norvane::tessel::ui
