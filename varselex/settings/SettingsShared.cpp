/*
 * Puts the data service's local storage behind short calls for the settings pages, and adds the
 * hint after a save and the reading of an event's parameter.
 */
#include "varselex/settings/SettingsShared.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CustomEvent.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/login/LocalStorageFlush.h"
#include "varselex/quoteboard/SettingKeys.h"

namespace norvane::tessel::test::settings {

namespace {

// The hint box's success style.
constexpr int kSuccessHint = 4;

}  // namespace

std::wstring Stored(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

void Store(const std::wstring& key, const std::wstring& value)
{
    dataservice::GetDataService()->SetLocalStorageItem(key, value);
}

void Flush()
{
    FlushLocalStorageInClear();
}

void ShowSavedHint(const ObjectLocalPtr<dom::Document>& document, const std::wstring& text)
{
    // The setting is read at the moment of the call, so a page that edits it must store it first
    // for the new choice to decide about this hint.
    if (Stored(quoteboard::kShowTips) != L"false") {
        RealTimeHint::Show(document, kHintTitle, text, kSuccessHint);
    }
}

std::wstring ParamOf(const ObjectLocalPtr<dom::Event>& event)
{
    const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
    return custom != nullptr ? custom->GetParam() : std::wstring();
}

}  // namespace norvane::tessel::test::settings
