#pragma once

#include "tesselcore/runtime/Script.h"

namespace norvane::tools::gallery {

// The gallery's hint page: three Info hints shown at the top right at the load, the newest on top.
class HintScript : public tessel::Script {
protected:
    void OnLoad() override;
};

}  // namespace norvane::tools::gallery
