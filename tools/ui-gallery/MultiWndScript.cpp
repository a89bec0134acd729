/*
 * Builds a docking layout from a JSON description when the page loads and drops it at the unload.
 * The layout gets its windows from MakeGalleryWindow, which the docking dialog page uses too.
 */
#include "tools/ui-gallery/MultiWndScript.h"

#include "tesselcore/dom/Query.h"

#include <string>

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Query;

constexpr const wchar_t* kLayout =
    L"{\"layout\":\"horizontal\",\"items\":["
    L"{\"layout\":\"window\",\"size\":500,\"items\":[{\"id\":\"a\",\"name\":\"A\"},{\"id\":\"b\",\"name\":\"B\"}]},"
    L"{\"layout\":\"window\",\"items\":[{\"id\":\"c\",\"name\":\"C\"}]}]}";

}  // namespace

Query MakeGalleryWindow(const std::wstring& id, const std::wstring&)
{
    // The id "a" gives "window-a". Scripts find a window by this form, so changing it would break
    // the lookup of "#window-c" in the docking dialog script.
    return Query(L"<div id=\"window-" + id + L"\" class=\"gallery-window\"></div>");
}

void MultiWndScript::OnLoad()
{
    ObjectLocalPtr<tessel::dom::Document> document = GetDocument();
    layout_.emplace(Query(document, L"#layout")).Build(document, &MakeGalleryWindow, kLayout);
}

void MultiWndScript::OnUnload()
{
    // Ends the control with the page, not with the script object.
    layout_.reset();
}

}  // namespace norvane::tools::gallery
