/*
 * Turns style sheet text into the selector lists that elements are matched against. One parse
 * context goes from sheet to sheet, so the rule numbers and custom properties of one sheet carry
 * on into the next. Inherit comes first, then Parse and Index for the sheets in order, and Finish
 * last, because it moves the collected properties out of the context.
 */
#include "tesselcore/render/detail/RuleIndexer.h"

#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/render/detail/RendererLog.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <memory>
#include <utility>

namespace norvane::tessel::detail {

namespace {

constexpr const wchar_t* kFontFaceSelector = L"@font-face";

}  // namespace

RuleIndexer::RuleIndexer(Renderer& renderer, dom::NodeStyleContext& scope, const char* function)
    : renderer_(renderer), scope_(scope), function_(function)
{
}

std::shared_ptr<ResourceLoader> RuleIndexer::GetLoader()
{
    std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    if (!loader) {
        throw Exception(L"StatusError: the resource loader is not started.");
    }
    return loader;
}

void RuleIndexer::Inherit(std::shared_ptr<const cssom::CssCustomVariables> outer)
{
    // Read before the move below, which leaves outer empty.
    context_.substitutedUnits = outer ? outer->GetSubstitutedUnits() : 0;
    context_.inheritedVariables = std::move(outer);
}

ObjectLocalPtr<cssom::CssStyleSheet> RuleIndexer::Parse(const std::wstring& text, const std::wstring& source)
{
    return GetLoader()->ParseCss(text, context_, source);
}

void RuleIndexer::Index(const cssom::CssStyleSheet& sheet)
{
    const ObjectLocalPtr<cssom::CssRuleList> rules = sheet.GetCssRules();
    const int count = rules ? rules->GetLength() : 0;
    for (int i = 0; i < count; ++i) {
        // Counted before the filter, so a skipped rule uses up a number too: after 4, a style
        // rule, another kind and a style rule take 5, 6 and 7, and the order has a gap at 6.
        ++context_.ruleCounter;
        const ObjectLocalPtr<cssom::CssRule> rule = (*rules)[i];
        if (!rule || rule->GetType() != cssom::CssRuleType::Style) {
            continue;
        }
        const ObjectLocalPtr<cssom::CssStyleRule> styleRule = rule.Cast<cssom::CssStyleRule>();
        const std::wstring selector = styleRule->GetSelector();
        // Font rules arrive as style rules with this selector. They never enter the selector map,
        // and without both values as strings they are passed over.
        if (selector == kFontFaceSelector) {
            const ObjectLocalPtr<cssom::CssStyleDeclaration> style = styleRule->GetStyle();
            const Variant family = style->GetPropertyValue(cssom::CssPropertyName::FontFamily);
            const Variant source = style->GetPropertyValue(cssom::CssPropertyName::Src);
            if (family.IsString() && source.IsString()) {
                try {
                    renderer_.LoadFont(family.GetString(), source.GetString());
                } catch (const Exception& failure) {
                    TESSEL_RENDERER_ERROR(function_) << failure.GetMessageAsString();
                }
            }
            continue;
        }
        // StyleComputer adds this number to the priority of the selector kind, so of two rules of
        // one kind the later wins.
        styleRule->SetOrder(context_.ruleCounter);
        scope_.selectorMap[selector].push_back(styleRule);
    }
}

void RuleIndexer::Finish()
{
    const std::shared_ptr<const cssom::CssCustomVariables>& outer = context_.inheritedVariables;
    // With nothing declared and nothing more substituted, the scope shares the outer object, or
    // has none. Sheets that only use var() still raise the count, say from 10 to 14, and need an
    // object of their own to carry the 14.
    if (context_.customVariables.empty() &&
        context_.substitutedUnits == (outer ? outer->GetSubstitutedUnits() : 0)) {
        scope_.customProperties = outer;
        return;
    }
    scope_.customProperties = std::make_shared<const cssom::CssCustomVariables>(
        std::exchange(context_.customVariables, {}), outer, context_.substitutedUnits);
}

}  // namespace norvane::tessel::detail
