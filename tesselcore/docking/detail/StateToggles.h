#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::ui::detail {

// Click on ".min-btn": shrinks the dialog to a bar in the next free slot of the outermost main frame's
// minimised row, or, when minimised, gives it back its normal geometry ("cur-x", "cur-y", "cur-width",
// "cur-height") and frees the slot. The state lives in the button's data "is-min".
void OnMinimiseToggle(ObjectLocalPtr<dom::Event> event);
// Click on ".max-btn": makes the dialog cover the outermost main frame, leaving a minimised state
// behind, or, when maximised, gives it back its normal geometry. The state lives in "is-max".
void OnMaximiseToggle(ObjectLocalPtr<dom::Event> event);

}  // namespace norvane::tessel::ui::detail
