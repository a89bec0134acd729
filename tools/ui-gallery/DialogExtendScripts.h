#pragma once

#include "tesselcore/docking/MultiWndExtend.h"
#include "tesselcore/runtime/Script.h"

#include <optional>

namespace norvane::tools::gallery {

// The gallery's modal docking dialog: an 800 x 600 notice titled "公告" around a block of text, centred
// in the page's 1000 x 700 main frame, as the bottom bar opens its notices.
class DialogExtendModalScript : public tessel::Script {
protected:
    void OnLoad() override;
};

// The gallery's two docking dialogs "A" and "B" of 400 x 300, not modal, placed at (20, 60) and
// (500, 60) in the main frame. Their normal geometry is recorded as placed, as a drag would record it,
// so that minimising and restoring one gives it back its place.
class DialogExtendScript : public tessel::Script {
protected:
    void OnLoad() override;
};

// The gallery's docking page: a layout of the panels "A" and "B" side by side in the 1000 x 700 main
// frame, and the window "C" popped out of it into a resizable 400 x 300 dialog at (300, 200), to be
// dragged back in or resized; with two tabs, the window "D" is the dialog's second tab. The script owns
// the layout control, so that it lives as long as the page.
class DialogExtendDockScript : public tessel::Script {
public:
    explicit DialogExtendDockScript(bool twoTabs = false) : twoTabs_(twoTabs) {}

protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    bool twoTabs_;
    std::optional<tessel::ui::MultiWndExtend> layout_;
};

}  // namespace norvane::tools::gallery
