/*
 * Changes and dumps the tree around the nodes of a set: it clones, inserts, removes and empties
 * nodes, and reads or writes their text, value and markup. Append, Prepend, Html and Load insert
 * through InsertInto, while Before and After go through InsertBeside, which works on the target's
 * parent. Both hand out deep clones and keep the original node for the last target. IsClosedToThis
 * and shadowRootMode_ decide which nodes may be entered or changed. Dumper produces the text
 * returned by the reading form of Html.
 */
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/dom/detail/NodeKinds.h"

namespace norvane::tessel {

using dom::Element;
using dom::NodeType;
using dom::detail::AsInput;

// Writes the markup dump of one node of a set and everything below it.
class Query::Dumper {
public:
    // Keeps a reference to the query, so the dumper must not outlive it.
    Dumper(const Query& query, bool withShadowContent, bool withUuids)
        : query_(query), withShadowContent_(withShadowContent), withUuids_(withUuids)
    {
    }

    // Writes one node at the given depth, one tab per level, and recurses through WriteChildren.
    // top is true just for nodes of the set itself, and WriteElement uses it to decide on shadow
    // content.
    void Write(const NodeHandle& node, int depth, bool top)
    {
        switch (node->GetNodeType()) {
        case NodeType::Text:
            Indent(depth);
            out_ += static_cast<const dom::Text&>(*node).GetData() + L"\n";
            break;
        case NodeType::Document:
            Indent(depth);
            out_ += L"<#document>\n";
            WriteChildren(node, depth);
            Indent(depth);
            out_ += L"</#document>\n";
            break;
        case NodeType::Element:
            WriteElement(static_cast<const Element&>(*node), node, depth, top);
            break;
        }
    }

    // Handed out for writing too, so that Html can put its numbering between nodes in the same
    // buffer.
    std::wstring& Output() { return out_; }

private:
    void WriteElement(const Element& element, const NodeHandle& node, int depth, bool top)
    {
        Indent(depth);
        out_ += L"<" + element.GetNodeName();
        if (withUuids_) {
            out_ += L" uuid=\"" + element.GetUuid() + L"\"";
        }
        if (!element.GetId().empty()) {
            out_ += L" id=\"" + element.GetId() + L"\"";
        }
        if (!element.GetClass().empty()) {
            out_ += L" class=\"" + element.GetClassName() + L"\"";
        }
        for (const auto& [name, attribute] : element.GetAttributes()) {
            out_ += L" " + name + L"=\"" + attribute->GetValue() + L"\"";
        }
        for (const std::wstring& name : element.GetDataNames()) {
            out_ += L" data-" + name + L"=\"" + element.GetData(name).ToString() + L"\"";
        }
        if (element.HasTabIndex()) {
            out_ += L" tabindex=" + std::to_wstring(element.GetTabIndex());
        }
        out_ += L">\n";
        // A closed shadow root is marked in the dump even when its children are left out, so the
        // reader can tell it from an empty element.
        const bool closed = element.IsCloseShadowRoot();
        if (closed) {
            Indent(depth + 1);
            out_ += L"#shadow-root\n";
        }
        // Children of a closed root are written in two cases: the caller asked for shadow content,
        // or the element is in the set itself and the query is in shadow root mode. Closed roots
        // further down still need withShadowContent_.
        if (!closed || (top && query_.shadowRootMode_) || withShadowContent_) {
            WriteChildren(node, depth);
        }
        Indent(depth);
        out_ += L"</" + element.GetNodeName() + L">\n";
    }

    void WriteChildren(const NodeHandle& node, int depth)
    {
        for (NodeHandle child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            Write(child, depth + 1, false);
        }
    }

    void Indent(int depth) { out_.append(static_cast<std::size_t>(depth), L'\t'); }

    const Query& query_;
    const bool withShadowContent_;
    const bool withUuids_;
    std::wstring out_;
};

// Fills a fresh Query with one clone per node in the same order. Just the nodes are carried over;
// shadowRootMode_ keeps its default.
Query Query::Clone(bool copyData, bool copyListeners, bool deep) const
{
    Query result;
    for (const NodeHandle& node : nodes_) {
        result.nodes_.push_back(node->CloneNode(copyListeners, copyData, deep));
    }
    return result;
}

// Offers each node to each target, skipping targets closed to this query and, with elementsOnly,
// those that are not elements. Nodes form the outer loop, so each target receives them in list
// order.
template <typename Insert>
void Query::InsertInto(const std::vector<NodeHandle>& nodes, bool elementsOnly, const Insert& insert)
{
    const std::size_t count = nodes_.size();
    for (const NodeHandle& node : nodes) {
        for (std::size_t i = 0; i < count; ++i) {
            const NodeHandle& target = nodes_[i];
            if (IsClosedToThis(target) || (elementsOnly && target->GetNodeType() != NodeType::Element)) {
                continue;
            }
            // A node can have one parent, so all targets but the last get a deep clone. With three
            // targets, the first two get clones and the third gets the node itself.
            insert(target, i + 1 < count ? node->CloneNode(true, true, true) : node);
        }
    }
}

// Does nothing in shadow root mode. Otherwise it follows the cloning scheme of InsertInto, but
// passes the parent as well, because a sibling is inserted through it.
template <typename Insert>
void Query::InsertBeside(const std::vector<NodeHandle>& nodes, const Insert& insert)
{
    if (shadowRootMode_) {
        return;
    }
    const std::size_t count = nodes_.size();
    for (const NodeHandle& node : nodes) {
        for (std::size_t i = 0; i < count; ++i) {
            const NodeHandle& target = nodes_[i];
            // A target without a parent has no place for siblings and is skipped.
            if (const NodeHandle parent = target->GetParentNode()) {
                insert(parent, target, i + 1 < count ? node->CloneNode(true, true, true) : node);
            }
        }
    }
}

Query& Query::Append(const Query& nodes)
{
    InsertInto(nodes.nodes_, false, [](const NodeHandle& target, const NodeHandle& node) { target->AppendChild(node); });
    return *this;
}

Query& Query::Prepend(const Query& nodes)
{
    InsertInto(nodes.nodes_, false, [](const NodeHandle& target, const NodeHandle& node) {
        target->InsertBefore(node, target->GetFirstChild());
    });
    return *this;
}

Query& Query::Before(const Query& nodes)
{
    InsertBeside(nodes.nodes_, [](const NodeHandle& parent, const NodeHandle& target, const NodeHandle& node) {
        parent->InsertBefore(node, target);
    });
    return *this;
}

Query& Query::After(const Query& nodes)
{
    // Inserted last to first, each right after the target, so that they keep their order.
    const std::vector<NodeHandle> backwards(nodes.nodes_.rbegin(), nodes.nodes_.rend());
    InsertBeside(backwards, [](const NodeHandle& parent, const NodeHandle& target, const NodeHandle& node) {
        parent->InsertBefore(node, target->GetNextSibling());
    });
    return *this;
}

// Takes matching nodes out of their parents, but leaves them in nodes_, so the set can still be
// used afterwards. Nodes without a parent are passed over.
Query& Query::Remove(const std::wstring& selector)
{
    if (shadowRootMode_) {
        return *this;
    }
    for (const NodeHandle& node : nodes_) {
        if (!Matches(node, selector)) {
            continue;
        }
        if (const NodeHandle parent = node->GetParentNode()) {
            parent->RemoveChild(node);
        }
    }
    return *this;
}

Query& Query::Detach(const std::wstring& selector)
{
    return Remove(selector);
}

// Clears elements open to this query; text and document nodes stay untouched. Html relies on this
// being the same condition that InsertInto applies with elementsOnly.
Query& Query::Empty()
{
    for (const NodeHandle& node : nodes_) {
        if (node->GetNodeType() == NodeType::Element && !IsClosedToThis(node)) {
            node->RemoveAllChildren();
        }
    }
    return *this;
}

Query& Query::Val(const std::wstring& value)
{
    for (const NodeHandle& node : nodes_) {
        if (dom::HtmlInputElement* input = AsInput(node)) {
            input->SetValue(value);
        }
    }
    return *this;
}

// Asks the front node alone, so a set that starts with a non-input gives an empty string even if
// an input follows.
std::wstring Query::Val() const
{
    const dom::HtmlInputElement* input = nodes_.empty() ? nullptr : AsInput(nodes_.front());
    return input != nullptr ? input->GetValue() : std::wstring();
}

Query& Query::Text(const std::wstring& value)
{
    for (const NodeHandle& node : nodes_) {
        if (node->GetNodeType() != NodeType::Element || IsClosedToThis(node)) {
            continue;
        }
        const NodeHandle first = node->GetFirstChild();
        if (first && first->GetNodeType() == NodeType::Text) {
            // An existing leading text node is reused and everything after it removed, so the node
            // keeps its identity. The next sibling is fetched anew each round because the previous
            // one is gone.
            static_cast<dom::Text&>(*first).SetData(value);
            while (const NodeHandle extra = first->GetNextSibling()) {
                node->RemoveChild(extra);
            }
        } else {
            node->RemoveAllChildren();
            node->AppendChild(ObjectLocalPtr<dom::Text>(new dom::Text(value)));
        }
    }
    return *this;
}

// Joins the direct text children of the front node without descending: a div holding "a", a span
// with "x", and "c" gives "ac".
std::wstring Query::Text() const
{
    if (nodes_.empty()) {
        return std::wstring();
    }
    const NodeHandle& node = nodes_.front();
    if (IsClosedToThis(node)) {
        return std::wstring();
    }
    switch (node->GetNodeType()) {
    case NodeType::Text:
        return static_cast<const dom::Text&>(*node).GetData();
    case NodeType::Element: {
        std::wstring text;
        for (NodeHandle child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (child->GetNodeType() == NodeType::Text) {
                text += static_cast<const dom::Text&>(*child).GetData();
            }
        }
        return text;
    }
    default:
        return std::wstring();
    }
}

Query& Query::Html(const std::wstring& html)
{
    if (nodes_.empty()) {
        return *this;
    }
    // Parsed once, before the old content is cleared; InsertInto then spreads the result over the
    // targets.
    const std::vector<NodeHandle> fragment = ParseFragment(html);
    Empty();
    InsertInto(fragment, true, [](const NodeHandle& target, const NodeHandle& node) { target->AppendChild(node); });
    return *this;
}

std::wstring Query::Html(bool withShadowContent, bool withUuids) const
{
    Dumper dumper(*this, withShadowContent, withUuids);
    // Each node of the set gets a header counted from 1, such as #1, and a blank line after its
    // markup.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        dumper.Output() += L"#" + std::to_wstring(i + 1) + L"\n";
        dumper.Write(nodes_[i], 0, true);
        dumper.Output() += L"\n";
    }
    return dumper.Output();
}

// An empty set takes the loaded nodes as its own. Otherwise they are appended to the elements of
// the set after their present children, which, unlike in Html, are kept.
Query& Query::Load(const std::wstring& url)
{
    std::vector<NodeHandle> loaded = LoadFragment(url);
    if (nodes_.empty()) {
        nodes_ = std::move(loaded);
    } else {
        InsertInto(loaded, true, [](const NodeHandle& target, const NodeHandle& node) { target->AppendChild(node); });
    }
    return *this;
}

}  // namespace norvane::tessel
