#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// A new object attached to its first handle.
template <typename T, typename... Arguments>
ObjectLocalPtr<T> Make(Arguments&&... arguments)
{
    return ObjectLocalPtr<T>(new T(std::forward<Arguments>(arguments)...));
}

// Whether every one of the bits is set.
inline bool HasAll(const dom::NodeRenderState& state, std::uint64_t bits)
{
    return (state.state & bits) == bits;
}

// An element of any tag name, for building trees by hand.
class TestElement : public dom::Element {
public:
    explicit TestElement(std::wstring tag = L"div") : tag_(std::move(tag)) {}

    std::wstring GetNodeName() const override { return tag_; }
    ObjectLocalPtr<dom::Element> CloneElement() const override { return Make<TestElement>(tag_); }

    // What ApplyDisabledAttribute received, in order.
    std::vector<bool> disabledCalls;

protected:
    void ApplyDisabledAttribute(bool disabled) override { disabledCalls.push_back(disabled); }

private:
    std::wstring tag_;
};

// A custom element without style or template that writes "<tag> connected", "<tag> disconnected",
// "<tag> changed a,b" and "<tag> call <name>(<param>)" to a shared journal; a test can answer the calls.
class TestCustomElement : public dom::HtmlCustomElement {
public:
    TestCustomElement(std::wstring tag, std::vector<std::string>& journal, bool open = false)
        : HtmlCustomElement(tag, std::wstring(), std::wstring(), open), journal_(journal)
    {
    }

    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return Make<TestCustomElement>(GetNodeName(), journal_, IsOpenShadowRoot());
    }

    std::function<void(const std::wstring& name, const std::wstring& param, const Reply& reply)> onCall;

protected:
    void OnConnected() override { Write(" connected"); }
    void OnDisconnected() override { Write(" disconnected"); }
    void OnAttributeChanged(const std::set<std::wstring>& names) override
    {
        std::wstring joined;
        for (const std::wstring& name : names) {
            joined += (joined.empty() ? L"" : L",") + name;
        }
        Write(" changed " + Utility::ConvertString(joined));
    }
    void OnCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override
    {
        Write(" call " + Utility::ConvertString(name) + "(" + Utility::ConvertString(param) + ")");
        if (onCall) {
            onCall(name, param, reply);
        }
    }

private:
    void Write(const std::string& what) { journal_.push_back(Utility::ConvertString(GetNodeName()) + what); }

    std::vector<std::string>& journal_;
};

// A document with an html element holding a head and a body.
struct Page {
    ObjectLocalPtr<dom::Document> document = Make<dom::Document>();
    ObjectLocalPtr<TestElement> html = Make<TestElement>(L"html");
    ObjectLocalPtr<dom::HtmlHeadElement> head = Make<dom::HtmlHeadElement>();
    ObjectLocalPtr<dom::HtmlBodyElement> body = Make<dom::HtmlBodyElement>();

    Page()
    {
        document->AppendChild(html);
        document->SetDocumentElement(html);
        html->AppendChild(head);
        html->AppendChild(body);
    }

    // A new element appended to the parent.
    ObjectLocalPtr<TestElement> Add(const ObjectLocalPtr<dom::Node>& parent, const std::wstring& tag = L"div") const
    {
        ObjectLocalPtr<TestElement> element = Make<TestElement>(tag);
        parent->AppendChild(element);
        return element;
    }
};

}  // namespace norvane::tessel::test
