/*
 * Moves, resizes and combines float rectangles through their four edges, which are inclusive: a
 * rect with all edges at 0 covers one point and is not empty. The size is derived from the edges,
 * so moving a rect means moving opposite edges together.
 */
#include "tesselcore/runtime/Rect.h"

#include <algorithm>

namespace norvane::tessel {

void Rect::Set(float newLeft, float newTop, float newRight, float newBottom)
{
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
}

void Rect::SetSize(float width, float height)
{
    right = left + width;
    bottom = top + height;
}

void Rect::SetOffset(float x, float y)
{
    // Read before left and top change, since the size is computed from them.
    const float width = GetWidth();
    const float height = GetHeight();
    left = x;
    top = y;
    SetSize(width, height);
}

void Rect::Offset(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void Rect::Empty()
{
    Set(0, 0, -1, -1);
}

void Rect::Intersect(const Rect& other)
{
    // {0, 0, 10, 10} with {20, 0, 30, 10} gives {20, 0, 10, 10}; left > right, so the canonical
    // empty rect replaces it.
    Set(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom));
    if (IsEmpty()) {
        Empty();
    }
}

bool Rect::IsIntersect(const Rect& other) const
{
    Rect intersection = *this;
    intersection.Intersect(other);
    return !intersection.IsEmpty();
}

void Rect::Expand(const Rect& other)
{
    Set(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom));
}

bool Rect::RectIn(const Rect& other) const
{
    return PointIn(other.left, other.top) && PointIn(other.right, other.bottom);
}

bool Rect::operator==(const Rect& other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

}  // namespace norvane::tessel
