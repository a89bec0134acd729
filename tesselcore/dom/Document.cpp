/*
 * Answers lookups in one page's tree and keeps the page-wide state that other code sets and reads
 * through plain accessors. Lookups start at the stored document element and find nothing until
 * SetDocumentElement() has supplied one. Tooltip changes turn into repaint work: the area the old
 * tooltip covered joins the dirty rectangles, which collect in call order until TakeDirtyRects()
 * empties the list. Focus can be saved and given back here, but the change itself goes through
 * SetActiveElement().
 */
#include "tesselcore/dom/Document.h"

#include "tesselcore/dom/DocumentImpl.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/detail/LoggedError.h"

#include <functional>
#include <utility>

namespace norvane::tessel::dom {

namespace {

// Visits the elements of a subtree in document order, node first, while visit returns true.
bool VisitElements(const ObjectLocalPtr<Node>& node, const std::function<bool(const ObjectLocalPtr<Element>&)>& visit)
{
    if (node->GetNodeType() == NodeType::Element && !visit(node.Cast<Element>())) {
        return false;
    }
    // Children are walked for every node type, so elements below a non-element node are found too.
    // A false from any depth ends the whole walk, not just the current branch.
    for (ObjectLocalPtr<Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (!VisitElements(child, visit)) {
            return false;
        }
    }
    return true;
}

// The first child of the document element of the name and class.
template <typename Tag>
ObjectLocalPtr<Tag> FindTag(const ObjectLocalPtr<Element>& documentElement, const wchar_t* name)
{
    if (!documentElement) {
        return ObjectLocalPtr<Tag>();
    }
    for (ObjectLocalPtr<Node> child = documentElement->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetNodeName() == name) {
            // The first child with the name decides: if it is of another class the result is
            // empty, and later siblings of the same name are not tried.
            return dynamic_cast<Tag*>(child.Get()) != nullptr ? child.Cast<Tag>() : ObjectLocalPtr<Tag>();
        }
    }
    return ObjectLocalPtr<Tag>();
}

}  // namespace

Document::Document()
    : impl_(new Impl)
{
}

Document::~Document() = default;

std::wstring Document::GetNodeName() const
{
    return L"#document";
}

NodeType Document::GetNodeType() const
{
    return NodeType::Document;
}

ObjectLocalPtr<Node> Document::CloneNode(bool, bool, bool) const
{
    // No return follows, so this relies on ThrowLogged() never coming back.
    detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__, L"NotSupportError: document clone is not supported.");
}

ObjectLocalPtr<Element> Document::GetDocumentElement() const
{
    return impl_->documentElement;
}

ObjectLocalPtr<Element> Document::GetActiveElement() const
{
    return impl_->activeElement;
}

ObjectLocalPtr<HtmlHeadElement> Document::GetHead() const
{
    return FindTag<HtmlHeadElement>(impl_->documentElement, L"head");
}

ObjectLocalPtr<HtmlBodyElement> Document::GetBody() const
{
    return FindTag<HtmlBodyElement>(impl_->documentElement, L"body");
}

std::wstring Document::GetUrl() const
{
    return impl_->url;
}

ObjectLocalPtr<Element> Document::GetElementById(const std::wstring& id) const
{
    ObjectLocalPtr<Element> found;
    if (impl_->documentElement) {
        VisitElements(impl_->documentElement, [&](const ObjectLocalPtr<Element>& element) {
            if (element->GetId() == id) {
                found = element;
            }
            // Turns false at the first match, which stops the walk; without it a later element
            // with the same id would replace the first.
            return !found;
        });
    }
    return found;
}

std::vector<ObjectLocalPtr<Element>> Document::GetElementByClass(const std::wstring& name) const
{
    std::vector<ObjectLocalPtr<Element>> found;
    if (impl_->documentElement) {
        VisitElements(impl_->documentElement, [&](const ObjectLocalPtr<Element>& element) {
            if (element->HasClass(name)) {
                found.push_back(element);
            }
            // Keeps going after a match, since every match is wanted.
            return true;
        });
    }
    return found;
}

std::shared_ptr<Window> Document::GetDefaultView() const
{
    // The document holds the window only weakly, so callers should keep the returned pointer for
    // as long as they use the window.
    return impl_->window.lock();
}

void Document::SaveLastActiveElement()
{
    // Saving while nothing has the focus empties the memory, and SetLastActiveElement() then does
    // nothing.
    if (impl_->savedActiveElement != impl_->activeElement) {
        impl_->savedActiveElement = impl_->activeElement;
    }
}

void Document::SetLastActiveElement()
{
    if (impl_->savedActiveElement) {
        // Goes through SetActiveElement(), so the usual focus events are raised, or none if the
        // element is still active. The memory is kept, so the same element can be restored again.
        SetActiveElement(impl_->savedActiveElement);
    }
}

void Document::ShowTooltip(float x, float y, const std::wstring& text)
{
    if (impl_->tooltip) {
        const NodeRenderState& old = impl_->tooltip->GetRenderState();
        // The old tooltip's painted area and position live in its own node, so both must be read
        // before that node is replaced below.
        AddDirtyRect(old.paintedRect);
        // Both must be -1: (-1, 40) is taken as a real position. With no tooltip shown this test
        // is not reached, and (-1, -1) is used as it stands.
        if (x == -1 && y == -1) {
            x = old.absoluteX;
            y = old.absoluteY;
        }
    }
    // Each call makes a new text node, so a handle from an earlier GetTooltip() does not follow
    // the change.
    ObjectLocalPtr<Text> tooltip(new Text(text));
    tooltip->GetRenderState().absoluteX = x;
    tooltip->GetRenderState().absoluteY = y;
    impl_->tooltip = std::move(tooltip);
    GetRenderState().Set(NodeState::TooltipChanged | NodeState::StyleDirty);
}

void Document::HideTooltip()
{
    if (impl_->tooltip) {
        // Queued before the reset, because the area is lost together with the node.
        AddDirtyRect(impl_->tooltip->GetRenderState().paintedRect);
        impl_->tooltip.Reset();
    }
}

ObjectLocalPtr<Text> Document::GetTooltip() const
{
    return impl_->tooltip;
}

void Document::SetDocumentElement(ObjectLocalPtr<Element> element)
{
    // Stores the handle only and does not link the element into the tree. Head, body, id and class
    // lookups all start from it.
    impl_->documentElement = std::move(element);
}

void Document::SetUrl(std::wstring url)
{
    impl_->url = std::move(url);
}

void Document::SetWindow(std::weak_ptr<Window> window)
{
    impl_->window = std::move(window);
}

std::vector<ObjectLocalPtr<Script>>& Document::GetScripts()
{
    return impl_->scripts;
}

ObjectLocalPtr<Element> Document::GetHoveredElement() const
{
    return impl_->hoveredElement;
}

void Document::SetHoveredElement(ObjectLocalPtr<Element> element)
{
    impl_->hoveredElement = std::move(element);
}

ObjectLocalPtr<NodeStackingContext> Document::GetRootStackingContext() const
{
    return impl_->rootStackingContext;
}

void Document::SetRootStackingContext(ObjectLocalPtr<NodeStackingContext> context)
{
    impl_->rootStackingContext = std::move(context);
}

ObjectLocalPtr<NodeStyleContext> Document::GetRootStyleContext() const
{
    return impl_->rootStyleContext;
}

void Document::SetRootStyleContext(ObjectLocalPtr<NodeStyleContext> context)
{
    impl_->rootStyleContext = std::move(context);
}

void Document::AddDirtyRect(const Rect& rect)
{
    impl_->dirtyRects.push_back(rect);
}

const std::vector<Rect>& Document::GetDirtyRects() const
{
    // Refers to the live list: AddDirtyRect() may move its contents and TakeDirtyRects() empties
    // it, so do neither while iterating over it.
    return impl_->dirtyRects;
}

std::vector<Rect> Document::TakeDirtyRects()
{
    // Leaves an empty list behind, so a rectangle is handed out once and those added later wait
    // for the next call.
    return std::exchange(impl_->dirtyRects, std::vector<Rect>());
}

}  // namespace norvane::tessel::dom
