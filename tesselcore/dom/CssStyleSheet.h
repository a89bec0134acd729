#pragma once

#include "tesselcore/dom/StyleSheet.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>

namespace norvane::tessel::cssom {

class CssRule;
class CssRuleList;

// A style sheet with its rule list.
class CssStyleSheet : public StyleSheet {
public:
    CssStyleSheet();
    ~CssStyleSheet() override;

    ObjectLocalPtr<CssRuleList> GetCssRules() const;
    // Returns the rule's index. The sheet becomes the rule's parent style sheet.
    int AppendRule(ObjectLocalPtr<CssRule> rule);
    // Before the rule at index; an index outside the rules appends. Returns the rule's index.
    int InsertRule(ObjectLocalPtr<CssRule> rule, int index);
    // Nothing for an index outside the rules.
    void DeleteRule(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
