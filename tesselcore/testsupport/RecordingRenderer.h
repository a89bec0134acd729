#pragma once

#include "tesselcore/render/Renderer.h"
#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <memory>

namespace norvane::tessel::test {

// A renderer for tests of the window: paints nothing and writes each frame the window asks for to a
// journal ("Draw(true)", "Draw(false)"), together with the dirty rectangles the document queued for it,
// which it takes as a real frame does ("Draw(false) dirty 0,0,800,600"). Its drawing interface records
// its calls.
class RecordingRenderer : public Renderer {
public:
    explicit RecordingRenderer(std::shared_ptr<Journal> journal);
    ~RecordingRenderer() override;

    void Draw(bool deferPaint) override;
    ObjectLocalPtr<RenderingContext> GetRenderingContext() override;
    bool BeginDraw() override;
    void EndDraw() override;
    void SetCursor(int cursor) override;
    void LoadFont(std::wstring family, std::wstring source) override;
    void RequestFocus() override;

private:
    std::shared_ptr<Journal> journal_;
    ObjectLocalPtr<RecordingRenderingContext> context_;
};

}  // namespace norvane::tessel::test
