#pragma once

#include "tesselcore/ui/TitledFrame.h"

namespace norvane::tessel::ui {

// A piece of page content in a box that floats over the page like a small window, under the class
// names "tessel-ui-dialog-..." (the older template: "wispui-dialog-...").
class Dialog : public TitledFrame<Dialog> {
public:
    using TitledFrame::TitledFrame;
};

extern template class TitledFrame<Dialog>;

}  // namespace norvane::tessel::ui
