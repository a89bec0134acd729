#pragma once

#include "tesselcore/runtime/Script.h"

namespace norvane::tools::gallery {

// The gallery's dialog page: a resizable dialog of 600 x 400 centred at the load, with a title, a line
// of content and two buttons, "Apply", which says so in the status line, and "Close".
class DialogScript : public tessel::Script {
protected:
    void OnLoad() override;
};

}  // namespace norvane::tools::gallery
