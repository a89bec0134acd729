// The server settings box of the login form: the quote site, the route table, the reconnection switch
// and seconds, and the confirmation that a save asks for.
#include "varselex/login/LoginElement.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/MessageBox.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"
#include "varselex/login/WholeNumber.h"

#include <optional>
#include <string>

namespace norvane::tessel::test {

namespace {

constexpr float kSettingWidth = 660;
constexpr float kSettingHeight = 385;
constexpr float kConfirmWidth = 360;
constexpr float kConfirmHeight = 142;
// The quote-site list opens this far below the field.
constexpr float kListGap = 4;
constexpr std::int32_t kFewestSeconds = 10;
constexpr std::int32_t kMostSeconds = 60;
// The class is the switch's state as well as its look: the click handler and the save both read it
// back with HasClass, so renaming it here must go with the style sheet.
constexpr wchar_t kTicked[] = L"bolt-reconnection-active";

std::wstring Stored(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

void Store(const std::wstring& key, const std::wstring& value)
{
    dataservice::GetDataService()->SetLocalStorageItem(key, value);
}

// The glyph is written as a character entity, so it goes in through Html; Text would take it as
// plain characters. OnReconnectionBoxClick undoes both halves, the class and the content.
void Tick(Query box)
{
    box.AddClass(kTicked).Html(L"&#xe6a4;");
}

}  // namespace

// Fills the controls from local storage. A key with no stored text leaves its control as the page
// set it, so a first start shows the defaults.
void LoginElement::LoadServerSetting()
{
    if (const std::wstring site = Stored(L"LOGIN_QUOTE_SITE_SHOW"); !site.empty()) {
        quoteSiteField_.FirstChild().Text(site);
    }
    // Any stored text counts as on. SaveServerSetting writes "Y" for a ticked box and an empty
    // text for an unticked one, which is why emptiness alone decides.
    if (!Stored(L"LOGIN_BOLT_RECONNECTION").empty()) {
        Tick(reconnectionBox_);
    }
    // The box only ever stores its own numbers; anything else leaves the default.
    const std::wstring seconds = Stored(L"LOGIN_TIME_SHOW");
    if (const std::optional<std::int32_t> number = WholeNumber(Utility::ConvertString(seconds))) {
        // The shown text and the number are kept in step: the buttons count from
        // reconnectSeconds_, while the save stores the text of the field.
        reconnectionSeconds_.Text(seconds);
        reconnectSeconds_ = *number;
    }
}

// Connects the controls of both dialogs to their handlers. The handlers capture this, so the
// element has to outlive its listeners.
void LoginElement::BindSettingEvents()
{
    using Listener = ObjectLocalPtr<dom::Event>;
    settingDialog_.MouseDown([this](Listener event) { OnSettingDialogMouseDown(event); });
    settingDialog_.MouseUp([this](Listener event) {
        SendCommand(L"drag-invalidation");
        event->StopPropagation();
    });
    quoteSiteField_.Click([this](Listener) { OnQuoteSiteFieldClick(); });
    quoteSiteList_.Find(L".quote-site-item").Click([this](Listener event) {
        OnQuoteSiteItemClick(Query(event->GetCurrentTarget()));
    });
    reconnectionBox_.Click([this](Listener) { OnReconnectionBoxClick(); });
    settingDialog_.Find(L".bolt-reconnection-add-button").Click([this](Listener) { StepReconnectSeconds(1); });
    settingDialog_.Find(L".bolt-reconnection-sub-button").Click([this](Listener) { StepReconnectSeconds(-1); });
    settingDialog_.Find(L".setting-dialog-close-icon").Click([this](Listener) { CloseSettingDialog(); });
    settingDialog_.Find(L".server-setting-button").Click([this](Listener event) {
        OnServerSettingButton(Query(event->GetCurrentTarget()));
    });
    confirmDialog_.Find(L"#confirm-button").Click([this](Listener) { OnConfirmButton(); });
    // Cancelling withdraws the pending save and closes just the confirmation; the settings box
    // stays open with its edits.
    confirmDialog_.Find(L"#cancel-button").Click([this](Listener) {
        saveRequested_ = false;
        CloseConfirmDialog();
    });
    confirmDialog_.Find(L".message-box-title-close").Click([this](Listener) {
        CloseConfirmDialog();
        saveRequested_ = false;
    });
}

void LoginElement::OpenSettingDialog()
{
    settingDialog_.Show();
    ui::MessageBox(settingDialog_)
        .Build(GetDocument(), GetShadowRoot())
        .SetModal(true)
        .SetSize(kSettingWidth, kSettingHeight)
        .Open();
}

void LoginElement::CloseSettingDialog()
{
    ui::MessageBox(settingDialog_).Close();
}

void LoginElement::CloseConfirmDialog()
{
    ui::MessageBox(confirmDialog_).Close();
}

// Closes the quote-site list on a press elsewhere in the box. Presses on the field or the list are
// left out: were the show attribute reset on the press, the click that follows on the field would
// find it "false" and open the list again instead of closing it.
void LoginElement::OnSettingDialogMouseDown(ObjectLocalPtr<dom::Event> event)
{
    SendCommand(L"drag-invalidation");
    event->StopPropagation();
    const Query pressed(event->GetTarget());
    if (!pressed.ClosestEx(L".server-quote-site-content") && !pressed.ClosestEx(L".quote-site-dropdown") &&
        quoteSiteField_.Attr(L"show") == L"true") {
        ShowQuoteSiteClosed();
    }
}

// Toggles the list, with the field's show attribute as the record of whether it is open.
void LoginElement::OnQuoteSiteFieldClick()
{
    if (quoteSiteField_.Attr(L"show") == L"true") {
        ShowQuoteSiteClosed();
        return;
    }
    // The list is placed under the field's lower edge: a field at y 100 with a height of 30 puts
    // it at 134.
    tessel::Offset at = quoteSiteField_.Offset();
    at.y += quoteSiteField_.Height() + kListGap;
    ui::Popup(quoteSiteList_).Build(GetDocument(), settingDialog_, false).SetOffset(at).Open([this](ObjectLocalPtr<dom::Event> event) {
        // A press closes the list through the settings box's own handler.
        if (event->GetType() == dom::EventType::Wheel || event->GetType() == dom::EventType::ContextMenu) {
            ShowQuoteSiteClosed();
        }
    });
    quoteSiteField_.Attr(L"show", L"true").AddClass(L"quote-site-content-active");
    quoteSiteField_.LastChild().AddClass(L"quote-site-icon-active").Html(L"&#xe694;");
}

// Resets the field's show attribute, highlight and arrow. It does not touch the popup itself, so a
// caller that must take the list away does that separately, as OnQuoteSiteItemClick does.
void LoginElement::ShowQuoteSiteClosed()
{
    quoteSiteField_.Attr(L"show", L"false").RemoveClass(L"quote-site-content-active");
    quoteSiteField_.LastChild().RemoveClass(L"quote-site-icon-active").Html(L"&#xe691;");
}

// The item's text is just what the field displays; the route table gets the choice as the item's
// index attribute, so the two must agree in the page's markup.
void LoginElement::OnQuoteSiteItemClick(Query item)
{
    quoteSiteField_.FirstChild().Text(item.Text());
    ui::UI::ClosePopup(item, 1);
    ShowQuoteSiteClosed();
    routeTable_.Call(L"/send-quote-site-index", item.Attr(L"index"));
}

void LoginElement::OnReconnectionBoxClick()
{
    if (reconnectionBox_.HasClass(kTicked)) {
        reconnectionBox_.RemoveClass(kTicked).Text(L"");
    } else {
        Tick(reconnectionBox_);
    }
}

// Moves the seconds by one within 10 to 60, both ends included. At 60 a step up is refused because
// 60 is not below the upper bound, while a step down gives 59; at 10 it is the other way round.
void LoginElement::StepReconnectSeconds(int step)
{
    const bool inRange = step > 0 ? reconnectSeconds_ >= kFewestSeconds && reconnectSeconds_ < kMostSeconds
                                  : reconnectSeconds_ > kFewestSeconds && reconnectSeconds_ <= kMostSeconds;
    if (!inRange) {
        return;
    }
    reconnectSeconds_ += step;
    reconnectionSeconds_.Text(std::to_wstring(reconnectSeconds_));
}

// Tells the buttons apart by class. The save button stores nothing yet: it opens the confirmation
// and raises saveRequested_, which OnConfirmButton needs to see. The cancel button closes the box
// without writing to storage.
void LoginElement::OnServerSettingButton(Query button)
{
    if (button.HasClass(L"server-setting-save-button")) {
        confirmDialog_.Find(L".setting-confirm-dialog-hint").Text(L"是否保存服务器设置？");
        ui::MessageBox(confirmDialog_)
            .Build(GetDocument(), GetShadowRoot())
            .SetModal(true)
            .SetSize(kConfirmWidth, kConfirmHeight)
            .Open();
        saveRequested_ = true;
    } else if (button.HasClass(L"server-setting-cancel-button")) {
        CloseSettingDialog();
    }
}

// Runs the save once per request: the flag is cleared afterwards, so a further click on the button
// does nothing until the save button raises it again.
void LoginElement::OnConfirmButton()
{
    if (!saveRequested_) {
        return;
    }
    SaveServerSetting();
    CloseConfirmDialog();
    CloseSettingDialog();
    saveRequested_ = false;
    // The flush comes last, after SaveServerSetting has put its values into local storage.
    FlushLocalStorage();
}

// The route table is told first and handles its own part of the save; the reconnection switch and
// seconds are stored here.
void LoginElement::SaveServerSetting()
{
    routeTable_.Call(L"/send-route-table-save", L"loginElement");
    Store(L"LOGIN_BOLT_RECONNECTION", reconnectionBox_.HasClass(kTicked) ? L"Y" : L"");
    Store(L"LOGIN_TIME_SHOW", reconnectionSeconds_.Text());
    CloseSettingDialog();
}

}  // namespace norvane::tessel::test
