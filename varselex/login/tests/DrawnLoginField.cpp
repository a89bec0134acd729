/*
 * Prepares drawings of the login page for the render tool and compares one field between them. A
 * test draws the page with LoginPageArguments, cuts the field out of each frame with
 * FieldPixelsIn, and counts the changed pixels with Differing. The comparison goes by position in
 * the list, so both cuts need a rectangle of the same size.
 */
#include "varselex/login/tests/DrawnLoginField.h"

#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::test {

int Differing(const FieldPixels& one, const FieldPixels& other)
{
    int count = 0;
    // The comparison ends with the shorter list; pixels that just one of them has are not counted.
    for (std::size_t index = 0; index < one.size() && index < other.size(); ++index) {
        count += one[index] == other[index] ? 0 : 1;
    }
    return count;
}

// Edges are cut down to whole pixels, and the right and bottom ones are excluded: a field from
// 10.6 to 13.2 gives columns 10, 11 and 12.
FieldPixels FieldPixelsIn(const PngImage& frame, const Rect& field)
{
    FieldPixels pixels;
    for (int y = static_cast<int>(field.top); y < static_cast<int>(field.bottom); ++y) {
        for (int x = static_cast<int>(field.left); x < static_cast<int>(field.right); ++x) {
            pixels.push_back(frame.At(x, y));
        }
    }
    return pixels;
}

std::filesystem::path LoginDrawings()
{
    const std::filesystem::path drawings = std::filesystem::path(Utility::ConvertString(Utility::GetBaseUrl())) / "login-drawn";
    // An existing folder is no error here, so each test may ask for it.
    std::filesystem::create_directories(drawings);
    return drawings;
}

tools::RenderArguments LoginPageArguments(const std::filesystem::path& resources, const std::filesystem::path& png,
                                          bool window)
{
    tools::RenderArguments arguments;
    arguments.root = resources;
    arguments.url = L"/client/login.html";
    arguments.width = 682;
    arguments.height = 452;
    arguments.png = png;
    arguments.window = window;
    return arguments;
}

}  // namespace norvane::tessel::test
