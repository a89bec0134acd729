/*
 * Builds the login form and routes its mouse and key input. OnConnected starts the quote
 * connection, appends the template, lets InitControl collect the controls and only then binds the
 * handlers, which need those controls. InitControl also takes the drop-down and the dialogs out of
 * the page and keeps them in members, from which they are shown later. Enter leads from account to
 * password to code and then to the login. Whether the account list, the soft keyboard or the plain
 * password is showing is kept in "show" attributes, which the handlers read back.
 */
#include "varselex/login/LoginElement.h"
#include "varselex/login/FieldKeys.h"

#include "dataservice/service/Config.h"
#include "dataservice/service/DataService.h"
#include "platform/win32/Process.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/login/LocalStorageFlush.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace norvane::tessel::test {

namespace {

constexpr wchar_t kCommonStyle[] = L"/tessel/ui/common.css";
constexpr wchar_t kStyle[] = L"/client/login-element.css";
constexpr wchar_t kServerDialogStyle[] = L"/client/server-setting-dialog.css";
constexpr wchar_t kTemplate[] = L"/client/login-element.html";
// The most characters the soft keyboard types into a field.
constexpr std::size_t kKeyboardFieldLimit = 18;
// Where the soft keyboard opens, in window coordinates.
constexpr float kKeyboardX = 328;
constexpr float kKeyboardY = 28;

// The classes are matched to the buttons by position, so their order has to follow that of the
// three-states-button elements in the template.
const std::vector<std::wstring> kFormButtonClasses = {L"login-button-active", L"guide-button-active",
                                                      L"setting-button-active"};
// The first class stands twice because two buttons share it; dropping one would shift the classes
// of all buttons after them.
const std::vector<std::wstring> kSettingButtonClasses = {L"add-sub-button-active", L"add-sub-button-active",
                                                         L"reset-button-active", L"save-button-active",
                                                         L"cancel-button-active"};
// A press inside one of these must not start a window drag.
const std::vector<std::wstring> kNoDragAreas = {L".login-element-frame-right-bottom", L".nullify", L".login-close-icon",
                                                L".login-account-dropdown", L"key-board", L".setting-dialog"};

// Whether the node lies inside the selector's element, itself included, across shadow roots.
bool IsInside(const Query& node, const std::wstring& selector)
{
    return static_cast<bool>(node.ClosestEx(selector));
}

}  // namespace

// An event that is not a keyboard event gives an empty text, which equals none of the codes the
// callers compare with.
std::wstring KeyCode(const ObjectLocalPtr<dom::Event>& event)
{
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    return key != nullptr ? key->GetCode() : std::wstring();
}

// End and Home set an empty selection, which places the caret: a text of five characters gives
// Select(5, 5) for End. Other codes do nothing, so callers may pass any key on.
void MoveCaret(Query field, const std::wstring& code)
{
    if (code == L"35") {
        const int end = static_cast<int>(field.Val().size());
        field.Select(end, end);
    } else if (code == L"36") {
        field.Select(0, 0);
    }
}

ObjectLocalPtr<dom::HtmlCustomElement> LoginElement::CreateInstance(const std::wstring& tag)
{
    std::wstring style =
        Utility::LoadTextFile(kCommonStyle) + Utility::LoadTextFile(kStyle) + Utility::LoadTextFile(kServerDialogStyle);
    std::wstring markup = Utility::LoadTextFile(kTemplate);
    return ObjectLocalPtr<dom::HtmlCustomElement>(new LoginElement(tag, style, markup));
}

LoginElement::LoginElement(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

LoginElement::~LoginElement() = default;

// The copy takes only the tag, style and template. Controls, handlers and login state are not
// carried over; the copy builds its own when it is connected.
ObjectLocalPtr<dom::Element> LoginElement::CloneElement() const
{
    return ObjectLocalPtr<dom::Element>(new LoginElement(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void LoginElement::OnConnected()
{
    // A second connection of the same element must stop here, or the template would be appended
    // and the handlers bound twice.
    if (IsInitialized()) {
        return;
    }
    // Before the controls exist: the connection's first tip has no label to go to yet.
    ConnectToHqServer(L"backend.market.dorn", L"dorn");
    GetShadowRoot().Append(GetTemplate());
    InitControl();
    BindEvents();
    // The version label, the reset of TradeDateChange and the flush all depend on a configuration
    // that could be read. Without it the form stays usable but skips all three.
    if (ReadConfigFile()) {
        GetShadowRoot().Find(L".version").Text(CConfig::GetInstance().version);
        dataservice::GetDataService()->SetLocalStorageItem(L"TradeDateChange", L"N");
        FlushLocalStorage();
    }
}

// A counter of 0 means there is no picture file to delete. The flush comes last and runs whether
// or not the deletion worked.
void LoginElement::OnDisconnected()
{
    if (pinCounter_ != 0 && !DeletePinFile(pinCounter_)) {
        ShowTip(L"删除验证码配置文件失败！");
    }
    FlushLocalStorage();
}

void LoginElement::OnAttributeChanged(const std::set<std::wstring>&)
{
}

void LoginElement::OnSizeChanged()
{
}

// Finds each control once and keeps it. The order matters: once a part is detached, a search from
// the form no longer reaches it, so its inner parts are looked up in the detached part instead.
void LoginElement::InitControl()
{
    const Query form = GetShadowRoot();
    accountField_ = form.Find(L".login-account-content-center-input");
    accountListButton_ = form.Find(L".login-account-content-right-icon");
    // The list is taken apart into list, row container, row template and clear button, from which
    // FillAccountList puts it together anew at each opening.
    accountList_ = form.Find(L".login-account-dropdown").Detach();
    accountRows_ = accountList_.Find(L".account-options").Detach();
    accountRowTemplate_ = accountRows_.Find(L".account-item").Detach();
    clearButton_ = accountList_.Find(L".clear-button").Detach();
    passwordField_ = form.Find(L".login-password-content-center-input");
    keyboardButton_ = form.Find(L".login-password-content-keyboard");
    codeField_ = form.Find(L".login-captcha-frame-left-input");
    rememberBox_ = form.Find(L".login-select-frame-remember-message-password-checkbox");
    loginButton_ = form.Find(L".login-button");
    tipLabel_ = form.Find(L".login-tip-message");
    settingDialog_ = form.Find(L".setting-dialog").Detach();
    pictureRefreshButton_ = form.Find(L".login-captcha-frame-right-picture-flush");
    quoteSiteField_ = settingDialog_.Find(L".server-quote-site-content");
    quoteSiteList_ = settingDialog_.Find(L".quote-site-dropdown").Detach();
    routeTable_ = settingDialog_.Find(L".login-route-table");
    reconnectionBox_ = settingDialog_.Find(L".server-bolt-reconnection-checkbox");
    reconnectionSeconds_ = settingDialog_.Find(L".bolt-reconnection-time-show");
    // Show is called while the dialog is detached, so it is visible as soon as it is put into the
    // page.
    confirmDialog_ = form.Find(L".server-confirm-dialog").Detach().Show();

    const auto noDrag = [this](ObjectLocalPtr<dom::Event> event) {
        SendCommand(L"drag-invalidation");
        event->StopPropagation();
    };
    // This dialog is not among kNoDragAreas, so it has to call off the window drag itself and keep
    // the press from going further.
    confirmDialog_.MouseDown(noDrag).MouseUp(noDrag);

    // Needs the fields and the tick box found above.
    RestoreAccounts();
    LoadServerSetting();
    displayTransactionByTransaction_ = dataservice::GetDataService()->GetLocalStorageItem(L"DisplayTransactionByTransaction");
    // Nothing stored yet counts as "1".
    if (displayTransactionByTransaction_.empty()) {
        displayTransactionByTransaction_ = L"1";
    }

    const std::shared_ptr<dataservice::LoginBackend> login = GetLoginBackend();
    // Without the backend the form still stands, but no login messages or code pictures arrive.
    // The missing backend has already been logged.
    if (login == nullptr) {
        return;
    }
    using Context = WindowThreadContext<LoginElement>;
    login->Init("/Resources/config", "9.0.0.03312");
    login->SetLoginMsgEventHandler(GetUuid(), Context::Wrap<void(int, std::string)>(this, [this](int status, std::string text) {
        OnLoginStatus(status, text);
    }));
    login->SetPinDataEventHandler(GetUuid(), Context::Wrap<void(const char*, int)>(this, [this](const char* data, int length) {
        OnPinData(data, length);
    }));
    // Comes after both handlers are set, so that the first picture finds its receiver.
    login->RefreshPin();
}

// Runs after InitControl, as most handlers go onto the controls kept there. The setting dialog is
// bound separately because it is detached and a search from the form would miss its buttons.
void LoginElement::BindEvents()
{
    const Query form = GetShadowRoot();
    BindThreeStateButtons(form, kFormButtonClasses);
    BindThreeStateButtons(settingDialog_, kSettingButtonClasses);
    GetShadowRoot().MouseDown([this](ObjectLocalPtr<dom::Event> event) { OnPageMouseDown(event); }, true, GetUuid());
    form.Find(L".login-close-icon").Click([this](ObjectLocalPtr<dom::Event>) { SendCommand(L"close-window"); });
    BindAccountEvents();
    accountField_.DblClick([this](ObjectLocalPtr<dom::Event>) { accountField_.Select(); });
    BindPasswordHelpers();
    codeField_.DblClick([this](ObjectLocalPtr<dom::Event>) { codeField_.Select(); });
    codeField_.KeyDown([this](ObjectLocalPtr<dom::Event> event) {
        const std::wstring code = KeyCode(event);
        if (code == L"13") {
            StartLogin(false);
        } else {
            MoveCaret(codeField_, code);
        }
    });
    loginButton_.Click([this](ObjectLocalPtr<dom::Event>) { StartLogin(true); });
    pictureRefreshButton_.Click([this](ObjectLocalPtr<dom::Event>) { RequestPinPicture(); });
    form.Find(L".login-setting-button").Click([this](ObjectLocalPtr<dom::Event>) { OnSettingButton(); });
    form.Find(L".login-guide-button").Click([this](ObjectLocalPtr<dom::Event>) { OnGuideButton(); });
    BindSettingEvents();
}

void LoginElement::BindThreeStateButtons(Query scope, const std::vector<std::wstring>& classes)
{
    const Query buttons = scope.Find(L".three-states-button");
    // Buttons beyond the number of classes stay without handlers, and surplus classes are ignored,
    // so neither side is read past its end.
    const int count = std::min(buttons.GetLength(), static_cast<int>(classes.size()));
    for (int i = 0; i < count; ++i) {
        // The handlers reach the button through the event: a button holding handlers that hold it would never be freed.
        const std::wstring& pressed = classes[static_cast<std::size_t>(i)];
        // Used for leaving as well as for releasing: a press that is dragged off the button would
        // otherwise leave it looking pressed. The class name is captured by copy because the
        // handlers outlive the loop.
        const auto release = [pressed](ObjectLocalPtr<dom::Event> event) {
            Query(event->GetCurrentTarget()).RemoveClass(pressed);
        };
        buttons.Eq(i)
            .MouseDown([pressed](ObjectLocalPtr<dom::Event> event) { Query(event->GetCurrentTarget()).AddClass(pressed); })
            .MouseUp(release)
            .MouseLeave(release);
    }
}

void LoginElement::BindPasswordHelpers()
{
    passwordField_.KeyDown([this](ObjectLocalPtr<dom::Event> event) {
        const std::wstring code = KeyCode(event);
        if (code == L"13") {
            codeField_.Focus();
        } else {
            MoveCaret(passwordField_, code);
        }
    });
    GetShadowRoot().Find(L".login-password-content-right-icon").Click([this](ObjectLocalPtr<dom::Event>) {
        OnShowPasswordButton();
    });
    keyboardButton_.Click([this](ObjectLocalPtr<dom::Event>) { OnKeyboardButton(); }, true, GetUuid());
    // The soft keyboard sends this when it cannot find the field from its document. An event of
    // another type gives an empty parameter, which OnKeyboardPress treats as carrying no key.
    GetShadowRoot().Custom(L"/keyboard-press", [this](ObjectLocalPtr<dom::Event> event) {
        const auto* press = dynamic_cast<const dom::CustomEvent*>(event.Get());
        OnKeyboardPress(press != nullptr ? press->GetParam() : std::wstring());
    });
}

// The icon's "show" attribute holds the state, and the input's type follows it: text while shown,
// password otherwise. The value of the field is not touched.
void LoginElement::OnShowPasswordButton()
{
    Query button = GetShadowRoot().Find(L".login-password-content-right-icon");
    if (button.Attr(L"show") == L"true") {
        button.Attr(L"show", L"false").Html(L"&#xe62f;");
        passwordField_.Attr(L"type", L"password");
    } else {
        button.Attr(L"show", L"true").Html(L"&#xe628;");
        passwordField_.Attr(L"type", L"text");
    }
}

void LoginElement::OnKeyboardButton()
{
    Query keyboard = GetShadowRoot().Find(L"key-board");
    keyboard.Offset(tessel::Offset{kKeyboardX, kKeyboardY});
    // The button's "tar" attribute names the field to type into. It is handed to the keyboard as
    // "selector" and comes back with each reported key, which is how OnKeyboardPress knows the
    // field.
    const std::wstring target = keyboardButton_.Attr(L"tar");
    keyboard.Attr(L"selector", target);
    if (keyboard.Attr(L"show") == L"true") {
        HideKeyboard();
        return;
    }
    keyboard.Show().Attr(L"show", L"true");
    keyboardButton_.AddClass(L"keyboard-active-icon");
    keyboardButton_.Parent().AddClass(L"password-frame-active");
    if (!target.empty()) {
        GetShadowRoot().Find(target).Focus();
    }
}

// Undoes together what OnKeyboardButton set: the keyboard's visibility and "show" attribute, the
// icon's class and the frame's class. They must change together, as "show" decides what the next
// click does.
void LoginElement::HideKeyboard()
{
    GetShadowRoot().Find(L"key-board").Hide().Attr(L"show", L"false");
    keyboardButton_.RemoveClass(L"keyboard-active-icon");
    keyboardButton_.Parent().RemoveClass(L"password-frame-active");
}

void LoginElement::OnKeyboardPress(const std::wstring& param)
{
    if (param.empty()) {
        keyboardButton_.RemoveClass(L"keyboard-active-icon");
        keyboardButton_.Parent().RemoveClass(L"password-frame-active");
        return;
    }
    const std::shared_ptr<Json> press = Json::Parse(param);
    const std::wstring value = press->GetString(L"/value", L"");
    const std::wstring selector = press->GetString(L"/selector", L"");
    // An empty selector would name every node of the form.
    Query field = selector.empty() ? Query() : GetShadowRoot().Find(selector);
    if (!field) {
        return;
    }
    std::wstring text = field.Val();
    // Keys work at the end of the text, wherever the caret is. A 17-character text takes one more
    // key and then stands at 18, where further keys are ignored while delete still works.
    if (value == L"delete") {
        if (!text.empty()) {
            text.pop_back();
        }
    } else if (text.size() < kKeyboardFieldLimit) {
        text += value;
    }
    field.Val(text);
}

// The dialog stays closed until OnConnectResult has seen the market connection succeed.
void LoginElement::OnSettingButton()
{
    if (!marketConnected_) {
        ShowTip(L"服务器未就绪，请稍后重试！");
        return;
    }
    ShowTip(L"");
    OpenSettingDialog();
}

void LoginElement::OnGuideButton()
{
    std::error_code error;
    const std::filesystem::path guide = std::filesystem::current_path(error) / "岚川证券行情查看器使用手册.docx";
    // The error of the directory lookup is tested first, since the path is of no use after a
    // failure. The error code overloads report failures without throwing, so both cases end in the
    // same tip.
    if (error || !std::filesystem::exists(guide, error)) {
        ShowTip(L"《岚川证券行情查看器使用手册》文件不存在！");
        return;
    }
    win32::ShellExecuteOpen(guide.string());
}

// Runs for presses anywhere in the form. It first tells the window whether this press may drag it,
// then closes the account list and the soft keyboard if the press was outside them.
void LoginElement::OnPageMouseDown(ObjectLocalPtr<dom::Event> event)
{
    const Query pressed(event->GetTarget());
    bool noDrag = false;
    for (const std::wstring& area : kNoDragAreas) {
        noDrag = noDrag || IsInside(pressed, area);
    }
    SendCommand(noDrag ? L"drag-invalidation" : L"drag-activity");

    // The arrow button is left out because its own click turns the list over: closing on the press
    // would make the following click open it again. The keyboard button below is left out for the
    // same reason.
    if (!IsInside(pressed, L".login-account-content-right-icon") && !IsInside(pressed, L".login-account-dropdown") &&
        accountListButton_.Attr(L"show") == L"true") {
        CloseAccountList();
    }
    if (!IsInside(pressed, L".login-password-content-keyboard") && !IsInside(pressed, L"key-board") &&
        GetShadowRoot().Find(L"key-board").Attr(L"show") == L"true") {
        HideKeyboard();
    }
}

void LoginElement::SendCommand(const std::wstring& command)
{
    NativeCall(L"", command, Reply());
}

void LoginElement::ShowTip(const std::wstring& text)
{
    tipLabel_.Text(text);
}

// Asks the data service at each call instead of keeping a pointer. A missing backend is logged
// here, so callers only have to test for null.
std::shared_ptr<dataservice::LoginBackend> LoginElement::GetLoginBackend() const
{
    std::shared_ptr<dataservice::LoginBackend> login =
        dataservice::GetDataService()->GetLoginBackend(L"backend.login.dorn", L"");
    if (login == nullptr) {
        TESSEL_LOG(Error) << L"ptrLoginBackend is empty!";
    }
    return login;
}

// Standard exceptions end inside the helper, so OnConnected and OnDisconnected are not cut short
// by a failed flush.
void LoginElement::FlushLocalStorage()
{
    FlushLocalStorageInClear();
}

}  // namespace norvane::tessel::test
