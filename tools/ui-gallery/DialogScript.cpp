/*
 * Builds one dialog around a line of text when the page loads and opens it as the last step of the
 * chain, once title, size and buttons are set.
 */
#include "tools/ui-gallery/DialogScript.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/Dialog.h"

namespace norvane::tools::gallery {

void DialogScript::OnLoad()
{
    using tessel::Query;
    const tessel::ObjectLocalPtr<tessel::dom::Document> document = GetDocument();
    Query content(L"<div class=\"dialog-text\"></div>");
    content.Text(L"Quotes come from the site chosen here.");
    tessel::ui::Dialog(content)
        .Build(document)
        .SetTitle(L"Quote site")
        .SetSize(600, 400)
        .SetResizable(true)
        .AddButton(L"Apply", [document](tessel::ObjectLocalPtr<tessel::dom::Event>) {
            // Runs long after OnLoad has returned, so the lambda holds its own copy of the
            // document pointer.
            Query(document, L"#status").Text(L"Applied");
        })
        .AddCloseButton(L"Close")
        .Open();
}

}  // namespace norvane::tools::gallery
