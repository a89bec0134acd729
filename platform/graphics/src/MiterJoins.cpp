/*
 * Computes the shapes that fill a join whose miter exceeds the limit, where cairo itself falls
 * back to a bevel: the miter is cut off at the limit instead of dropped. Each figure is first
 * reduced to pieces with a length and end directions. Neighbouring pieces are then checked at
 * their shared corner, skipping corners that fall in a dash gap, and CutMiter builds the polygon
 * from the two directions.
 */
#include "MiterJoins.h"

#include <cmath>
#include <numeric>
#include <optional>

namespace norvane::graphics {
namespace {

struct Vec {
  double x = 0;
  double y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
// The vector must not be zero; callers test the length or the turn first.
Vec Unit(Vec a) { return a * (1 / Length(a)); }
Vec ToVec(Point p) { return {p.x, p.y}; }
Point ToPoint(Vec v) { return {float(v.x), float(v.y)}; }

constexpr double kDegenerate = 1e-9;

// A segment that is not a point: its directions at both ends, its end and its length.
struct Piece {
  Vec startDirection;
  Vec endDirection;
  Vec end;
  double length = 0;
};

// A control point lying on its endpoint gives no direction, so the next candidate, further along
// the curve, is tried.
std::optional<Vec> FirstDirection(std::initializer_list<Vec> candidates) {
  for (Vec v : candidates) {
    if (Length(v) > kDegenerate) return Unit(v);
  }
  return std::nullopt;
}

// Adds up 16 chords, which comes out slightly short on a curved segment; it serves to place later
// corners in the dash pattern.
double CubicLength(Vec p0, Vec c1, Vec c2, Vec p3) {
  constexpr int kSteps = 16;
  double length = 0;
  Vec previous = p0;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = double(i) / kSteps;
    const double u = 1 - t;
    const Vec point = p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
    length += Length(point - previous);
    previous = point;
  }
  return length;
}

std::vector<Piece> PiecesOf(const Figure& figure) {
  std::vector<Piece> pieces;
  Vec current = ToVec(figure.start);
  auto addLine = [&](Vec end) {
    const Vec d = end - current;
    if (Length(d) > kDegenerate) pieces.push_back({Unit(d), Unit(d), end, Length(d)});
    current = end;
  };
  for (const Segment& segment : figure.segments) {
    const Vec end = ToVec(segment.end);
    if (!segment.cubic) {
      addLine(end);
      continue;
    }
    const Vec c1 = ToVec(segment.c1);
    const Vec c2 = ToVec(segment.c2);
    const auto start = FirstDirection({c1 - current, c2 - current, end - current});
    const auto finish = FirstDirection({end - c2, end - c1, end - current});
    if (start && finish) pieces.push_back({*start, *finish, end, CubicLength(current, c1, c2, end)});
    current = end;
  }
  // Adds the closing edge, or nothing when the last segment already ends at the start.
  if (figure.closed) addLine(ToVec(figure.start));
  return pieces;
}

// Whether the dash pattern draws at the given distance along a figure.
bool DashOn(const std::vector<double>& dashes, double offset, double distance) {
  if (dashes.empty()) return true;
  std::vector<double> pattern = dashes;
  // An odd pattern alternates on and off across its repetitions.
  if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), dashes.begin(), dashes.end());
  const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0);
  // With dashes {3}, the pattern is {3, 3} and the period 6. Distance 4 passes the first entry and
  // lands in the second, which is off; distance 7 wraps to 1, which is on.
  double position = std::fmod(offset + distance, period);
  if (position < 0) position += period;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (position < pattern[i]) return i % 2 == 0;
    position -= pattern[i];
  }
  // Reached when a pattern of zeros makes the position NaN, or when rounding leaves a remainder;
  // the dash then counts as drawn.
  return true;
}

// Returns nothing when cairo draws the miter itself. For a right angle the dot product is 0, so
// the test is 2 <= limit * limit: a limit of 2 leaves the join to cairo, a limit of 1 gives a
// piece.
std::optional<MiterPiece> CutMiter(Vec corner, Vec in, Vec out, double halfWidth, double limit) {
  const double turn = Cross(in, out);
  // Going straight on or doubling back leaves no outer side to fill, and doubling back would make
  // the sum of the normals zero.
  if (std::fabs(turn) < kDegenerate) return std::nullopt;
  // Cairo keeps the miter while 1 / sin(half the corner angle) stays within the limit.
  if (2 <= limit * limit * (1 + Dot(in, out))) return std::nullopt;
  auto outside = [turn](Vec d) { return turn > 0 ? Vec{d.y, -d.x} : Vec{-d.y, d.x}; };
  const Vec normalIn = outside(in);
  const Vec normalOut = outside(out);
  const Vec bisector = Unit(normalIn + normalOut);
  const double cut = limit * halfWidth;
  const Vec a = corner + normalIn * halfWidth;
  const Vec b = corner + normalOut * halfWidth;
  // Follows the outer edge until its distance from the corner, measured along the bisector, equals
  // cut. With in (1, 0), out (0, 1), half width 1 and limit 1, the edge runs 0.414 past a, to
  // (0.414, -1) from the corner.
  const Vec alongIn = a + in * ((cut - halfWidth * Dot(normalIn, bisector)) / Dot(in, bisector));
  const Vec alongOut = b - out * ((cut - halfWidth * Dot(normalOut, bisector)) / -Dot(out, bisector));
  return MiterPiece{ToPoint(corner), ToPoint(a), ToPoint(alongIn), ToPoint(alongOut), ToPoint(b)};
}

}  // namespace

std::vector<MiterPiece> CutMiterPieces(const std::vector<Figure>& figures, double width, double miterLimit,
                                       const std::vector<double>& dashes, double dashOffset) {
  std::vector<MiterPiece> result;
  const double halfWidth = width / 2;
  for (const Figure& figure : figures) {
    const auto pieces = PiecesOf(figure);
    double distance = 0;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      distance += pieces[i].length;
      // No join is drawn where the dash pattern is off at the corner.
      if (!DashOn(dashes, dashOffset, distance)) continue;
      if (auto piece =
              CutMiter(pieces[i].end, pieces[i].endDirection, pieces[i + 1].startDirection, halfWidth, miterLimit)) {
        result.push_back(*piece);
      }
    }
    if (figure.closed && pieces.size() >= 2) {
      distance += pieces.back().length;
      // The closing corner is both the end of the figure and its start, so the dash pattern has to
      // be on at both distances for the stroke to join there.
      if (DashOn(dashes, dashOffset, distance) && DashOn(dashes, dashOffset, 0)) {
        if (auto piece = CutMiter(pieces.back().end, pieces.back().endDirection, pieces.front().startDirection,
                                  halfWidth, miterLimit)) {
          result.push_back(*piece);
        }
      }
    }
  }
  return result;
}

}  // namespace norvane::graphics
