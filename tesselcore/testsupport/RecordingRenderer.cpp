/*
 * Turns each Draw into one journal line, adding the document's dirty rectangles in the order
 * taken.
 */
#include "tesselcore/testsupport/RecordingRenderer.h"

#include "tesselcore/dom/Document.h"

#include <cstdio>

namespace norvane::tessel::test {

RecordingRenderer::RecordingRenderer(std::shared_ptr<Journal> journal)
    : journal_(std::move(journal))
{
}

RecordingRenderer::~RecordingRenderer() = default;

void RecordingRenderer::Draw(bool deferPaint)
{
    std::string line = deferPaint ? "Draw(true)" : "Draw(false)";
    // Without a document the line holds the Draw word alone.
    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        // Taking the rectangles keeps them out of the next frame's line.
        for (const Rect& rect : document->TakeDirtyRects()) {
            char text[96];
            std::snprintf(text, sizeof text, " dirty %g,%g,%g,%g", rect.left, rect.top, rect.right, rect.bottom);
            line += text;
        }
    }
    journal_->Write(std::move(line));
}

}  // namespace norvane::tessel::test
