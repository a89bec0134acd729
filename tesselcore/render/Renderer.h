#pragma once

#include "tesselcore/render/RenderingContext.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <map>
#include <memory>
#include <string>

namespace norvane::tessel {

class Window;

namespace dom {
class Document;
}

// Turns one window's document into pixels on that window's thread: the window gives it the document,
// the viewport, the scale and the global style sheets, and calls Draw for every frame.
class Renderer : public Object {
public:
    Renderer();
    ~Renderer() override;

    // One frame of the current document. With deferPaint the frame styles and lays out but leaves the
    // paint to the next call, which then repaints the whole window.
    virtual void Draw(bool deferPaint) = 0;
    // The drawing interface of the window.
    virtual ObjectLocalPtr<RenderingContext> GetRenderingContext() = 0;
    // Prepares a frame; false when nothing can be drawn, and the frame is not painted.
    virtual bool BeginDraw() = 0;
    virtual void EndDraw() = 0;
    // Asks the host window to show a cursor: a CSS cursor keyword number (message 1124, wParam 1).
    virtual void SetCursor(int cursor) = 0;
    // Makes a font file available under a family name.
    virtual void LoadFont(std::wstring family, std::wstring source) = 0;
    // Asks the host window to take the keyboard focus (message 1124, wParam 2).
    virtual void RequestFocus() = 0;

    // Draws the document from the next frame on; a document that is set gets the bits that restyle,
    // relayout and repaint it and gather its style sheets. An empty handle leaves no page to draw.
    void SetDocument(ObjectLocalPtr<dom::Document> document);
    ObjectLocalPtr<dom::Document> GetDocument() const { return document_; }

    // Set by the window thread right after it made the renderer, cleared at its tear-down.
    void SetWindow(std::weak_ptr<Window> window) { window_ = std::move(window); }
    std::shared_ptr<Window> GetWindow() const { return window_.lock(); }

    // The viewport in CSS pixels and the device pixels per CSS pixel; the next frame uses them.
    void SetViewport(float width, float height, float scale);
    float GetViewportWidth() const { return viewportWidth_; }
    float GetViewportHeight() const { return viewportHeight_; }
    float GetScale() const { return scale_; }

    // Sheets that apply to every document of the window, by name; a name set again replaces its url.
    void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url);
    const std::map<std::wstring, std::wstring>& GetGlobalStyleSheets() const { return globalStyleSheets_; }

private:
    ObjectLocalPtr<dom::Document> document_;
    std::weak_ptr<Window> window_;
    float viewportWidth_ = 0;
    float viewportHeight_ = 0;
    float scale_ = 1;
    std::map<std::wstring, std::wstring> globalStyleSheets_;
};

}  // namespace norvane::tessel
