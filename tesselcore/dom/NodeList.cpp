/*
 * Holds the two child handles it was built with, which keeps those nodes alive as long as the
 * list; indexing does not read them.
 */
#include "tesselcore/dom/NodeList.h"

#include "tesselcore/dom/Node.h"

namespace norvane::tessel::dom {

struct NodeList::Impl {
    ObjectLocalPtr<Node> firstChild;
    ObjectLocalPtr<Node> lastChild;
};

NodeList::NodeList(const ObjectLocalPtr<Node>& firstChild, const ObjectLocalPtr<Node>& lastChild)
    : impl_(new Impl{firstChild, lastChild})
{
}

NodeList::~NodeList() = default;

const ObjectLocalPtr<Node>& NodeList::operator[](int) const
{
    static const ObjectLocalPtr<Node> empty;
    return empty;
}

}  // namespace norvane::tessel::dom
