#pragma once

#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/SilentRenderer.h"

#include <memory>

namespace norvane::tessel::test {

// A renderer for tests of the window: paints nothing and writes each frame the window asks for to a
// journal ("Draw(true)", "Draw(false)"), together with the dirty rectangles the document queued for it,
// which it takes as a real frame does ("Draw(false) dirty 0,0,800,600").
class RecordingRenderer : public SilentRenderer {
public:
    explicit RecordingRenderer(std::shared_ptr<Journal> journal);
    ~RecordingRenderer() override;

    void Draw(bool deferPaint) override;

private:
    std::shared_ptr<Journal> journal_;
};

}  // namespace norvane::tessel::test
