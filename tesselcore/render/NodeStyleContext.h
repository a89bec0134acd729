#pragma once

#include "tesselcore/dom/CssCustomVariables.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::cssom {
class CssStyleDeclaration;
class CssStyleRule;
}  // namespace norvane::tessel::cssom

namespace norvane::tessel::dom {

// A style scope: the rules of a document or of a closed shadow host by selector, their custom
// properties, the merged declarations of the element signatures already matched, and the scopes of
// the shadow hosts inside it.
class NodeStyleContext : public Object {
public:
    // The merged declaration of one element signature and whether any candidate rule used a pseudo-class.
    struct MatchEntry {
        ObjectLocalPtr<cssom::CssStyleDeclaration> declaration;
        bool usesHover = false;
        bool usesActive = false;
    };

    // The value text of a custom property (the whole name with its leading "--"); empty when absent.
    std::wstring GetCssCustomVariable(const std::wstring& name) const;

    // Shared with the scopes inside this one; null while the scope has none.
    std::shared_ptr<const cssom::CssCustomVariables> customProperties;
    // Selector text without pseudo parts to its rules, in rule order.
    std::map<std::wstring, std::vector<ObjectLocalPtr<cssom::CssStyleRule>>> selectorMap;
    std::map<std::wstring, MatchEntry> matchCache;
    // The scopes of the closed shadow hosts inside this scope, by their style text, while a host uses them.
    std::map<std::wstring, ObjectLocalWeakPtr<NodeStyleContext>> shadowScopes;
    // The renderer's style generation the scope was built for.
    int generation = 0;
};

}  // namespace norvane::tessel::dom
