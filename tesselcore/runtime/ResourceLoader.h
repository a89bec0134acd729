#pragma once

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Variant.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace norvane::tessel::cssom {
class CssStyleDeclaration;
class CssStyleSheet;
struct CssParseContext;
}  // namespace norvane::tessel::cssom

namespace norvane::tessel::dom {
class Element;
class HtmlDocument;
}  // namespace norvane::tessel::dom

namespace norvane::tessel {

class ObjectFactory;

// One attribute of the tag the HTML parser is reading, as written; the element it is applied to
// makes an attribute object only for a name it stores as an attribute.
struct ParsedAttribute {
    std::wstring name;
    std::wstring value;
};

// Maps resource paths such as "/client/login.html" to files beside the program, to entries of
// resource packages and to files under a base folder; loads and saves them, and parses style sheets.
// It also holds what start-up fills and window threads only read: the CSS keyword table and the
// registered object factories, from which its element factory makes the custom elements of pages.
// The library keeps one; programs reach it through Application and the file helpers of Utility.
class ResourceLoader {
public:
    // Property number to keyword text (exact, case-sensitive) to the keyword's value.
    using CssKeywordTable = std::map<std::int32_t, std::map<std::wstring, std::int32_t>>;

    // Converts file bytes to text and back; a non-empty input that converts to nothing is a failure.
    struct TextConverter {
        std::function<std::wstring(const std::string& bytes)> decode;
        std::function<std::string(const std::wstring& text)> encode;
    };

    // Fills the CSS keyword table.
    ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;
    // Closes every stream kept open for appending.
    virtual ~ResourceLoader();

    // The library's loader; empty before start-up and after shut-down. A holder of the pointer keeps
    // the loader alive, so work in flight finishes on a live loader after shut-down released it.
    static std::shared_ptr<ResourceLoader> GetInstance();
    // Installs a new, empty loader unless one exists.
    static void CreateInstance();
    static void ReleaseInstance();

    // The folder under which "Resources" holds the host's files; '\' becomes '/' and a missing
    // trailing '/' is added. Set before pages load.
    void SetBaseUrl(const std::wstring& folder);
    const std::wstring& GetBaseUrl() const { return baseUrl_; }
    // Replaces the UTF-8 conversion of LoadText and SaveText; an empty function keeps UTF-8. Set before
    // any load or save.
    void SetTextConverter(TextConverter converter);

    // The path of url, written in a document or style sheet at base, as a resource path from "/".
    static std::wstring ResolveUrl(const std::wstring& url, const std::wstring& base);
    // The file of a resource path: under the base folder's Resources, or the program's when no base
    // folder is set or forceProgramFolder is true.
    std::wstring GetFilePath(const std::wstring& path, bool forceProgramFolder) const;

    // Tries the program's Resources (when a base folder is set), the packages, then the Resources of
    // the base folder (else of the program); throws NotFoundError.
    std::string LoadBinary(const std::wstring& path) const;
    // Throws NotFoundError or DecodingError.
    std::wstring LoadText(const std::wstring& path) const;
    // Creates missing folders (their failure throws std::filesystem::filesystem_error); appending saves
    // share one stream per resource path. Throws IOError.
    void SaveBinary(const std::wstring& path, const std::string& bytes, bool append);
    // Throws EncodingError or what SaveBinary throws.
    void SaveText(const std::wstring& path, const std::wstring& text, bool append);

    bool FindPackageEntry(const std::wstring& path, std::string& bytes) const;
    // Adds every readable entry of a zip archive as "/" + its name; a later entry of a name replaces an
    // earlier one. Bytes that are no readable archive add nothing.
    void AddResourcePackage(const std::shared_ptr<std::string>& archive);

    // Registering the same factory again keeps one entry.
    void RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory);
    const std::set<std::shared_ptr<ObjectFactory>>& GetObjectFactories() const { return objectFactories_; }

    // The longest value, in code units, that var() references may build: custom properties that each
    // use the one before more than once grow as a power of their number, so a reference that would
    // make its value longer is a fault of the sheet.
    static constexpr std::size_t kMaxCssValueLength = 65536;
    // The most code units that var() references may copy into the values of one parse context, those
    // of the scope it inherits included: values each below the bound above can still repeat one long
    // property without end.
    static constexpr std::size_t kMaxCssSubstitutedUnits = 4 * 1024 * 1024;
    // Parses a style sheet text into a sheet of style rules in text order. source names the text in
    // errors, becomes the sheet's href and is the base of its relative urls; custom properties are
    // read from the context, and written to it once the whole text has parsed, so that a refused sheet
    // adds nothing to it. Throws the ParseError of the first fault.
    ObjectLocalPtr<cssom::CssStyleSheet> ParseCss(const std::wstring& text, cssom::CssParseContext& context,
                                                  const std::wstring& source) const;
    // Throws "ParseError: Unexpected '<character>' in <source> on line L column C[, detail]."; detail
    // may be null.
    [[noreturn]] static void ThrowParseError(const std::wstring& source, wchar_t character, std::int32_t line,
                                             std::int32_t column, const wchar_t* detail);

    // Stores one declaration under the property numbers its name sets, or a custom property ("--name")
    // in the context only, which keeps the value text itself rather than a copy; an unknown name stores
    // nothing. Relative urls resolve against source.
    void SetCssDeclaration(const ObjectLocalPtr<cssom::CssStyleDeclaration>& declaration, const std::wstring& name,
                           const std::shared_ptr<const std::wstring>& value, const std::wstring& source,
                           cssom::CssParseContext& context) const;
    // The value readers of declarations: "auto" and "inherit" give those values when allowed and null
    // otherwise; other texts give a keyword of the property (or null), a float, a Length or a Color.
    Variant ParseKeywordValue(cssom::CssPropertyName property, const std::wstring& text, bool inheritAllowed,
                              bool autoAllowed) const;
    static Variant ParseNumberValue(const std::wstring& text, bool inheritAllowed, bool autoAllowed);
    static Variant ParseLengthValue(const std::wstring& text, bool inheritAllowed, bool autoAllowed);
    // "auto" is never a colour.
    static Variant ParseColorValue(const std::wstring& text, bool inheritAllowed);
    const CssKeywordTable& GetCssKeywords() const { return cssKeywords_; }

    // Parses a page, a custom element's template or a fragment in the framework's strict HTML dialect
    // into a new document whose only child is the html element. source becomes the document's url and
    // names the text in errors. Throws the ParseError of the first fault; nothing of a failed parse is
    // kept. A factory may parse again while a parse is in progress.
    ObjectLocalPtr<dom::HtmlDocument> ParseHtml(const std::wstring& text, const std::wstring& source) const;
    // Reads the page at a resource path and parses it with the path as source; what either throws
    // reaches the caller.
    ObjectLocalPtr<dom::HtmlDocument> LoadDocument(const std::wstring& path) const;
    // Makes the element of a tag (a built-in tag, or a custom tag with '-' from the first registered
    // factory that makes it) under the innermost element of stack, applies the attributes in order,
    // appends it to that element and pushes it. Throws an Exception with a bare message when the tag
    // is unknown, may not stand there, or nests custom tags too deeply.
    void CreateElement(std::vector<ObjectLocalPtr<dom::Element>>& stack, std::span<const ParsedAttribute> attributes,
                       const std::wstring& tag) const;
    // The character of a reference; name is the text between "&" and ";". Numeric references give
    // their code point (U+FFFD for one that is no character); unknown names give a space.
    static wchar_t DecodeEntity(const std::wstring& name);

private:
    void InitCssKeywords();

    CssKeywordTable cssKeywords_;
    std::set<std::shared_ptr<ObjectFactory>> objectFactories_;
    std::wstring baseUrl_;
    TextConverter converter_;
    std::map<std::wstring, std::string> packageEntries_;
    std::mutex fileLock_;
    std::map<std::wstring, std::FILE*> openFiles_;
};

}  // namespace norvane::tessel
