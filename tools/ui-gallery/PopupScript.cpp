/*
 * Opens a list of codes under a field and copies the picked one into it. The list is built anew at
 * each opening, and the choices carry their own click handlers, so no control object is kept
 * between the opening and the pick.
 */
#include "tools/ui-gallery/PopupScript.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/Popup.h"

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Query;
namespace dom = tessel::dom;
namespace ui = tessel::ui;

constexpr const wchar_t* kCodes[] = {L"600000.SH", L"600036.SH", L"000001.SZ", L"000002.SZ"};

void OpenList(const ObjectLocalPtr<dom::Document>& document)
{
    Query list(L"<div class=\"choices\"></div>");
    for (const wchar_t* code : kCodes) {
        Query choice(L"<div class=\"choice\"></div>");
        choice.Text(code).Click([document](ObjectLocalPtr<dom::Event> event) {
            // The same handler code serves every choice; the current target tells which one was
            // clicked.
            Query picked(event->GetCurrentTarget());
            Query(document, L"#field").Text(picked.Text());
            Query(document, L"#status").Text(L"Picked " + picked.Text());
            // The popup is reached through the choice inside it. The text is read before this,
            // while the choice is still part of the open list.
            ui::Popup(picked).Close(false);
        });
        list.Append(choice);
    }
    const tessel::Rect field = Query(document, L"#field").OffsetRect();
    // The list is moved into the popup, so all choices have to be appended before this line.
    ui::Popup(std::move(list))
        .Build(document, true)
        .SetOffset(tessel::Offset(field.left, field.bottom + 2))
        .Open([document](ObjectLocalPtr<dom::Event>) { Query(document, L"#status").Text(L"Popup closed"); });
}

}  // namespace

void PopupScript::OnLoad()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    Query(document, L"#field").Click([document](ObjectLocalPtr<dom::Event>) { OpenList(document); });
    // Shows the list at the load already, without a click; later clicks on the field take the same
    // path.
    OpenList(document);
}

}  // namespace norvane::tools::gallery
