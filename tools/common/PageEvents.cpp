/*
 * Turns a page's nodes and events into the lines of text that the page tools print. RecordEvents
 * puts listeners on a tree and hands over a line as an event arrives, while the describing
 * functions read the document as it stands when they are called. DescribeNode names the node for
 * events, the active element and inputs alike, so a change to its form shows in those three
 * outputs.
 */
#include "tools/common/PageEvents.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"

#include <memory>

namespace norvane::tools {

namespace {

using namespace tessel;

const char* EventName(dom::EventType type)
{
    // The order must match dom::EventType from FocusIn to Custom, because a name is found by its
    // distance from FocusIn: FocusIn itself gives index 0, "focusin". A type outside that range
    // would index outside the array; Listen registers for none.
    static const char* const names[] = {"focusin",   "focusout",   "focus",       "blur",          "select",
                                        "keydown",   "keyup",      "input",       "click",         "dblclick",
                                        "contextmenu", "mousemove", "mouseover",  "mouseout",      "mouseenter",
                                        "mouseleave", "mousedown", "mouseup",     "wheel",         "contextmenudown",
                                        "contextmenuup", "scroll", "resize",      "redraw",        "custom"};
    return names[static_cast<int>(type) - static_cast<int>(dom::EventType::FocusIn)];
}

void Listen(const ObjectLocalPtr<dom::Node>& node, const std::shared_ptr<std::function<void(const std::string&)>>& write)
{
    for (int type = static_cast<int>(dom::EventType::FocusIn); type <= static_cast<int>(dom::EventType::Custom); ++type) {
        node->AddEventListener(static_cast<dom::EventType>(type), L"tessel-page-probe", [write](ObjectLocalPtr<dom::Event> event) {
            // Ancestors of the target have this listener too, so without the phase test an event
            // that bubbles would be written again for them.
            if (event->GetEventPhase() == dom::EventPhase::AtTarget) {
                const auto* target = dynamic_cast<const dom::Node*>(event->GetTarget().Get());
                (*write)(std::string(EventName(event->GetType())) + " " + (target ? DescribeNode(*target) : "?"));
            }
        }, false);
    }
    // The walk covers the nodes that are in the tree at the time of the call.
    for (ObjectLocalPtr<dom::Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        Listen(child, write);
    }
}

// An input's value: in double quotes, or only the length of a password's, which is a secret.
std::string DescribeValue(const dom::HtmlInputElement& input)
{
    if (input.GetInputType() == dom::HtmlInputElementType::Password) {
        return " value hidden (" + std::to_string(input.GetValue().size()) + " characters)\n";
    }
    return " value \"" + Utility::ConvertString(input.GetValue()) + "\"\n";
}

void DescribeInputsBelow(const dom::Node& node, std::string& text)
{
    if (const auto* input = dynamic_cast<const dom::HtmlInputElement*>(&node)) {
        text += DescribeNode(*input);
        for (const std::wstring& name : input->GetClass()) {
            text += "." + Utility::ConvertString(name);
        }
        // DescribeValue ends the line, so the classes have to be added before it: input#name.wide
        // value "abc".
        text += DescribeValue(*input);
    }
    for (ObjectLocalPtr<dom::Node> child = node.GetFirstChild(); child; child = child->GetNextSibling()) {
        DescribeInputsBelow(*child, text);
    }
}

}  // namespace

std::string DescribeDocument(const ObjectLocalPtr<dom::Document>& document, bool shadow)
{
    return "== document\n" + Utility::ConvertString(Query(document).Html(shadow, false));
}

std::string DescribeNode(const dom::Node& node)
{
    std::string text = Utility::ConvertString(node.GetNodeName());
    if (node.GetNodeType() == dom::NodeType::Element) {
        // The node type checked above is what makes this static_cast valid.
        const std::wstring id = static_cast<const dom::Element&>(node).GetId();
        if (!id.empty()) {
            text += "#" + Utility::ConvertString(id);
        }
    }
    return text;
}

std::string DescribeActiveElement(const dom::Document& document)
{
    const ObjectLocalPtr<dom::Element> active = document.GetActiveElement();
    if (!active) {
        return "none\n";
    }
    const auto* input = dynamic_cast<const dom::HtmlInputElement*>(active.Get());
    if (input == nullptr) {
        return DescribeNode(*active) + "\n";
    }
    return DescribeNode(*active) + DescribeValue(*input);
}

std::string DescribeInputs(const dom::Document& document)
{
    std::string text;
    DescribeInputsBelow(document, text);
    // An input adds at least its name and value, so empty text means that none was found.
    return text.empty() ? "none\n" : text;
}

std::string DescribeNativeCall(const std::wstring& name, const std::wstring& param)
{
    return "\"" + Utility::ConvertString(name) + "\" \"" + Utility::ConvertString(param) + "\"\n";
}

void RecordEvents(const ObjectLocalPtr<dom::Node>& node, std::function<void(const std::string&)> write)
{
    // The listeners share one function instead of holding a copy each, so any state inside write
    // stays single, and it lives as long as a listener holds it.
    Listen(node, std::make_shared<std::function<void(const std::string&)>>(std::move(write)));
}

}  // namespace norvane::tools
