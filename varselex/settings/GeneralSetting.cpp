/*
 * Builds the frame of the settings dialog on its first connection and then turns clicks into calls
 * on whichever page is shown. The page's name is kept in the "current-page" attribute, not in a
 * field: tab clicks write it through ShowPage, and confirming or restoring reads it back to find
 * the page and to form the uri of the call. Saving takes two steps, a modal box and then the call,
 * with confirmOpen_ telling whether the box is up.
 */
#include "varselex/settings/GeneralSetting.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/MessageBox.h"
#include "varselex/bars/FormControls.h"
#include "varselex/quoteboard/SettingKeys.h"
#include "varselex/settings/SettingsShared.h"

namespace norvane::tessel::test {

namespace {

// The names with a leading point are selectors for Find; kSelectedTab has none because it goes to
// the class methods, and kPasswordPage is compared with a tab's id.
constexpr const wchar_t* kContent = L".general-setting-content";
constexpr const wchar_t* kTab = L".general-setting-top-item";
constexpr const wchar_t* kSelectedTab = L"general-setting-top-item-selected";
constexpr const wchar_t* kSave = L".general-setting-bottom-save";
constexpr const wchar_t* kRestore = L".general-setting-bottom-restore-default";
constexpr const wchar_t* kPasswordPage = L"change-password";
constexpr float kConfirmWidth = 360;
constexpr float kConfirmHeight = 142;

}  // namespace

GeneralSetting::GeneralSetting(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

GeneralSetting::~GeneralSetting() = default;

ObjectLocalPtr<dom::HtmlCustomElement> GeneralSetting::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/custom-element/general-setting.css");
    return ObjectLocalPtr<GeneralSetting>(
        new GeneralSetting(tag, style, Utility::LoadTextFile(L"/client/custom-element/general-setting.html")));
}

ObjectLocalPtr<dom::Element> GeneralSetting::CloneElement() const
{
    // The clone gets the tag and the two texts only; it starts with no confirmation open and sets
    // itself up when it is connected.
    return ObjectLocalPtr<GeneralSetting>(new GeneralSetting(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void GeneralSetting::OnConnected()
{
    // Without this test a second connection would attach the click handlers again, and one click
    // would then act twice.
    if (!IsInitialized()) {
        SetUp();
    }
}

void GeneralSetting::SetUp()
{
    Query root = GetShadowRoot();
    if (!root.Children()) {
        root.Append(GetTemplate());
    }
    normalMarkers_ = root.Find(L".log");
    selectedMarkers_ = root.Find(L".log-select");
    selectedMarkers_.Hide();
    ShowPage(CurrentPage());

    // The box is taken out of the page's tree and held by confirmDialog_, so its buttons are
    // looked up through that field below.
    confirmDialog_ = root.Find(L".setting-confirm-dialog").Detach().Show();
    const auto stop = [](EventHandle event) { event->StopPropagation(); };
    confirmDialog_.MouseDown(stop).MouseUp(stop);
    // Pair 0 starts as the selected one, matching the pair OnTabClick uses for pages other than
    // the password page.
    normalMarkers_.Eq(0).Hide();
    selectedMarkers_.Eq(0).Show();

    confirmDialog_.Find(L"#confirm-button").Click([this](EventHandle) { OnConfirm(); });
    for (const wchar_t* dismiss : {L"#cancel-button", L".setting-confirm-dialog-title-close"}) {
        confirmDialog_.Find(dismiss).Click([this](EventHandle) { CloseConfirmBox(); });
    }

    root.Find(L".general-setting-bottom-cancel").Click([this](EventHandle) { CloseDialog(); });
    root.Find(L".general-setting-head-right").Click([this](EventHandle) { CloseDialog(); });
    root.Find(kTab).Click([this](EventHandle event) { OnTabClick(event); });
    root.Find(kSave).Click([this](EventHandle) { OnSaveClick(); });
    root.Find(kRestore).Click([this](EventHandle) { OnRestoreClick(); });
    // Escape cancels the confirmation, the topmost box, and leaves the dialog open; without one it
    // goes on to the page, which closes the dialog.
    root.KeyDown([this](EventHandle event) {
        if (confirmOpen_ && FormControls::KeyCode(event) == FormControls::kEscape) {
            event->StopPropagation();
            CloseConfirmBox();
        }
    });
}

std::wstring GeneralSetting::CurrentPage() const
{
    return GetShadowRoot().Find(kContent).Attr(L"current-page");
}

void GeneralSetting::ShowPage(const std::wstring& page)
{
    Query root = GetShadowRoot();
    Query content = root.Find(kContent);
    // The children are hidden before the named page is shown; the other way round the page would
    // be hidden too.
    content.Children().Hide();
    content.Attr(L"current-page", page);
    // An empty name would select every node.
    if (!page.empty()) {
        root.Find(page).Show();
    }
}

void GeneralSetting::OnTabClick(const EventHandle& event)
{
    Query tab(event->GetCurrentTarget());
    if (tab.HasClass(kSelectedTab)) {
        return;
    }
    Query root = GetShadowRoot();
    root.Find(kTab).RemoveClass(kSelectedTab);
    tab.AddClass(kSelectedTab);
    // A tab's id must equal its page's tag name, since it serves as the selector, as
    // "current-page" and as the end of the call's uri.
    const std::wstring page = tab.Attr(L"id");
    ShowPage(page);

    // All markers go back to normal before one pair is switched: "change-password" switches pair
    // 1, any other page pair 0.
    selectedMarkers_.Hide();
    normalMarkers_.Show();
    const bool password = page == kPasswordPage;
    const int pair = password ? 1 : 0;
    normalMarkers_.Eq(pair).Hide();
    selectedMarkers_.Eq(pair).Show();
    Query restore = root.Find(kRestore);
    password ? restore.Hide() : restore.Show();
    root.Find(kSave).Text(password ? L"确认修改" : L"保存");
}

void GeneralSetting::OnSaveClick()
{
    // A further click on save while the box is up would open it again.
    if (confirmOpen_) {
        return;
    }
    // This object is a local handle; CloseConfirmBox reaches the box by making another one from
    // the same confirmDialog_.
    ui::MessageBox box(confirmDialog_);
    box.Build(GetDocument(), GetShadowRoot()).SetSize(kConfirmWidth, kConfirmHeight).SetModal(true).Open();
    confirmOpen_ = true;
}

void GeneralSetting::OnConfirm()
{
    const std::wstring page = CurrentPage();
    if (!page.empty()) {
        // With "show-setting" shown, the uri is "/save/show-setting", the text that page compares
        // in OnCall. No reply is passed, so the box closes without waiting for the outcome.
        GetShadowRoot().Find(page).Call(L"/save/" + page, std::wstring());
    }
    CloseConfirmBox();
}

void GeneralSetting::CloseConfirmBox()
{
    ui::MessageBox(confirmDialog_).Close();
    confirmOpen_ = false;
}

void GeneralSetting::OnRestoreClick()
{
    const std::wstring page = CurrentPage();
    if (!page.empty()) {
        // This goes out without a confirmation; the display and subscription pages only reset
        // their controls and leave the storage alone until a save.
        GetShadowRoot().Find(page).Call(L"/restore-default/" + page, std::wstring());
    }
}

void GeneralSetting::CloseDialog()
{
    SendEvent(settings::kCloseDialog, std::wstring(), true);
}

void GeneralSetting::OnDisconnected()
{
    if (dataservice::GetDataService()->GetSessionStorageItem(L"macro-is-open") == L"true") {
        dataservice::GetDataService()->BroadcastMessage(quoteboard::kFocusIn, std::wstring());
    }
}

}  // namespace norvane::tessel::test
