/*
 * Selects nodes of a page tree and steps from one selection to the next. A set is filled from
 * given nodes, a document search or a parsed fragment; traversal then runs its handles through a
 * few shared walkers that take the varying part as a test or a pick function. Traversals write
 * into a fresh set and leave the source as it was. Nothing removes duplicates, so a node reached
 * along two paths appears twice. The source's shadow-root mode steers the walk and is not handed
 * on.
 */
#include "tesselcore/dom/Query.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/detail/NodeKinds.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <unordered_set>

namespace norvane::tessel {

using dom::Element;
using dom::Node;
using dom::NodeType;
using dom::detail::AsElement;

namespace {

bool IsClosedShadowHost(const Query::NodeHandle& node)
{
    const Element* element = AsElement(node);
    return element != nullptr && element->IsCloseShadowRoot();
}

// Turns a missing loader into an exception, so the callers can dereference the result at once; the
// returned pointer holds the loader until the call made on it has finished.
std::shared_ptr<ResourceLoader> StartedLoader()
{
    std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    if (loader == nullptr) {
        throw Exception(L"StatusError: The library is not started: there is no resource loader.");
    }
    return loader;
}

std::vector<Query::NodeHandle> TakeBodyChildren(const ObjectLocalPtr<dom::Document>& document)
{
    std::vector<Query::NodeHandle> children;
    const ObjectLocalPtr<dom::HtmlBodyElement> body = document->GetBody();
    if (!body) {
        return children;
    }
    // The handles are gathered before anything is unlinked, because the loop follows the sibling
    // links that the removal takes away.
    for (Query::NodeHandle child = body->GetFirstChild(); child; child = child->GetNextSibling()) {
        children.push_back(child);
    }
    // Unlinked from the body and from one another, so that they stand alone once the document is gone.
    body->RemoveAllChildren();
    return children;
}

// Nodes are compared by address, which is meaningful only while handles keep them alive; the set
// passed in does that during the call.
std::unordered_set<const Node*> IdentitiesOf(const std::vector<Query::NodeHandle>& nodes)
{
    std::unordered_set<const Node*> identities;
    for (const Query::NodeHandle& node : nodes) {
        identities.insert(node.Get());
    }
    return identities;
}

}  // namespace

Query::Query() = default;

Query::Query(ObjectLocalPtr<dom::EventTarget> target)
{
    if (dynamic_cast<const Node*>(target.Get()) != nullptr) {
        const NodeHandle node = target.Cast<Node>();
        if (node->GetNodeType() == NodeType::Element) {
            nodes_.push_back(node);
        }
    }
}

Query::Query(const std::vector<ObjectLocalPtr<dom::Element>>& elements)
{
    for (const ObjectLocalPtr<Element>& element : elements) {
        AddNode(element);
    }
}

Query::Query(const Query& scope, const std::wstring& selector)
    : Query(scope.Find(selector))
{
}

Query::Query(const std::wstring& html)
    : nodes_(ParseFragment(html))
{
}

Query::Query(Query&& other) noexcept
    : nodes_(std::move(other.nodes_)), shadowRootMode_(other.shadowRootMode_)
{
    other.nodes_.clear();
}

Query& Query::operator=(Query&& other) noexcept
{
    // Without this test a self-assignment would reach the clear below and lose the nodes.
    if (this != &other) {
        nodes_ = std::move(other.nodes_);
        other.nodes_.clear();
        shadowRootMode_ = other.shadowRootMode_;
    }
    return *this;
}

Query::~Query() = default;

bool Query::operator==(const Query& other) const
{
    return nodes_ == other.nodes_ && shadowRootMode_ == other.shadowRootMode_;
}

void Query::SetShadowRootMode(bool shadowRootMode)
{
    shadowRootMode_ = shadowRootMode;
}

// Dropping empty handles here lets Collect take an empty pick as no result.
void Query::AddNode(NodeHandle node)
{
    if (node) {
        nodes_.push_back(std::move(node));
    }
}

void Query::SearchDocument(const ObjectLocalPtr<dom::Document>& document, const std::wstring& selector)
{
    if (document) {
        if (const ObjectLocalPtr<Element> root = document->GetDocumentElement()) {
            Search(root, true, [&selector](const NodeHandle& node) { return Matches(node, selector); }, nodes_);
        }
    }
}

std::vector<Query::NodeHandle> Query::ParseFragment(const std::wstring& html)
{
    return TakeBodyChildren(StartedLoader()->ParseHtml(html, L"/"));
}

std::vector<Query::NodeHandle> Query::LoadFragment(const std::wstring& url)
{
    return TakeBodyChildren(StartedLoader()->LoadDocument(url));
}

// The order of the tests matters: match-all selectors are accepted even for an empty handle, so
// callers check the handle first, and the uuid form comes before the element test and so reaches
// text nodes too. Selectors do not combine: ".big" asks for the class "big", while "div.big" is
// compared whole with the node name.
bool Query::Matches(const NodeHandle& node, const std::wstring& selector)
{
    if (selector.empty() || selector == L"*") {
        return true;
    }
    if (!node) {
        return false;
    }
    if (selector.front() == L'$') {
        return node->GetUuid() == selector.substr(1);
    }
    const Element* element = AsElement(node);
    if (element == nullptr) {
        return false;
    }
    switch (selector.front()) {
    case L'.':
        return element->HasClass(selector.substr(1));
    case L'#':
        return element->GetId() == selector.substr(1);
    default:
        return element->GetNodeName() == selector;
    }
}

bool Query::IsClosedToThis(const NodeHandle& node) const
{
    return !shadowRootMode_ && IsClosedShadowHost(node);
}

// Tests a node before deciding whether to enter it, so a closed host can be found though its
// content is not. Only the top node may be entered when closed, and only in shadow-root mode: with
// closed host b inside closed host a, a search from a tests b but nothing below it.
template <typename Test>
void Query::Search(const NodeHandle& node, bool top, const Test& test, std::vector<NodeHandle>& found) const
{
    if (test(node)) {
        found.push_back(node);
    }
    if (AsElement(node) == nullptr || (IsClosedShadowHost(node) && !(top && shadowRootMode_))) {
        return;
    }
    for (NodeHandle child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetNodeType() == NodeType::Element) {
            Search(child, false, test, found);
        }
    }
}

template <typename Pick>
Query Query::Collect(const Pick& pick) const
{
    Query result;
    for (const NodeHandle& node : nodes_) {
        result.AddNode(pick(node));
    }
    return result;
}

Query Query::Find(const std::wstring& selector) const
{
    Query result;
    for (const NodeHandle& node : nodes_) {
        Search(node, true, [&selector](const NodeHandle& each) { return Matches(each, selector); }, result.nodes_);
    }
    return result;
}

Query Query::Find(const Query& nodes) const
{
    const std::unordered_set<const Node*> wanted = IdentitiesOf(nodes.nodes_);
    Query result;
    for (const NodeHandle& node : nodes_) {
        Search(node, true, [&wanted](const NodeHandle& each) { return wanted.contains(each.Get()); }, result.nodes_);
    }
    return result;
}

template <typename Test>
Query Query::Keep(const Test& test) const
{
    Query result;
    for (const NodeHandle& node : nodes_) {
        if (test(node)) {
            result.nodes_.push_back(node);
        }
    }
    return result;
}

Query Query::Filter(const std::wstring& selector) const
{
    return Keep([&selector](const NodeHandle& node) { return Matches(node, selector); });
}

Query Query::Filter(const Query& nodes) const
{
    const std::unordered_set<const Node*> wanted = IdentitiesOf(nodes.nodes_);
    return Keep([&wanted](const NodeHandle& node) { return wanted.contains(node.Get()); });
}

Query Query::Children(const std::wstring& selector) const
{
    Query result;
    for (const NodeHandle& node : nodes_) {
        if (IsClosedToThis(node)) {
            continue;
        }
        for (NodeHandle child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            // Unlike Search, this has no node type test, so "*" picks up text nodes just as the
            // empty selector does.
            if (Matches(child, selector)) {
                result.nodes_.push_back(child);
            }
        }
    }
    return result;
}

Query Query::FirstChild() const
{
    return Collect([this](const NodeHandle& node) { return IsClosedToThis(node) ? NodeHandle() : node->GetFirstChild(); });
}

Query Query::LastChild() const
{
    return Collect([this](const NodeHandle& node) { return IsClosedToThis(node) ? NodeHandle() : node->GetLastChild(); });
}

// Looks one step back and no further: in a, text, b the call on b gives nothing, because the text
// node is not skipped.
Query Query::Prev(const std::wstring& selector) const
{
    if (shadowRootMode_) {
        return Query();
    }
    return Collect([&selector](const NodeHandle& node) {
        const NodeHandle previous = node->GetPreviousSibling();
        return previous && previous->GetNodeType() == NodeType::Element && Matches(previous, selector) ? previous
                                                                                                        : NodeHandle();
    });
}

Query Query::Next(const std::wstring& selector) const
{
    if (shadowRootMode_) {
        return Query();
    }
    return Collect([&selector](const NodeHandle& node) {
        const NodeHandle next = node->GetNextSibling();
        return next && Matches(next, selector) ? next : NodeHandle();
    });
}

// A single step up reaches at most the closed host itself, so no host check is needed here.
Query Query::Parent(const std::wstring& selector) const
{
    if (shadowRootMode_) {
        return Query();
    }
    return Collect([&selector](const NodeHandle& node) {
        const NodeHandle parent = node->GetParentNode();
        return parent && Matches(parent, selector) ? parent : NodeHandle();
    });
}

Query Query::Parents(const std::wstring& selector) const
{
    Query result;
    if (shadowRootMode_) {
        return result;
    }
    for (const NodeHandle& node : nodes_) {
        for (NodeHandle ancestor = node->GetParentNode(); ancestor; ancestor = ancestor->GetParentNode()) {
            if (Matches(ancestor, selector)) {
                result.nodes_.push_back(ancestor);
            }
            // Checked after the match, so the host can be in the result but nothing above it. A
            // host in the set does not stop its own walk, which begins at its parent.
            if (IsClosedShadowHost(ancestor)) {
                break;
            }
        }
    }
    return result;
}

Query::NodeHandle Query::FindClosest(const NodeHandle& start, const std::wstring& selector, bool crossShadowRoots) const
{
    for (NodeHandle current = start; current; current = current->GetParentNode()) {
        if (Matches(current, selector)) {
            return current;
        }
        // The start is exempt because a host stands outside its own shadow root: from host h in a
        // div the walk goes on to the div, but from a node inside h it ends at h. In shadow-root
        // mode only the start is tested; crossing roots overrides both stops.
        if (!crossShadowRoots && (shadowRootMode_ || (current != start && IsClosedShadowHost(current)))) {
            break;
        }
    }
    return NodeHandle();
}

Query Query::Closest(const std::wstring& selector) const
{
    return Collect([&](const NodeHandle& node) { return FindClosest(node, selector, false); });
}

Query Query::ClosestEx(const std::wstring& selector) const
{
    return Collect([&](const NodeHandle& node) { return FindClosest(node, selector, true); });
}

Query Query::Eq(int index) const
{
    const int count = GetLength();
    // With three nodes, -1 becomes 2, the last one, while -4 becomes -1 and gives an empty set.
    // The sum cannot overflow, as count is not negative.
    const int position = index < 0 ? count + index : index;
    Query result;
    if (position >= 0 && position < count) {
        result.nodes_.push_back(nodes_[static_cast<std::size_t>(position)]);
    }
    return result;
}

// Both lists are copied into a third, so a set can be added to itself; adding {b} to {a, b} gives
// a, b, b.
Query Query::Add(const Query& other) const
{
    Query result;
    result.nodes_ = nodes_;
    result.nodes_.insert(result.nodes_.end(), other.nodes_.begin(), other.nodes_.end());
    return result;
}

int Query::GetLength() const
{
    return static_cast<int>(nodes_.size());
}

Query::NodeHandle Query::Get(int index) const
{
    // Unlike Eq, a negative index does not count from the end: -1 gives an empty handle.
    if (index < 0 || index >= GetLength()) {
        return NodeHandle();
    }
    return nodes_[static_cast<std::size_t>(index)];
}

// Returns a copy of the handles, so the caller may change the set while going through them.
std::vector<Query::NodeHandle> Query::Get() const
{
    return nodes_;
}

}  // namespace norvane::tessel
