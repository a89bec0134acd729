#pragma once

#include "tesselcore/runtime/Size.h"

namespace norvane::tessel {

// A float rectangle by its edges; it is empty when left > right or top > bottom.
struct Rect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    Rect() = default;
    Rect(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}
    void Set(float newLeft, float newTop, float newRight, float newBottom);

    float GetWidth() const { return right - left; }
    float GetHeight() const { return bottom - top; }
    void SetWidth(float width) { right = left + width; }
    void SetHeight(float height) { bottom = top + height; }
    tessel::Size GetSize() const { return tessel::Size(GetWidth(), GetHeight()); }
    void SetSize(float width, float height);
    void SetSize(const tessel::Size& size) { SetSize(size.width, size.height); }

    tessel::Offset GetOffset() const { return tessel::Offset(left, top); }
    // Moves the rect to the given top-left corner, keeping its size.
    void SetOffset(float x, float y);
    void SetOffset(const tessel::Offset& offset) { SetOffset(offset.x, offset.y); }
    // Moves the rect by the given distances.
    void Offset(float dx, float dy);
    void Offset(const tessel::Offset& offset) { Offset(offset.x, offset.y); }

    // Becomes the canonical empty rect {0, 0, -1, -1}.
    void Empty();
    bool IsEmpty() const { return left > right || top > bottom; }
    // Becomes the intersection with other, or the canonical empty rect when there is none; touching
    // edges intersect.
    void Intersect(const Rect& other);
    bool IsIntersect(const Rect& other) const;
    // Grows to the bounding box of both rects; an empty rect counts by its edges like any other.
    void Expand(const Rect& other);
    bool PointIn(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    bool RectIn(const Rect& other) const;

    bool operator==(const Rect& other) const;
};

}  // namespace norvane::tessel
