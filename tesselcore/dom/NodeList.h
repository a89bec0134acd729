#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>

namespace norvane::tessel::dom {

class Node;

// A snapshot of a node's child list: its first and last child when it was taken.
class NodeList : public Object {
public:
    NodeList(const ObjectLocalPtr<Node>& firstChild, const ObjectLocalPtr<Node>& lastChild);
    ~NodeList() override;

    // One shared empty handle whatever the index: the list is not indexed.
    const ObjectLocalPtr<Node>& operator[](int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
