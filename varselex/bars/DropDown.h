#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The select control of the pages ("drop-down"): shows the chosen entry in a frame, opens the entries
// below it on a click or the space key, and reports every choice with "/drop-down/event-select-change".
// Pages fill and drive it through attributes and the call "/drop-down/SetText". Window thread only.
class DropDown : public dom::HtmlCustomElement {
public:
    DropDown(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~DropDown() override;

    // The element of the tag with the shared sheet, its own sheet and its template.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    // The empty set names every attribute but the sizes.
    void OnAttributeChanged(const std::set<std::wstring>& names) override;
    void OnCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override;

private:
    void InitControl();
    void InitEvent();
    void SizeWidth(float width);
    void SizeHeight(float height);
    // Applies "drop-list"; false when it holds no "/list", which ends the attribute pass.
    bool ApplyDropList();
    void SelectMatching(const std::vector<std::wstring>& keys, const std::wstring& value);
    void RebuildList();
    void SelectItem(const std::wstring& id, const std::wstring& text, const std::wstring& type);
    bool IsDisabled() const { return disabled_ == L"true"; }
    void ShowHint();
    void SetArrow(bool open);

    void OnFrameClick(const ObjectLocalPtr<dom::Event>& event);
    void OnFrameKeyDown(const ObjectLocalPtr<dom::Event>& event);
    void OnFrameBlur(const ObjectLocalPtr<dom::Event>& event);
    void OnItemMouseDown(const ObjectLocalPtr<dom::Event>& event);
    void OnListClosed(const ObjectLocalPtr<dom::Event>& event);
    void OpenList();
    void CloseList();
    // The choice one step from the last one, wrapping, while the list is open and not empty.
    void SelectStep(int step);

    Query Part(const wchar_t* selector) const { return GetShadowRoot().Find(selector); }

    std::vector<std::wstring> ids_;
    std::vector<std::wstring> texts_;
    std::vector<std::wstring> types_;
    std::wstring hint_;
    std::wstring maxVisible_ = L"0";
    std::wstring disabled_ = L"false";
    float listWidth_ = 0;
    float itemHeight_ = 24;
    bool open_ = false;
    Query itemPrototype_;
    Query listFrame_;
};

}  // namespace norvane::tessel::test
