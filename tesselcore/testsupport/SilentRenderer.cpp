/*
 * Stands in for a real renderer without painting: it hands out the one recording context it makes
 * at construction, answers false to BeginDraw and ignores the remaining requests.
 */
#include "tesselcore/testsupport/SilentRenderer.h"

namespace norvane::tessel::test {

SilentRenderer::SilentRenderer()
    : context_(new RecordingRenderingContext)
{
}

SilentRenderer::~SilentRenderer() = default;

ObjectLocalPtr<RenderingContext> SilentRenderer::GetRenderingContext()
{
    return context_;
}

bool SilentRenderer::BeginDraw()
{
    return false;
}

void SilentRenderer::EndDraw()
{
}

void SilentRenderer::SetCursor(int)
{
}

void SilentRenderer::LoadFont(std::wstring, std::wstring)
{
}

void SilentRenderer::RequestFocus()
{
}

}  // namespace norvane::tessel::test
