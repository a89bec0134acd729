/*
 * Fills one scope with the rules of a document's sheets. Collect indexes the renderer's global
 * sheets first and the sheets of the head's links after them, then finishes the indexer and
 * returns the scope it wrote to. Loading failures end in Load, which answers with an empty
 * pointer, and both paths test for a sheet before they index it. The constructor makes the scope,
 * so a collector serves one gathering: a second Collect would write into the scope already handed
 * out.
 */
#include "tesselcore/render/detail/StyleSheetCollector.h"

#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/render/detail/RendererLog.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

namespace norvane::tessel::detail {

namespace {

// The one "rel" that names a style sheet, compared exactly.
constexpr const wchar_t* kStyleSheetRel = L"stylesheet";

}  // namespace

// The indexer takes a reference to the new scope, so scope_ must stay declared before indexer_.
StyleSheetCollector::StyleSheetCollector(Renderer& renderer, dom::Document& document)
    : renderer_(renderer),
      document_(document),
      scope_(new dom::NodeStyleContext),
      indexer_(renderer, *scope_, kDrawFunction)
{
}

ObjectLocalPtr<dom::NodeStyleContext> StyleSheetCollector::Collect()
{
    for (const auto& [name, url] : renderer_.GetGlobalStyleSheets()) {
        if (const ObjectLocalPtr<cssom::CssStyleSheet> sheet = Load(url)) {
            indexer_.Index(*sheet);
        }
    }
    CollectLinks();
    indexer_.Finish();
    return scope_;
}

ObjectLocalPtr<cssom::CssStyleSheet> StyleSheetCollector::Load(const std::wstring& url)
{
    // Only Exception and types derived from it are caught; others leave Collect.
    try {
        return indexer_.Parse(RuleIndexer::GetLoader()->LoadText(url), url);
    } catch (const Exception& failure) {
        TESSEL_RENDERER_ERROR(kDrawFunction) << failure.GetMessageAsString();
        return nullptr;
    }
}

void StyleSheetCollector::CollectLinks()
{
    const ObjectLocalPtr<dom::HtmlHeadElement> head = document_.GetHead();
    if (!head) {
        return;
    }
    for (ObjectLocalPtr<dom::Node> child = head->GetFirstChild(); child; child = child->GetNextSibling()) {
        auto* link = dynamic_cast<dom::HtmlLinkElement*>(child.Get());
        // A disabled link is passed over whole: it is not loaded, and a sheet it already holds
        // adds no rules.
        if (link == nullptr || link->GetDisabled()) {
            continue;
        }
        // The document model never clears the link's mark once "href" was set, so a linked sheet is
        // read again at every gathering.
        if (link->GetRenderState().Has(dom::NodeState::StyleSheetDirty) &&
            link->GetAttribute(L"rel") == kStyleSheetRel) {
            // A failed load stores an empty pointer over the former sheet, so outdated rules do
            // not come back.
            link->SetStyleSheet(Load(ResourceLoader::ResolveUrl(link->GetAttribute(L"href"), document_.GetUrl())));
        }
        // This stands outside the reload test because the scope starts new: a sheet kept from
        // before must be indexed again too.
        if (const ObjectLocalPtr<cssom::CssStyleSheet> sheet = link->GetStyleSheet()) {
            indexer_.Index(*sheet);
        }
    }
}

}  // namespace norvane::tessel::detail
