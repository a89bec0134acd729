/*
 * Loads the subscription settings into the page's controls on first connection and writes them
 * back when the frame asks for a save. The snapshot gear governs the rest: "0" or empty means the
 * thousand gear with free refresh frequencies, anything else the tenth gear, which locks both
 * frequencies and sets them to "0". Setup therefore has a fixed order: remember the stored
 * frequencies, apply the gear, then fill the drop-downs. A save stores first and broadcasts
 * afterwards.
 */
#include "varselex/settings/SubscribleSetting.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/FormControls.h"
#include "varselex/quoteboard/DropListText.h"
#include "varselex/quoteboard/SettingKeys.h"
#include "varselex/settings/SettingsShared.h"
#include "varselex/settings/SubscribleSettingTables.h"

#include <algorithm>
#include <memory>

namespace norvane::tessel::test {

using namespace subscribe;

// Each memory maps a gear to an option's index and label. The tenth gear has one fixed entry,
// index "0"; the thousand gear's entry stays empty until a usable stored frequency is found.
SubscribleSetting::SubscribleSetting(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false),
      gearMemorySZ{{kTenthGear, {L"0", L"实时"}}, {kThousandGear, {}}},
      gearMemorySH{{kTenthGear, {L"0", L"实时"}}, {kThousandGear, {}}}
{
}

SubscribleSetting::~SubscribleSetting() = default;

ObjectLocalPtr<dom::HtmlCustomElement> SubscribleSetting::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/custom-element/subscribe-setting.css");
    return ObjectLocalPtr<SubscribleSetting>(
        new SubscribleSetting(tag, style, Utility::LoadTextFile(L"/client/custom-element/subscribe-setting.html")));
}

ObjectLocalPtr<dom::Element> SubscribleSetting::CloneElement() const
{
    return ObjectLocalPtr<SubscribleSetting>(new SubscribleSetting(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void SubscribleSetting::OnConnected()
{
    if (!IsInitialized()) {
        InitSetting();
    }
}

void SubscribleSetting::OnCall(const std::wstring& uri, const std::wstring&, const Reply&)
{
    if (uri == L"/restore-default/subscribe-setting") {
        // Both halves of the restore touch only the controls; storage keeps its values until a
        // save.
        RestoreDefault();
        RestoreDropDown();
    } else if (uri == L"/save/subscribe-setting") {
        // The save comes first because the broadcast listeners and the hint depend on storage: the
        // hint obeys the tips choice made on this very page.
        SaveSetting();
        BroadcastSettingChange();
        SendEvent(settings::kCloseDialog, std::wstring(), true);
        settings::ShowSavedHint(GetDocument(), L"订阅设置保存成功！");
    }
}

void SubscribleSetting::InitSetting()
{
    GetShadowRoot().Append(GetTemplate());
    if (settings::Stored(L"ShowSettingInitial") != L"true") {
        settings::Store(L"ShowSettingInitial", L"true");
    }
    // This must run before ApplyStoredSetting, which in the tenth gear overwrites both stored
    // frequencies with "0" and would lose the values to remember.
    RememberStoredFrequency(quoteboard::kRefreshSZ, gearMemorySZ);
    RememberStoredFrequency(quoteboard::kRefreshSH, gearMemorySH);
    ApplyStoredSetting();
    InitDropDown();
    InitEvent();
}

void SubscribleSetting::RememberStoredFrequency(const std::wstring& key, GearMemory& memory)
{
    const std::wstring stored = settings::Stored(key);
    // Only a decimal number within the list names an option; anything else leaves the memory as it is.
    if (stored.empty() || stored.size() > 3 ||
        !std::all_of(stored.begin(), stored.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return;
    }
    const std::vector<std::wstring>& options = OptionsOf(key);
    // At most three digits get here, so the number is 999 or less and the conversion cannot
    // overflow. With five options "4" is remembered with its label, while "5" leaves the memory as
    // it is.
    const auto index = static_cast<std::size_t>(std::stoi(stored));
    if (index < options.size()) {
        memory[kThousandGear] = {stored, options[index]};
    }
}

void SubscribleSetting::SelectPair(Query selected, Query unselected)
{
    Select(selected, true);
    Select(unselected, false);
}

void SubscribleSetting::SetFrequenciesLocked(bool locked)
{
    // The attribute is written as "true" or "false" in both cases, not removed to unlock.
    const wchar_t* disabled = locked ? L"true" : L"false";
    Part(kFrequencyClassSH).Attr(L"disabled", disabled);
    Part(kFrequencyClassSZ).Attr(L"disabled", disabled);
}

void SubscribleSetting::ApplyStoredSetting()
{
    if (settings::Stored(quoteboard::kSnapshotGear) == L"" || settings::Stored(quoteboard::kSnapshotGear) == L"0") {
        SelectPair(Part(kThousand), Part(kTenth));
        SetFrequenciesLocked(false);
    } else {
        SelectPair(Part(kTenth), Part(kThousand));
        SetFrequenciesLocked(true);
        // The tenth gear resets the stored frequencies at setup already, without a save, so that
        // InitDropDown then shows index "0" in both lists.
        settings::Store(quoteboard::kRefreshSH, L"0");
        settings::Store(quoteboard::kRefreshSZ, L"0");
    }
    const std::wstring linked = settings::Stored(kLinkedKey);
    // From here on each key has its own meaning for an empty value: linked, step trade, records
    // and tips count as on, the order list and bid as off, and the limit choice falls to reject.
    // These match RestoreDefault, so a default changed in one place must be changed in the other.
    Select(Part(kLinked), linked.empty() || linked == L"true");
    Part(kOrderListFrame).Hide();
    const std::wstring orderList = settings::Stored(quoteboard::kShowOrderQueue);
    Select(Part(kOrderList), !orderList.empty() && orderList != L"0");
    Select(Part(kStepTrade), settings::Stored(quoteboard::kShowStepTrade) != L"0");
    const std::wstring records = settings::Stored(kRecordsKey);
    Select(Part(kRecords), records.empty() || records == L"1");
    const std::wstring tips = settings::Stored(quoteboard::kShowTips);
    Select(Part(kTips), tips.empty() || tips == L"true");
    Select(Part(kBid), settings::Stored(quoteboard::kShowAvgBid) == L"true");
    if (settings::Stored(kLimitKey) == L"1") {
        SelectPair(Part(kLimitReplace), Part(kLimitReject));
    } else {
        SelectPair(Part(kLimitReject), Part(kLimitReplace));
    }
}

void SubscribleSetting::InitDropDown()
{
    for (const DropDownRow& row : kDropDowns) {
        Query dropDown = Part(row.selector);
        dropDown.Attr(L"drop-list", BuildDropListJson(OptionsOf(row.key)));
        const std::wstring stored = settings::Stored(row.key);
        if (stored.empty()) {
            dropDown.Attr(L"select-id", L"0");
            // An empty key gets its "0" stored at once, so merely showing the page fills it in.
            settings::Store(row.key, L"0");
        } else {
            dropDown.Attr(L"select-id", stored);
        }
    }
}

void SubscribleSetting::RestoreDefault()
{
    SelectPair(Part(kThousand), Part(kTenth));
    Select(Part(kLinked), true);
    Select(Part(kRecords), true);
    Select(Part(kTips), true);
    Select(Part(kBid), false);
    SelectPair(Part(kLimitReject), Part(kLimitReplace));
    Select(Part(kStepTrade), true);
    Select(Part(kOrderList), false);
}

void SubscribleSetting::RestoreDropDown()
{
    for (const DropDownRow& row : kDropDowns) {
        Query dropDown = Part(row.selector);
        dropDown.Attr(L"drop-list", BuildDropListJson(OptionsOf(row.key)));
        dropDown.Attr(L"select-id", L"0");
    }
    // RestoreDefault has selected the thousand gear, and that gear leaves the frequencies open.
    SetFrequenciesLocked(false);
}

void SubscribleSetting::SaveSetting()
{
    const std::wstring gear = settings::Stored(quoteboard::kSnapshotGear);
    const std::wstring thousand = Part(kThousand).Attr(L"value");
    const bool thousandChosen = thousand == L"true";
    // The change is announced only if the gear differs from the stored one or none is stored:
    // stored "0" with the tenth gear chosen sends the message, stored "0" with the thousand gear
    // does not. The old gear has to be read before the lines below replace it.
    if (gear.empty() || (gear == L"0" && !thousandChosen) || (gear == L"1" && thousandChosen)) {
        dataservice::GetDataService()->BroadcastMessage(L"/subscribe-type-checkbox-thousand/change", thousand);
    }
    if (thousandChosen) {
        settings::Store(quoteboard::kSnapshotGear, L"0");
    } else {
        settings::Store(quoteboard::kSnapshotGear, L"1");
        settings::Store(quoteboard::kRefreshOld, L"0");
    }
    settings::Store(kLinkedKey, IsSelectedValue(Part(kLinked)) ? L"true" : L"false");

    // The frame's sheet keeps it hidden by visibility, so the step runs at every save.
    if (Part(kOrderListFrame).IsVisibilityHidden()) {
        SendIfChanged(quoteboard::kShowOrderQueue, Part(kOrderList), quoteboard::kOrderListChange);
    }
    SendIfChanged(quoteboard::kShowStepTrade, Part(kStepTrade), quoteboard::kStepTradeChange);

    // The texts differ by key, "1" and "0" here and for the limit, "true" and "false" for linked,
    // tips and bid; ApplyStoredSetting compares with exactly these.
    settings::Store(kRecordsKey, IsSelectedValue(Part(kRecords)) ? L"1" : L"0");
    settings::Store(quoteboard::kShowTips, IsSelectedValue(Part(kTips)) ? L"true" : L"false");
    settings::Store(quoteboard::kShowAvgBid, IsSelectedValue(Part(kBid)) ? L"true" : L"false");
    settings::Store(kLimitKey, IsSelectedValue(Part(kLimitReplace)) ? L"1" : L"0");
    for (const DropDownRow& row : kDropDowns) {
        settings::Store(row.key, Part(row.selector).Attr(L"select-id"));
    }
    settings::Flush();
}

void SubscribleSetting::SendIfChanged(const wchar_t* key, const Query& checkbox, const wchar_t* event)
{
    // The event carries the checkbox's "true" or "false", while storage holds "1" or "0". With "1"
    // stored, clearing the box sends "false" and stores "0"; leaving it checked sends nothing and
    // stores "1" again.
    const std::wstring value = checkbox.Attr(L"value");
    const std::wstring stored = value == L"true" ? L"1" : L"0";
    const std::wstring before = settings::Stored(key);
    if (before.empty() || before != stored) {
        // The event goes out before the key is stored, so a listener should take the new value
        // from the event and not from storage.
        SendEvent(event, value, true);
    }
    settings::Store(key, stored);
}

void SubscribleSetting::BroadcastSettingChange()
{
    // Neither message carries a value, so SaveSetting has to be finished before this runs.
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    service->BroadcastMessage(quoteboard::kSettingChange, std::wstring());
    service->BroadcastMessage(quoteboard::kAvgBidTableChange, std::wstring());
}

}  // namespace norvane::tessel::test
