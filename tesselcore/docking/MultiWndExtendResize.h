#pragma once

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <set>
#include <string>

// The layout change element of the docking layout: it turns writes of "true" to its attributes
// "multi-wnd-change" and "multi-wnd-change-empty" into the bubbling custom events "/agency-message" and
// "/agency-message-empty", resetting both to "false", and its first size change into "/window-resize",
// so that layout code tells the page's listeners about changes without knowing them.
class MultiWndExtendResize : public norvane::tessel::dom::HtmlCustomElement {
public:
    static norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::HtmlCustomElement> CreateInstance(
        const std::wstring& tagName);

    ~MultiWndExtendResize() override;
    norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::Element> CloneElement() const override;

protected:
    MultiWndExtendResize(const std::wstring& tagName, const std::wstring& styleText, const std::wstring& templateText);

    void OnConnected() override;
    void OnDisconnected() override;
    void OnAttributeChanged(const std::set<std::wstring>& names) override;
    void OnSizeChanged() override;
    void OnMoveChanged() override;

private:
    bool sizeSent_ = false;
    bool moveSent_ = false;
};
