/*
 * Holds the subscription page's option lists and drop-down rows, and writes and reads its checkbox
 * state. A key leads to its texts through OptionsOf and to its control through kDropDowns, while
 * Select sets the class and value that the two readers query separately.
 */
#include "varselex/settings/SubscribleSettingTables.h"

#include "varselex/quoteboard/SettingKeys.h"

#include <map>

namespace norvane::tessel::test::subscribe {

const std::vector<std::wstring>& OptionsOf(const std::wstring& key)
{
    static const std::vector<std::wstring> frequencies = {L"实时", L"100毫秒", L"200毫秒", L"300毫秒",
                                                          L"500毫秒", L"1000毫秒", L"1500毫秒", L"3000毫秒"};
    // Built from frequencies on the first call, so that list has to come first. The old refresh
    // key takes its first six entries, 实时 to 1000毫秒, at the same positions.
    static const std::map<std::wstring, std::vector<std::wstring>> lists = {
        {quoteboard::kRefreshSH, frequencies},
        {quoteboard::kRefreshSZ, frequencies},
        {quoteboard::kRefreshOld, {frequencies.begin(), frequencies.begin() + 6}},
        {kRecordCountKey, {L"5", L"10", L"20"}},
        {kLayoutKey, {L"左股右债", L"左债右股"}},
    };
    // Static, since the function returns a reference that must outlive the call.
    static const std::vector<std::wstring> none;
    const auto found = lists.find(key);
    return found != lists.end() ? found->second : none;
}

const DropDownRow kDropDowns[4] = {
    {quoteboard::kRefreshSH, kFrequencySH},
    {quoteboard::kRefreshSZ, kFrequencySZ},
    {kRecordCountKey, kRecordCount},
    {kLayoutKey, kLayout},
};

void Select(Query checkbox, bool selected)
{
    if (selected) {
        checkbox.AddClass(L"checkbox-select").Attr(L"value", L"true");
    } else {
        checkbox.RemoveClass(L"checkbox-select").Attr(L"value", L"false");
    }
}

bool IsSelected(const Query& checkbox)
{
    return checkbox.HasClass(L"checkbox-select");
}

bool IsSelectedValue(const Query& checkbox)
{
    return checkbox.Attr(L"value") == L"true";
}

}  // namespace norvane::tessel::test::subscribe
