#pragma once

#include "tesselcore/runtime/Object.h"

#include <cstddef>
#include <cstdint>

namespace norvane::tessel {

// The byte store of an ImageData: its pixels, four bytes each, row after row.
class ImageDataData : public Object {
public:
    virtual std::uint8_t* GetBytes() = 0;
    virtual std::size_t GetLength() const = 0;
};

}  // namespace norvane::tessel
