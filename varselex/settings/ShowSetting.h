#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

// The display settings page of the settings dialog ("show-setting"): the quote board's font family and
// size, its ten colours, each picked through the host's colour dialog, and the big-order threshold, with
// a preview of the colours. The controls hold the values until the frame asks the page to save them
// ("/save/show-setting") or to put the defaults back ("/restore-default/show-setting"). Window thread only.
class ShowSetting : public norvane::tessel::dom::HtmlCustomElement {
public:
    ShowSetting(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~ShowSetting() override;

    // The element of the tag with the shared sheet, its own sheet and its template, read at every call.
    static norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    void OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply) override;

private:
    using EventHandle = norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::Event>;

    void InitTemplate();
    void InitDropDown();
    void InitEvent();
    void ApplyStoredSetting();
    void RestoreDefault();
    void SaveSetting();
    void OnSave();

    void OnCheckboxClick(const EventHandle& event);
    void OnColorItemClick(const std::wstring& itemClass);
    // Shows the colour on the item and the preview elements of its row.
    void ApplyColor(const std::wstring& itemId, const std::wstring& colorText);
    void SetPreviewColor(const std::wstring& itemId, const std::wstring& colorText);
    void OnDropDownChange(const EventHandle& event);
    void OnBigOrderInput(const EventHandle& event);
};
