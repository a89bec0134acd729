#pragma once

#include "tesselcore/render/RenderingContext.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel {

class Window;

namespace dom {
class Document;
class Node;
class NodeStackingContext;
class NodeStyleContext;
class Text;
}  // namespace dom

namespace detail {
class ComputedStyleCache;
}  // namespace detail

// Turns one window's document into pixels on that window's thread: the window gives it the document,
// the viewport, the scale and the global style sheets, and calls Draw for every frame, which gathers
// the style sheets, restyles and lays out what the document marked, paints the dirty part of the
// window and tells the host which cursor to show.
class Renderer : public Object {
public:
    // The size and colours of the page's scrollbars, from its "--scrollbar-" custom properties.
    struct ScrollbarMetrics {
        float width = 0;
        float height = 0;
        float thumbRadius = 0;
        Color trackColor;
        Color thumbColor;
    };

    // What one reflow tells every node of both layout passes.
    struct PassContext {
        // The whole document is styled and laid out again, and nothing queues repaints of its own.
        bool restyleEverything = false;
        // The style sheets were gathered again in this frame.
        bool sheetsChanged = false;
        float viewportWidth = 0;
        float viewportHeight = 0;
        ScrollbarMetrics scrollbar;
    };

    // What a node hands its children in the measure pass.
    struct ChildContext {
        // 0 for <body>, whose parent is the root; 1 below it.
        int parentKind = 1;
        float availableWidth = 0;
        float availableHeight = 0;
        // The parent's flex direction keyword.
        std::int32_t flexDirection = 0;
        ObjectLocalPtr<dom::NodeStackingContext> stackingContext;
        // The rules the children are matched against: the document's, or a closed shadow host's.
        ObjectLocalPtr<dom::NodeStyleContext> styleScope;
        bool forceMeasure = false;
        // An ancestor was restyled: the child is measured again, and restyled only when marked.
        bool forceRestyle = false;
    };

    // What a node hands each child it lays out.
    struct LayoutContext {
        bool forceMeasure = false;
        bool forceRestyle = false;
        bool forceLayout = false;
        bool sizeChanged = false;
        bool moved = false;
        // Window position of the containing block of absolutely positioned descendants.
        float originX = 0;
        float originY = 0;
        // How far the child moved, when it moved.
        float dx = 0;
        float dy = 0;
        // Unset while its right edge lies left of its left edge.
        Rect clip{0, 0, -1, -1};
    };

    Renderer();
    ~Renderer() override;

    // One frame of the current document. With deferPaint the frame styles and lays out but leaves the
    // paint to the next call, which then repaints the whole window.
    virtual void Draw(bool deferPaint);
    // The drawing interface of the window.
    virtual ObjectLocalPtr<RenderingContext> GetRenderingContext() = 0;
    // Prepares a frame; false when nothing can be drawn, and the frame is not painted.
    virtual bool BeginDraw() = 0;
    virtual void EndDraw() = 0;
    // Asks the host window to show a cursor: a CSS cursor keyword number (message 1124, wParam 1).
    virtual void SetCursor(int cursor) = 0;
    // Makes a font file available under a family name; throws an Exception when the file cannot be read.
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

    // Grows the one rectangle of the repaint region to cover the rectangle (CSS pixels); an empty
    // rectangle changes nothing.
    void AddRepaintRect(const Rect& rect);
    // The part of the window the next paint covers: no rectangle or one; none means all of it.
    const std::vector<Rect>& GetRepaintRegion() const { return repaintRegion_; }

    // Counts the gatherings of the style sheets; a shadow host's scope of an older one is rebuilt.
    int GetStyleGeneration() const { return styleGeneration_; }
    // Default metrics until the first gathering of style sheets.
    const ScrollbarMetrics& GetScrollbarMetrics() const { return scrollbar_; }

    // Gives an element its matched declaration and computed style from the scope in child, opening a
    // scope of its own when it is a closed shadow host; a text node takes its parent's text style.
    // The node's parent is computed already. Failures are logged, never thrown.
    void ComputeNodeStyle(const ObjectLocalPtr<dom::Node>& node, const PassContext& pass, const ChildContext& child);

    // The computed style records the style pass shares between nodes.
    detail::ComputedStyleCache& GetComputedStyleCache() { return *computedStyles_; }
    // How many times the renderer computed a node's style, over all its frames: a frame adds what its
    // changes reach, not what the page holds.
    std::int64_t GetStyledNodeCount() const { return styledNodes_; }
    // The nodes the measure pass visited, the elements the layout pass visited and the nodes the paint
    // pass drew, over all the renderer's frames; the passes count into Visits().
    struct VisitCounts {
        std::int64_t measured = 0;
        std::int64_t laidOut = 0;
        std::int64_t painted = 0;
    };
    const VisitCounts& GetVisitCounts() const { return visits_; }
    VisitCounts& Visits() { return visits_; }

private:
    // The context of the window, asked for once.
    const ObjectLocalPtr<RenderingContext>& CachedRenderingContext();
    // Restyles and lays out the body from the root defaults.
    void Reflow();
    void ReadScrollbarMetrics(const dom::NodeStyleContext& scope);
    // The passes of the engine that a frame runs.
    void StyleNode(const ObjectLocalPtr<dom::Node>& node, const PassContext& pass, const ChildContext& child);
    void LayoutNode(const ObjectLocalPtr<dom::Node>& node, const PassContext& pass, const LayoutContext& layout);
    void LayoutTooltip(const ObjectLocalPtr<dom::Text>& tooltip);
    void Paint();

    ObjectLocalPtr<RenderingContext> renderingContext_;
    ObjectLocalPtr<dom::Document> document_;
    std::weak_ptr<Window> window_;
    std::vector<Rect> repaintRegion_;
    float viewportWidth_ = 0;
    float viewportHeight_ = 0;
    float scale_ = 1;
    std::map<std::wstring, std::wstring> globalStyleSheets_;
    int styleGeneration_ = 0;
    std::int64_t styledNodes_ = 0;
    VisitCounts visits_;
    bool deferred_ = false;
    ScrollbarMetrics scrollbar_;
    std::unique_ptr<detail::ComputedStyleCache> computedStyles_;
};

}  // namespace norvane::tessel
