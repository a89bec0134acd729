#pragma once

#include "tesselcore/render/ImageDataData.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel {

// A block of pixels of the drawing interface.
class ImageData : public Object {
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual ObjectLocalPtr<ImageDataData> GetData() = 0;
};

}  // namespace norvane::tessel
