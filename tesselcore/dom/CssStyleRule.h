#pragma once

#include "tesselcore/dom/CssRule.h"

#include <memory>
#include <string>

namespace norvane::tessel::cssom {

class CssStyleDeclaration;

enum class CssPseudoClass : std::int32_t { None = 0, Hover = 1, Active = 2 };
enum class CssPseudoElement : std::int32_t { None = 0, Before = 1, After = 2 };

// A style rule: its selector text split into the selector and a pseudo part, and its declaration block.
class CssStyleRule : public CssRule {
public:
    CssStyleRule();
    ~CssStyleRule() override;

    CssRuleType GetType() const override;
    std::wstring GetSelectorText() const;
    // The part before the first ':' with blanks trimmed, or the whole text as given when it has none.
    std::wstring GetSelector() const;
    CssPseudoClass GetPseudoClass() const;
    CssPseudoElement GetPseudoElement() const;
    // After the first ':', "hover" and "active" are pseudo-classes, ":before" and ":after"
    // pseudo-elements; any other rest sets neither.
    void SetSelectorText(std::wstring text);
    // The rule's declaration, made on first use; the same object on every call.
    ObjectLocalPtr<CssStyleDeclaration> GetStyle();
    // The rule's place among the rules of its style scope, written by the renderer when it indexes the
    // rule; ties of the cascade go to the higher number. 0 until then.
    std::int32_t GetOrder() const;
    void SetOrder(std::int32_t order);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
