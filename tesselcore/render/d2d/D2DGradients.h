#pragma once

#include "tesselcore/render/ColorStop.h"
#include "tesselcore/render/LinearGradient.h"
#include "tesselcore/render/RadialGradient.h"

#include <vector>

namespace norvane::tessel {

// A linear gradient of a D2DRenderingContext: its two points and its stops as given, unsorted and
// unclamped; SetFillStyle makes a brush of it.
class D2DLinearGradient : public LinearGradient {
public:
    D2DLinearGradient(float x0, float y0, float x1, float y1) : x0(x0), y0(y0), x1(x1), y1(y1) {}

    void AddColorStop(float offset, const Color& color) override { stops.push_back(ColorStop{offset, color}); }

    const float x0;
    const float y0;
    const float x1;
    const float y1;
    std::vector<ColorStop> stops;
};

// A radial gradient of a D2DRenderingContext from a start ellipse to an end ellipse, with its stops as given.
class D2DRadialGradient : public RadialGradient {
public:
    D2DRadialGradient(float x0, float y0, float rx0, float ry0, float x1, float y1, float rx1, float ry1)
        : x0(x0), y0(y0), rx0(rx0), ry0(ry0), x1(x1), y1(y1), rx1(rx1), ry1(ry1)
    {
    }

    void AddColorStop(float offset, const Color& color) override { stops.push_back(ColorStop{offset, color}); }

    const float x0;
    const float y0;
    const float rx0;
    const float ry0;
    const float x1;
    const float y1;
    const float rx1;
    const float ry1;
    std::vector<ColorStop> stops;
};

}  // namespace norvane::tessel
