#include "tesselcore/render/d2d/D2DRenderer.h"

#include "platform/win32/Message.h"
#include "tesselcore/render/d2d/HostRenderTarget.h"

#include <mutex>

namespace norvane::tessel {

namespace {

// What the drawing libraries set up once for the whole process, before the first window thread makes
// its text factory; never released.
struct GraphicsLibraries {
    std::string fontConfiguration;
};

const GraphicsLibraries& SetUpGraphicsLibraries()
{
    static std::once_flag once;
    static GraphicsLibraries libraries;
    // Windows whose threads make their renderers at the same moment set the libraries up once.
    std::call_once(once, [] { libraries.fontConfiguration = graphics::TextFactory::FontConfigurationPath(); });
    return libraries;
}

}  // namespace

const std::string& D2DRenderer::GetFontConfiguration()
{
    return SetUpGraphicsLibraries().fontConfiguration;
}

D2DRenderer::D2DRenderer(win32::HWND host) : host_(host)
{
    SetUpGraphicsLibraries();
    textFactory_ = std::make_shared<graphics::TextFactory>();
    context_.Reset(new D2DRenderingContext(nullptr, textFactory_));
}

D2DRenderer::~D2DRenderer()
{
    context_.Reset();
    textFactory_.reset();
    target_.reset();
}

ObjectLocalPtr<RenderingContext> D2DRenderer::GetRenderingContext()
{
    return context_;
}

void D2DRenderer::PrepareTarget()
{
    win32::RECT client;
    win32::GetClientRect(host_, &client);
    const graphics::PixelSize size{static_cast<int>(client.right - client.left),
                                   static_cast<int>(client.bottom - client.top)};
    if (target_ == nullptr) {
        target_ = CreateHostRenderTarget(host_, size);
        if (target_ != nullptr) {
            context_->SetRenderTarget(target_);
        }
    } else if (target_->GetPixelSize() != size) {
        target_->Resize(size);
    }
}

bool D2DRenderer::BeginDraw()
{
    PrepareTarget();
    if (target_ == nullptr) {
        return false;
    }
    if (target_->BeginDraw()) {
        return true;
    }
    // The device was reset or the window went away since the last frame: this frame draws on a new target.
    target_.reset();
    context_->SetRenderTarget(nullptr);
    PrepareTarget();
    return target_ != nullptr && target_->BeginDraw();
}

void D2DRenderer::EndDraw()
{
    if (target_ == nullptr) {
        return;
    }
    context_->ResetFrame();
    if (target_->EndDraw() == graphics::EndDrawResult::targetLost) {
        target_.reset();
        context_->SetRenderTarget(nullptr);
    }
}

void D2DRenderer::SetCursor(int cursor)
{
    if (cursor == cursor_) {
        return;
    }
    cursor_ = cursor;
    win32::PostMessage(host_, kHostMessage, kSetCursor, cursor);
}

void D2DRenderer::LoadFont(std::wstring family, std::wstring source)
{
    context_->LoadFont(std::move(family), std::move(source));
}

void D2DRenderer::RequestFocus()
{
    win32::PostMessage(host_, kHostMessage, kRequestFocus, 0);
}

}  // namespace norvane::tessel
