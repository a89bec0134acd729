// An arbitrary JSON text, as UTF-8: the document is walked through every reader to its leaves, and
// its compact text parses to a document that writes the same text. The same document is read as a
// window layout into the multi-window control's containers, whose written layout, built again,
// writes itself again.

#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace norvane::tessel;

// A member name as a JSON Pointer token.
std::wstring Token(const std::wstring& name)
{
    // A bare '/' would start another step of the pointer, and '~' starts an escape, so both are
    // replaced: the name a/b~c becomes /a~1b~0c. An empty name gives "/".
    std::wstring token = L"/";
    for (const wchar_t character : name) {
        token += character == L'~' ? L"~0" : character == L'/' ? L"~1" : std::wstring(1, character);
    }
    return token;
}

void Walk(const std::shared_ptr<Json>& node, int depth)
{
    // The recursion ends here for absent nodes and below depth 64, so a deeply nested input cannot
    // exhaust the stack in this walk.
    if (node == nullptr || depth > 64) {
        return;
    }
    // The empty pointer names the node itself. Each reader runs whatever the node's type, and the
    // results are dropped.
    node->GetString(L"", L"");
    node->GetDouble(L"", 0);
    node->GetInt(L"", 0);
    node->GetBool(L"", false);
    for (const std::wstring& name : node->GetKeys()) {
        const std::wstring key = Token(name);
        // The name came from GetKeys, so a miss means that the escaped pointer and the lookup
        // disagree.
        if (!node->Exist(key)) {
            std::fprintf(stderr, "a member that does not exist by its own key\n");
            std::abort();
        }
        Walk(node->Get(key), depth + 1);
    }
    const std::uint64_t length = node->GetLength(L"");
    // The cap of 1024 bounds the work on long arrays and keeps the index within int for the casts.
    for (std::uint64_t index = 0; index < length && index < 1024; ++index) {
        node->GetString(static_cast<int>(index), L"");
        Walk(node->Get(static_cast<int>(index)), depth + 1);
    }
}

std::wstring BuildAndWrite(const std::shared_ptr<Json>& layout)
{
    using namespace ui::detail;
    const LayoutNames& names = kExtendNames;
    // An empty id yields an empty Query, any other id a bare div.
    const WindowFactory factory = [](const std::wstring& id, const std::wstring&) {
        return id.empty() ? Query() : Query(L"<div></div>");
    };
    // Called with a container and its layout node: it puts a panel with a content element into the
    // container, then fills the content from the node's items.
    const LayoutReader reader(names, {[&](Query& container, const std::shared_ptr<Json>& node) {
                                          Query panel(L"<div class=\"" + std::wstring(names.panel) + L"\"></div>");
                                          Query content(L"<div class=\"" + std::wstring(names.content) + L"\"></div>");
                                          panel.Append(content);
                                          container.Append(panel);
                                          for (std::uint64_t index = 0; index < node->GetLength(L"/items"); ++index) {
                                              const WindowItem item =
                                                  ReadWindowItem(node->Get(L"/items")->Get(static_cast<int>(index)));
                                              // An item whose window comes back empty is left out
                                              // of the content.
                                              if (Query window = MakeWindow(names, factory, item)) {
                                                  content.Append(window);
                                              }
                                          }
                                      },
                                      {}});
    Query target(L"<div></div>");
    // The target is a new div on each call, so the written layout reflects this build alone.
    reader.Build(target, layout);
    return WriteLayout(names, target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (StartupLibrary(), true);
    (void)started;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::shared_ptr<Json> document = Json::ParseWithEncoding(bytes, L"");
    Walk(document, 0);
    document->Stringify(true);
    const std::wstring compact = document->Stringify(false);
    // The input's own text may differ in spacing or number form, so the comparison starts from the
    // first compact text.
    if (Json::Parse(compact)->Stringify(false) != compact) {
        std::fprintf(stderr, "a written document that reads back otherwise\n");
        std::abort();
    }

    const std::wstring written = BuildAndWrite(document);
    // The first build may drop or normalise parts of the input, so its written layout is not
    // compared with the document; only a second round must reproduce it exactly.
    if (BuildAndWrite(Json::Parse(written)) != written) {
        std::fprintf(stderr, "a written layout that builds into another\n");
        std::abort();
    }
    return 0;
}
