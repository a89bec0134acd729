#pragma once

#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>
#include <string>

namespace norvane::tessel {
class Renderer;
class ResourceLoader;
}  // namespace norvane::tessel

namespace norvane::tessel::cssom {
class CssStyleSheet;
}

namespace norvane::tessel::dom {
class NodeStyleContext;
}

namespace norvane::tessel::detail {

// Reads the style sheets of one style scope with one parse context: numbers every rule with its
// counter, indexes the style rules by selector and hands the fonts of "@font-face" rules to the
// renderer. Failures are logged under the name of the renderer operation it works for.
class RuleIndexer {
public:
    RuleIndexer(Renderer& renderer, dom::NodeStyleContext& scope, const char* function);

    // The library's loader; throws a StatusError before start-up and after shut-down.
    static std::shared_ptr<ResourceLoader> GetLoader();

    // The custom properties of the scope around this one, visible to var() in every sheet read after;
    // what its references copied counts against the bound of this scope's sheets too.
    void Inherit(std::shared_ptr<const cssom::CssCustomVariables> outer);
    // Throws the text's ParseError, or what GetLoader throws.
    ObjectLocalPtr<cssom::CssStyleSheet> Parse(const std::wstring& text, const std::wstring& source);
    // Walks the sheet's rules in order; a font that cannot be loaded is logged and the walk goes on.
    void Index(const cssom::CssStyleSheet& sheet);
    // Moves the custom properties read so far into the scope, sharing the inherited ones; the last call.
    void Finish();

private:
    Renderer& renderer_;
    dom::NodeStyleContext& scope_;
    const char* function_;
    cssom::CssParseContext context_;
};

}  // namespace norvane::tessel::detail
