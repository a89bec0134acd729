#pragma once

#include "tesselcore/runtime/Script.h"

namespace norvane::tools::gallery {

// The gallery's popup menu page: a button opens a menu built from a JSON description, with selection
// marks and a sub-menu that shows on hover, just below the button; the item picked or the closing is
// written into the status line.
class MenuScript : public tessel::Script {
protected:
    void OnLoad() override;
};

}  // namespace norvane::tools::gallery
