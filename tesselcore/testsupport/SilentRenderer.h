#pragma once

#include "tesselcore/render/Renderer.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

namespace norvane::tessel::test {

// The base of the test renderers: it paints nothing and asks its host for nothing, and its drawing
// interface records its calls and measures text from a table of character widths.
class SilentRenderer : public Renderer {
public:
    SilentRenderer();
    ~SilentRenderer() override;

    ObjectLocalPtr<RenderingContext> GetRenderingContext() override;
    bool BeginDraw() override;
    void EndDraw() override;
    void SetCursor(int cursor) override;
    void LoadFont(std::wstring family, std::wstring source) override;
    void RequestFocus() override;

private:
    ObjectLocalPtr<RecordingRenderingContext> context_;
};

}  // namespace norvane::tessel::test
