#pragma once
// The installed login page drawn by the program's render tool, and the pixels of one of its fields in
// the frames, for the tests that compare a field's look across steps.

#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tools/common/RenderTool.h"

#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A field's pixels, row by row, in one frame.
using FieldPixels = std::vector<Rgb>;

// How many pixels differ between two frames of the field.
int Differing(const FieldPixels& one, const FieldPixels& other);

// The field's pixels in the frame.
FieldPixels FieldPixelsIn(const PngImage& frame, const Rect& field);

// The folder beside the test program that keeps the drawn frames for a look.
std::filesystem::path LoginDrawings();

// The arguments that draw the login page of the program folder's resources at the login window's size
// into png, offscreen or in an X window.
tools::RenderArguments LoginPageArguments(const std::filesystem::path& resources, const std::filesystem::path& png,
                                          bool window);

}  // namespace norvane::tessel::test
