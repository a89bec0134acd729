// An arbitrary page, as UTF-8, through the resource loader's HTML parser; a page that does not
// parse is refused with the framework's exception. A parsed page's tree is walked to its leaves.

#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace norvane::tessel;

std::size_t CountNodes(dom::Node& node)
{
    std::size_t count = 1;
    for (ObjectLocalPtr<dom::Node> child = node.GetFirstChild(); child; child = child->GetNextSibling()) {
        count += CountNodes(*child);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (StartupLibrary(), true);
    (void)started;
    const std::wstring html = Utility::ConvertString(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const ObjectLocalPtr<dom::HtmlDocument> document = ResourceLoader::GetInstance()->ParseHtml(html, L"/fuzz.html");
        CountNodes(*document);
    } catch (const Exception&) {
    }
    return 0;
}
