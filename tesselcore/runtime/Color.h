#pragma once

#include <string>

namespace norvane::tessel {

// An RGBA colour of four floats, nominally each from 0 to 1; parses the colour texts of style sheets.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    Color() = default;
    // rgb is 0xRRGGBB.
    Color(int rgb, float alpha) { Set(rgb, alpha); }
    // Each channel is the low 8 bits of its integer / 255.
    Color(int red, int green, int blue, float alpha) { Set(red, green, blue, alpha); }
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // "#RRGGBB", "#RRGGBBAA", "rgb(r, g, b)" or "rgba(r, g, b, a)"; any other text gives opaque black.
    explicit Color(const std::wstring& text) { Set(text); }

    void Set(int rgb, float alpha);
    void Set(int red, int green, int blue, float alpha);
    void Set(float red, float green, float blue, float alpha);
    void Set(const std::wstring& text);

    // Multiplies r, g and b by factor and limits each to [0, 1]; alpha is unchanged.
    void AdjustBrightness(float factor);

    bool operator==(const Color& other) const;
};

}  // namespace norvane::tessel
