#pragma once

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::test {

// The shell of the main form's quick code-entry popup ("quick-macro"): empties and focuses its input
// each time it is shown, and records in the session item "macro-is-open" whether it is. Window thread
// only.
class QuickMacro : public dom::HtmlCustomElement {
public:
    QuickMacro(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~QuickMacro() override;

    // The element of the tag with the shared sheet, its own sheet and its template.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    // Writes the local storage file, changed or not.
    void OnDisconnected() override;

private:
    void InitControl();

    // The history row, detached from the content at the first connection.
    Query historyItem_;
};

}  // namespace norvane::tessel::test
