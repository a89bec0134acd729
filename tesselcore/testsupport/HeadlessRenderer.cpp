/*
 * Each frame first loads the linked sheets if the document is marked dirty, then walks the tree
 * from the document's children down. The order matters: the sheets fill the root style context,
 * and the shadow scopes met on the walk start from its variables. An element's display state, and
 * for a shadow root its scope and connection, are settled before its children are visited, while a
 * text node is measured against its parent's box. Exceptions from loading or parsing a sheet are
 * logged and the frame goes on.
 */
#include "tesselcore/testsupport/HeadlessRenderer.h"

#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <cmath>

namespace norvane::tessel::test {

namespace {

using dom::NodeState::StyleSheetDirty;

// The font of text whose style no cascade computed.
constexpr float kDefaultFontSize = 12;

// A display that was never set comes back null and counts as shown.
bool IsDisplayNone(const dom::Element& element)
{
    const Variant display = element.GetStyle(cssom::CssPropertyName::Display);
    return !display.IsNull() && display.GetCssEnum().display == cssom::Display::None;
}

// The custom variables of a parse context as a style scope.
ObjectLocalPtr<dom::NodeStyleContext> ScopeOf(const cssom::CssParseContext& context)
{
    ObjectLocalPtr<dom::NodeStyleContext> scope(new dom::NodeStyleContext);
    scope->customProperties = context.customVariables;
    return scope;
}

}  // namespace

HeadlessRenderer::HeadlessRenderer() = default;

HeadlessRenderer::~HeadlessRenderer() = default;

void HeadlessRenderer::Draw(bool)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return;
    }
    if (document->GetRenderState().Has(StyleSheetDirty)) {
        // Cleared before the load, so that a mark set again while the sheets load survives for the
        // next frame.
        document->GetRenderState().Clear(StyleSheetDirty);
        LoadLinkedSheets(*document);
    }
    for (ObjectLocalPtr<dom::Node> child = document->GetFirstChild(); child; child = child->GetNextSibling()) {
        StyleNode(child, document->GetUrl());
    }
}

void HeadlessRenderer::LoadLinkedSheets(dom::Document& document)
{
    // One context passes through each sheet parsed in this loop, in the order of the links, and
    // its variables become the root scope at the end.
    cssom::CssParseContext context;
    const ObjectLocalPtr<dom::HtmlHeadElement> head = document.GetHead();
    const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    for (ObjectLocalPtr<dom::Node> child = head ? head->GetFirstChild() : nullptr; child && loader;
         child = child->GetNextSibling()) {
        auto* link = dynamic_cast<dom::HtmlLinkElement*>(child.Get());
        // A disabled link is passed over with its own mark still set, so a pass after it is
        // enabled can load it.
        if (link == nullptr || link->GetDisabled() || !link->GetRenderState().Has(StyleSheetDirty) ||
            link->GetAttribute(L"rel") != L"stylesheet") {
            continue;
        }
        link->GetRenderState().Clear(StyleSheetDirty);
        const std::wstring path = ResourceLoader::ResolveUrl(link->GetAttribute(L"href"), document.GetUrl());
        try {
            link->SetStyleSheet(loader->ParseCss(loader->LoadText(path), context, path));
        } catch (const Exception& failure) {
            // A sheet that fails leaves its link without one, not with the previous one, and the
            // links after it are still tried.
            link->SetStyleSheet(nullptr);
            TESSEL_LOG(Error) << failure.GetMessageAsString();
        }
    }
    document.SetRootStyleContext(ScopeOf(context));
}

void HeadlessRenderer::StyleNode(const ObjectLocalPtr<dom::Node>& node, const std::wstring& location)
{
    dom::NodeRenderState& state = node->GetRenderState();
    if (node->GetNodeType() == dom::NodeType::Element) {
        auto& element = static_cast<dom::Element&>(*node);
        if (IsDisplayNone(element)) {
            // Detaching happens on the change to None only; an element that was already hidden in
            // an earlier frame is left alone.
            if (state.display != static_cast<std::int32_t>(cssom::Display::None)) {
                state.display = static_cast<std::int32_t>(cssom::Display::None);
                int detached = 0;
                node->DetachSubtree(node, detached);
            }
            // Nothing below a hidden element is styled, connected or laid out.
            return;
        }
        state.display = static_cast<std::int32_t>(cssom::Display::Flex);
        if (element.IsShadowRoot()) {
            // The scope comes before the connection, so that code run by connecting finds the
            // style context in place.
            StyleShadowScope(element, location);
            element.SetConnected(true);
        }
    }
    for (ObjectLocalPtr<dom::Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetNodeType() == dom::NodeType::Text) {
            LayoutText(static_cast<dom::Text&>(*child), *node);
        } else {
            StyleNode(child, location);
        }
    }
}

void HeadlessRenderer::StyleShadowScope(dom::Element& element, const std::wstring& location)
{
    const auto* custom = dynamic_cast<const dom::HtmlCustomElement*>(&element);
    dom::NodeRenderState& state = element.GetRenderState();
    // An element that already holds a style context keeps it, so later changes to its style text
    // or to the root variables do not reach it.
    if (custom == nullptr || !element.IsCloseShadowRoot() || custom->GetStyleString().empty() || state.styleContext) {
        return;
    }
    cssom::CssParseContext context;
    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        if (const ObjectLocalPtr<dom::NodeStyleContext> root = document->GetRootStyleContext()) {
            // Starting from the root's variables lets the element's own style text refer to names
            // the page declared.
            context.customVariables = root->customProperties;
        }
    }
    const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    try {
        if (loader != nullptr) {
            loader->ParseCss(custom->GetStyleString(), context, location);
        }
    } catch (const Exception& failure) {
        TESSEL_LOG(Error) << element.GetNodeName() << L": " << failure.GetMessageAsString();
    }
    // Set even after a failed parse, which also keeps the same text from being parsed and logged
    // again in the next frame.
    state.styleContext = ScopeOf(context);
}

void HeadlessRenderer::LayoutText(dom::Text& text, const dom::Node& parent)
{
    const dom::NodeRenderState& box = parent.GetRenderState();
    // A box 200 wide with borders of 1 and paddings of 10 on both sides leaves 178. Borders and
    // paddings wider than the box give a negative result, which the layout call below replaces
    // with 0.
    const float contentWidth = box.width - box.borderLeftWidth - box.borderRightWidth - box.paddingLeft -
                               box.paddingRight;
    dom::NodeRenderState& state = text.GetRenderState();
    ObjectLocalPtr<RenderingContext> context = GetRenderingContext();
    bool ellipsis = state.textOverflow == static_cast<std::int32_t>(cssom::TextOverflow::Ellipsis);
    const tessel::Size size =
        text.Layout(context, state.fontFamily, state.fontSize > 0 ? state.fontSize : kDefaultFontSize,
                    contentWidth > 0 ? contentWidth : 0,
                    state.whiteSpace == static_cast<std::int32_t>(cssom::WhiteSpace::NoWrap), ellipsis);
    // Rounded up, so that the node is never smaller than its text: a width of 40.2 becomes 41.
    state.width = std::ceil(size.width);
    state.height = std::ceil(size.height);
    // The state outlives the frame, so the mark has to be cleared as well as set.
    if (ellipsis) {
        state.Set(dom::NodeState::TextEllipsis);
    } else {
        state.Clear(dom::NodeState::TextEllipsis);
    }
}

}  // namespace norvane::tessel::test
