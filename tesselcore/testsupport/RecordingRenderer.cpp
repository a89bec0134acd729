#include "tesselcore/testsupport/RecordingRenderer.h"

#include "tesselcore/dom/Document.h"

#include <cstdio>

namespace norvane::tessel::test {

RecordingRenderer::RecordingRenderer(std::shared_ptr<Journal> journal)
    : journal_(std::move(journal)), context_(new RecordingRenderingContext)
{
}

RecordingRenderer::~RecordingRenderer() = default;

void RecordingRenderer::Draw(bool deferPaint)
{
    std::string line = deferPaint ? "Draw(true)" : "Draw(false)";
    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        for (const Rect& rect : document->TakeDirtyRects()) {
            char text[96];
            std::snprintf(text, sizeof text, " dirty %g,%g,%g,%g", rect.left, rect.top, rect.right, rect.bottom);
            line += text;
        }
    }
    journal_->Write(std::move(line));
}

ObjectLocalPtr<RenderingContext> RecordingRenderer::GetRenderingContext()
{
    return context_;
}

bool RecordingRenderer::BeginDraw()
{
    return false;
}

void RecordingRenderer::EndDraw()
{
}

void RecordingRenderer::SetCursor(int)
{
}

void RecordingRenderer::LoadFont(std::wstring, std::wstring)
{
}

void RecordingRenderer::RequestFocus()
{
}

}  // namespace norvane::tessel::test
