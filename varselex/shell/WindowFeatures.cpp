/*
 * Turns a comma-separated features text into a window rectangle and two flags. The text is split
 * into key and value pairs, positions and sizes are collected as optionals, and only then applied
 * to a default rectangle, so the order of the keys in the text does not matter.
 */
#include "varselex/shell/WindowFeatures.h"

#include <climits>
#include <cwchar>
#include <optional>
#include <vector>

namespace {

// Keeps empty parts and returns at least one: "left=" gives "left" and "", while "a=b=c" gives
// three parts.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A number as wcstol reads it, clamped to int; none when negative.
std::optional<int> Number(const std::wstring& value)
{
    // Text without leading digits reads as 0, not as absent, so "width=abc" asks for a width of 0.
    const long read = std::wcstol(value.c_str(), nullptr, 10);
    if (read < 0) {
        return std::nullopt;
    }
    return static_cast<int>(read > INT_MAX ? INT_MAX : read);
}

bool Yes(const std::wstring& value)
{
    return value == L"yes" || value == L"true" || value == L"1";
}

}  // namespace

WindowFeatures WindowFeatures::Read(const std::wstring& features, int screenWidth, int screenHeight)
{
    WindowFeatures read;
    read.rect = win32::RECT{static_cast<int>(screenWidth * 0.05), static_cast<int>(screenHeight * 0.05),
                            static_cast<int>(screenWidth * 0.95), static_cast<int>(screenHeight * 0.95)};
    std::optional<int> left;
    std::optional<int> top;
    std::optional<int> width;
    std::optional<int> height;
    for (const std::wstring& part : Split(features, L',')) {
        const std::vector<std::wstring> pair = Split(part, L'=');
        if (pair.size() != 2) {
            continue;
        }
        const std::wstring& key = pair[0];
        const std::wstring& value = pair[1];
        if (key == L"left") {
            // A repeated key overrides the earlier one, even with nothing: "left=10,left=-5"
            // leaves left unset.
            left = Number(value);
        } else if (key == L"top") {
            top = Number(value);
        } else if (key == L"width") {
            width = Number(value);
        } else if (key == L"height") {
            height = Number(value);
        } else if (key == L"resizable") {
            read.resizable = Yes(value);
        } else if (key == L"maxmized") {
            read.maximized = Yes(value);
        }
    }
    win32::RECT& rect = read.rect;
    if (left) {
        rect.left = *left;
    }
    if (top) {
        rect.top = *top;
    }
    // Needs the final left edge, as the right one is measured from it. With left=10 alone on a
    // 1920 wide screen, right stays at 1824.
    if (width) {
        rect.right = rect.left + *width;
    }
    if (height) {
        rect.bottom = rect.top + *height;
    }
    // Centring comes after sizing because it keeps the span: width=400 alone on a 1920 wide screen
    // gives 96 to 496, then 760 to 1160.
    if (!left) {
        const long span = rect.right - rect.left;
        rect.left = (screenWidth - span) / 2;
        rect.right = rect.left + span;
    }
    if (!top) {
        const long span = rect.bottom - rect.top;
        rect.top = (screenHeight - span) / 2;
        rect.bottom = rect.top + span;
    }
    return read;
}
