#pragma once

#include "tesselcore/runtime/Script.h"

namespace norvane::tools::gallery {

// The gallery's first page: writes the pages the gallery knows into its box.
class IndexScript : public tessel::Script {
protected:
    void OnLoad() override;
};

}  // namespace norvane::tools::gallery
