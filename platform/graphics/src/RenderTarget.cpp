/*
 * Draws shapes, text, bitmaps and shadows with cairo onto an image surface, in frames that run
 * from BeginDraw to EndDraw. The calls that draw these load the stored transform into cairo and
 * unite the area they touch into one dirty box. EndDraw hands that box, or the whole target when
 * showAll is set, to Present. Pushed clips and layers are held twice, as cairo_save levels and as
 * entries in clips, and the two must grow and shrink together. A mismatched pop or an unclosed
 * push does not stop the frame; EndDraw reports it as misuse.
 */
#include "norvane/graphics/RenderTarget.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "DeviceState.h"
#include "Internal.h"
#include "MiterJoins.h"
#include "ShadowMask.h"
#include "TextSetup.h"

namespace norvane::graphics {
namespace {

// One open push. The flag tells a layer from an axis-aligned clip, so that a pop of the wrong kind
// is noticed. The bounds are in target pixels and already cut to the enclosing clips; for a layer
// they are the box around the mask, not its outline.
struct Clip {
  bool layer = false;
  Box bounds;
};

void SetColor(cairo_t* cr, const Color& color) {
  cairo_set_source_rgba(cr, ColorChannel(color.r), ColorChannel(color.g), ColorChannel(color.b), ColorChannel(color.a));
}

// A rectangle without area leaves nothing to draw on until the caller's cairo_save is restored.
// The old path has to go first, because cairo_clip would take it in as well.
void ClipEverything(cairo_t* cr) {
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_clip(cr);
}

// Flat shares the final return with values outside the enumeration, so the result is a valid cairo
// cap whatever comes in.
cairo_line_cap_t CairoCap(CapStyle cap) {
  switch (cap) {
    case CapStyle::square: return CAIRO_LINE_CAP_SQUARE;
    case CapStyle::round: return CAIRO_LINE_CAP_ROUND;
    case CapStyle::flat: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t CairoJoin(LineJoin join) {
  switch (join) {
    case LineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

// The dash pattern in user units; empty (solid) when an entry is negative or not finite, or when all
// entries come to zero, which cairo would refuse.
std::vector<double> UserDashes(const StrokeStyle& style, double width) {
  std::vector<double> dashes;
  bool drawsGaps = false;
  for (float dash : style.dashes) {
    // Dash entries count in stroke widths: entries 2 and 1 at width 3 become 6 and 3 user units.
    const double length = double(dash) * width;
    if (!std::isfinite(length) || dash < 0) return {};
    drawsGaps = drawsGaps || length > 0;
    dashes.push_back(length);
  }
  return drawsGaps ? dashes : std::vector<double>{};
}

// NaN needs its own test because std::clamp would hand it back unchanged. An infinite limit ends
// at 1e6, which keeps the reach computed from it in DrawGeometry finite.
double MiterLimit(float limit) {
  if (std::isnan(limit)) return 1;
  return std::clamp(double(limit), 1.0, 1e6);
}

}  // namespace

struct RenderTarget::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PixelSize size;
  Matrix transform;
  // The device epoch this target was made in. Once DeviceEpoch() differs, BeginDraw refuses and
  // EndDraw answers targetLost.
  std::uint64_t epoch = DeviceEpoch();
  bool drawing = false;
  // Set by a mismatched pop and cleared by BeginDraw; EndDraw turns it into its result.
  bool misuse = false;
  // Makes the next successful EndDraw present the whole target instead of the dirty box: true for
  // a new target and after Resize.
  bool showAll = true;
  std::vector<Clip> clips;
  // Union of the areas drawn in this frame, in target pixels, cut to the clip and the target by
  // MarkDirty.
  Box dirty;

  ~Impl() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  // The transform has to be invertible because ToUser divides by its determinant and cairo puts a
  // context given a singular matrix into an error state.
  bool CanDraw() const { return drawing && transform.IsInvertible(); }
  Box Bounds() const { return {0, 0, double(size.width), double(size.height)}; }
  // The target grown by a pixel, which antialiasing at its edges may touch.
  Box DeviceReach() const { return {-1, -1, double(size.width) + 1, double(size.height) + 1}; }

  // The box in user space around everything that can show on the target, grown by reach user units. Cairo
  // holds device coordinates in 24.8 fixed point, which wraps past 2^23 pixels, so shapes are cut to it
  // before cairo sees them.
  Box UserReach(double reach) const {
    const Box box = ToUser(DeviceReach());
    return {box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach};
  }

  // Box in user space around a box on the target; the transform is invertible.
  Box ToUser(const Box& device) const {
    // Computed in double, since the difference of two float products could lose its significant
    // digits.
    const double determinant = double(transform.m11) * transform.m22 - double(transform.m12) * transform.m21;
    // Starts reversed and infinite, so the first corner sets all four sides. The four corners are
    // needed because under a rotation or skew a different one can be the extreme on each side.
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (auto [x, y] : std::array<std::array<double, 2>, 4>{
             {{device.x0, device.y0}, {device.x1, device.y0}, {device.x0, device.y1}, {device.x1, device.y1}}}) {
      // Inverse of the mapping in ToDevice. With m11 and m22 at 2, no skew and dx 10, target x 30
      // gives 2 * 20 / 4 = 10.
      const double ux = (transform.m22 * (x - transform.dx) - transform.m21 * (y - transform.dy)) / determinant;
      const double uy = (transform.m11 * (y - transform.dy) - transform.m12 * (x - transform.dx)) / determinant;
      box = {std::min(box.x0, ux), std::min(box.y0, uy), std::max(box.x1, ux), std::max(box.y1, uy)};
    }
    return box;
  }

  // A rectangle geometry reaching past UserReach(reach) as its part inside, whose new sides lie where
  // nothing drawn along them shows; no figure when no part is left. Any other geometry as it is.
  const Geometry::Impl& Reachable(const Geometry::Impl& geometry, double reach, Geometry::Impl& cut) const {
    if (!geometry.rectangle) return geometry;
    const Box& whole = *geometry.rectangle;
    const Box limit = UserReach(reach);
    if (whole.x0 >= limit.x0 && whole.y0 >= limit.y0 && whole.x1 <= limit.x1 && whole.y1 <= limit.y1) {
      return geometry;
    }
    const Box part = whole.Intersect(limit);
    cut.figures.clear();
    // A part of zero width or height is kept, because a rectangle flattened to a line can still
    // show when stroked.
    if (part.x0 > part.x1 || part.y0 > part.y1) return cut;
    const float x0 = float(part.x0), y0 = float(part.y0), x1 = float(part.x1), y1 = float(part.y1);
    cut.figures.push_back(
        {{x0, y0}, {{false, {}, {}, {x1, y0}}, {false, {}, {}, {x1, y1}}, {false, {}, {}, {x0, y1}}}, true});
    return cut;
  }
  // The last entry is enough, as PushClip has cut it to the ones below.
  Box ClipBounds() const { return clips.empty() ? Bounds() : clips.back().bounds; }

  // SetTransform does not touch cairo, and other methods leave the identity matrix behind, so this
  // must run before path points, sources or line widths that are given in user units.
  void ApplyTransform() {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy);
    cairo_set_matrix(cr, &matrix);
  }

  // Box on the target around a box in user space.
  Box ToDevice(const Box& user) const {
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (auto [x, y] : std::array<std::array<double, 2>, 4>{
             {{user.x0, user.y0}, {user.x1, user.y0}, {user.x0, user.y1}, {user.x1, user.y1}}}) {
      const double tx = x * transform.m11 + y * transform.m21 + transform.dx;
      const double ty = x * transform.m12 + y * transform.m22 + transform.dy;
      box = {std::min(box.x0, tx), std::min(box.y0, ty), std::max(box.x1, tx), std::max(box.y1, ty)};
    }
    return box;
  }

  void MarkDirty(const Box& device) { dirty = dirty.Unite(device.Intersect(ClipBounds()).Intersect(Bounds())); }

  // Extents of cairo's current path in user space, without stroke width or clip. Call it before a
  // fill, stroke or clip, which use up the path, and under the matrix that the path was built
  // with.
  Box PathBounds() const {
    Box box;
    cairo_path_extents(cr, &box.x0, &box.y0, &box.x1, &box.y1);
    return box;
  }

  // Replaces cairo's current path rather than adding to it. Points go through the matrix in force
  // at this moment, so ApplyTransform comes first.
  void AppendPath(const Geometry::Impl& geometry) {
    cairo_new_path(cr);
    for (const Figure& figure : geometry.figures) {
      cairo_move_to(cr, figure.start.x, figure.start.y);
      for (const Segment& segment : figure.segments) {
        if (segment.cubic) {
          cairo_curve_to(cr, segment.c1.x, segment.c1.y, segment.c2.x, segment.c2.y, segment.end.x, segment.end.y);
        } else {
          cairo_line_to(cr, segment.end.x, segment.end.y);
        }
      }
      if (figure.closed) cairo_close_path(cr);
    }
  }

  // Goes with a cairo_save that the caller has already made; PopClip restores one level for each
  // entry.
  void PushClip(bool layer, const Box& bounds) { clips.push_back({layer, bounds.Intersect(ClipBounds())}); }

  void PopClip(bool layer) {
    if (!drawing) return;
    // A pop of the wrong kind leaves both stacks as they are, so the open clip stays in force and
    // a later matching pop still works.
    if (clips.empty() || clips.back().layer != layer) {
      misuse = true;
      return;
    }
    cairo_restore(cr);
    clips.pop_back();
  }

  void StrokeWithCutMiters(const Geometry::Impl& geometry, const std::vector<MiterPiece>& pieces,
                           cairo_pattern_t* paint, const Box& device) {
    // Cairo's stroke and the pieces make one coverage mask, so overlaps do not paint twice.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, std::floor(device.x0), std::floor(device.y0), std::ceil(device.x1) - std::floor(device.x0),
                    std::ceil(device.y1) - std::floor(device.y0));
    cairo_clip(cr);
    // Path points, line width and paint are in user units, and cairo ties a source to the matrix
    // in force when it is set.
    ApplyTransform();
    // The group inherits the line settings made by DrawGeometry. Opaque black in it stands for
    // full coverage; the real paint comes in with cairo_mask.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    AppendPath(geometry);
    cairo_stroke(cr);
    for (const MiterPiece& piece : pieces) {
      cairo_move_to(cr, piece[0].x, piece[0].y);
      for (std::size_t i = 1; i < piece.size(); ++i) cairo_line_to(cr, piece[i].x, piece[i].y);
      cairo_close_path(cr);
    }
    // Under the even-odd rule an area shared by two pieces would come out empty.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    // Set after the group is popped, since cairo_pop_group brings back the source from before the
    // push.
    cairo_set_source(cr, paint);
    cairo_mask(cr, coverage);
    cairo_pattern_destroy(coverage);
    cairo_restore(cr);
  }
};

bool IsValidTargetSize(PixelSize size) {
  constexpr int kLargestSide = 32767;
  return size.width >= 0 && size.height >= 0 && size.width <= kLargestSide && size.height <= kLargestSide;
}

cairo_surface_t* Access::Surface(const RenderTarget& target) { return target.impl_->surface; }

// Ends a frame without Present and without a result. The saved levels are unwound so that the next
// frame starts unclipped, and UnlockPixels answers the LockPixels of BeginDraw. Does nothing
// outside a frame.
void Access::AbandonFrame(RenderTarget& target) {
  RenderTarget::Impl& state = *target.impl_;
  if (!state.drawing) return;
  while (!state.clips.empty()) {
    cairo_restore(state.cr);
    state.clips.pop_back();
  }
  state.drawing = false;
  target.UnlockPixels();
}

// When cairo fails here it returns objects in an error state, not null pointers.
RenderTarget::RenderTarget(PixelSize size) : impl_(std::make_unique<Impl>()) {
  impl_->size = size;
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  impl_->cr = cairo_create(impl_->surface);
}

RenderTarget::~RenderTarget() = default;

PixelSize RenderTarget::GetPixelSize() const { return impl_->size; }

bool RenderTarget::Resize(PixelSize size) {
  Impl& state = *impl_;
  // Refused during a frame, because the open clips live in the context that would be replaced.
  if (state.drawing || !IsValidTargetSize(size)) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  // The new surface is checked before the target changes, so a failure leaves the old size and
  // picture in place.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  LockPixels();
  // The old picture lands at the top left at its own size. The source operator copies its alpha as
  // it is, and what lies beyond the old picture stays transparent.
  cairo_set_source_surface(cr, state.surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // After the swap the locals hold the old surface and context, which the calls below release.
  std::swap(state.surface, surface);
  std::swap(state.cr, cr);
  state.size = size;
  state.showAll = true;
  UnlockPixels();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return true;
}

// A refusal changes nothing, not even the state of a frame already open. The transform carries
// over from the previous frame; misuse and the dirty box start afresh.
bool RenderTarget::BeginDraw() {
  Impl& state = *impl_;
  if (state.drawing || !DeviceAvailable() || state.epoch != DeviceEpoch() || IsLost()) return false;
  LockPixels();
  state.drawing = true;
  state.misuse = false;
  state.dirty = {};
  return true;
}

EndDrawResult RenderTarget::EndDraw() {
  Impl& state = *impl_;
  if (!state.drawing) {
    // A lost target outranks misuse, here and at the end of a frame.
    return state.epoch != DeviceEpoch() || IsLost() ? EndDrawResult::targetLost : EndDrawResult::misuse;
  }
  // Pushes left open count as misuse and are unwound, or their clips would limit the next frame.
  bool misuse = state.misuse || !state.clips.empty();
  while (!state.clips.empty()) {
    cairo_restore(state.cr);
    state.clips.pop_back();
  }
  // A cairo context in an error state ignores further drawing and cannot be reset, so a new one
  // takes its place on the same surface.
  if (cairo_status(state.cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(state.cr);
    state.cr = cairo_create(state.surface);
    misuse = true;
  }
  // Cairo must finish pending drawing before the pixels are read by other means.
  cairo_surface_flush(state.surface);
  state.drawing = false;
  const bool lost = state.epoch != DeviceEpoch() || IsLost();
  if (!lost) {
    const Box area = state.showAll ? state.Bounds() : state.dirty;
    if (!area.IsEmpty()) {
      // Rounded outwards, so partly covered pixels are presented too: 2.3 to 5.1 becomes x 2 with
      // width 4.
      const int x0 = int(std::floor(area.x0));
      const int y0 = int(std::floor(area.y0));
      Present(x0, y0, int(std::ceil(area.x1)) - x0, int(std::ceil(area.y1)) - y0);
    }
    // Not reached when the target is lost, so the request to show everything stays.
    state.showAll = false;
  }
  state.dirty = {};
  UnlockPixels();
  if (lost) return EndDrawResult::targetLost;
  return misuse ? EndDrawResult::misuse : EndDrawResult::ok;
}

void RenderTarget::SetTransform(const Matrix& transform) { impl_->transform = transform; }

Matrix RenderTarget::GetTransform() const { return impl_->transform; }

// Box in user space around the part of the target that the current clip leaves open; under a
// rotation it also takes in points that do not show. Outside a frame, with a singular transform or
// with an empty clip it is the reversed rectangle 0, 0, -1, -1.
Rect RenderTarget::GetVisibleBounds() const {
  const Impl& state = *impl_;
  const Box device = state.ClipBounds().Intersect(state.Bounds());
  if (!state.CanDraw() || device.IsEmpty()) return {0, 0, -1, -1};
  const Box user = state.ToUser(device);
  return {float(user.x0), float(user.y0), float(user.x1), float(user.y1)};
}

void RenderTarget::Clear(const Color& color) {
  Impl& state = *impl_;
  // Only an open frame is needed: one colour over the whole clip does not depend on the transform.
  if (!state.drawing) return;
  cairo_save(state.cr);
  cairo_identity_matrix(state.cr);
  // Replaces the pixels instead of blending, so a transparent colour erases. The clip still holds.
  cairo_set_operator(state.cr, CAIRO_OPERATOR_SOURCE);
  SetColor(state.cr, color);
  cairo_paint(state.cr);
  cairo_restore(state.cr);
  state.MarkDirty(state.ClipBounds());
}

void RenderTarget::FillGeometry(const Geometry& geometry, const Brush& brush) {
  Impl& state = *impl_;
  if (!state.CanDraw() || !geometry.IsUsable()) return;
  cairo_t* cr = state.cr;
  Geometry::Impl cut;
  state.ApplyTransform();
  // Reach 0 is enough because a fill does not extend past its path.
  state.AppendPath(state.Reachable(Access::Of(geometry), 0, cut));
  // Measured before cairo_fill, which uses up the path.
  state.MarkDirty(state.ToDevice(state.PathBounds()));
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source(cr, Access::Of(brush).pattern);
  cairo_fill(cr);
}

void RenderTarget::DrawGeometry(const Geometry& geometry, const Brush& brush, float strokeWidth,
                                const StrokeStyle& style) {
  Impl& state = *impl_;
  if (!state.CanDraw() || !geometry.IsUsable() || !std::isfinite(strokeWidth) || !(strokeWidth > 0)) return;
  cairo_t* cr = state.cr;
  const double width = strokeWidth;
  const double limit = MiterLimit(style.miterLimit);
  const std::vector<double> dashes = UserDashes(style, width);
  // Like the dashes, the offset counts in stroke widths; one that is not finite becomes 0.
  const double offset = std::isfinite(double(style.dashOffset) * width) ? double(style.dashOffset) * width : 0;
  state.ApplyTransform();
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CairoCap(style.cap));
  cairo_set_line_join(cr, CairoJoin(style.join));
  cairo_set_miter_limit(cr, limit);
  // Must be set for solid lines too, since the context keeps the dashes of an earlier stroke. A
  // count of 0 turns dashing off.
  cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), int(dashes.size()), dashes.empty() ? 0 : offset);
  // Farthest a stroke gets from its path. The corner of a square cap lies half a width along and
  // half a width across, hence the root of 2; a miter can go as far as the limit. Width 4 gives 20
  // for miters with limit 10, and about 2.83 for bevels.
  const double reach = width / 2 * std::max(style.join == LineJoin::miter ? limit : 1.0, std::sqrt(2.0));
  Geometry::Impl cut;
  const Geometry::Impl& shape = state.Reachable(Access::Of(geometry), reach, cut);
  state.AppendPath(shape);
  // The extents leave the stroke out, so the box grows by reach before it is mapped to the target.
  Box bounds = state.PathBounds();
  bounds = {bounds.x0 - reach, bounds.y0 - reach, bounds.x1 + reach, bounds.y1 + reach};
  const Box device = state.ToDevice(bounds).Intersect(state.ClipBounds()).Intersect(state.Bounds());
  state.MarkDirty(device);
  cairo_pattern_t* paint = Access::Of(brush).pattern;
  // Built from the cut shape, the same one that is stroked, so that the corners match.
  const auto pieces = style.join == LineJoin::miter
                          ? CutMiterPieces(shape.figures, width, limit, dashes, offset)
                          : std::vector<MiterPiece>{};
  if (pieces.empty()) {
    cairo_set_source(cr, paint);
    cairo_stroke(cr);
  } else if (!device.IsEmpty()) {
    state.StrokeWithCutMiters(shape, pieces, paint, device);
  }
  // A stroke with pieces that lies outside the clip or the target takes neither branch, and its
  // path would stay in the context.
  cairo_new_path(cr);
}

// Takes the sides in either order. NaN, a rectangle without area or a singular transform closes
// the clip completely, yet is still pushed, so the caller's pop finds its entry.
void RenderTarget::PushAxisAlignedClip(const Rect& rect) {
  Impl& state = *impl_;
  if (!state.drawing) return;
  cairo_t* cr = state.cr;
  cairo_save(cr);
  Box box;
  if (state.transform.IsInvertible() && !HasNaN(rect)) {
    Box user{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
             std::max(rect.top, rect.bottom)};
    // An infinite side has no image on the target; the part that can show has.
    if (!IsFinite(rect)) user = user.Intersect(state.UserReach(0));
    // Tested before ToDevice, which would turn a reversed 5..2 into a real 2..5.
    if (!user.IsEmpty()) box = state.ToDevice(user).Intersect(state.DeviceReach());
  }
  if (box.IsEmpty()) {
    ClipEverything(cr);
  } else {
    // The box is in target pixels. A rotated rectangle therefore clips to the upright box around
    // it.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
  }
  state.PushClip(false, box);
}

void RenderTarget::PopAxisAlignedClip() { impl_->PopClip(false); }

// Clips to the mask's outline and lets later drawing go straight to the target. A mask that is not
// usable, or a singular transform, hides everything until PopLayer.
void RenderTarget::PushLayer(const Geometry& mask) {
  Impl& state = *impl_;
  if (!state.drawing) return;
  cairo_t* cr = state.cr;
  cairo_save(cr);
  Box box;
  if (state.transform.IsInvertible() && mask.IsUsable()) {
    Geometry::Impl cut;
    state.ApplyTransform();
    state.AppendPath(state.Reachable(Access::Of(mask), 0, cut));
    // Taken before cairo_clip uses up the path.
    box = state.ToDevice(state.PathBounds());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
  } else {
    ClipEverything(cr);
  }
  state.PushClip(true, box);
}

void RenderTarget::PopLayer() { impl_->PopClip(true); }

void RenderTarget::DrawShadow(const Rect& whole, float blurStandardDeviation, const Color& color) {
  Impl& state = *impl_;
  // Infinite sides are let through, since the cut to UserReach below makes them finite.
  if (!state.CanDraw() || HasNaN(whole) || !std::isfinite(blurStandardDeviation)) return;
  if (!(whole.Width() > 0 && whole.Height() > 0)) return;
  const double sigma = std::max(0.0f, blurStandardDeviation);
  // The blur reaches three deviations: past them the rectangle's part leaves no trace on the target.
  const Box part = Box{whole.left, whole.top, whole.right, whole.bottom}.Intersect(state.UserReach(3 * sigma));
  if (part.IsEmpty()) return;
  const Rect rect{float(part.x0), float(part.y0), float(part.x1), float(part.y1)};
  const double width = rect.Width();
  const double height = rect.Height();
  // Rounding to float can leave a very thin part without width or height.
  if (!(width > 0 && height > 0)) return;
  cairo_t* cr = state.cr;
  const Matrix& m = state.transform;
  // Target pixels per user unit, as the root of the area scale: factors 2 and 8 give 4.
  const double scale = std::sqrt(std::fabs(double(m.m11) * m.m22 - double(m.m12) * m.m21));
  state.ApplyTransform();
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  SetColor(cr, color);
  state.MarkDirty(
      state.ToDevice({rect.left - 3 * sigma, rect.top - 3 * sigma, rect.right + 3 * sigma, rect.bottom + 3 * sigma}));
  // A blur below half a pixel is drawn as a sharp rectangle: sigma 0.2 at scale 2 is 0.4 pixels.
  // This also keeps sigma 0 away from MakeShadowMask, which divides by it.
  if (sigma * scale < 0.5) {
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, width, height);
    cairo_fill(cr);
    return;
  }
  const ShadowMask mask = MakeShadowMask(width, height, sigma, scale);
  if (mask.surface == nullptr) return;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.surface);
  cairo_matrix_t toMask;
  // Maps user space to mask pixels. With left 10, sigma 2 and mask scale 1 the origin is -6, so x
  // 4 falls on mask x 0.
  cairo_matrix_init(&toMask, mask.scale, 0, 0, mask.scale, -(rect.left + mask.origin) * mask.scale,
                    -(rect.top + mask.origin) * mask.scale);
  cairo_pattern_set_matrix(pattern, &toMask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_mask(cr, pattern);
  // The pattern holds its own reference to the mask, so both have to be released.
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(mask.surface);
}

// Builds a layout for this one call. Alignment works within the rectangle, and the text is not
// clipped to it.
void RenderTarget::DrawText(std::wstring_view text, const TextFormat& format, const Rect& layoutRect,
                            const Brush& brush) {
  if (!impl_->CanDraw() || !IsFinite(layoutRect)) return;
  const auto layout = MakeTextLayout(text, format, layoutRect.Width(), layoutRect.Height());
  DrawTextLayout({layoutRect.left, layoutRect.top}, *layout, brush);
}

void RenderTarget::DrawTextLayout(Point origin, const TextLayout& layout, const Brush& brush) {
  Impl& state = *impl_;
  if (!state.CanDraw() || !IsFinite(origin)) return;
  cairo_t* cr = state.cr;
  const TextLayout::Impl& text = Access::Of(layout);
  state.ApplyTransform();
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source(cr, Access::Of(brush).pattern);
  for (const LaidOutLine& line : text.lines) {
    // Pango draws a line with the left end of its baseline at the current point, which is why the
    // stored position is a baseline and not a top edge.
    cairo_move_to(cr, origin.x + line.x, origin.y + line.baseline);
    pango_cairo_show_layout_line(cr, line.line);
  }
  cairo_new_path(cr);
  // A pixel of slack for antialiasing at the ink's edges.
  state.MarkDirty(state.ToDevice({origin.x + text.ink.x0 - 1, origin.y + text.ink.y0 - 1, origin.x + text.ink.x1 + 1,
                                  origin.y + text.ink.y1 + 1}));
}

void RenderTarget::DrawBitmap(const Bitmap& bitmap, const Rect& destination, float opacity,
                              const std::optional<Rect>& source) {
  Impl& state = *impl_;
  if (!state.CanDraw() || !IsFinite(destination) || !std::isfinite(opacity)) return;
  const double alpha = std::clamp(double(opacity), 0.0, 1.0);
  const double bitmapWidth = bitmap.Width();
  const double bitmapHeight = bitmap.Height();
  const Rect part = source.value_or(Rect{0, 0, float(bitmapWidth), float(bitmapHeight)});
  if (!IsFinite(part) || !(part.Width() > 0 && part.Height() > 0) ||
      !(destination.Width() > 0 && destination.Height() > 0) || alpha == 0) {
    return;
  }
  // A source reaching past the bitmap draws only its part on the bitmap, where it would have landed.
  const double sx0 = std::max(double(part.left), 0.0);
  const double sy0 = std::max(double(part.top), 0.0);
  const double sx1 = std::min(double(part.right), bitmapWidth);
  const double sy1 = std::min(double(part.bottom), bitmapHeight);
  // A source that misses the bitmap draws nothing.
  if (!(sx0 < sx1 && sy0 < sy1)) return;
  // Destination units per source pixel, from the source as asked for, not as cut. Source 0..20 of
  // a bitmap 10 wide, drawn to 100..140, gives 2, so the bitmap fills 100..120.
  const double kx = destination.Width() / double(part.Width());
  const double ky = destination.Height() / double(part.Height());
  const double dx0 = destination.left + (sx0 - part.left) * kx;
  const double dy0 = destination.top + (sy0 - part.top) * ky;
  const double dx1 = destination.left + (sx1 - part.left) * kx;
  const double dy1 = destination.top + (sy1 - part.top) * ky;

  // Smoothing samples only pixels of the source part: the part, widened to whole pixels, is its own surface.
  const double px0 = std::floor(sx0);
  const double py0 = std::floor(sy0);
  cairo_surface_t* pixels = cairo_surface_create_for_rectangle(Access::Of(bitmap).surface, px0, py0,
                                                               std::ceil(sx1) - px0, std::ceil(sy1) - py0);
  cairo_t* cr = state.cr;
  state.ApplyTransform();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
  // The pattern keeps its own reference.
  cairo_surface_destroy(pixels);
  cairo_matrix_t toBitmap;
  // Maps user space to the cut-out surface, with dx0 landing on sx0 - px0. A source starting at
  // 2.5 has its surface start at pixel 2, so dx0 samples 0.5.
  cairo_matrix_init(&toBitmap, 1 / kx, 0, 0, 1 / ky, sx0 - px0 - dx0 / kx, sy0 - py0 - dy0 / ky);
  cairo_pattern_set_matrix(pattern, &toBitmap);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Repeats the border pixels, or smoothing would blend the edges with transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  const Box shown = Box{dx0, dy0, dx1, dy1}.Intersect(state.UserReach(0));
  cairo_save(cr);
  cairo_new_path(cr);
  // Off the target the box is reversed; its sizes become 0 and the clip lets nothing through.
  cairo_rectangle(cr, shown.x0, shown.y0, std::max(0.0, shown.x1 - shown.x0), std::max(0.0, shown.y1 - shown.y0));
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source(cr, pattern);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  state.MarkDirty(state.ToDevice({dx0, dy0, dx1, dy1}));
}

}  // namespace norvane::graphics
