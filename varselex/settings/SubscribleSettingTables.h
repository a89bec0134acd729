#pragma once

#include "tesselcore/dom/Query.h"

#include <string>
#include <vector>

// The names the subscription page and its controls share: the controls' selectors, the keys that only
// this page writes, the option lists and the drop-downs of the keys, and the checkbox states.
namespace norvane::tessel::test::subscribe {

inline constexpr const wchar_t* kThousand = L".subscribe-type-checkbox-thousand";
inline constexpr const wchar_t* kTenth = L".subscribe-type-checkbox-ten";
inline constexpr const wchar_t* kLinked = L".subscribe-type-checkbox-linked";
inline constexpr const wchar_t* kOrderList = L".subscribe-type-checkbox-order-list";
inline constexpr const wchar_t* kOrderListFrame = L".subscribe-setting-frame-content-order-list";
inline constexpr const wchar_t* kStepTrade = L".subscribe-type-checkbox-step-trade";
inline constexpr const wchar_t* kRecords = L".record-checkbox";
inline constexpr const wchar_t* kTips = L".subscribe-tips-checkbox";
inline constexpr const wchar_t* kBid = L".subscribe-bid-checkbox";
inline constexpr const wchar_t* kLimitReplace = L".subscribe-limit-checkbox";
inline constexpr const wchar_t* kLimitReject = L".subscribe-limit-reject-checkbox";
inline constexpr const wchar_t* kFrequencySH = L"#subscribe-setting-refresh-drop-down-sh";
inline constexpr const wchar_t* kFrequencySZ = L"#subscribe-setting-refresh-drop-down-sz";
inline constexpr const wchar_t* kFrequencyClassSH = L".subscribe-setting-drop-down-sh";
inline constexpr const wchar_t* kFrequencyClassSZ = L".subscribe-setting-drop-down-sz";
inline constexpr const wchar_t* kRecordCount = L"#record-drop-down";
inline constexpr const wchar_t* kLayout = L"#layout-drop-down";

inline constexpr const wchar_t* kLinkedKey = L"RelationConvertibleBondsAndPositiveShares";
inline constexpr const wchar_t* kRecordsKey = L"DisplaySet_History_Subscrible_Records";
inline constexpr const wchar_t* kLimitKey = L"DisplaySet_SubscribleLimit";
inline constexpr const wchar_t* kRecordCountKey = L"ShowHistory_Subscribe_Num";
inline constexpr const wchar_t* kLayoutKey = L"Show_Stock_Bond_Num";

inline constexpr const wchar_t* kTenthGear = L"TenthGear";
inline constexpr const wchar_t* kThousandGear = L"ThousandGear";

// The options of a key, in id order; none for a key without a list.
const std::vector<std::wstring>& OptionsOf(const std::wstring& key);

// A drop-down and the key it edits.
struct DropDownRow {
    const wchar_t* key;
    const wchar_t* selector;
};
extern const DropDownRow kDropDowns[4];

// A checkbox is selected with the class "checkbox-select" and "value" "true", unselected with neither.
void Select(Query checkbox, bool selected);
bool IsSelected(const Query& checkbox);
// What the save reads: "value" alone.
bool IsSelectedValue(const Query& checkbox);

}  // namespace norvane::tessel::test::subscribe
