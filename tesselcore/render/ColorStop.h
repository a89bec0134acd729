#pragma once

#include "tesselcore/runtime/Color.h"

namespace norvane::tessel {

// One colour stop of a gradient: an offset from 0 (start) to 1 (end) and its colour.
struct ColorStop {
    float offset = 0;
    Color color;
};

}  // namespace norvane::tessel
