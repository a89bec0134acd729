#pragma once

#include "tesselcore/render/RenderingContextImpl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A rendering context for tests: records every call with its arguments as one line of text, measures
// text from a table of character widths, and keeps the depth of its state stack with the base floor.
//
// Lines look like "FillRect(0.5, 0.5, 99, 49)": numbers printed with %g, colours as
// "rgba(1, 0, 0, 0.5)", texts in double quotes, gradients and images by name ("linear#1", "image#2").
class RecordingRenderingContext : public RenderingContextImpl {
public:
    RecordingRenderingContext();
    ~RecordingRenderingContext() override;

    const std::vector<std::string>& Calls() const { return *calls_; }
    // The calls of the given operations only, in order.
    std::vector<std::string> CallsNamed(const std::vector<std::string>& names) const;
    void ClearCalls() { calls_->clear(); }
    // Off, the context records nothing: benchmarks use it as a painter with fixed text metrics.
    void SetRecording(bool recording) { recording_ = recording; }

    // A text measures the sum of its characters' widths (the default width for characters without one)
    // and the current font size high.
    void SetCharacterWidth(wchar_t c, float width) { widths_[c] = width; }
    void SetDefaultCharacterWidth(float width) { defaultWidth_ = width; }
    // The pixel size LoadImage gives the picture of a path; other paths give 0 by 0.
    void SetImageSize(const std::wstring& path, int width, int height);
    // What GetVisibleBounds answers, unrecorded: the whole plane until set.
    void SetVisibleBounds(const tessel::Rect& bounds) { visible_ = bounds; }

    // The number of states on the stack, at least 1; GetBaseDepth gives the floor Restore does not pop.
    int GetDepth() const { return static_cast<int>(fonts_.size()); }

    using RenderingContext::ClearRect;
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
    void FillText(const wchar_t* text, float x, float y, float maxWidth) override;
    void StrokeText(const wchar_t* text, float x, float y, float maxWidth) override;
    tessel::Size MeasureText(const wchar_t* text) override;
    void DrawImage(ObjectLocalPtr<Image>& image, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                   float dh) override;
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
    tessel::Rect GetVisibleBounds() override { return visible_; }
    void SaveBase() override;
    void RestoreBase() override;

protected:
    int GetStateDepth() const override { return GetDepth(); }

private:
    using Arguments = std::vector<std::string>;

    // The arguments are only made for a call that is recorded: a renderer that records nothing, as the
    // benchmarks run it, pays for no text.
    template <typename MakeArguments>
    void Record(const std::string& name, MakeArguments makeArguments);
    std::string NextName(const char* kind);

    std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
    std::map<wchar_t, float> widths_;
    float defaultWidth_ = 10;
    // One font size per state of the stack.
    std::vector<float> fonts_{10};
    int nextName_ = 1;
    // While above 0, calls are not recorded: the base operations record as one call each.
    int quiet_ = 0;
    bool recording_ = true;
    std::map<std::wstring, std::pair<int, int>> imageSizes_;
    std::map<std::wstring, ObjectLocalPtr<Image>> images_;
    tessel::Rect visible_ = RenderingContext::GetVisibleBounds();
};

}  // namespace norvane::tessel::test
