#pragma once

#include "tesselcore/dom/Length.h"
#include "tesselcore/render/Image.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::tessel::dom {

// The background image of an element: a picture, a linear or a radial gradient, with its placement.
class NodeBackgroundImage : public Object {
public:
    enum Kind : std::int32_t { Picture = 0, Linear = 1, Radial = 2 };

    // One colour stop of a gradient value; stored positions are percentages.
    struct Stop {
        Color color;
        cssom::Length position{0, cssom::Unit::Percent};
        bool hasPosition = false;
    };

    class LinearGradient : public Object {
    public:
        // Degrees.
        float angle = 180;
        std::vector<Stop> stops;
    };

    class RadialGradient : public Object {
    public:
        std::vector<Stop> stops;
    };

    // Parse the text between "linear-gradient(" or "radial-gradient(" and the closing parenthesis: colour
    // stops separated by commas, each a colour optionally followed by a blank and a percentage; a linear
    // gradient may also carry an angle in degrees. True when at least two stops were read: the gradient
    // replaces this image's gradient of its kind. Otherwise the error is logged at level trace and the
    // image is unchanged; neither throws.
    bool ParseLinearGradient(const std::wstring& text);
    bool ParseRadialGradient(const std::wstring& text);

    std::int32_t kind = Picture;
    // The background-position keywords; 3 means that the length of the same axis applies.
    std::int32_t positionXKeyword = 0;
    std::int32_t positionYKeyword = 0;
    cssom::Length positionX;
    cssom::Length positionY;
    // The background-size keyword: cover 0, contain 1, 2 for the explicit width and height.
    std::int32_t sizeKeyword = 0;
    cssom::Length sizeWidth;
    cssom::Length sizeHeight;
    std::int32_t repeat = 0;
    std::int32_t attachment = 0;
    ObjectLocalPtr<Image> picture;
    ObjectLocalPtr<LinearGradient> linearGradient;
    ObjectLocalPtr<RadialGradient> radialGradient;
};

}  // namespace norvane::tessel::dom
