// An arbitrary style sheet, as UTF-8, through the resource loader's CSS parser; a sheet that does not
// parse is refused with the framework's exception. Every rule of a parsed sheet is read back: its
// selector, pseudo parts and declared values.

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
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace norvane::tessel;
    static const bool started = (StartupLibrary(), true);
    (void)started;
    const std::wstring css = Utility::ConvertString(std::string(reinterpret_cast<const char*>(data), size));
    cssom::CssParseContext context;
    try {
        const ObjectLocalPtr<cssom::CssStyleSheet> sheet =
            ResourceLoader::GetInstance()->ParseCss(css, context, L"/fuzz/sheet.css");
        const ObjectLocalPtr<cssom::CssRuleList> rules = sheet->GetCssRules();
        for (int index = 0; index < rules->GetLength(); ++index) {
            const ObjectLocalPtr<cssom::CssStyleRule> rule = (*rules)[index].Cast<cssom::CssStyleRule>();
            rule->GetSelector();
            rule->GetPseudoClass();
            rule->GetPseudoElement();
            for (const auto& [name, value] : rule->GetStyle()->GetProperties()) {
                rule->GetStyle()->GetPropertyValue(name);
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
