#pragma once

#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Object.h"

namespace norvane::tessel {

// A linear gradient made by a rendering context; callers only add its colour stops.
class LinearGradient : public Object {
public:
    // Stops are kept in the order of the calls; offsets run from 0 at the start point to 1 at the end.
    virtual void AddColorStop(float offset, const Color& color) = 0;
};

}  // namespace norvane::tessel
