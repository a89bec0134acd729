/*
 * Splits a rule's selector text at its first colon into a plain selector and one pseudo-class or
 * pseudo-element, and makes the declaration block on demand. SetSelectorText writes the four
 * selector fields together, so the getters always describe the same text.
 */
#include "tesselcore/dom/CssStyleRule.h"

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::cssom {

namespace {

std::wstring TrimBlanks(const std::wstring& text)
{
    return Utility::Trim(text, L' ', true, true);
}

}  // namespace

struct CssStyleRule::Impl {
    std::wstring selectorText;
    std::wstring selector;
    CssPseudoClass pseudoClass = CssPseudoClass::None;
    CssPseudoElement pseudoElement = CssPseudoElement::None;
    // The rule owns its block, while the block refers back weakly, so the two form no ownership
    // cycle.
    ObjectLocalPtr<CssStyleDeclaration> style;
    std::int32_t order = 0;
};

CssStyleRule::CssStyleRule()
    : impl_(new Impl)
{
}

CssStyleRule::~CssStyleRule() = default;

CssRuleType CssStyleRule::GetType() const
{
    return CssRuleType::Style;
}

std::wstring CssStyleRule::GetSelectorText() const
{
    return impl_->selectorText;
}

std::wstring CssStyleRule::GetSelector() const
{
    return impl_->selector;
}

CssPseudoClass CssStyleRule::GetPseudoClass() const
{
    return impl_->pseudoClass;
}

CssPseudoElement CssStyleRule::GetPseudoElement() const
{
    return impl_->pseudoElement;
}

std::int32_t CssStyleRule::GetOrder() const
{
    return impl_->order;
}

void CssStyleRule::SetOrder(std::int32_t order)
{
    impl_->order = order;
}

void CssStyleRule::SetSelectorText(std::wstring text)
{
    // Cleared first, so that a rule given a new text does not keep the pseudo part of the old one.
    impl_->pseudoClass = CssPseudoClass::None;
    impl_->pseudoElement = CssPseudoElement::None;
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring::npos) {
        impl_->selector = text;
    } else {
        impl_->selector = TrimBlanks(text.substr(0, colon));
        const std::wstring rest = TrimBlanks(text.substr(colon + 1));
        // The rest starts after the first colon only: "a:hover" leaves "hover", while "a::before"
        // leaves ":before" with its second colon. The match is exact and case-sensitive, so
        // "a:hover:active" keeps selector "a" and sets no pseudo part.
        if (rest == L"hover") {
            impl_->pseudoClass = CssPseudoClass::Hover;
        } else if (rest == L"active") {
            impl_->pseudoClass = CssPseudoClass::Active;
        } else if (rest == L":before") {
            impl_->pseudoElement = CssPseudoElement::Before;
        } else if (rest == L":after") {
            impl_->pseudoElement = CssPseudoElement::After;
        }
    }
    // Moved last, since the steps above still read the text.
    impl_->selectorText = std::move(text);
}

ObjectLocalPtr<CssStyleDeclaration> CssStyleRule::GetStyle()
{
    if (!impl_->style) {
        impl_->style.Reset(new CssStyleDeclaration);
        // Needs a counted pointer to this rule, so the first call belongs after the rule is held
        // by one, as in the parser.
        impl_->style->SetParentRule(GetObjectLocalPtr().Cast<CssRule>());
    }
    return impl_->style;
}

}  // namespace norvane::tessel::cssom
