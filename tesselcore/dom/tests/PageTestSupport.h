#pragma once

#include "DomTestSupport.h"

#include "tesselcore/dom/Text.h"
#include "tesselcore/runtime/ObjectFactory.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A factory of custom elements for the tags it is given, made as TestCustomElement hosts (closed
// shadow roots unless told otherwise). A hook may run while an element is made, as a template parse
// would.
class TagFactory : public ObjectFactory {
public:
    explicit TagFactory(std::set<std::wstring> tags, bool open = false) : tags_(std::move(tags)), open_(open) {}

    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        if (!tags_.contains(tag)) {
            return nullptr;
        }
        ObjectLocalPtr<TestCustomElement> element = Make<TestCustomElement>(tag, journal, open_);
        if (whileMaking) {
            whileMaking(tag);
        }
        made.push_back(tag);
        return element;
    }
    ObjectLocalPtr<Script> CreateScript(const std::wstring&) override { return nullptr; }

    std::vector<std::string> journal;
    std::vector<std::wstring> made;
    std::function<void(const std::wstring& tag)> whileMaking;

private:
    std::set<std::wstring> tags_;
    bool open_;
};

// A tree written compactly: an element as its name with "#id" and ".class" suffixes and its children
// in parentheses, a text node as its data in single quotes.
inline std::wstring Describe(const ObjectLocalPtr<dom::Node>& node)
{
    if (node->GetNodeType() == dom::NodeType::Text) {
        return L"'" + static_cast<const dom::Text&>(*node).GetData() + L"'";
    }
    std::wstring text = node->GetNodeName();
    if (node->GetNodeType() == dom::NodeType::Element) {
        const auto& element = static_cast<const dom::Element&>(*node);
        if (!element.GetId().empty()) {
            text += L"#" + element.GetId();
        }
        for (const std::wstring& name : element.GetClass()) {
            text += L"." + name;
        }
    }
    if (node->HasChildNodes()) {
        text += L"(";
        for (ObjectLocalPtr<dom::Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            text += (child == node->GetFirstChild() ? L"" : L",") + Describe(child);
        }
        text += L")";
    }
    return text;
}

}  // namespace norvane::tessel::test
