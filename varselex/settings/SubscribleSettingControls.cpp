/*
 * Wires the subscription page's controls to their handlers and keeps their state in the DOM: class
 * and value on a checkbox, select-id on a drop-down. A gear click flips the gear pair, locks or
 * unlocks both frequencies and shows the entry remembered for that gear in each market. A
 * frequency drop-down's report travels the other way, into select-id and into its market's memory
 * under the gear chosen at that moment.
 */
#include "varselex/settings/SubscribleSetting.h"

#include "tesselcore/runtime/Json.h"
#include "varselex/settings/SettingsShared.h"
#include "varselex/settings/SubscribleSettingTables.h"

#include <memory>

namespace norvane::tessel::test {

using namespace subscribe;

namespace {

constexpr const wchar_t* kSelectChange = L"/drop-down/event-select-change";

}  // namespace

void SubscribleSetting::InitEvent()
{
    Part(kThousand).Click([this](EventHandle event) { OnGearClick(event, kThousandGear, kTenth, true); });
    Part(kTenth).Click([this](EventHandle event) { OnGearClick(event, kTenthGear, kThousand, false); });
    for (const wchar_t* toggle : {kRecords, kLinked, kOrderList, kStepTrade, kTips, kBid}) {
        // The toggle is captured by value, because the loop variable is gone when a click arrives.
        Part(toggle).Click([this, toggle](EventHandle) { OnToggleClick(toggle); });
    }
    Part(kLimitReplace).Click([this](EventHandle event) { OnLimitClick(event, kLimitReject); });
    Part(kLimitReject).Click([this](EventHandle event) { OnLimitClick(event, kLimitReplace); });
    Part(kLayout).Custom(kSelectChange, [this](EventHandle event) { OnDropDownChange(event); });
    Part(kFrequencySH).Custom(kSelectChange, [this](EventHandle event) { OnFrequencyChange(event, gearMemorySH); });
    Part(kFrequencySZ).Custom(kSelectChange, [this](EventHandle event) { OnFrequencyChange(event, gearMemorySZ); });
    Part(kRecordCount).Custom(kSelectChange, [this](EventHandle event) { OnDropDownChange(event); });
}

void SubscribleSetting::OnGearClick(const EventHandle& event, const std::wstring& gear, const wchar_t* other, bool unlocked)
{
    Query chosen(event->GetCurrentTarget());
    // The pair works like radio buttons, so a click on the chosen gear must not unselect it.
    if (IsSelected(chosen)) {
        return;
    }
    // Both boxes are switched before the drop-downs are called, because OnFrequencyChange reads
    // the tenth box to pick the entry it overwrites.
    Select(chosen, true);
    Select(Part(other), false);
    SetFrequenciesLocked(!unlocked);
    // The drop-down reports the shown entry at once, which rewrites the memory of the gear now chosen:
    // each entry is copied before its call.
    for (const auto& [memory, dropDown] : {std::pair{&gearMemorySH, kFrequencyClassSH}, std::pair{&gearMemorySZ, kFrequencyClassSZ}}) {
        // A gear with nothing remembered gets an empty pair here, and the drop-down is then sent
        // an empty text and key.
        const GearEntry entry = (*memory)[gear];
        Part(dropDown).Call(L"/drop-down/SetText", L"{\"set-text\":\"" + entry.second + L"\",\"set-key\":\"" + entry.first + L"\"}");
    }
}

void SubscribleSetting::OnToggleClick(const wchar_t* selector)
{
    // The selector may match several boxes, which move together: one on and one off turns both
    // off, and only when none is on do they turn on.
    const Query all = Part(selector);
    bool anySelected = false;
    for (int index = 0; index < all.GetLength(); ++index) {
        anySelected = anySelected || IsSelected(all.Eq(index));
    }
    Select(all, !anySelected);
}

void SubscribleSetting::OnLimitClick(const EventHandle& event, const wchar_t* other)
{
    Query chosen(event->GetCurrentTarget());
    if (IsSelected(chosen)) {
        return;
    }
    Select(chosen, true);
    Select(Part(other), false);
}

void SubscribleSetting::OnDropDownChange(const EventHandle& event)
{
    const std::shared_ptr<Json> param = Json::Parse(settings::ParamOf(event));
    Query(event->GetCurrentTarget()).Attr(L"select-id", param->GetString(L"/select-id", L""));
}

void SubscribleSetting::OnFrequencyChange(const EventHandle& event, GearMemory& memory)
{
    const std::shared_ptr<Json> param = Json::Parse(settings::ParamOf(event));
    const std::wstring id = param->GetString(L"/select-id", L"");
    Query(event->GetCurrentTarget()).Attr(L"select-id", id);
    const Query tenth = Part(kTenth);
    // Class and value must both say selected for the tenth gear; any other state files the entry
    // under the thousand gear.
    const bool tenthChosen = IsSelected(tenth) && IsSelectedValue(tenth);
    memory[tenthChosen ? kTenthGear : kThousandGear] = {id, param->GetString(L"/select-text", L"")};
}

}  // namespace norvane::tessel::test
