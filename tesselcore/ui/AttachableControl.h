#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/UIBase.h"

#include <utility>

namespace norvane::tessel::ui {

// What every control with an Attach derives from (Button, Popup, and the dialog, table and docking
// controls): the one Attach of both forms, returning the control's own type.
template <typename Control>
class AttachableControl : public UIBase {
public:
    using UIBase::UIBase;

    // Replaces the target's nodes and shadow-root mode by a copy of the selection's.
    Control& Attach(Query& target)
    {
        AttachTarget(target);
        return static_cast<Control&>(*this);
    }
    // Takes the selection's nodes over, leaving it empty, and copies its shadow-root mode.
    Control& Attach(Query&& target)
    {
        AttachTarget(std::move(target));
        return static_cast<Control&>(*this);
    }
};

}  // namespace norvane::tessel::ui
