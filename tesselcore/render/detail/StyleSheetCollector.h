#pragma once

#include "tesselcore/render/detail/RuleIndexer.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <map>
#include <string>

namespace norvane::tessel {
class Renderer;
}

namespace norvane::tessel::dom {
class Document;
class NodeStyleContext;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// Gathers the style sheets of a document into a new rule index: the window's global sheets in the
// order of their names, then the sheets of the head's link elements in document order, all read with
// one parse context, so that one rule counter numbers them and custom properties reach later sheets.
// A sheet that cannot be loaded or parsed is logged and skipped.
class StyleSheetCollector {
public:
    StyleSheetCollector(Renderer& renderer, dom::Document& document);

    ObjectLocalPtr<dom::NodeStyleContext> Collect();

private:
    // The parsed sheet of a url; empty, logged, when it cannot be loaded or parsed.
    ObjectLocalPtr<cssom::CssStyleSheet> Load(const std::wstring& url);
    // Loads the sheet of every link that asks for it again and indexes the sheets the links hold.
    void CollectLinks();

    Renderer& renderer_;
    dom::Document& document_;
    ObjectLocalPtr<dom::NodeStyleContext> scope_;
    RuleIndexer indexer_;
};

}  // namespace norvane::tessel::detail
