#pragma once

#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Object.h"

namespace norvane::tessel {

// A radial gradient between two ellipses, made by a rendering context; callers only add its colour stops.
class RadialGradient : public Object {
public:
    // Offsets run from 0 on the start ellipse to 1 on the end ellipse.
    virtual void AddColorStop(float offset, const Color& color) = 0;
};

}  // namespace norvane::tessel
