/*
 * Runs the change-password dialog as a custom element: it checks the three inputs, hands the
 * change to the login backend and reports the answer. A "/save/change-password" call starts the
 * submission, while the result arrives later through a handler that is registered on each
 * connection under the element's uuid. An accepted change closes the dialog, and anything else
 * shows in its error box. The password members hold text just between the check of the inputs and
 * the wipe that ends each submission. The remaining handlers serve the on-screen keyboard, the
 * show-password toggles and the Enter key.
 */
#include "varselex/settings/ChangePassword.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/bars/FormControls.h"
#include "varselex/settings/SettingsShared.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kLoginBackend = L"backend.login.dorn";
constexpr const wchar_t* kOld = L".change-password-input-old-password";
constexpr const wchar_t* kNew = L".change-password-input-new-password";
constexpr const wchar_t* kConfirm = L".change-password-input-confirm-password";
constexpr const wchar_t* kMessage = L".change-password-errormsg-box-errormsg";
constexpr const wchar_t* kKeyboardPress = L"/keyboard-press";
// The login bridge's status of a change the server accepted.
constexpr int kChangeAccepted = 1;
// Where the keyboard opens beside its icon.
constexpr float kKeyboardShiftX = -315;
constexpr float kKeyboardShiftY = 36;
// The keyboard's bound of an input without maxlength.
constexpr std::size_t kUnlimited = 9999;

// strchr also finds the terminating zero of its string, so a zero character has to be ruled out
// first or it would count as special. Quotes, backslash, backtick, colon, semicolon and space are
// not in the set.
bool IsSpecial(char c)
{
    return c != '\0' && std::strchr("@!#$%&()*+,-./<=>?[]^_{|}~", c) != nullptr;
}

// Overwrites the characters in place before the text is emptied, so that no copy stays in freed memory.
template <typename Text>
void Wipe(Text& text)
{
    // Writes through a pointer to volatile may not be optimised away, even though the text is
    // emptied right after. Plain writes could be dropped as dead stores.
    volatile auto* characters = text.data();
    for (std::size_t index = 0; index < text.size(); ++index) {
        characters[index] = 0;
    }
    text.clear();
}

}  // namespace

ChangePassword::ChangePassword(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

ChangePassword::~ChangePassword()
{
    // Covers an element destroyed while its members still hold text; on members already wiped it
    // does nothing.
    WipePasswords();
}

ObjectLocalPtr<dom::HtmlCustomElement> ChangePassword::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/custom-element/Change-password.css");
    return ObjectLocalPtr<ChangePassword>(
        new ChangePassword(tag, style, Utility::LoadTextFile(L"/client/custom-element/Change-password.html")));
}

ObjectLocalPtr<dom::Element> ChangePassword::CloneElement() const
{
    // The copy is built from the style and template text already held, without reading the files
    // again. The account and the passwords are not carried over.
    return ObjectLocalPtr<ChangePassword>(new ChangePassword(GetNodeName(), GetStyleString(), GetTemplateString()));
}

// The length is counted in bytes of the converted text, so a character outside ASCII may count for
// more than one. "abc123!" has 7 bytes and fails, "abc1234!" has 8 and passes, and "abcd1234"
// fails for want of a special character.
bool ChangePassword::MeetsPasswordRule(const std::wstring& password)
{
    const std::string bytes = Utility::ConvertString(password);
    const bool letter = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    const bool digit = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool special = std::any_of(bytes.begin(), bytes.end(), IsSpecial);
    return bytes.size() >= 8 && bytes.size() <= 16 && letter && digit && special;
}

void ChangePassword::OnConnected()
{
    // The content is built once, but the result handler is registered on every connection because
    // OnDisconnected removes the element's group. SetUp goes first, as an incoming result may need
    // the error box it finds.
    if (!IsInitialized()) {
        SetUp();
    }
    RegisterResultHandler();
}

void ChangePassword::OnDisconnected()
{
    dataservice::GetDataService()->RemoveGroup(GetUuid());
}

void ChangePassword::OnCall(const std::wstring& uri, const std::wstring&, const Reply&)
{
    // The reply is left unused, since the outcome is not known yet when the call returns; it
    // reaches the user through OnChangeResult.
    if (uri == L"/save/change-password") {
        SubmitChange();
    }
}

void ChangePassword::SetUp()
{
    Query root = GetShadowRoot();
    // A root that already has children keeps them, so the template is not added twice. The lookups
    // below need its elements in place.
    if (!root.Children()) {
        root.Append(GetTemplate());
    }
    // Read here and not again at submission, so the account sent is the one the dialog displays.
    account_ = dataservice::GetDataService()->GetSessionStorageItem(L"login-account");
    root.Find(L"#account-code").Text(account_);
    errorBox_ = root.Find(L".change-password-errormsg-box").Hide();
    InitSoftKeyboard();
}

void ChangePassword::RegisterResultHandler()
{
    const std::shared_ptr<dataservice::LoginBackend> backend =
        dataservice::GetDataService()->GetLoginBackend(kLoginBackend, std::wstring());
    // Without a backend the dialog still opens and checks its input, but no result will come.
    if (backend == nullptr) {
        return;
    }
    // OnChangeResult works on the page's elements, so the callback goes through the window's
    // thread context instead of being handed over bare.
    backend->SetChangePwdMsgEventHandler(
        GetUuid(), WindowThreadContext<ChangePassword>::Wrap<void(int, std::string)>(
                       this, [this](int status, const std::string& text) { OnChangeResult(status, text); }));
}

void ChangePassword::InitSoftKeyboard()
{
    Query root = GetShadowRoot();
    root.Find(L".change-password-key-board")
        .Click([this](EventHandle event) { OnKeyboardIconClick(event); }, false, GetUuid() + L"_changePwd");
    root.Find(L".change-password-show-password").Click([this](EventHandle event) { OnShowPasswordClick(event); });
    // One listener on the root serves all the inputs; OnEnterKey tells them apart by the target's
    // id.
    root.KeyUp([this](EventHandle event) { OnEnterKey(event); }, true);
    root.Find(L".change-password-input").DblClick([](EventHandle event) { Query(event->GetTarget()).Select(); });
}

void ChangePassword::ShowError(const std::wstring& message, const wchar_t* focus)
{
    errorBox_.Find(kMessage).Text(message);
    errorBox_.Show();
    // Without a focus selector the focus stays where it is, as for a missing account, a broken
    // password rule or a server's refusal.
    if (focus != nullptr) {
        GetShadowRoot().Find(focus).Focus();
    }
}

// Copies the inputs into the members before any check, so the caller has to wipe them whether this
// returns true or false. The first check that fails decides the message. The checks for empty
// fields come before the comparisons, as three empty inputs are equal and would otherwise be
// reported as a new password that matches the old one.
bool ChangePassword::CheckInput()
{
    const Query root = GetShadowRoot();
    oldPassword_ = root.Find(kOld).Val();
    newPassword_ = root.Find(kNew).Val();
    confirmPassword_ = root.Find(kConfirm).Val();
    if (account_.empty()) {
        ShowError(L"请输入正确账号！");
    } else if (oldPassword_.empty()) {
        ShowError(L"原密码不能为空", kOld);
    } else if (newPassword_.empty()) {
        ShowError(L"新密码不能为空", kNew);
    } else if (confirmPassword_.empty()) {
        ShowError(L"确认新密码不能为空", kConfirm);
    } else if (newPassword_ != confirmPassword_) {
        ShowError(L"两次密码输入不一致，请重新输入！", kConfirm);
    } else if (newPassword_ == oldPassword_) {
        ShowError(L"新密码与原密码输入一致，请重新输入新密码！", kNew);
    } else if (!MeetsPasswordRule(newPassword_)) {
        ShowError(L"请输入8~16位同时包含字母、数字和特殊字符的新密码！");
    } else {
        return true;
    }
    return false;
}

void ChangePassword::SubmitChange()
{
    if (!CheckInput()) {
        // The members are filled even when the check fails. The inputs keep their text for
        // correction, and the next submission reads them afresh.
        WipePasswords();
        return;
    }
    // Takes away the message of an earlier attempt before the new one is sent.
    errorBox_.Hide();
    const std::shared_ptr<dataservice::LoginBackend> backend =
        dataservice::GetDataService()->GetLoginBackend(kLoginBackend, std::wstring());
    if (backend != nullptr) {
        std::string account = Utility::ConvertString(account_);
        std::string oldPassword = Utility::ConvertString(oldPassword_);
        std::string newPassword = Utility::ConvertString(newPassword_);
        backend->ChangePassword(account.c_str(), oldPassword.c_str(), newPassword.c_str());
        // The wipes must follow the call, because the pointers passed to the backend point into
        // these strings. The converted copies are separate from the members, which are wiped
        // below.
        Wipe(oldPassword);
        Wipe(newPassword);
    }
    WipePasswords();
}

void ChangePassword::WipePasswords()
{
    Wipe(oldPassword_);
    Wipe(newPassword_);
    Wipe(confirmPassword_);
}

void ChangePassword::OnChangeResult(int status, const std::string& text)
{
    // A page that left the dialog takes no result: its dialog is gone.
    if (!IsConnected()) {
        return;
    }
    // The server's text comes as GBK bytes and must be decoded before it can be shown.
    const std::wstring message = Utility::ConvertStringWidthEncoding(text, L"GBK");
    if (status != kChangeAccepted) {
        // A refusal without a text still gets a general message, so the error box does not open
        // blank.
        ShowError(message.empty() ? L"密码修改失败！" : message);
        return;
    }
    // Taken before the close event, so that the hint afterwards needs nothing from this element,
    // which may have left the page by then.
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    SendEvent(settings::kCloseDialog, std::wstring(), true);
    settings::ShowSavedHint(document, L"密码修改成功！");
}

void ChangePassword::OnKeyboardIconClick(const EventHandle& event)
{
    // Keeps the click from reaching the root, where OnOutsideClick would hide the keyboard that
    // this click has just shown.
    event->StopPropagation();
    const Query icon(event->GetCurrentTarget());
    const std::wstring target = icon.Attr(L"tar");
    Query root = GetShadowRoot();
    Query keyboard = root.Find(L"key-board");
    const tessel::Offset at = icon.Offset();
    // With the icon at (500, 200) the keyboard goes to (185, 236).
    keyboard.Offset(tessel::Offset{at.x + kKeyboardShiftX, at.y + kKeyboardShiftY});
    keyboard.Attr(L"selector", target);
    // The "show" attribute holds the open state, so whatever shows or hides the keyboard must set
    // it too.
    if (keyboard.Attr(L"show") == L"true") {
        keyboard.Hide().Attr(L"show", L"false");
    } else {
        keyboard.Show().Attr(L"show", L"true");
        if (!target.empty()) {
            root.Find(target).Focus();
        }
    }
    root.Custom(kKeyboardPress, [this](EventHandle press) { OnKeyboardPress(press); }, true, GetUuid());
    root.Click([this](EventHandle click) { OnOutsideClick(click); }, false, GetUuid());
}

void ChangePassword::OnKeyboardPress(const EventHandle& event)
{
    const std::wstring param = settings::ParamOf(event);
    if (param.empty()) {
        return;
    }
    const std::shared_ptr<Json> press = Json::Parse(param);
    const std::wstring value = press->GetString(L"/value", L"");
    const std::wstring selector = press->GetString(L"/selector", L"");
    Query inputs = selector.empty() ? Query() : GetShadowRoot().Find(selector);
    // An empty selector or one without a match ends here, before the input's value is used.
    if (!inputs) {
        return;
    }
    std::wstring current = inputs.Val();
    // "delete" is a command and not text to append. The check for an empty value matters because
    // pop_back on an empty string is undefined.
    if (value == L"delete") {
        if (!current.empty()) {
            current.pop_back();
        }
        inputs.Val(current);
        return;
    }
    const auto* input = dynamic_cast<const dom::HtmlInputElement*>(inputs.Get(0).Get());
    const int maxLength = input != nullptr ? input->GetMaxLength() : 0;
    // A maximum of zero or less, or a target that is not an input element, falls back to the
    // general bound.
    const std::size_t limit = maxLength > 0 ? static_cast<std::size_t>(maxLength) : kUnlimited;
    // The length before the key decides: with a maximum of 16, a key is taken at 15 characters and
    // ignored at 16.
    if (current.size() < limit) {
        inputs.Val(current + value);
    }
}

void ChangePassword::OnOutsideClick(const EventHandle& event)
{
    // The keys lie in the keyboard's own closed content.
    if (Query(event->GetTarget()).ClosestEx(L".key-board")) {
        return;
    }
    // Resetting the attribute along with the visibility lets the next icon click open the
    // keyboard; left at "true", that click would just hide it again.
    GetShadowRoot().Find(L"key-board").Hide().Attr(L"show", L"false");
}

void ChangePassword::OnShowPasswordClick(const EventHandle& event)
{
    Query toggle(event->GetCurrentTarget());
    const std::wstring target = toggle.Attr(L"tar");
    const Query input = target.empty() ? Query() : GetShadowRoot().Find(target);
    // Only the exact value "false" reveals the password; any other value, a missing one included,
    // switches the input back to hidden.
    if (toggle.Attr(L"show-password") == L"false") {
        toggle.Html(L"&#xe628;").Attr(L"show-password", L"true");
        Query(input).Attr(L"type", L"text");
    } else {
        toggle.Html(L"&#xe62f;").Attr(L"show-password", L"false");
        Query(input).Attr(L"type", L"password");
    }
}

void ChangePassword::OnEnterKey(const EventHandle& event)
{
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    // The key code is compared as text, and "13" is Enter. Events that are not keyboard events
    // give a null pointer from the cast and are ignored.
    if (key == nullptr || key->GetCode() != L"13") {
        return;
    }
    const std::wstring id = Query(event->GetTarget()).Attr(L"id");
    // Enter moves in a ring, old to new to confirm and back to old, and does not submit. Any other
    // id yields null and leaves the focus alone.
    const wchar_t* next = id == L"change-password-old"       ? kNew
                          : id == L"change-password-new"     ? kConfirm
                          : id == L"change-password-confirm" ? kOld
                                                             : nullptr;
    if (next != nullptr) {
        // Selecting after focusing means that the next typed character replaces the field's old
        // content.
        GetShadowRoot().Find(next).Focus().Select();
    }
}

}  // namespace norvane::tessel::test
