/*
 * Opens the gallery's docking dialogs as their pages load. Each script wraps an element of its
 * page in a control, builds it on the document and then sets it up through chained calls. The
 * modal and the placed dialogs are opened through local control objects that end with OnLoad,
 * while the docking script keeps its layout in a member until OnUnload.
 */
#include "tools/ui-gallery/DialogExtendScripts.h"

#include "tesselcore/docking/DialogExtend.h"
#include "tesselcore/dom/Query.h"
#include "tools/ui-gallery/MultiWndScript.h"

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Query;
namespace dom = tessel::dom;
namespace ui = tessel::ui;

struct PlacedDialog {
    const wchar_t* content;
    const wchar_t* title;
    float x;
    float y;
};

constexpr float kWidth = 400;
constexpr float kHeight = 300;
// At a width of 400, "A" reaches from 20 to 420 and "B" from 500 to 900, so the two do not
// overlap.
constexpr PlacedDialog kDialogs[] = {
    {L"#content-a", L"A", 20, 60},
    {L"#content-b", L"B", 500, 60},
};

constexpr const wchar_t* kDockLayout =
    L"{\"layout\":\"horizontal\",\"items\":["
    L"{\"layout\":\"window\",\"items\":[{\"id\":\"a\",\"name\":\"A\"}]},"
    L"{\"layout\":\"window\",\"items\":[{\"id\":\"b\",\"name\":\"B\"}]}]}";
// MakeGalleryWindow turns the id "c" into the element id "window-c", by which OnLoad finds the
// popped-out dialog. The form with two tabs has to keep "c" for the same reason.
constexpr const wchar_t* kPoppedOut = L"{\"width\":400,\"height\":300,\"items\":[{\"id\":\"c\",\"name\":\"C\"}]}";
constexpr const wchar_t* kPoppedOutTabs =
    L"{\"width\":400,\"height\":300,\"items\":[{\"id\":\"c\",\"name\":\"C\"},{\"id\":\"d\",\"name\":\"D\"}]}";
constexpr float kPoppedOutX = 300;
constexpr float kPoppedOutY = 200;

}  // namespace

void DialogExtendModalScript::OnLoad()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    ui::DialogExtend(Query(document, L"#notice"))
        .Build(document)
        .SetSize(800, 600)
        .SetModal(true)
        .SetTitle(L"公告")
        .Open();
}

void DialogExtendScript::OnLoad()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    for (const PlacedDialog& placed : kDialogs) {
        Query content(document, placed.content);
        ui::DialogExtend dialog(content);
        dialog.Build(document).SetSize(kWidth, kHeight).SetTitle(placed.title).Open();
        dialog.SetOffset(tessel::Offset(placed.x, placed.y));
        // The dialog's element is looked up from the content inside it. The recorded numbers have
        // to equal those given to SetSize and SetOffset above, or a restored dialog would come
        // back at another place or size.
        content.Closest(L".tessel-ui-dialog-extend")
            .Data(L"cur-x", placed.x)
            .Data(L"cur-y", placed.y)
            .Data(L"cur-width", kWidth)
            .Data(L"cur-height", kHeight);
    }
}

void DialogExtendDockScript::OnLoad()
{
    ObjectLocalPtr<dom::Document> document = GetDocument();
    // emplace returns the new control, so Build can be chained to it. The layout is built before
    // AddWindow adds the popped-out window to it.
    layout_.emplace(Query(document, L"#layout")).Build(document, &MakeGalleryWindow, kDockLayout);
    layout_->AddWindow(twoTabs_ ? kPoppedOutTabs : kPoppedOut);
    // The offset goes to the dialog around the window, not to the window's own box, so with two
    // tabs the whole dialog moves.
    Query(document, L"#window-c").Closest(L".tessel-ui-dialog-extend").Offset(tessel::Offset(kPoppedOutX, kPoppedOutY));
}

void DialogExtendDockScript::OnUnload()
{
    // Destroys the control at the unload instead of leaving it until the script object itself is
    // destroyed.
    layout_.reset();
}
}  // namespace norvane::tools::gallery
