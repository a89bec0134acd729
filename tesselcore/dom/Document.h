#pragma once

#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Rect.h"

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel {
class Script;
class Window;
}  // namespace norvane::tessel

namespace norvane::tessel::dom {

class Element;
class HtmlBodyElement;
class HtmlHeadElement;
class NodeStackingContext;
class NodeStyleContext;
class Text;

// The root node of one page and its page-wide state: window, document element, focus, hover,
// tooltip, url, scripts, the renderer's root contexts and the rectangles to repaint.
class Document : public Node {
public:
    Document();
    ~Document() override;

    std::wstring GetNodeName() const override;
    NodeType GetNodeType() const override;
    // Refuses, logged: a document is not cloned.
    ObjectLocalPtr<Node> CloneNode(bool copyListeners, bool copyData, bool deep) const override;

    ObjectLocalPtr<Element> GetDocumentElement() const;
    ObjectLocalPtr<Element> GetActiveElement() const;
    // The first child of the document element named exactly "head" (or "body"); empty when none.
    ObjectLocalPtr<HtmlHeadElement> GetHead() const;
    ObjectLocalPtr<HtmlBodyElement> GetBody() const;
    std::wstring GetUrl() const;
    // The first element of the id in document order, the content of custom elements included.
    ObjectLocalPtr<Element> GetElementById(const std::wstring& id) const;
    // Every element whose class set holds the one class name, in document order.
    std::vector<ObjectLocalPtr<Element>> GetElementByClass(const std::wstring& name) const;
    // The window the page is shown in; empty before the page load and once the window is gone.
    std::shared_ptr<Window> GetDefaultView() const;
    // Remembers the active element for SetLastActiveElement.
    void SaveLastActiveElement();
    // Gives the focus back to the remembered element, when there is one.
    void SetLastActiveElement();

    // The only place focus events are raised: FocusOut and Blur on the old element, then FocusIn and
    // Focus on the new one when it has a tab index; an empty handle clears the focus.
    void SetActiveElement(ObjectLocalPtr<Element> element);
    // Forgets the active element without focus events.
    void DropActiveElement();
    // Tab and Shift+Tab: the next or previous element of the tab order, wrapping around, inside the
    // nearest visible ancestor with tab index -1 of the active element, else inside the body.
    void FocusNextElement();
    void FocusPreviousElement();
    // Shows the text at (x, y) in page pixels; x and y both -1 keep the position of a shown tooltip.
    void ShowTooltip(float x, float y, const std::wstring& text);
    void HideTooltip();
    // The text node of the shown tooltip, outside the tree; empty when none is shown.
    ObjectLocalPtr<Text> GetTooltip() const;

    // Filled by the parser and the page load.
    void SetDocumentElement(ObjectLocalPtr<Element> element);
    void SetUrl(std::wstring url);
    void SetWindow(std::weak_ptr<Window> window);
    // The page's native scripts in creation order; the document owns them.
    std::vector<ObjectLocalPtr<Script>>& GetScripts();
    // The element last found under the pointer.
    ObjectLocalPtr<Element> GetHoveredElement() const;
    void SetHoveredElement(ObjectLocalPtr<Element> element);
    ObjectLocalPtr<NodeStackingContext> GetRootStackingContext() const;
    void SetRootStackingContext(ObjectLocalPtr<NodeStackingContext> context);
    // The page-wide computed defaults and CSS custom variables.
    ObjectLocalPtr<NodeStyleContext> GetRootStyleContext() const;
    void SetRootStyleContext(ObjectLocalPtr<NodeStyleContext> context);

    // The areas to repaint at the next frame in the order queued; the renderer takes them.
    void AddDirtyRect(const Rect& rect);
    const std::vector<Rect>& GetDirtyRects() const;
    std::vector<Rect> TakeDirtyRects();

private:
    void FocusNeighbour(bool forward);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
