#pragma once

#include "tesselcore/ui/TitledFrame.h"

namespace norvane::tessel::ui {

// The dialog under class names of its own, "tessel-ui-toast-..." (the older template:
// "wispui-Toast-..."), so that pages style toasts apart from dialogs. A toast has no timer: it stays
// until it is closed.
class Toast : public TitledFrame<Toast> {
public:
    using TitledFrame::TitledFrame;
};

extern template class TitledFrame<Toast>;

}  // namespace norvane::tessel::ui
