#pragma once

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"
#include "tesselcore/runtime/Variant.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace norvane::tessel {

namespace dom {
class Attr;
class Element;
class HtmlCustomElement;
}  // namespace dom

// Page code's selection of nodes: an ordered list of node handles (duplicates allowed, never a null
// one) built from simple selectors, markup or nodes, with traversal and content operations. Selectors
// are one of "" and "*" (everything), "$" + uuid, "." + class, "#" + id or a node name, compared
// exactly.
//
// In shadow-root mode the set stands for the shadow roots of its own nodes: downward operations enter
// its closed custom elements, sideways and upward ones do nothing. Operations that return a new Query
// return one with the mode off.
//
// Readers of attributes, style and geometry look at the first node only and give a neutral value (0,
// empty, null, false) when it is no element; writers act on every element of the set in set order.
// Custom element hosts are the elements with a shadow root; only they receive calls.
//
// Window thread only, like the nodes it holds. It throws nothing of its own: nodes an operation does
// not apply to are skipped, and what the parser, the loader, the tree operations and the custom
// elements' hooks throw passes on.
class Query {
public:
    using NodeHandle = ObjectLocalPtr<dom::Node>;
    using Reply = std::function<void(const std::wstring& result)>;

    Query();
    // The target when it is an element.
    Query(ObjectLocalPtr<dom::EventTarget> target);
    // Any node: a document, an element, a text node.
    template <typename T>
        requires std::is_convertible_v<T*, dom::Node*>
    Query(const ObjectLocalPtr<T>& node)
    {
        AddNode(node);
    }
    explicit Query(const std::vector<ObjectLocalPtr<dom::Element>>& elements);
    // The matching elements of the document's tree below the document node, outside closed shadow roots.
    template <typename T>
        requires std::is_convertible_v<T*, dom::Document*>
    Query(const ObjectLocalPtr<T>& document, const std::wstring& selector)
    {
        SearchDocument(document, selector);
    }
    // What scope.Find(selector) gives.
    Query(const Query& scope, const std::wstring& selector);
    // The top-level nodes of an HTML fragment, detached; throws the parser's ParseError.
    explicit Query(const std::wstring& html);
    Query(const Query& other) = default;
    // The source keeps its mode and is left empty.
    Query(Query&& other) noexcept;
    Query& operator=(const Query& other) = default;
    Query& operator=(Query&& other) noexcept;
    virtual ~Query();

    // Same nodes in the same order, and the same mode.
    bool operator==(const Query& other) const;
    bool operator!=(const Query& other) const { return !(*this == other); }
    explicit operator bool() const { return !nodes_.empty(); }

    void SetShadowRootMode(bool shadowRootMode);

    // Selection and traversal.
    // The set's own matching nodes, each followed by its matching element descendants in pre-order.
    Query Find(const std::wstring& selector) const;
    // The argument's nodes that lie in this set's searchable subtrees, in walk order.
    Query Find(const Query& nodes) const;
    Query Filter(const std::wstring& selector) const;
    // The set's nodes that the argument holds too.
    Query Filter(const Query& nodes) const;
    // Children of any node type; the empty selector gives them all, text nodes included.
    Query Children(const std::wstring& selector = std::wstring()) const;
    Query FirstChild() const;
    Query LastChild() const;
    // The previous sibling only when it is a matching element.
    Query Prev(const std::wstring& selector = std::wstring()) const;
    // The next sibling of any node type when it matches.
    Query Next(const std::wstring& selector = std::wstring()) const;
    Query Parent(const std::wstring& selector = std::wstring()) const;
    // Matching ancestors nearest first, up to and including the first closed custom element.
    Query Parents(const std::wstring& selector = std::wstring()) const;
    // The node itself or its nearest matching ancestor, inside its closed shadow root.
    Query Closest(const std::wstring& selector) const;
    // As Closest, crossing closed shadow roots.
    Query ClosestEx(const std::wstring& selector) const;
    // The node at a position; a negative one counts from the end.
    Query Eq(int index) const;
    Query Add(const Query& other) const;

    int GetLength() const;
    // Null outside 0 to GetLength() - 1.
    NodeHandle Get(int index) const;
    std::vector<NodeHandle> Get() const;

    // Content. The insertions give the last node of the set the argument's nodes themselves and every
    // other node a deep clone (listeners and data values included) of each.
    // Clones made with (copy data values, copy listeners, deep).
    Query Clone(bool copyData, bool copyListeners, bool deep) const;
    // As last children.
    Query& Append(const Query& nodes);
    // Each before the first child, so that they end up in reverse order.
    Query& Prepend(const Query& nodes);
    // In order, just before each node of the set, in its parent; a node without a parent is skipped.
    Query& Before(const Query& nodes);
    // In order, just after each node of the set; a node without a parent is skipped.
    Query& After(const Query& nodes);
    // Takes the matching nodes out of their parents; the set keeps them.
    Query& Remove(const std::wstring& selector = std::wstring());
    Query& Detach(const std::wstring& selector = std::wstring());
    Query& Empty();
    // The value of every input of the set.
    Query& Val(const std::wstring& value);
    // The value of the first node when it is an input.
    std::wstring Val() const;
    // Leaves every element with one text child holding the value, reusing a first text child.
    Query& Text(const std::wstring& value);
    // The first node's text: a text node's data, or an element's direct text children joined.
    std::wstring Text() const;
    // Replaces the children of every element with the parsed fragment. The text is parsed before
    // anything changes, so a ParseError leaves the children where they were.
    Query& Html(const std::wstring& html);
    // A diagnostic dump of every node of the set: "#1", the node's markup with one tab per level, and
    // an empty line.
    std::wstring Html(bool withShadowContent, bool withUuids) const;
    // Loads a page file: an empty set takes its body's children, detached; otherwise they are appended
    // to the set's elements as by Append, after the children already there.
    Query& Load(const std::wstring& url);

    // Classes, attributes, data values and identity.
    // The names are separated by blanks; an empty argument, or one that ends with a blank, also names
    // the empty class.
    Query& AddClass(const std::wstring& names);
    Query& RemoveClass(const std::wstring& names);
    // Whether some element of the set has every one of the names.
    bool HasClass(const std::wstring& names) const;
    // "id": the id of the first element; "placeholder": the placeholder of the first input; any other
    // name: the attribute of the first element. Non-elements are passed over.
    std::wstring Attr(const std::wstring& name) const;
    // "id" sets the id of every element; "type" ("text" or "password", nothing else) and "placeholder"
    // set those of every input; any other name sets the attribute of every element.
    Query& Attr(const std::wstring& name, const std::wstring& value);
    // The "id" entries set ids in turn; the others reach every element in one SetAttribute.
    Query& Attr(const std::vector<dom::Attr>& attributes);
    Query& Data(const std::wstring& name, const Variant& value);
    Variant Data(const std::wstring& name) const;
    // The uuid of the first node of any type; "$" and it select the node.
    std::wstring Uuid() const;
    // Sets the attribute of the matching custom elements of the set or, recursive, of the set and
    // everything below it, closed shadow content included.
    Query& CustomAttr(const std::wstring& name, const std::wstring& value, bool recursive = false,
                      const std::wstring& selector = std::wstring());

    // Inline style and visibility.
    // The inline value, else the computed one.
    Variant Css(cssom::CssPropertyName name) const;
    // A null value removes the inline value.
    Query& Css(cssom::CssPropertyName name, const Variant& value);
    // Inline display flex or none; visibility is left alone.
    Query& Show();
    Query& Hide();
    // With useVisibility, inline visibility visible or hidden and display left alone; else Show or Hide.
    Query& Show2(bool useVisibility);
    Query& Hide2(bool useVisibility);
    bool IsDisplayNone() const;
    bool IsVisibilityHidden() const;

    // Geometry of the last layout, of the first node: the border box, the content box (borders,
    // paddings and scrollbars taken off), the page position, the position within the parent, the
    // scroll offsets and their maxima.
    float Width() const;
    float Height() const;
    float ContentWidth() const;
    float ContentHeight() const;
    tessel::Offset Offset() const;
    Rect OffsetRect() const;
    tessel::Offset Position() const;
    float ScrollTop() const;
    float ScrollLeft() const;
    float ScrollTopMax() const;
    float ScrollLeftMax() const;
    // Inline left and top, then width and height, in pixels.
    Query& Offset(const tessel::Offset& offset);
    Query& OffsetRect(const Rect& rect);
    Query& Width(float width);
    Query& Height(float height);
    // Truncated toward zero; the element clamps it and raises a scroll event when it changed.
    Query& ScrollTop(float value);
    Query& ScrollLeft(float value);

    // Events. Listeners go to every node of the set, of any type, under the name; an empty name becomes
    // one fresh uuid for the whole call. A listener of the same type, name and phase is replaced.
    Query& Bind(dom::EventType type, const dom::EventListener& fn, bool useCapture = false,
                const std::wstring& name = std::wstring());
    Query& Unbind(dom::EventType type, const std::wstring& name, bool useCapture = false);
    // Removes a named listener of the document, not of the set.
    Query& UnbindDocumentEvent(const ObjectLocalPtr<dom::Document>& document, dom::EventType type,
                               const std::wstring& name, bool useCapture = false);
    Query& FocusIn(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& FocusOut(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Focus(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Blur(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Select(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& KeyDown(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& KeyUp(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Input(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Click(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& DblClick(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& ContextMenu(const dom::EventListener& fn, bool useCapture = false,
                       const std::wstring& name = std::wstring());
    Query& MouseMove(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& MouseOver(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& MouseOut(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& MouseEnter(const dom::EventListener& fn, bool useCapture = false,
                      const std::wstring& name = std::wstring());
    Query& MouseLeave(const dom::EventListener& fn, bool useCapture = false,
                      const std::wstring& name = std::wstring());
    Query& MouseDown(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& MouseUp(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Wheel(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& ContextMenuDown(const dom::EventListener& fn, bool useCapture = false,
                           const std::wstring& name = std::wstring());
    Query& ContextMenuUp(const dom::EventListener& fn, bool useCapture = false,
                         const std::wstring& name = std::wstring());
    Query& Scroll(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Resize(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    Query& Redraw(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());
    // Hears only the custom events whose uri equals uri exactly.
    Query& Custom(const std::wstring& uri, const dom::EventListener& fn, bool useCapture = false,
                  const std::wstring& name = std::wstring());
    // Hears every custom event.
    Query& Custom(const dom::EventListener& fn, bool useCapture = false, const std::wstring& name = std::wstring());

    // Focus, selection and redraw.
    // Focuses the first element of the set that has a tab index.
    Query& Focus();
    Query& Blur();
    // Whether some node of the set is the active element of the document its tree hangs from.
    bool IsFocus() const;
    // The whole value of every input, when it is not empty.
    Query& Select();
    Query& Select(int start, int end);
    // Every canvas of the set.
    Query& Redraw();

    // Calls into custom elements.
    // The first custom element host's answer, as far as it replied before its hook returned; a reply
    // made after that is ignored. Later hosts are not called.
    std::wstring Call(const std::wstring& name, const std::wstring& param);
    // Every custom element host of the set, each with the caller's reply, which it may call later.
    Query& CallAsync(const std::wstring& name, const std::wstring& param, const Reply& reply);
    // The matching custom element hosts, chosen as by CustomAttr.
    Query& CustomCall(const std::wstring& name, const std::wstring& param, const Reply& reply, bool recursive = false,
                      const std::wstring& selector = std::wstring());

private:
    class Dumper;

    // Whether a node matches a selector.
    static bool Matches(const NodeHandle& node, const std::wstring& selector);
    // The body's children of markup parsed with the document address "/", or of a page file, taken out
    // of their document; nothing when it has no body.
    static std::vector<NodeHandle> ParseFragment(const std::wstring& html);
    static std::vector<NodeHandle> LoadFragment(const std::wstring& url);

    // The first node when it is an element; null for an empty set or another first node.
    dom::Element* FirstElement() const;
    // Calls action with every element of the set, in set order.
    template <typename Action>
    void ForEachElement(const Action& action) const;
    // Calls action with the custom element hosts that match selector: those of the set or, recursive,
    // also those below every element of the set.
    template <typename Action>
    void ForEachCustomElement(bool recursive, const std::wstring& selector, const Action& action) const;
    template <typename Action>
    static void VisitCustomElements(const NodeHandle& node, const std::wstring& selector, const Action& action);

    void AddNode(NodeHandle node);
    void SearchDocument(const ObjectLocalPtr<dom::Document>& document, const std::wstring& selector);
    // Whether the node's children are out of reach: it is a closed custom element and the set is not
    // in shadow-root mode.
    bool IsClosedToThis(const NodeHandle& node) const;
    // The walk of Find from one top node, collecting the nodes that pass the test.
    template <typename Test>
    void Search(const NodeHandle& node, bool top, const Test& test, std::vector<NodeHandle>& found) const;
    // The nodes of the set that pass the test, in set order.
    template <typename Test>
    Query Keep(const Test& test) const;
    // For each node of the set, the node that pick gives for it, when that is not null.
    template <typename Pick>
    Query Collect(const Pick& pick) const;
    // Closest and ClosestEx for one start node.
    NodeHandle FindClosest(const NodeHandle& start, const std::wstring& selector, bool crossShadowRoots) const;
    // Gives each node of `nodes` to every element (or, with anyType, every node) of the set not closed to
    // it, a clone to each but the last position and the node itself to the last.
    template <typename Insert>
    void InsertInto(const std::vector<NodeHandle>& nodes, bool elementsOnly, const Insert& insert);
    // The same for Before and After: beside each node of the set that has a parent.
    template <typename Insert>
    void InsertBeside(const std::vector<NodeHandle>& nodes, const Insert& insert);

    std::vector<NodeHandle> nodes_;
    bool shadowRootMode_ = false;
};

}  // namespace norvane::tessel
