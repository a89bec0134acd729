// The remembered accounts and the account list of the login form: the remembered account, its
// password sealed for the user, and the history of accounts that logged in, offered in a drop-down.
#include "varselex/login/LoginElement.h"
#include "varselex/login/FieldKeys.h"

#include "dataservice/service/DataService.h"
#include "platform/win32/Protect.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/FocusEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace norvane::tessel::test {

namespace {

constexpr wchar_t kRememberAccount[] = L"REMEMBER_ACCOUNT";
constexpr wchar_t kRememberPassword[] = L"REMEMBER_PASSWORD";
// Holds "Y" after a login with the box ticked and an empty text after one without. RestoreAccounts
// tests only whether it is empty.
constexpr wchar_t kRememberCheckbox[] = L"REMEMBER_CHECKBOX";
constexpr wchar_t kHistory[] = L"HISTORY_ACCOUNT_LIST";
// This class on the box is the tick itself. RememberAccount reads it from there, so no separate
// flag has to be kept in step.
constexpr wchar_t kTicked[] = L"password-remember-active";
constexpr wchar_t kTickMarkup[] = L"&#xe6a4;";
constexpr wchar_t kClosedArrow[] = L"&#xe691;";
constexpr wchar_t kOpenArrow[] = L"&#xe694;";
constexpr wchar_t kActiveIcon[] = L"account-dropdown-active-icon";
constexpr wchar_t kActiveFrame[] = L"account-dropdown-active-frame";
constexpr wchar_t kSeparator = L'|';
// Rows of the account list, and the most rows it shows before it scrolls.
constexpr float kRowHeight = 26;
constexpr std::size_t kVisibleRows = 4;
constexpr float kEmptyListHeight = 140;
// The list opens this far below the account field's frame.
constexpr float kListGap = 8;

// With INT_MAX as the limit, extra separators show up as extra parts, and IsWellFormed can turn
// such an entry down.
std::vector<std::wstring> SplitEntry(const std::wstring& entry)
{
    std::vector<std::wstring> parts;
    Utility::Split(entry, kSeparator, parts, INT_MAX);
    return parts;
}

// An entry is the account and, after the separator, its sealed password or nothing.
bool IsWellFormed(const std::vector<std::wstring>& parts)
{
    return parts.size() == 2;
}

// The characters are overwritten before the clear, because clear alone only resets the length and
// leaves them in the buffer.
void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// The password sealed for the user; nothing when no usable key can be had, so that it is not kept.
std::optional<std::wstring> ProtectPassword(const std::wstring& password)
{
    std::string utf8 = Utility::ConvertString(password);
    const std::optional<std::string> sealed = win32::Protect(utf8);
    // Comes before the test of the result, so the plain copy is wiped whether or not sealing
    // worked.
    Wipe(utf8);
    if (!sealed) {
        return std::nullopt;
    }
    return Utility::ConvertString(*sealed);
}

// The password of a stored text; a text that is not sealed under the user's key is taken as it is,
// as earlier versions stored it in clear.
std::wstring UnprotectPassword(const std::wstring& stored)
{
    std::optional<std::string> plain = win32::Unprotect(Utility::ConvertString(stored));
    if (!plain) {
        return stored;
    }
    std::wstring password = Utility::ConvertString(*plain);
    Wipe(*plain);
    return password;
}

}  // namespace

// Fills the form from the local storage, so InitControl must have found the fields first.
// Forgetting an account writes empty texts instead of removing keys, which is why each value is
// used only when it is not empty.
void LoginElement::RestoreAccounts()
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    const std::wstring account = service->GetLocalStorageItem(kRememberAccount);
    if (!account.empty()) {
        accountField_.Val(account);
    }
    ReadHisAccount();
    const std::wstring password = service->GetLocalStorageItem(kRememberPassword);
    if (!password.empty()) {
        passwordField_.Val(UnprotectPassword(password));
    }
    accountField_.Focus();
    if (!service->GetLocalStorageItem(kRememberCheckbox).empty()) {
        rememberBox_.AddClass(kTicked).Html(kTickMarkup);
        // With the box ticked at the last login, the focus moves on from the account field to the
        // code, the one field that is not restored.
        codeField_.Focus();
    }
}

void LoginElement::BindAccountEvents()
{
    accountListButton_.Click([this](ObjectLocalPtr<dom::Event>) { OnAccountListButton(); });
    // One handler serves all rows and the clear button. It sits on the detached original, while
    // the list on screen is a clone, so the cloning in OnAccountListButton has to take handlers
    // along.
    accountList_.Click([this](ObjectLocalPtr<dom::Event> event) { OnAccountListClick(event); });
    accountField_.KeyDown([this](ObjectLocalPtr<dom::Event> event) { OnAccountFieldKey(KeyCode(event)); });
    // The window moves the focus on Tab before the key goes out, so the Tab that leaves the account
    // field reaches the field it went to instead.
    accountField_.FocusOut([this](ObjectLocalPtr<dom::Event> event) {
        const auto* focus = dynamic_cast<const dom::FocusEvent*>(event.Get());
        accountLeftFor_ = focus != nullptr ? focus->GetRelatedTarget() : ObjectLocalPtr<dom::EventTarget>();
    });
    // Listens at the shadow root because the Tab arrives at whichever field gained the focus, not
    // at the account field.
    GetShadowRoot().KeyDown([this](ObjectLocalPtr<dom::Event> event) { OnTabFromAccountField(event); }, true, GetUuid());
    // A click changes only the look of the box. The storage follows in RememberAccount, which
    // reads the tick at that moment.
    rememberBox_.Click([this](ObjectLocalPtr<dom::Event>) {
        if (rememberBox_.HasClass(kTicked)) {
            rememberBox_.RemoveClass(kTicked).Text(L"");
        } else {
            rememberBox_.AddClass(kTicked).Html(kTickMarkup);
        }
    });
}

// Resets the arrow button and its frame only. The popup itself is closed separately, as
// OnAccountListClick does through ClosePopup.
void LoginElement::CloseAccountList()
{
    accountListButton_.Attr(L"show", L"false").RemoveClass(kActiveIcon).Html(kClosedArrow);
    accountListButton_.Parent().RemoveClass(kActiveFrame);
}

// Works on account_ and password_, not on the fields. Without the tick the three remembered values
// are emptied, yet the account stays in the history with no password: account 1001 is entered as
// "1001|".
void LoginElement::RememberAccount()
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    if (!rememberBox_.HasClass(kTicked)) {
        for (const wchar_t* key : {kRememberCheckbox, kRememberPassword, kRememberAccount}) {
            service->SetLocalStorageItem(key, L"");
        }
        AddHisAccount(account_ + kSeparator);
        return;
    }
    std::optional<std::wstring> sealed = ProtectPassword(password_);
    if (!sealed) {
        TESSEL_LOG(Warn) << L"The password cannot be protected for this user and is not remembered";
        // An empty text stands in for the sealed password, so the tick and the account are still
        // stored and the history entry ends with the separator.
        sealed.emplace();
    }
    service->SetLocalStorageItem(kRememberCheckbox, L"Y");
    service->SetLocalStorageItem(kRememberPassword, *sealed);
    service->SetLocalStorageItem(kRememberAccount, account_);
    AddHisAccount(account_ + kSeparator + *sealed);
}

// Puts the entry first and keeps one entry per account. With "A|x" and "B|y" in the history,
// adding "B|z" removes "B|y" and leaves "B|z", "A|x". The new order is saved at once.
void LoginElement::AddHisAccount(const std::wstring& entry)
{
    const std::wstring account = SplitEntry(entry).front();
    std::erase_if(history_, [&account](const std::wstring& old) {
        const std::vector<std::wstring> parts = SplitEntry(old);
        // A single part means that the entry has no separator. Such entries are dropped here along
        // with the older entry of the same account.
        return parts.size() == 1 || parts.front() == account;
    });
    history_.insert(history_.begin(), entry);
    SaveHisAccount();
}

// Rewrites the whole list as an array of objects, one for each entry in history order.
// ReadHisAccount relies on this shape and on the order.
void LoginElement::SaveHisAccount()
{
    const std::shared_ptr<Json> list = Json::Create();
    for (std::size_t i = 0; i < history_.size(); ++i) {
        list->SetObject(static_cast<int>(i))->Set(L"/account", history_[i]);
    }
    dataservice::GetDataService()->SetLocalStorageItem(kHistory, list->Stringify(false));
}

void LoginElement::ReadHisAccount()
{
    // Cleared before the stored text is looked at, so a second call does not double the entries
    // and an empty store gives an empty history.
    history_.clear();
    const std::wstring text = dataservice::GetDataService()->GetLocalStorageItem(kHistory);
    if (text.empty()) {
        return;
    }
    const std::shared_ptr<Json> list = Json::Parse(text);
    // Anything but an array has no elements.
    const auto length = static_cast<int>(list->GetLength(std::wstring()));
    for (int i = 0; i < length; ++i) {
        const std::shared_ptr<Json> element = list->Get(i);
        // A missing element becomes an empty entry, which keeps the others in their places.
        // FillAccountList takes an empty first entry for an empty list.
        history_.push_back(element != nullptr ? element->GetString(L"/account", L"") : std::wstring());
    }
}

// Rebuilds the list from the history each time it is about to open. Both containers are emptied
// first, since they are reused and rows would otherwise pile up.
void LoginElement::FillAccountList()
{
    accountRows_.Empty();
    accountList_.Empty();
    if (history_.empty() || history_.front().empty()) {
        accountList_.Height(kEmptyListHeight);
        return;
    }
    for (const std::wstring& entry : history_) {
        const std::vector<std::wstring> parts = SplitEntry(entry);
        Query row = accountRowTemplate_.Clone(true, true, true);
        // An entry that does not split into exactly two parts is shown in full. OnAccountListClick
        // then finds no match for that text.
        row.Find(L".account-value").Text(IsWellFormed(parts) ? parts.front() : entry);
        accountRows_.Append(row);
    }
    // Six entries give 4 rows and a height of 104, with the rest reached by scrolling; two entries
    // give 52.
    const std::size_t rows = std::min(history_.size(), kVisibleRows);
    // A list emptied before keeps no height of its own once it has rows again.
    accountList_.Css(cssom::CssPropertyName::Height, Variant());
    // Clones go into the list so that the originals outlast the next Empty call and can be used
    // for the next fill.
    accountList_.Append(accountRows_.Clone(true, true, true).Height(kRowHeight * static_cast<float>(rows)));
    accountList_.Append(clearButton_.Clone(true, true, true));
}

// The button's "show" attribute is the record of whether the list is open, and each click turns it
// over. The list must be filled before it is cloned, as later changes to the original would not
// reach the popup.
void LoginElement::OnAccountListButton()
{
    if (accountListButton_.Attr(L"show") == L"true") {
        CloseAccountList();
        return;
    }
    FillAccountList();
    Query frame = accountListButton_.Parent();
    tessel::Offset at = frame.Offset();
    // A frame at y 120 with a height of 30 puts the list at y 158.
    at.y += frame.Height() + kListGap;
    ui::Popup(accountList_.Clone(true, true, true))
        .Build(GetDocument(), GetShadowRoot(), false)
        .SetOffset(at)
        .Open([this](ObjectLocalPtr<dom::Event> event) {
            // These two events put the arrow button back to its closed look, so that the next
            // click opens the list again. Other events change nothing here.
            if (event->GetType() == dom::EventType::Wheel || event->GetType() == dom::EventType::ContextMenu) {
                CloseAccountList();
            }
        });
    accountListButton_.Attr(L"show", L"true").AddClass(kActiveIcon).Html(kOpenArrow);
    frame.AddClass(kActiveFrame);
}

void LoginElement::OnAccountListClick(const ObjectLocalPtr<dom::Event>& event)
{
    const Query target(event->GetTarget());
    if (target.HasClass(L"account-value")) {
        const std::wstring account = target.Text();
        accountField_.Val(account);
        // The row carries only its text, so the entry is looked up again by account. AddHisAccount
        // keeps accounts unique, hence the first match is enough.
        const auto chosen = std::find_if(history_.begin(), history_.end(), [&account](const std::wstring& entry) {
            const std::vector<std::wstring> parts = SplitEntry(entry);
            return IsWellFormed(parts) && parts.front() == account;
        });
        if (chosen != history_.end()) {
            passwordField_.Val(UnprotectPassword(SplitEntry(*chosen).back()));
        } else {
            // No well-formed entry has this text, so the account just put into the field is taken
            // out again.
            accountField_.Val(L"");
        }
        ui::UI::ClosePopup(target, 1);
        CloseAccountList();
    } else if (target.HasClass(L"clear-button")) {
        if (!history_.empty()) {
            history_.clear();
            SaveHisAccount();
        }
        ui::UI::ClosePopup(target, 1);
        CloseAccountList();
        // The fields and the remembered account and password are emptied too, or RestoreAccounts
        // would bring the cleared account back at the next start.
        accountField_.Val(L"");
        passwordField_.Val(L"");
        const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
        service->SetLocalStorageItem(kRememberAccount, L"");
        service->SetLocalStorageItem(kRememberPassword, L"");
    }
}

// The codes are virtual key numbers as text: 13 is Enter, 35 End and 36 Home. Any other key here
// empties the password, because it belonged to the account being edited.
void LoginElement::OnAccountFieldKey(const std::wstring& code)
{
    if (code == L"13") {
        passwordField_.Focus();
    } else if (code == L"35" || code == L"36") {
        MoveCaret(accountField_, code);
    } else {
        passwordField_.Val(L"");
    }
}

void LoginElement::OnTabFromAccountField(const ObjectLocalPtr<dom::Event>& event)
{
    // Taken and reset in one step, so the noted field counts for the next key only and a later Tab
    // is not mistaken for the one that left the account field.
    const ObjectLocalPtr<dom::EventTarget> leftFor = std::exchange(accountLeftFor_, {});
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    // The same plain Tab that the window takes as a focus move.
    const bool focusTab = key != nullptr && key->GetCode() == L"9" && !key->GetCtrlKey() && !key->GetAltKey() &&
                          !key->GetMetaKey() && !key->GetIsComposing();
    // After a Tab from the account to the password field, the noted field and the key's target are
    // the same, and the password is emptied. After a mouse click into the password field, a
    // following Tab arrives at another field and changes nothing.
    if (focusTab && leftFor && event->GetTarget() == leftFor) {
        passwordField_.Val(L"");
    }
}

}  // namespace norvane::tessel::test
