#pragma once

#include <array>
#include <vector>

#include "PathData.h"

namespace norvane::graphics {

// A join's outline between cairo's bevel and the line across the miter at the limit.
using MiterPiece = std::array<Point, 5>;

// Cairo bevels a miter join that passes the limit; the platform instead cuts the miter off at miterLimit
// half widths from the corner. These are the pieces that turn cairo's bevels into such cut miters, for the
// corners of the figures that the dash pattern (in user units, empty for solid lines) draws.
std::vector<MiterPiece> CutMiterPieces(const std::vector<Figure>& figures, double width, double miterLimit,
                                       const std::vector<double>& dashes, double dashOffset);

}  // namespace norvane::graphics
