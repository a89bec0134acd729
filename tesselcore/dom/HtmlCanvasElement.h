#pragma once

#include "tesselcore/dom/HtmlElement.h"

namespace norvane::tessel::dom {

// The "canvas" element: while it is painted, its Redraw listeners draw into its content box through
// the rendering context of a redraw event.
class HtmlCanvasElement : public HtmlElement {
public:
    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;

    // Paints the box as every element does, then dispatches a redraw event whose listeners draw in
    // content-box coordinates, clipped to the content box, on a protected base state of the context.
    void Draw(ObjectLocalPtr<RenderingContext>& context) override;
    // Asks for the canvas to be painted again: queues its painted rectangle for repaint and has the
    // window run a frame. Nothing for a canvas outside a document.
    void Redraw();
};

}  // namespace norvane::tessel::dom
