#pragma once

#include "tesselcore/runtime/Script.h"

namespace norvane::tools::gallery {

// The gallery's popup page: a code field whose list of codes opens in a popup below it at the load and
// at every click on the field; a click on a code puts it into the field and closes the list, a press
// elsewhere closes it and says so in the status line.
class PopupScript : public tessel::Script {
protected:
    void OnLoad() override;
};

}  // namespace norvane::tools::gallery
