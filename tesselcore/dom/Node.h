#pragma once

#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/render/NodeRenderState.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel {
class RenderingContext;
}

namespace norvane::tessel::dom {

class Document;
class NodeList;

enum class NodeType : std::int32_t { Element = 0, Text = 1, Document = 3 };

// A node of a page's tree: its parent, children and siblings, the tree operations, the marks that
// tell the renderer what to redo, and the render state the renderer keeps in it. A parent holds its
// first and last child and every node its next sibling; parent and previous-sibling links are weak.
class Node : public EventTarget {
public:
    Node();
    ~Node() override;

    // Paints the node's own content during the paint pass; the base paints nothing.
    virtual void Draw(ObjectLocalPtr<RenderingContext>& context);
    virtual std::wstring GetNodeName() const = 0;
    virtual NodeType GetNodeType() const = 0;
    // copyListeners copies the listener table, copyData an element's data values, deep the children.
    virtual ObjectLocalPtr<Node> CloneNode(bool copyListeners, bool copyData, bool deep) const = 0;

    ObjectLocalPtr<Node> GetFirstChild() const { return firstChild_; }
    ObjectLocalPtr<Node> GetLastChild() const { return lastChild_; }
    ObjectLocalPtr<Node> GetNextSibling() const { return nextSibling_; }
    // Empty when absent or when the node it designated is gone.
    ObjectLocalPtr<Node> GetPreviousSibling() const;
    ObjectLocalPtr<Node> GetParentNode() const { return parent_.Lock(); }
    // The same links without a new handle, for the passes that walk whole trees; valid while the tree
    // is unchanged.
    const ObjectLocalPtr<Node>& FirstChild() const { return firstChild_; }
    const ObjectLocalPtr<Node>& NextSibling() const { return nextSibling_; }
    // The topmost live ancestor, or the node itself; empty for a node no handle holds.
    ObjectLocalPtr<Node> GetRootNode() const;
    ObjectLocalPtr<NodeList> GetChildNodes() const;
    bool HasChildNodes() const;
    // True when this node is a proper ancestor of other; false for an empty other.
    bool Contains(const ObjectLocalPtr<Node>& other) const;
    bool IsSameNode(const ObjectLocalPtr<Node>& other) const;

    // The tree operations log and throw an Exception when they refuse; the tree is then unchanged.
    // Returns the child, moved to the end when it already was somewhere.
    ObjectLocalPtr<Node> AppendChild(ObjectLocalPtr<Node> child);
    // An empty reference appends. Returns the node.
    ObjectLocalPtr<Node> InsertBefore(ObjectLocalPtr<Node> node, ObjectLocalPtr<Node> reference);
    ObjectLocalPtr<Node> RemoveChild(ObjectLocalPtr<Node> child);
    // Returns the old child.
    ObjectLocalPtr<Node> ReplaceChild(ObjectLocalPtr<Node> newChild, ObjectLocalPtr<Node> oldChild);
    void RemoveAllChildren();

    // Marks for the next frame: each sets its bit on the node and the descendant bit on the ancestors,
    // each of which lists the marked child below it, up to the first ancestor that has the bit and the
    // child listed already.
    void InvalidateStyle();
    void InvalidateLayout();
    void InvalidateChildLayout();
    void InvalidatePosition();
    // Marks the node, and the document it is in, for gathering the style sheets again.
    void InvalidateStyleSheet();
    // Queues a rectangle for repaint in the node's document; nothing for an empty rectangle or a node
    // outside a document.
    void InvalidateRect(const Rect& rect);
    // Called on the node that loses a subtree (or on a node that stopped being displayed, as both base
    // and subtree): queues the painted rectangles, detaches stacking contexts (adding their number to
    // count), blurs a focused node and disconnects custom elements, for the subtree in pre-order.
    void DetachSubtree(const ObjectLocalPtr<Node>& subtree, int& count);
    // Clears the listener tables of the node and of all its descendants.
    static void RemoveEventListenersRecursive(const ObjectLocalPtr<Node>& node);

    // The page position of the node's border box as the last frame laid it out: its render state's, or,
    // where a long line moved or scrolled and left the node (or an ancestor) out of view with its
    // position of before, where the line now puts it.
    tessel::Offset GetPagePosition() const;

    NodeRenderState& GetRenderState() { return renderState_; }
    const NodeRenderState& GetRenderState() const { return renderState_; }

protected:
    // Empty when the node was never attached to a handle or no handle holds it.
    ObjectLocalPtr<Node> GetNodeLocalPtr() const;
    // The document this node is in, or null.
    Document* FindDocument() const;

private:
    void Unlink();
    void LinkLast(const ObjectLocalPtr<Node>& child);
    // Refuses a child that is this node or one of its ancestors, which would make a parent cycle.
    void CheckNotAncestor(const Node& child, const char* function, int line, const wchar_t* operation) const;
    template <std::uint64_t Self, std::uint64_t Descendant>
    void Mark();

    ObjectLocalPtr<Node> firstChild_;
    ObjectLocalPtr<Node> lastChild_;
    ObjectLocalWeakPtr<Node> previousSibling_;
    ObjectLocalPtr<Node> nextSibling_;
    ObjectLocalWeakPtr<Node> parent_;
    NodeRenderState renderState_;
};

// Delivers an event whose target is set: a bubbling event in capture, target and bubble phases along
// the target's ancestors as they were when it started, any other at the target only. When it ends,
// also by an exception, the current target is the target again.
void PropagateEvent(ObjectLocalPtr<Event> event);

}  // namespace norvane::tessel::dom
