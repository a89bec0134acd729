/*
 * Wires and runs the settings dialogs: the general settings, the server settings with their
 * confirmation, and the quote-site selector with its popup. Dialogs are taken out of the page at
 * set-up and put back through message boxes, so finding one in the page tells that it is open. A
 * save press opens the confirmation and sets m_isServerSavePending; confirming it passes the save
 * on to the login route table. The selector's "show" attribute is its open state, which the click
 * and press handlers read to decide whether to open or collapse it.
 */
#include "varselex/shell/MainFormScript.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "tesselcore/ui/MessageBox.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"
#include "varselex/bars/FormControls.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/login/LocalStorageFlush.h"
#include "varselex/shell/MainFormSupport.h"

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kCloseSettings = L"/close-dialogExtend-general-setting";
constexpr const wchar_t* kHintChecked = L"/RealTimeHint/hint-checked";
constexpr const wchar_t* kShowTips = L"DisplaySet_Is_Show_Tips";
constexpr const wchar_t* kReconnectActive = L"bolt-reconnection-active";
constexpr const wchar_t* kSiteOpen = L"quote-site-content-active";
constexpr const wchar_t* kSiteIconOpen = L"quote-site-icon-active";
constexpr int kReconnectMin = 10;
constexpr int kReconnectMax = 60;
// The hint box's success style.
constexpr int kSuccessHint = 4;

void StopPropagation(ObjectLocalPtr<dom::Event> event)
{
    event->StopPropagation();
}

// A box whose content brings its own buttons: the box's empty button row would take the lower part of
// its height and squeeze the content into the rest.
void HideButtonRow(Query content)
{
    // Searches upwards from the content, so it has an effect once a box has opened around it.
    content.Closest(L".tessel-ui-message-box").Children(L".tessel-ui-message-box-subtitle").Hide();
}

// A box that shows its content alone, edge to edge, without its padding or its button row.
void ShowBare(Query content)
{
    Query area = content.Closest(L".tessel-ui-message-box-content");
    const Variant none(cssom::Length(0, cssom::Unit::Pixels));
    for (const cssom::CssPropertyName side : {cssom::CssPropertyName::PaddingTop, cssom::CssPropertyName::PaddingRight,
                                              cssom::CssPropertyName::PaddingBottom, cssom::CssPropertyName::PaddingLeft}) {
        area.Css(side, none);
    }
    HideButtonRow(content);
}

// The selector head in its closed look.
void CollapseQuoteSite(Query head)
{
    // The attribute is the state that the handlers test; the two classes and the glyph are its
    // look, and all of them must change together.
    head.Attr(L"show", L"false").RemoveClass(kSiteOpen);
    head.LastChild().RemoveClass(kSiteIconOpen).Html(L"&#xe691;");
}

}  // namespace

void MainFormScript::WireSettingsDialogs()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    m_generalSetting.MouseDown(StopPropagation).MouseUp(StopPropagation);
    Query(document, L".setting-frame").Click([this](EventHandle) { OpenGeneralSettings(); });

    m_serverConfirmDialog = Query(document, L".server-confirm-dialog").Detach().Show();
    m_serverConfirmDialog.MouseDown(StopPropagation).MouseUp(StopPropagation);
    // Shared by the close icon and the cancel button. Clearing the flag makes a later confirm do
    // nothing until save is pressed again.
    const auto dismiss = [this](EventHandle) {
        m_isServerSavePending = false;
        ui::MessageBox(m_serverConfirmDialog).Close();
    };
    m_serverConfirmDialog.Find(L".message-box-title-close").Click(dismiss);
    m_serverConfirmDialog.Find(L"#confirm-button").Click([this](EventHandle) { SaveServerSettings(); });
    m_serverConfirmDialog.Find(L"#cancel-button").Click(dismiss);

    // Every clone of the template keeps these listeners. The dialog lies outside the main frame: the
    // subscription page's changes reach the boards from here.
    m_generalSetting.Custom(kCloseSettings, [this](EventHandle) { m_settingsBox.Close(); });
    for (const wchar_t* change : {L"/subscribe-type-checkbox-order-list/change", L"/subscribe-type-checkbox-step-trade/change"}) {
        m_generalSetting.Custom(change, [this](EventHandle event) { OnCustomEvent(event); });
    }
    dataservice::GetDataService()->SetBroadcastEventHandler(
        GetUuid(), WindowThreadContext<MainFormScript>::Wrap<void(const std::wstring&, const std::wstring&)>(
                       this, [this](const std::wstring& name, const std::wstring& message) { OnBroadcast(name, message); }));

    m_serverSettingDialog = Query(document, L".setting-dialog").Detach().Hide();
    m_quoteSiteContent = m_serverSettingDialog.Find(L".server-quote-site-content");
    // Taken out of the dialog because a popup shows it separately. From here on a search in the
    // dialog no longer finds its items, so their clicks are bound through this member.
    m_quoteSiteDropdown = m_serverSettingDialog.Find(L".quote-site-dropdown").Detach();
    m_loginRouteTable = m_serverSettingDialog.Find(L".login-route-table");
    m_reconnectCheckbox = m_serverSettingDialog.Find(L".server-bolt-reconnection-checkbox");
    m_reconnectTimeShow = m_serverSettingDialog.Find(L".bolt-reconnection-time-show");
    // Puts the starting value, 15, in the page, so that display and member agree before the first
    // step.
    m_reconnectTimeShow.Text(std::to_wstring(m_reconnectInterval));
    // The main frame's handler opens the dialog on the bottom bar's request; it shows here edge to edge.
    Query(document, L"body").Custom(L"/bottom-menu/route-table-change", [this](EventHandle) {
        // A detached dialog has no parent, and then there is no box around it whose padding could
        // be removed.
        if (m_serverSettingDialog.Parent()) {
            ShowBare(m_serverSettingDialog);
        }
    });

    m_serverSettingDialog.Find(L".server-setting-button").Click([this](EventHandle event) { OnServerSettingButton(event); });
    m_serverSettingDialog.Find(L".setting-dialog-close-icon").Click([this](EventHandle) {
        ui::MessageBox(m_serverSettingDialog).Close();
    });
    m_serverSettingDialog.MouseDown([this](EventHandle event) { OnServerDialogMouseDown(event); });
    m_quoteSiteContent.Click([this](EventHandle event) { OnQuoteSiteClick(event); });
    m_quoteSiteDropdown.Find(L".quote-site-item").Click([this](EventHandle event) { OnQuoteSiteItemClick(event); });
    m_reconnectCheckbox.Click([this](EventHandle event) { OnReconnectCheckboxClick(event); });
    m_serverSettingDialog.Find(L".bolt-reconnection-add-button").Click([this](EventHandle) { StepReconnectInterval(1); });
    m_serverSettingDialog.Find(L".bolt-reconnection-sub-button").Click([this](EventHandle) { StepReconnectInterval(-1); });
    // Bound to the document, so Escape does not depend on which element of the page has the focus.
    Query(document).KeyDown([this](EventHandle event) {
        if (FormControls::KeyCode(event) == FormControls::kEscape) {
            CloseTopmostSettingsDialog();
        }
    });
}

void MainFormScript::CloseTopmostSettingsDialog()
{
    // A dialog is in the page only while it is open; the server settings' confirmation opens over them.
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    // One press closes one dialog, so the order of the tests matters: testing the server settings
    // first would close them from under their confirmation.
    if (Query(document, L".server-confirm-dialog")) {
        m_isServerSavePending = false;
        ui::MessageBox(m_serverConfirmDialog).Close();
    } else if (Query(document, L".setting-dialog")) {
        ui::MessageBox(m_serverSettingDialog).Close();
    } else if (Query(document, L".main-form-general-setting")) {
        m_settingsBox.Close();
    }
}

void MainFormScript::OpenGeneralSettings()
{
    // The box gets a copy, so what the user changes in one opening does not stay in the template.
    Query shell = m_generalSetting.Clone(true, true, true);
    m_settingsBox.Attach(shell).Build(GetDocument()).SetSize(750, 570).SetModal(true).Open();
    // Comes after Open, because it looks for the box among the copy's ancestors.
    ShowBare(shell);
}

void MainFormScript::OnServerSettingButton(const EventHandle& event)
{
    const Query button(event->GetTarget());
    if (button.HasClass(L"server-setting-save-button")) {
        ui::MessageBox(m_serverConfirmDialog).Build(GetDocument()).SetSize(360, 142).SetModal(true).Open();
        HideButtonRow(m_serverConfirmDialog);
        // Lets the next confirm through; SaveServerSettings returns at once without it.
        m_isServerSavePending = true;
    }
    if (button.HasClass(L"server-setting-cancel-button")) {
        ui::MessageBox(m_serverSettingDialog).Close();
    }
}

void MainFormScript::SaveServerSettings()
{
    if (!m_isServerSavePending) {
        return;
    }
    // Sent before the boxes close, while the table is still in the page.
    m_loginRouteTable.Call(L"/send-route-table-save", L"MainFormScript");
    ui::MessageBox(m_serverSettingDialog).Close();
    ui::MessageBox(m_serverConfirmDialog).Close();
    // Posted, so the hint comes after the two boxes have been told to close, and whether hints are
    // on is checked at that moment.
    Post(
        [this] {
            if (mainform::HintsShown()) {
                RealTimeHint::Show(GetDocument(), L"提示：", L"服务器设置保存成功!", kSuccessHint);
            }
        },
        false);
    m_isServerSavePending = false;
}

void MainFormScript::OnServerDialogMouseDown(const EventHandle& event)
{
    event->StopPropagation();
    const Query target(event->GetTarget());
    if (target.ClosestEx(L".login-route-table")) {
        SendHost(L"drag-invalidation");
        return;
    }
    // Presses on the selector are left to its click handler. Collapsing it here would set "show"
    // to false first, and the click that follows would open it again instead of closing it.
    if (target.ClosestEx(L".server-quote-site-content") || target.ClosestEx(L".quote-site-dropdown")) {
        return;
    }
    if (m_quoteSiteContent.Attr(L"show") == L"true") {
        CollapseQuoteSite(m_quoteSiteContent);
    }
}

void MainFormScript::OnReconnectCheckboxClick(const EventHandle& event)
{
    // The current target is the checkbox the handler is bound to, even when the click lands on
    // something inside it; its class is the on or off state.
    Query checkbox(event->GetCurrentTarget());
    if (checkbox.HasClass(kReconnectActive)) {
        checkbox.RemoveClass(kReconnectActive).Text(std::wstring());
    } else {
        checkbox.AddClass(kReconnectActive).Html(L"&#xe6a4;");
    }
}

void MainFormScript::StepReconnectInterval(int step)
{
    const int next = m_reconnectInterval + step;
    // Both limits are allowed values: 59 steps up to 60, and a further step gives 61 and is
    // ignored.
    if (next < kReconnectMin || next > kReconnectMax) {
        return;
    }
    m_reconnectInterval = next;
    m_reconnectTimeShow.Text(std::to_wstring(m_reconnectInterval));
}

void MainFormScript::OnBroadcast(const std::wstring& name, const std::wstring& message)
{
    if (name != kHintChecked) {
        return;
    }
    dataservice::GetDataService()->SetLocalStorageItem(kShowTips, message);
    FlushLocalStorageInClear();
}

void MainFormScript::OnQuoteSiteClick(const EventHandle& event)
{
    Query head(event->GetCurrentTarget());
    Query icon = head.LastChild();
    if (head.Attr(L"show") == L"true") {
        CollapseQuoteSite(head);
        return;
    }
    tessel::Offset at = head.Offset();
    // Places the popup 4 below the head: a head at 100 and 30 high puts it at 134.
    at.y += head.Height() + 4;
    ui::Popup(m_quoteSiteDropdown)
        .Build(GetDocument(), m_serverSettingDialog, false)
        .SetOffset(at)
        .Open([head](ObjectLocalPtr<dom::Event> closing) {
            // Picking an item and pressing elsewhere in the dialog collapse the head in their own
            // handlers. A closing by context menu or wheel passes through neither, so the head is
            // collapsed here.
            if (closing->GetType() == dom::EventType::ContextMenu || closing->GetType() == dom::EventType::Wheel) {
                CollapseQuoteSite(head);
            }
        });
    head.Attr(L"show", L"true").AddClass(kSiteOpen);
    icon.AddClass(kSiteIconOpen).Html(L"&#xe694;");
}

void MainFormScript::OnQuoteSiteItemClick(const EventHandle& event)
{
    const Query item(event->GetTarget());
    m_quoteSiteContent.FirstChild().Text(item.Text());
    ui::UI::ClosePopup(item, 1);
    // Needed because the popup's closing callback reacts to a context menu or the wheel alone.
    CollapseQuoteSite(m_quoteSiteContent);
    m_loginRouteTable.Call(L"/send-quote-site-index", item.Attr(L"index"));
}

}  // namespace norvane::tessel::test
