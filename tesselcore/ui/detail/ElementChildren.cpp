/*
 * Filters the direct children of the nodes by node type and builds a new selection from the ones
 * kept, which is empty when no child is an element.
 */
#include "tesselcore/ui/detail/ElementChildren.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Node.h"

#include <vector>

namespace norvane::tessel::ui::detail {

Query ElementChildren(const Query& nodes)
{
    std::vector<ObjectLocalPtr<dom::Element>> elements;
    for (const Query::NodeHandle& child : nodes.Children().Get()) {
        if (child->GetNodeType() == dom::NodeType::Element) {
            // The type test above is what justifies this cast.
            elements.push_back(child.Cast<dom::Element>());
        }
    }
    return Query(elements);
}

}  // namespace norvane::tessel::ui::detail
