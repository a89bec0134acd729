#pragma once

#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/ui/AttachableControl.h"

#include <string>

namespace norvane::tessel::ui {

// Turns the target's elements into buttons: their look by class names, their label as their text and
// their click handlers. It keeps no state: whether a button is enabled lives only in the class
// "tessel-ui-button-disabled" on its element, so the object may go once the button is made. Every
// operation throws "StatusError: have not attached target" on an empty target.
class Button : public AttachableControl<Button> {
public:
    using AttachableControl::AttachableControl;
    ~Button() override;

    // Adds the class "tessel-ui-button"; creates nothing and may be skipped or repeated.
    Button& Build();
    Button& SetLabel(const std::wstring& label);
    // Removes (true) or adds (false) the class "tessel-ui-button-disabled".
    Button& SetEnabled(bool enabled);
    // Adds one more click handler, which calls fn unless the clicked element carries
    // "tessel-ui-button-disabled" at that moment; the click goes on bubbling either way.
    Button& OnClick(dom::EventListener fn);
};

}  // namespace norvane::tessel::ui
