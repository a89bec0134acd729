/*
 * Reduces the convenience overloads of the drawing interface to the full virtual forms, which a
 * concrete context implements. Rectangles become origin and extent, dash values a list, strings
 * plain pointers, and image calls gain a source rectangle. The forwarding overloads keep no state,
 * so their effects on path, dashes or font are those of the virtual they reach.
 */
#include "tesselcore/render/RenderingContext.h"

#include <limits>

namespace norvane::tessel {

tessel::Rect RenderingContext::GetVisibleBounds()
{
    // Infinite edges contain every finite box, so a caller that skips what lies outside the bounds
    // skips nothing.
    constexpr float kFar = std::numeric_limits<float>::infinity();
    return tessel::Rect(-kFar, -kFar, kFar, kFar);
}

void RenderingContext::SetLineDash()
{
    SetLineDash(std::vector<float>());
}

void RenderingContext::SetLineDash(float dash)
{
    SetLineDash(std::vector<float>{dash});
}

void RenderingContext::SetLineDash(float dash, float gap)
{
    SetLineDash(std::vector<float>{dash, gap});
}

void RenderingContext::SetLineDash(float dash1, float gap1, float dash2, float gap2)
{
    // Order matters: 6, 2, 1, 2 reads as 6 drawn, 2 skipped, 1 drawn, 2 skipped.
    SetLineDash(std::vector<float>{dash1, gap1, dash2, gap2});
}

void RenderingContext::SetLineDash(float dash1, float gap1, float dash2, float gap2, float dash3, float gap3)
{
    SetLineDash(std::vector<float>{dash1, gap1, dash2, gap2, dash3, gap3});
}

void RenderingContext::Rect(const tessel::Rect& rect)
{
    // Edges 10 and 50 become x 10 and width 40.
    Rect(rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
}

void RenderingContext::FillRect(const tessel::Rect& rect)
{
    FillRect(rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
}

void RenderingContext::StrokeRect(const tessel::Rect& rect)
{
    StrokeRect(rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
}

void RenderingContext::ClearRect(const tessel::Rect& rect)
{
    ClearRect(rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
}

void RenderingContext::SetFont(const std::wstring& family, float size, cssom::FontWeight weight, cssom::FontStyle style)
{
    // The pointer lives only as long as the string, so an implementation that keeps the name must
    // copy it.
    SetFont(family.c_str(), size, weight, style);
}

void RenderingContext::FillText(const std::wstring& text, float x, float y, float maxWidth)
{
    FillText(text.c_str(), x, y, maxWidth);
}

void RenderingContext::StrokeText(const std::wstring& text, float x, float y, float maxWidth)
{
    StrokeText(text.c_str(), x, y, maxWidth);
}

tessel::Size RenderingContext::MeasureText(const std::wstring& text)
{
    return MeasureText(text.c_str());
}

void RenderingContext::DrawImage(ObjectLocalPtr<Image>& image, float x, float y)
{
    // Dereferenced at once, so the handle must not be empty; a failed load reports 0 by 0.
    const auto width = static_cast<float>(image->GetWidth());
    const auto height = static_cast<float>(image->GetHeight());
    DrawImage(image, 0, 0, width, height, x, y, width, height);
}

void RenderingContext::DrawImage(ObjectLocalPtr<Image>& image, float x, float y, float width, float height)
{
    DrawImage(image, 0, 0, static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight()), x, y, width,
              height);
}

ObjectLocalPtr<ImageData> RenderingContext::CreateImageData(ObjectLocalPtr<ImageData>& data)
{
    // Only the size is passed on, not the pixels.
    return CreateImageData(data->GetWidth(), data->GetHeight());
}

ObjectLocalPtr<RadialGradient> RenderingContext::CreateRadialGradient(float x0, float y0, float r0, float x1, float y1,
                                                                      float r1)
{
    // Each radius goes in twice, as horizontal and vertical.
    return CreateRadialGradient(x0, y0, r0, r0, x1, y1, r1, r1);
}

}  // namespace norvane::tessel
