#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The numeric drop-down input of the pages ("drop-down-input"): a box that accepts only numbers of
// its data type within a minimum and a maximum and with its decimals, plus and minus buttons, the
// wheel and the arrow keys that step it, and a drop list of choices. It reports to the page through
// "/drop-down-input/<kind>" events; pages drive it through attributes. Every number is held as text
// and read by its leading decimal number. Window thread only.
class DropDownInput : public dom::HtmlCustomElement {
public:
    DropDownInput(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~DropDownInput() override;

    // The element of the tag with the shared sheet, its own sheet and its template.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    // The empty set names every attribute but the two that act only when named.
    void OnAttributeChanged(const std::set<std::wstring>& names) override;

private:
    void InitTemplate();
    void InitLayout();
    void ApplyShortWidth(const std::wstring& text);
    void InitEvent();
    void InitButtonEvent();
    void InitInputEvent();
    void ApplyDropList();
    void BuildList();

    bool IsValidValue(const std::wstring& text) const;
    int Decimals() const;
    // The number rounded to the decimals, as text.
    std::wstring Round(double value) const;
    // The one way the value changes.
    void SetValue(const std::wstring& text, bool notify, bool writeBox);
    void SendInputEvent(const std::wstring& kind, const std::wstring& value, const std::wstring& oper);
    bool IsChoiceField() const;

    void OnTyped(const ObjectLocalPtr<dom::Event>& event);
    void StepUp();
    void StepDown();
    void OnStepKey(const ObjectLocalPtr<dom::Event>& event);
    void OnBoxClick();
    void OnBoxBlur();
    void NormalizeValue();

    void SelectItem(const std::wstring& id, const std::wstring& text);
    void SelectIndex(int index);
    int GetSelectedIndex() const;
    void OnIconClick(const ObjectLocalPtr<dom::Event>& event);
    void OnItemMouseDown(const ObjectLocalPtr<dom::Event>& event);
    void OnListKey(const ObjectLocalPtr<dom::Event>& event);
    void OpenList();
    void CloseList();
    void ShowListClosed();

    Query Part(const wchar_t* selector) const { return GetShadowRoot().Find(selector); }

    Query itemTemplate_;
    Query listFrame_;
    Query frame_;
    Query input_;
    float popupWidth_ = 180;
    float itemHeight_ = 24;
    std::vector<std::wstring> itemTexts_;
    std::vector<std::wstring> itemIds_;
    std::wstring hint_;
    std::wstring rowLimit_ = L"0";
    bool disabled_ = false;
    bool listOpen_ = false;
    bool overButtons_ = false;
    std::wstring step_ = L"1";
    std::wstring dataType_ = L"float";
    std::wstring decimals_ = L"2";
    std::wstring minimum_ = L"0";
    std::wstring maximum_ = L"100000000000";
    std::wstring currentValue_ = L"0";
    std::wstring baseValue_;
    std::wstring emptyFillValue_;
};

}  // namespace norvane::tessel::test
