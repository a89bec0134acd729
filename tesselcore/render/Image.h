#pragma once

#include "tesselcore/runtime/Object.h"

namespace norvane::tessel {

// A picture loaded by a rendering context; only passed back to DrawImage.
class Image : public Object {
public:
    // The decoded pixel size; 0 by 0 when the file could not be decoded.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

}  // namespace norvane::tessel
