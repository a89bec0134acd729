/*
 * Gives shadow hosts their style scopes and shares them by style text. OpenShadowScope looks the
 * text up in the outer scope's map and calls ReadScope when it finds no current scope, which runs
 * a RuleIndexer over the text. The map holds weak references, so a scope lives as long as
 * something else holds it.
 */
#include "tesselcore/render/detail/ShadowScope.h"

#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/render/detail/RendererLog.h"
#include "tesselcore/render/detail/RuleIndexer.h"
#include "tesselcore/runtime/Exception.h"

#include <map>
#include <string>

namespace norvane::tessel::detail {

namespace {

ObjectLocalPtr<dom::NodeStyleContext> ReadScope(Renderer& renderer, const dom::NodeStyleContext* outer,
                                                const dom::Element& host, const std::wstring& text)
{
    ObjectLocalPtr<dom::NodeStyleContext> scope(new dom::NodeStyleContext);
    // Stamped before the early return, since a scope of an older generation is read again, even
    // one without rules.
    scope->generation = renderer.GetStyleGeneration();
    if (text.empty()) {
        return scope;
    }
    RuleIndexer indexer(renderer, *scope, kComputeNodeStyleFunction);
    if (outer != nullptr) {
        indexer.Inherit(outer->customProperties);
    }
    const ObjectLocalPtr<dom::Document> document = renderer.GetDocument();
    // Also catches the StatusError of a loader that is not started; the host then gets a scope
    // without rules and styling goes on.
    try {
        const ObjectLocalPtr<cssom::CssStyleSheet> sheet = indexer.Parse(text, document ? document->GetUrl() : L"/");
        indexer.Index(*sheet);
        indexer.Finish();
    } catch (const Exception& failure) {
        TESSEL_RENDERER_ERROR(kComputeNodeStyleFunction)
            << failure.GetMessageAsString() << L" Shadow root: " << host.GetNodeName();
    }
    return scope;
}

}  // namespace

ObjectLocalPtr<dom::NodeStyleContext> OpenShadowScope(Renderer& renderer, dom::NodeStyleContext* outer,
                                                      const dom::Element& host)
{
    const std::wstring text = host.GetStyleString();
    // Without an outer scope there is no map to share through, so the host gets a scope of its
    // own.
    if (outer == nullptr) {
        return ReadScope(renderer, outer, host, text);
    }
    std::map<std::wstring, ObjectLocalWeakPtr<dom::NodeStyleContext>>& shared = outer->shadowScopes;
    if (const auto found = shared.find(text); found != shared.end()) {
        ObjectLocalPtr<dom::NodeStyleContext> scope = found->second.Lock();
        // The entry may have expired or stem from an older style generation; both lead to a new
        // read.
        if (scope && scope->generation == renderer.GetStyleGeneration()) {
            return scope;
        }
    }
    ObjectLocalPtr<dom::NodeStyleContext> scope = ReadScope(renderer, outer, host, text);
    // The scopes of texts no host uses any more leave the outer scope.
    std::erase_if(shared, [](const auto& entry) { return entry.second.Expired(); });
    // Assigning matters: an entry of an older generation that is still in use is not erased above,
    // and a plain insert would leave it in place.
    shared.insert_or_assign(text, ObjectLocalWeakPtr<dom::NodeStyleContext>(scope));
    return scope;
}

}  // namespace norvane::tessel::detail
