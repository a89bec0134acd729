#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::test {

// The frame of the main form's settings dialog ("general-setting"): a tab per settings page, the page
// shown in its content area, and the buttons that ask the shown page to save (after a confirmation in
// a small modal box of the frame's own, which Escape cancels) or to restore its defaults, and that ask
// the host to close the dialog. The shown page is the value of "current-page" on ".general-setting-content", its tag name.
// Window thread only.
class GeneralSetting : public dom::HtmlCustomElement {
public:
    GeneralSetting(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~GeneralSetting() override;

    // The element of the tag with the shared sheet, its own sheet and its template, read at every call.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    void OnDisconnected() override;

private:
    using EventHandle = ObjectLocalPtr<dom::Event>;

    void SetUp();
    // Shows the page the name selects and only it.
    void ShowPage(const std::wstring& page);
    void OnTabClick(const EventHandle& event);
    void OnSaveClick();
    void OnConfirm();
    void CloseConfirmBox();
    void OnRestoreClick();
    void CloseDialog();
    std::wstring CurrentPage() const;

    Query confirmDialog_;
    Query normalMarkers_;
    Query selectedMarkers_;
    bool confirmOpen_ = false;
};

}  // namespace norvane::tessel::test
