/*
 * Joins the factory's script names into one comma-separated line and writes it into the page.
 */
#include "tools/ui-gallery/IndexScript.h"

#include "tesselcore/dom/Query.h"
#include "tools/ui-gallery/GalleryFactory.h"

namespace norvane::tools::gallery {

void IndexScript::OnLoad()
{
    std::wstring pages;
    for (const std::wstring& name : GalleryFactory::GetScriptNames()) {
        // For "gallery/dialog" the slash is at 7, so the name from 8 on, "dialog", is added. A
        // name without a slash would stay whole, because npos + 1 wraps to 0.
        pages += (pages.empty() ? L"" : L", ") + name.substr(name.find(L'/') + 1);
    }
    tessel::Query(GetDocument(), L"#pages").Text(L"Gallery pages: " + pages);
}

}  // namespace norvane::tools::gallery
