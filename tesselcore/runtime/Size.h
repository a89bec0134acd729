#pragma once

namespace norvane::tessel {

// A width and a height in float units.
struct Size {
    float width = 0;
    float height = 0;

    Size() = default;
    Size(float width, float height) : width(width), height(height) {}
    void Set(float newWidth, float newHeight)
    {
        width = newWidth;
        height = newHeight;
    }
};

// A pair of float coordinates; the tag keeps points and offsets apart as types.
template <typename Tag>
struct Coordinates {
    float x = 0;
    float y = 0;

    Coordinates() = default;
    Coordinates(float x, float y) : x(x), y(y) {}
    void Set(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
};

using Point = Coordinates<struct PointTag>;
using Offset = Coordinates<struct OffsetTag>;

}  // namespace norvane::tessel
