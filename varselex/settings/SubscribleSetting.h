#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <map>
#include <string>
#include <utility>

namespace norvane::tessel::test {

// The subscription settings page of the settings dialog ("subscribe-setting"): the snapshot gear with
// the refresh frequencies of both markets, the linked stock/bond mode and its layout, step trades, the
// order queue, the code history and its length, hints, the average-bid table and what a new code does
// when every board is taken. The controls hold the choices until the frame asks the page to save them
// ("/save/subscribe-setting"), which tells the boards and the head menu, or to put the defaults back
// ("/restore-default/subscribe-setting"). While it is open, the gear pair locks the frequencies and
// puts back those last chosen under each gear. Window thread only.
class SubscribleSetting : public dom::HtmlCustomElement {
public:
    SubscribleSetting(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~SubscribleSetting() override;

    // The element of the tag with the shared sheet, its own sheet and its template, read at every call.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    void OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply) override;

private:
    using EventHandle = ObjectLocalPtr<dom::Event>;
    // One frequency to show again: option id and text.
    using GearEntry = std::pair<std::wstring, std::wstring>;
    // By gear name, "TenthGear" or "ThousandGear".
    using GearMemory = std::map<std::wstring, GearEntry>;

    void InitSetting();
    void ApplyStoredSetting();
    void InitDropDown();
    void RestoreDefault();
    void RestoreDropDown();
    void SaveSetting();
    // Stores "1" or "0" from the checkbox under the key; first sends the event, bubbling, with the
    // checkbox's value when the stored value is empty or differs.
    void SendIfChanged(const wchar_t* key, const Query& checkbox, const wchar_t* event);
    static void BroadcastSettingChange();
    void InitEvent();

    // The controls' handlers.
    void OnGearClick(const EventHandle& event, const std::wstring& gear, const wchar_t* other, bool unlocked);
    void OnToggleClick(const wchar_t* selector);
    void OnLimitClick(const EventHandle& event, const wchar_t* other);
    void OnDropDownChange(const EventHandle& event);
    void OnFrequencyChange(const EventHandle& event, GearMemory& memory);

    // Remembers the stored frequency of the key as the thousand gear's, when it is an id of the list.
    void RememberStoredFrequency(const std::wstring& key, GearMemory& memory);
    void SetFrequenciesLocked(bool locked);
    // Selects the first and unselects the second.
    void SelectPair(Query selected, Query unselected);
    Query Part(const std::wstring& selector) const { return GetShadowRoot().Find(selector); }

    GearMemory gearMemorySZ;
    GearMemory gearMemorySH;
};

}  // namespace norvane::tessel::test
