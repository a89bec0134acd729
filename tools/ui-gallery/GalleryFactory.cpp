/*
 * Maps each script src to a function that makes the script. Creating a script and listing the
 * names both read the same table, so a page added there is at once loadable and part of the list
 * that the index page shows.
 */
#include "tools/ui-gallery/GalleryFactory.h"

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/Script.h"
#include "tools/ui-gallery/DialogExtendScripts.h"
#include "tools/ui-gallery/DialogScript.h"
#include "tools/ui-gallery/HintScript.h"
#include "tools/ui-gallery/IndexScript.h"
#include "tools/ui-gallery/InputScript.h"
#include "tools/ui-gallery/MenuScript.h"
#include "tools/ui-gallery/MessageBoxScript.h"
#include "tools/ui-gallery/MultiWndScript.h"
#include "tools/ui-gallery/PopupScript.h"
#include "tools/ui-gallery/TableScript.h"

#include <functional>
#include <map>

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Script;

// Each page's script by its src; a control family's page adds its line here.
const std::map<std::wstring, std::function<Script*()>>& Scripts()
{
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid. The map sorts by src, which gives GetScriptNames its order. Two srcs share
    // DialogExtendDockScript: the plain one uses the constructor's default of false, the one
    // ending in "-tabs" passes true.
    static const std::map<std::wstring, std::function<Script*()>> scripts = {
        {L"gallery/dialog", [] { return new DialogScript; }},
        {L"gallery/dialog-extend", [] { return new DialogExtendScript; }},
        {L"gallery/dialog-extend-dock", [] { return new DialogExtendDockScript; }},
        {L"gallery/dialog-extend-dock-tabs", [] { return new DialogExtendDockScript(true); }},
        {L"gallery/dialog-extend-modal", [] { return new DialogExtendModalScript; }},
        {L"gallery/hint", [] { return new HintScript; }},
        {L"gallery/index", [] { return new IndexScript; }},
        {L"gallery/input", [] { return new InputScript; }},
        {L"gallery/menu", [] { return new MenuScript; }},
        {L"gallery/message-box", [] { return new MessageBoxScript; }},
        {L"gallery/multiwnd", [] { return new MultiWndScript; }},
        {L"gallery/popup", [] { return new PopupScript; }},
        {L"gallery/table", [] { return new TableScript; }},
    };
    return scripts;
}

}  // namespace

ObjectLocalPtr<tessel::dom::HtmlCustomElement> GalleryFactory::CreateCustomElement(const std::wstring&)
{
    // Null for every tag, as this factory supplies page scripts only.
    return nullptr;
}

ObjectLocalPtr<Script> GalleryFactory::CreateScript(const std::wstring& src)
{
    const auto found = Scripts().find(src);
    // The src has to match exactly; an unknown one gives null. Each call makes a new script, so
    // two pages with the same src do not share state, and the raw pointer goes straight into an
    // ObjectLocalPtr.
    return found != Scripts().end() ? ObjectLocalPtr<Script>(found->second()) : nullptr;
}

std::vector<std::wstring> GalleryFactory::GetScriptNames()
{
    std::vector<std::wstring> names;
    for (const auto& [name, make] : Scripts()) {
        names.push_back(name);
    }
    return names;
}

}  // namespace norvane::tools::gallery
