// An arbitrary JSON menu description, as UTF-8, filled into a popup menu built without a document,
// with custom content for the entries whose label is "extra"; markup that does not parse is refused
// with the framework's exception.

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/PopupMenu.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace norvane::tessel;
    static const bool started = (StartupLibrary(), true);
    (void)started;
    const std::wstring json = Utility::ConvertString(std::string(reinterpret_cast<const char*>(data), size));
    ui::PopupMenu menu;
    menu.Build(ObjectLocalPtr<dom::Document>());
    try {
        menu.AddItemList(json, L"extra", Query(L"<div>extra</div>"));
    } catch (const Exception&) {
    }
    return 0;
}
