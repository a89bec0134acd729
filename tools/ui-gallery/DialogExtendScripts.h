#pragma once

#include "tesselcore/runtime/Script.h"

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

}  // namespace norvane::tools::gallery
