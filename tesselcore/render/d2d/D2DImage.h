#pragma once

#include "norvane/graphics/Bitmap.h"
#include "tesselcore/render/Image.h"

#include <memory>

namespace norvane::tessel {

// A picture decoded by D2DRenderingContext::LoadImage into premultiplied pixels that draw on any render
// target, so a new target needs nothing rebuilt; without pixels when the file could not be read or decoded.
class D2DImage : public Image {
public:
    explicit D2DImage(std::shared_ptr<const graphics::Bitmap> source) : source_(std::move(source)) {}

    int GetWidth() const override { return source_ != nullptr ? source_->Width() : 0; }
    int GetHeight() const override { return source_ != nullptr ? source_->Height() : 0; }

    // Null when there is nothing to draw.
    const std::shared_ptr<const graphics::Bitmap>& GetSource() const { return source_; }

private:
    std::shared_ptr<const graphics::Bitmap> source_;
};

}  // namespace norvane::tessel
