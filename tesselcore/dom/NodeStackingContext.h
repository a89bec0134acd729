#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <list>

namespace norvane::tessel::dom {

class Node;

// One entry of the painting order beside the node tree: a node and the contexts above it, sorted by
// z-index (equal z in creation order). A context holds its children and its node; the node and the
// child link back to it weakly.
class NodeStackingContext : public Object {
public:
    NodeStackingContext(float z, const ObjectLocalPtr<Node>& node);
    ~NodeStackingContext() override;

    // A new child context of this one for the node, placed after every child of a z not greater than
    // its own, and linked from the node's render state.
    ObjectLocalPtr<NodeStackingContext> Create(float z, const ObjectLocalPtr<Node>& node);
    // Leaves the parent's list and releases the children; the context lives on while a handle holds it.
    void Detach();

    // Set by the style pass on the contexts it creates.
    int GetChanged() const { return changed_; }
    void SetChanged(int changed) { changed_ = changed; }
    float GetZ() const { return z_; }
    const ObjectLocalPtr<Node>& GetNode() const { return node_; }
    const std::list<ObjectLocalPtr<NodeStackingContext>>& GetChildren() const { return children_; }
    ObjectLocalPtr<NodeStackingContext> GetParent() const { return parent_.Lock(); }

private:
    int changed_ = 0;
    float z_;
    ObjectLocalPtr<Node> node_;
    std::list<ObjectLocalPtr<NodeStackingContext>> children_;
    ObjectLocalWeakPtr<NodeStackingContext> parent_;
};

}  // namespace norvane::tessel::dom
