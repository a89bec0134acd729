// An arbitrary style sheet, as UTF-8, through the resource loader's CSS parser; a sheet that does not
// parse is refused with the framework's exception. Every rule of a parsed sheet is read back: its
// selector, pseudo parts and declared values. What the parse keeps, its rules' texts and the distinct
// texts of its custom properties, stays within what the input and the parser's bound on var()
// references allow; a parse that keeps more aborts the run as a finding.

#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace norvane::tessel;

// Every stored text is a piece of the input, a few times over at most (a url joined to the sheet's
// name, each side of a shorthand), or what references copied; the slack covers names and urls of
// short inputs.
std::size_t KeptBound(std::size_t input)
{
    return ResourceLoader::kMaxCssSubstitutedUnits + 8 * input + 4096;
}

// Reads every rule back and gives the code units of the texts they keep.
std::size_t ReadRules(const cssom::CssStyleSheet& sheet)
{
    std::size_t kept = 0;
    const ObjectLocalPtr<cssom::CssRuleList> rules = sheet.GetCssRules();
    for (int index = 0; index < rules->GetLength(); ++index) {
        const ObjectLocalPtr<cssom::CssStyleRule> rule = (*rules)[index].Cast<cssom::CssStyleRule>();
        kept += rule->GetSelector().size();
        rule->GetPseudoClass();
        rule->GetPseudoElement();
        for (const auto& [name, value] : rule->GetStyle()->GetProperties()) {
            rule->GetStyle()->GetPropertyValue(name);
            kept += value.IsString() ? value.GetString().size() : 0;
        }
    }
    return kept;
}

// The custom properties' texts, each shared one once.
std::size_t VariableUnits(const cssom::CssParseContext& context)
{
    std::set<const std::wstring*> texts;
    std::size_t kept = 0;
    for (const auto& [name, value] : context.customVariables) {
        kept += name.size();
        if (texts.insert(value.get()).second) {
            kept += value->size();
        }
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (StartupLibrary(), true);
    (void)started;
    const std::wstring css = Utility::ConvertString(std::string(reinterpret_cast<const char*>(data), size));
    cssom::CssParseContext context;
    std::size_t kept = 0;
    try {
        kept = ReadRules(*ResourceLoader::GetInstance()->ParseCss(css, context, L"/fuzz/sheet.css"));
    } catch (const Exception&) {
    }
    kept += VariableUnits(context);
    if (kept > KeptBound(css.size())) {
        std::fprintf(stderr, "tessel-css: one parse of %zu code units kept %zu, over the bound of %zu\n", css.size(),
                     kept, KeptBound(css.size()));
        std::abort();
    }
    return 0;
}
