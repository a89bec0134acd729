#pragma once

#include "norvane/graphics/FontCollection.h"
#include "norvane/graphics/Geometry.h"
#include "norvane/graphics/PathGeometry.h"
#include "norvane/graphics/RenderTarget.h"
#include "norvane/graphics/TextFactory.h"
#include "tesselcore/render/RenderingContextImpl.h"
#include "tesselcore/render/d2d/DrawingState.h"
#include "tesselcore/render/d2d/PictureCache.h"
#include "tesselcore/render/d2d/ShapedTextCache.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel {

// The drawing interface of one window on the drawing device: a state stack over the window's render
// target, with paths, brushes, stroke styles, clips, transforms and shadows, single lines of text, the
// fonts that style sheets declare and a cache of decoded pictures bounded by their bytes. Its D2DRenderer
// hands it each new target and resets it after every frame; it is used only on the window's thread. Text
// is measured with the text factory and works before the first target.
class D2DRenderingContext : public RenderingContextImpl {
public:
    // Either may be null; the context keeps its own references.
    D2DRenderingContext(std::shared_ptr<graphics::RenderTarget> target,
                        std::shared_ptr<graphics::TextFactory> textFactory);
    ~D2DRenderingContext() override;

    using RenderingContext::ClearRect;
    using RenderingContext::CreateImageData;
    using RenderingContext::CreateRadialGradient;
    using RenderingContext::DrawImage;
    using RenderingContext::FillRect;
    using RenderingContext::FillText;
    using RenderingContext::MeasureText;
    using RenderingContext::Rect;
    using RenderingContext::SetFont;
    using RenderingContext::SetLineDash;
    using RenderingContext::StrokeRect;
    using RenderingContext::StrokeText;

    void SetFillStyle(ObjectLocalPtr<RadialGradient> gradient) override;
    void SetFillStyle(ObjectLocalPtr<LinearGradient> gradient) override;
    void SetFillStyle(const Color& color) override;
    void SetStrokeStyle(const Color& color) override;
    ObjectLocalPtr<LinearGradient> CreateLinearGradient(float x0, float y0, float x1, float y1) override;
    ObjectLocalPtr<RadialGradient> CreateRadialGradient(float x0, float y0, float rx0, float ry0, float x1, float y1,
                                                        float rx1, float ry1) override;
    void SetLineCap(int cap) override;
    void SetLineJoin(int join) override;
    void SetLineWidth(float width) override;
    void SetMiterLimit(float limit) override;
    void SetLineDash(const std::vector<float>& pattern) override;
    void SetLineDashOffset(float offset) override;
    void Rect(float x, float y, float width, float height) override;
    void FillRect(float x, float y, float width, float height) override;
    void StrokeRect(float x, float y, float width, float height) override;
    void ClearRect(float x, float y, float width, float height) override;
    void Fill() override;
    void Stroke() override;
    void BeginPath() override;
    void MoveTo(float x, float y) override;
    void ClosePath() override;
    void LineTo(float x, float y) override;
    void Clip() override;
    void Arc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise) override;
    void ArcTo(float x1, float y1, float x2, float y2, float radius) override;
    void Scale(float x, float y) override;
    void Rotate(float angle) override;
    void Translate(float x, float y) override;
    void Transform(float a, float b, float c, float d, float e, float f) override;
    void SetTransform(float a, float b, float c, float d, float e, float f) override;
    void SetFont(const wchar_t* family, float size, cssom::FontWeight weight, cssom::FontStyle style) override;
    void SetTextAlign(int align) override;
    void SetTextBaseline(int baseline) override;
    // Draws only with maxWidth 0, the one width callers pass.
    void FillText(const wchar_t* text, float x, float y, float maxWidth) override;
    // Draws nothing.
    void StrokeText(const wchar_t* text, float x, float y, float maxWidth) override;
    tessel::Size MeasureText(const wchar_t* text) override;
    void DrawImage(ObjectLocalPtr<Image>& image, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                   float dh) override;
    // Always an empty handle: this context makes no image data.
    ObjectLocalPtr<ImageData> CreateImageData(int width, int height) override;
    void Save() override;
    void Restore() override;
    void RoundRect(float x, float y, float width, float height, float radius) override;
    void FillRoundRect(float x, float y, float width, float height, float radius) override;
    void StrokeRoundRect(float x, float y, float width, float height, float radius) override;
    void Ellipse(float cx, float cy, float rx, float ry) override;
    void FillEllipse(float cx, float cy, float rx, float ry) override;
    void StrokeEllipse(float cx, float cy, float rx, float ry) override;
    void DrawShadow(float x, float y, float width, float height, float blur, const Color& color) override;
    ObjectLocalPtr<Image> LoadImage(std::wstring path) override;
    // Empty without a target.
    tessel::Rect GetVisibleBounds() override;

    // Registers the font file at the resource path under the family; the first registration of a family
    // wins. The file is copied to "/cache/font-" and the MD5 of family, path and size, once across runs.
    // Throws the resource loader's Exception when the file cannot be read or cached.
    void LoadFont(std::wstring family, std::wstring path);

    // Draws on the target from now on (null: on none); each new target raises the target generation.
    // The target takes the current state's transform.
    void SetRenderTarget(std::shared_ptr<graphics::RenderTarget> target);
    // How many targets the context was given.
    std::uint64_t GetTargetGeneration() const { return targetGeneration_; }

    // Ends a frame before the target ends drawing: drops the path, pops the states down to the base depth
    // and every clip left, and resets the bottom state's line and text parameters. Its brushes, dash list
    // and transform carry over to the next frame.
    void ResetFrame();

    // The states on the stack, the current one last.
    const std::vector<DrawingState>& GetStates() const { return states_; }
    const PictureCache& GetPictureCache() const { return pictures_; }

protected:
    int GetStateDepth() const override { return static_cast<int>(states_.size()); }

private:
    DrawingState& Current() { return states_.back(); }
    // Ends the figure and the building of the path being built, if any; the path stays current.
    void CloseSink();
    // Gives the current state a stroke brush and a stroke style, and closes the path being built.
    void PrepareStroke();
    // Makes the current state's text format when it has none.
    void EnsureTextFormat();
    // The text laid out in the current state's format, from the shaped-text cache; null without a format.
    std::shared_ptr<graphics::TextLayout> ShapedText(const wchar_t* text);
    // Sets the state's text format's alignments from its codes.
    static void ApplyTextAlignment(const DrawingState& state);
    // Starts a path being built, made the current path.
    void OpenSink();
    // Makes the shape the current path, dropping the path being built.
    void SetShape(std::shared_ptr<const graphics::Geometry> shape, std::optional<graphics::Rect> rect);
    // Applies a new transform of the current state.
    void ChangeTransform(const graphics::Matrix& transform);
    // Undoes the clips of a state, the last made first.
    void PopClips(DrawingState& state);

    std::shared_ptr<graphics::RenderTarget> target_;
    std::shared_ptr<graphics::TextFactory> textFactory_;
    std::shared_ptr<const graphics::Geometry> path_;
    // The rectangle of a current path made by Rect, which clips as an axis-aligned clip.
    std::optional<graphics::Rect> pathRect_;
    std::shared_ptr<graphics::PathGeometry> sink_;
    bool figureOpen_ = false;
    graphics::Point figureStart_;
    graphics::Point currentPoint_;
    std::vector<DrawingState> states_;
    // Family to the file of its cached copy.
    std::map<std::wstring, std::wstring> fontMap_;
    // The installed fonts plus every file of the font map; null before the first font is registered.
    std::shared_ptr<graphics::FontCollection> fontCollection_;
    PictureCache pictures_;
    ShapedTextCache shapedText_;
    // The cache's key of the current format, kept to reuse the family's storage.
    ShapedTextCache::Font textFont_;
    std::uint64_t targetGeneration_ = 0;
};

}  // namespace norvane::tessel
