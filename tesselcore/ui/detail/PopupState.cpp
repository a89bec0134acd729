/*
 * Keeps the document, parent and element of a floating control, closes the popups around a node,
 * and ties one opening of a popup to its press listeners. Keep has to run before Insert, which
 * does nothing without a living parent. A PopupOpening takes its document and element from the
 * state when it is made; Listen then binds under the opening's uuid, and Close finds the same
 * listeners again by that uuid.
 */
#include "tesselcore/ui/detail/PopupState.h"

#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Utility.h"

#include <utility>

namespace norvane::tessel::ui::detail {

Query PopupState::MakePopupElement()
{
    return Query(L"<div class=\"tessel-ui-popup\"></div>");
}

Query FloatingState::BodyOf(const ObjectLocalPtr<dom::Document>& document)
{
    return document ? Query(document->GetBody()) : Query();
}

void FloatingState::Keep(const ObjectLocalPtr<dom::Document>& kept, const Query& parentSelection)
{
    document = kept;
    // An empty selection leaves the earlier parent in place, although the document has already
    // been replaced.
    if (parentSelection) {
        parent = parentSelection.Get(0);
    }
}

void PopupState::SetOffset(const tessel::Offset& offset)
{
    element.Offset(offset);
}

void FloatingState::Insert() const
{
    const ObjectLocalPtr<dom::Node> living = parent.Lock();
    const ObjectLocalPtr<dom::Node> node = element.Get(0);
    if (living && node && node->GetNodeType() == dom::NodeType::Element) {
        living->AppendChild(node);
    }
}

void ClosePopups(const Query& target, bool all)
{
    (all ? target.Parents(kPopupSelector) : target.Closest(kPopupSelector)).Detach();
}

Query ClosePopupLevels(const Query& nodes, int levels, const std::wstring& selector)
{
    // The list is taken once, before anything is detached, so the indexes stay valid while the
    // tree changes. With three popups around the nodes and levels 2, indexes 0 and 1 are detached
    // and the outermost stays.
    const Query popups = nodes.Parents(selector);
    Query closed;
    for (int i = 0; i < levels && i < popups.GetLength(); ++i) {
        Query level = popups.Eq(i);
        level.Detach();
        closed = closed.Add(level);
    }
    return closed;
}

PopupOpening::PopupOpening(const PopupState& state, std::vector<dom::EventType> presses)
    : document_(state.document), popup_(state.element), uuid_(Utility::GetUuid()), presses_(std::move(presses))
{
}

bool PopupOpening::IsInside(const ObjectLocalPtr<dom::Event>& event) const
{
    // Parents starts above the target, and the filter keeps this popup alone, so a press in an
    // unrelated popup counts as outside.
    return static_cast<bool>(Query(event->GetTarget()).Parents(kPopupSelector).Filter(popup_));
}

bool PopupOpening::IsInDocument() const
{
    const ObjectLocalPtr<dom::Node> element = popup_.Get(0);
    if (!element || element->GetNodeType() != dom::NodeType::Element) {
        return false;
    }
    // The root of a detached subtree is its own topmost node, so the name comparison fails for it.
    const ObjectLocalPtr<dom::Node> root = element->GetRootNode();
    return root && root->GetNodeName() == L"#document";
}

void PopupOpening::Listen(Handler handler) const
{
    const dom::EventListener listener = [opening = *this, handler = std::move(handler)](ObjectLocalPtr<dom::Event> event) {
        handler(opening, event);
    };
    Query document(document_);
    for (const dom::EventType type : presses_) {
        document.Bind(type, listener, true, uuid_);
    }
}

void PopupOpening::Close() const
{
    Query(popup_).Detach();
    Query document(document_);
    for (const dom::EventType type : presses_) {
        // Type, uuid and capture flag have to match those in Listen, or the listener stays bound.
        document.Unbind(type, uuid_, true);
    }
}

}  // namespace norvane::tessel::ui::detail
