// tessel-css-dump FILE.css: prints each rule of a style sheet as the framework reads it (selector,
// pseudo-class, pseudo-element and every stored property number with its value), or the parse error.

#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using norvane::tessel::Utility;
using norvane::tessel::Variant;

std::string Narrow(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

// The kind of a stored value, then its text; texts are quoted so that an empty one shows.
std::string Describe(const Variant& value)
{
    // Null, auto and inherit have no text beyond their name. A kind without a case of its own
    // still prints, with its type number, so nothing stored is silently left out.
    switch (value.GetType()) {
    case Variant::Null:
        return "null";
    case Variant::Auto:
        return "auto";
    case Variant::Inherit:
        return "inherit";
    case Variant::Float:
        return "number " + Narrow(value.ToString());
    case Variant::CssEnum:
        return "keyword " + Narrow(value.ToString());
    case Variant::ColorValue:
        return "colour " + Narrow(value.ToString());
    case Variant::CssLength:
        return "length " + Narrow(value.ToString());
    case Variant::String:
        return "text \"" + Narrow(value.ToString()) + "\"";
    default:
        return "type " + std::to_string(value.GetType()) + " " + Narrow(value.ToString());
    }
}

// Rules are numbered from 0 in list order. Pseudo-classes, pseudo-elements and properties print as
// their enum numbers, so reordering those enums changes the output.
void Dump(const norvane::tessel::ObjectLocalPtr<norvane::tessel::cssom::CssStyleSheet>& sheet)
{
    using norvane::tessel::cssom::CssStyleRule;
    const auto rules = sheet->GetCssRules();
    for (int index = 0; index < rules->GetLength(); ++index) {
        const auto rule = (*rules)[index].Cast<CssStyleRule>();
        std::printf("rule %d selector \"%s\" pseudo-class %d pseudo-element %d\n", index,
                    Narrow(rule->GetSelector()).c_str(), static_cast<int>(rule->GetPseudoClass()),
                    static_cast<int>(rule->GetPseudoElement()));
        for (const auto& [number, value] : rule->GetStyle()->GetProperties()) {
            std::printf("  %d %s\n", static_cast<int>(number), Describe(value).c_str());
        }
    }
}

}  // namespace

// Ends with 0 when the rules were printed, 1 when the framework threw, and 2 for bad arguments or
// an unreadable file.
int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: %s FILE.css\n  Prints the rules of the style sheet, or its parse error.\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::ostringstream bytes;
    // For an empty file this sets the fail bit on bytes, not on file, so an empty style sheet
    // passes the test below and is parsed as empty text.
    bytes << file.rdbuf();
    // The regular-file test is needed because opening a directory as a stream can succeed on some
    // platforms.
    if (!std::filesystem::is_regular_file(argv[1]) || !file) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 2;
    }
    // Has to come before the loader is asked for. Every path from here on reaches ShutdownLibrary,
    // as framework exceptions are caught in between.
    norvane::tessel::StartupLibrary();
    int result = 0;
    try {
        norvane::tessel::cssom::CssParseContext context;
        const std::wstring source = Utility::ConvertString(std::string(argv[1]));
        // ParseCss finishes before Dump starts, so a parse error leaves no partial list of rules
        // on standard output. The sheet is a temporary and the context is local to the try block,
        // so both are gone before the library shuts down.
        Dump(norvane::tessel::ResourceLoader::GetInstance()->ParseCss(Utility::ConvertString(bytes.str()), context,
                                                                       source));
    } catch (const norvane::tessel::Exception& failure) {
        std::fprintf(stderr, "%s\n", Narrow(failure.GetMessageAsString()).c_str());
        result = 1;
    }
    norvane::tessel::ShutdownLibrary();
    return result;
}
