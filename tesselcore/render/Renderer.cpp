#include "tesselcore/render/Renderer.h"

#include "tesselcore/dom/Document.h"

namespace norvane::tessel {

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::SetDocument(ObjectLocalPtr<dom::Document> document)
{
    document_ = std::move(document);
    if (document_) {
        document_->GetRenderState().Set(dom::NodeState::RedrawAll | dom::NodeState::StyleSheetDirty);
    }
}

void Renderer::SetViewport(float width, float height, float scale)
{
    viewportWidth_ = width;
    viewportHeight_ = height;
    scale_ = scale;
}

void Renderer::SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url)
{
    globalStyleSheets_[name] = url;
}

}  // namespace norvane::tessel
