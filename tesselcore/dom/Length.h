#pragma once

#include <cstdint>
#include <string>

namespace norvane::tessel::cssom {

enum class Unit : std::int32_t {
    Percent = 0,
    Inches = 1,
    Centimetres = 2,
    Millimetres = 3,
    Em = 4,
    Ex = 5,
    Points = 6,
    Picas = 7,
    Pixels = 8,
};

// A CSS length: a number and its unit; converting it to pixels is the renderer's work.
struct Length {
    float value = 0;
    Unit unit = Unit::Pixels;

    Length() = default;
    Length(float value, Unit unit) : value(value), unit(unit) {}
    // "12px", "50%", "1.5em", "12" (pixels); a text that is no length gives 0 px.
    explicit Length(const std::wstring& text) { Set(text); }

    void Set(float newValue, Unit newUnit)
    {
        value = newValue;
        unit = newUnit;
    }
    void Set(const std::wstring& text);

    bool operator==(const Length& other) const = default;
};

}  // namespace norvane::tessel::cssom
