// The remembered accounts of the login page: what a login stores, what the next start restores, the
// account list and its rows, the account field's keys and the clear button.
#include "varselex/login/tests/LoginPage.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/LocalStorageFormat.h"
#include "platform/win32/Protect.h"
#include "tesselcore/runtime/Utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

constexpr wchar_t kAccount[] = L".login-account-content-center-input";
constexpr wchar_t kPassword[] = L".login-password-content-center-input";
constexpr wchar_t kCode[] = L".login-captcha-frame-left-input";
constexpr wchar_t kRemember[] = L".login-select-frame-remember-message-password-checkbox";
constexpr wchar_t kListButton[] = L".login-account-content-right-icon";
// A class name without the leading dot, because HasClass takes it while the constants above are
// selectors for Find and Click.
constexpr wchar_t kTicked[] = L"password-remember-active";
constexpr wchar_t kRememberAccount[] = L"REMEMBER_ACCOUNT";
constexpr wchar_t kRememberPassword[] = L"REMEMBER_PASSWORD";
constexpr wchar_t kRememberCheckbox[] = L"REMEMBER_CHECKBOX";
constexpr wchar_t kHistory[] = L"HISTORY_ACCOUNT_LIST";
// Two different passwords, so that one account's password turning up under the other shows. Both
// are plain ASCII without the "|" separator, which PasswordForms and the history entries rely on.
constexpr wchar_t kPasswordA[] = L"Pw-7431x";
constexpr wchar_t kPasswordB[] = L"Qz-2290k";

// Asks the data service, not the local-storage file, so a change counts here before it is flushed.
// A forgotten item reads as an empty string.
std::wstring Item(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

// The tests call this after constructing the LoginPage and before Load, so that the form finds the
// item when it starts.
void SetItem(const std::wstring& key, const std::wstring& value)
{
    dataservice::GetDataService()->SetLocalStorageItem(key, value);
}

// The stored history of the entries, as the form writes it.
std::wstring HistoryText(const std::vector<std::wstring>& entries)
{
    // The entries "a|" and "b|" give [{"account":"a|"},{"account":"b|"}], and no entries give [].
    // Nothing is escaped, so an entry must not hold a quote or a backslash.
    std::wstring text = L"[";
    for (const std::wstring& entry : entries) {
        // A text longer than the opening bracket already has an entry, so a comma goes in front of
        // the next one.
        text += (text.size() > 1 ? L",{\"account\":\"" : L"{\"account\":\"") + entry + L"\"}";
    }
    return text + L"]";
}

// Seals under the key whose path is set at the moment of the call, so the page has to be
// constructed first. A failed seal fails the test but lets it run on with an empty string.
std::wstring Seal(const std::wstring& password)
{
    const std::optional<std::string> sealed = win32::Protect(Utility::ConvertString(password));
    EXPECT_TRUE(sealed);
    return Utility::ConvertString(sealed.value_or(std::string()));
}

// Gives no value when the text does not unprotect. Comparing the result with a password then fails
// too, so callers need no separate check.
std::optional<std::wstring> Open(const std::wstring& sealed)
{
    const std::optional<std::string> plain = win32::Unprotect(Utility::ConvertString(sealed));
    return plain ? std::optional<std::wstring>(Utility::ConvertString(*plain)) : std::nullopt;
}

// The password as the encodings a store could hold it in.
std::vector<std::string> PasswordForms(const std::wstring& password)
{
    // "Pw" gives the bytes P w and the bytes P 0 w 0. Adding a zero byte after each character
    // makes UTF-16 in little-endian order only for ASCII text.
    const std::string utf8 = Utility::ConvertString(password);
    std::string utf16;
    for (const char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    return {utf8, utf16};
}

// Searches for the UTF-8 form of the password, which must not turn up anywhere in the page's log.
void ExpectPasswordNotLogged(const LoginPage& page, const std::wstring& password)
{
    EXPECT_THAT(page.log.Find(Utility::ConvertString(password)), IsEmpty());
}

// A login through the form with the remember box as asked, answered by the server with success.
void LogIn(LoginPage& page, const std::wstring& account, const std::wstring& password, bool ticked)
{
    // A reopened page may come with the fields filled from a remembered login, so they are emptied
    // before the new values go in.
    page.OnForm([](Query form) {
        for (const wchar_t* field : {kAccount, kPassword, kCode}) {
            form.Find(field).Val(L"");
        }
    });
    // A click toggles the box and a reopened page may already be ticked, so it is clicked only
    // when its state differs from the one asked for. A failed assertion here leaves only this
    // function; the calling test goes on.
    if (page.HasClass(kRemember, kTicked) != ticked) {
        ASSERT_TRUE(page.harness.Click(kRemember));
    }
    ASSERT_EQ(page.HasClass(kRemember, kTicked), ticked);
    EXPECT_EQ(page.Text(kRemember), ticked ? L"\xe6a4" : L"");
    page.Login(account, password, L"abcd");
    // The server's answer is fired by hand and the page then runs until idle, so that callers can
    // read the stored items or reopen the page straight afterwards.
    page.backends.login->FireLoginMsg(12, account + L" 登录成功,L1");
    page.harness.RunUntilIdle();
}

// The open account list's elements that the selector finds.
Query InList(Query form, const std::wstring& selector)
{
    return form.Find(L".tessel-ui-popup").Find(selector);
}

// The result is empty both for a closed list and for an open one without rows, so tests that
// expect no rows also check that the list is open.
std::vector<std::wstring> ListedAccounts(LoginPage& page)
{
    std::vector<std::wstring> rows;
    page.OnForm([&](Query form) {
        const Query values = InList(form, L".account-value");
        for (int i = 0; i < values.GetLength(); ++i) {
            rows.push_back(values.Eq(i).Text());
        }
    });
    return rows;
}

// Counts the popup element itself, so closing the list has to take it out of the form, not just
// hide it.
bool ListIsOpen(LoginPage& page)
{
    bool open = false;
    page.OnForm([&](Query form) { open = form.Find(L".tessel-ui-popup").GetLength() > 0; });
    return open;
}

// A click on the account of the open list's row.
void ChooseRow(LoginPage& page, int index)
{
    // The box stays zero wide if the row has no layout, and the width check then stops before a
    // click lands at some unrelated point. The click goes to the middle: a box from 40 to 200
    // across is hit at 120.
    Rect box;
    page.OnForm([&](Query form) { box = InList(form, L".account-value").Eq(index).OffsetRect(); });
    ASSERT_GT(box.GetWidth(), 0);
    page.harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

// The button's attribute, its icon and the two active classes have to change back together; the
// open look is checked in the test of the rows box.
void ExpectClosedLook(LoginPage& page)
{
    EXPECT_EQ(page.Attr(kListButton, L"show"), L"false");
    EXPECT_EQ(page.Text(kListButton), L"\xe691");
    EXPECT_FALSE(page.HasClass(kListButton, L"account-dropdown-active-icon"));
    EXPECT_FALSE(page.HasClass(L".login-account-content", L"account-dropdown-active-frame"));
}

// Two logins in a row on one program folder: the first ticked, the second not. The unticked one
// clears the three remember items but leaves the history alone, so the first account's password
// can still be had from its row.
TEST(LoginAccountsTest, ATickedLoginIsRestoredAtTheNextStartAndAnUntickedOneForgetsIt)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    EXPECT_TRUE(page.IsFocus(kAccount));
    LogIn(page, L"a", kPasswordA, true);

    // The fields are filled when the page starts, so only a reopened page shows what was
    // remembered.
    ASSERT_TRUE(page.Reopen());
    EXPECT_EQ(page.Val(kAccount), L"a");
    EXPECT_EQ(page.Val(kPassword), kPasswordA);
    EXPECT_TRUE(page.HasClass(kRemember, kTicked));
    EXPECT_EQ(page.Text(kRemember), L"\xe6a4");
    // With account and password filled in, the code is the first thing left to enter. With nothing
    // remembered the focus starts in the account field, as checked before the login and again
    // below.
    EXPECT_TRUE(page.IsFocus(kCode));
    EXPECT_EQ(Item(kRememberCheckbox), L"Y");
    EXPECT_EQ(Item(kRememberAccount), L"a");
    const std::wstring sealed = Item(kRememberPassword);
    // A history entry is the account, "|" and the sealed password, so a separator inside the
    // sealed text would split the entry in the wrong place.
    EXPECT_EQ(sealed.find(L'|'), std::wstring::npos);
    EXPECT_NE(sealed, kPasswordA);
    EXPECT_EQ(Open(sealed), kPasswordA);
    const std::wstring history = Item(kHistory);
    ASSERT_TRUE(history.starts_with(L"[{\"account\":\"a|")) << Utility::ConvertString(history);
    // The start [{"account":"a| is 15 characters long and the end "}] is 3, so with a single entry
    // what lies between them is the sealed password.
    EXPECT_EQ(Open(history.substr(15, history.size() - 15 - 3)), kPasswordA);

    LogIn(page, L"b", kPasswordB, false);
    ASSERT_TRUE(page.Reopen());
    for (const wchar_t* key : {kRememberCheckbox, kRememberPassword, kRememberAccount}) {
        EXPECT_EQ(Item(key), L"") << Utility::ConvertString(key);
    }
    EXPECT_EQ(page.Val(kAccount), L"");
    EXPECT_EQ(page.Val(kPassword), L"");
    EXPECT_FALSE(page.HasClass(kRemember, kTicked));
    EXPECT_TRUE(page.IsFocus(kAccount));
    ASSERT_TRUE(page.harness.Click(kListButton));
    // The latest login comes first, even though it was not ticked; its entry just carries no
    // password.
    EXPECT_THAT(ListedAccounts(page), ElementsAre(L"b", L"a"));
    // Row 1 is the older account. Its password can only come from the history here, since the
    // remembered password item was found empty above.
    ChooseRow(page, 1);
    EXPECT_EQ(page.Val(kAccount), L"a");
    EXPECT_EQ(page.Val(kPassword), kPasswordA);
    EXPECT_FALSE(ListIsOpen(page));
    ExpectClosedLook(page);
    ExpectPasswordNotLogged(page, kPasswordA);
    ExpectPasswordNotLogged(page, kPasswordB);
}

// Each login rewrites the history: its own entry goes to the front, an older entry of the same
// account is dropped, and so is an entry with no separator or nothing before it. A stored text
// that cannot be read as an array counts as an empty history.
TEST(LoginAccountsTest, ALoginPutsItsEntryFirstAndDropsItsOldOnesAndBrokenOnes)
{
    struct Case {
        const char* name;
        const wchar_t* stored;
        // The rows the list shows before the login.
        std::vector<std::wstring> listed;
        const wchar_t* account;
        std::vector<std::wstring> after;
    };
    // In the second case the list shows all four entries, "c" and "|y" included, since only a
    // login drops them. The login of "d" then leaves "d|", "a|x" and "b|". In the third case the
    // leading empty entry keeps the whole list empty, yet "b|" survives the login.
    const Case cases[] = {
        {"the account's old entry goes", L"[{\"account\":\"a|x\"},{\"account\":\"b|\"}]", {L"a", L"b"}, L"a", {L"a|", L"b|"}},
        {"entries without an account or a separator go",
         L"[{\"account\":\"a|x\"},{\"account\":\"c\"},{\"account\":\"|y\"},{\"account\":\"b|\"}]",
         {L"a", L"c", L"|y", L"b"},
         L"d",
         {L"d|", L"a|x", L"b|"}},
        {"an element without an account reads as an empty entry", L"[{},{\"account\":\"b|\"}]", {}, L"a", {L"a|", L"b|"}},
        {"no item", L"", {}, L"a", {L"a|"}},
        {"the empty document", L"null", {}, L"a", {L"a|"}},
        {"not JSON", L"[{\"account\":\"b|\"", {}, L"a", {L"a|"}},
        {"not an array", L"{\"account\":\"b|\"}", {}, L"a", {L"a|"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LoginPage page;
        SetItem(kHistory, each.stored);
        ASSERT_TRUE(page.Load());
        ASSERT_TRUE(page.harness.Click(kListButton));
        EXPECT_EQ(ListedAccounts(page), each.listed);
        // The button toggles the list, so this click closes it and the login runs on the plain
        // form.
        ASSERT_TRUE(page.harness.Click(kListButton));
        LogIn(page, each.account, kPasswordA, false);
        // Comparing the whole text checks the order, the dropped entries and the empty password
        // part of an unticked login at once.
        EXPECT_EQ(Item(kHistory), HistoryText(each.after));
    }
}

// The forms a remembered password can be stored in.
enum class Stored { Sealed, Clear, OtherKey, ByteChanged };

// Needs a constructed page, because sealing uses the page's key file and the case of another key
// has to return to it.
std::wstring StoredPassword(Stored form, const LoginPage& page)
{
    switch (form) {
    case Stored::Sealed:
        return Seal(kPasswordA);
    case Stored::Clear:
        return kPasswordA;
    case Stored::OtherKey: {
        const TempFolder other;
        win32::SetProtectKeyPath((other.Path() / "protect.key").string());
        const std::wstring sealed = Seal(kPasswordA);
        // The page's own key path is set again before the page loads, so the page tries its own
        // key on a text sealed under the other one. This also happens before the temporary folder
        // goes away.
        win32::SetProtectKeyPath(page.KeyFile().string());
        return sealed;
    }
    case Stored::ByteChanged: {
        std::wstring sealed = Seal(kPasswordA);
        // An "A" becomes "B" and any other character becomes "A", so the text differs whatever
        // stood there, and its length stays the same. The sealed text has to be longer than 20
        // characters.
        sealed[20] = sealed[20] == L'A' ? L'B' : L'A';
        return sealed;
    }
    }
    return std::wstring();
}

// A value that does not unprotect is used as the password text itself, both when the page starts
// and when a row is chosen. For one changed character the field therefore shows the whole sealed
// text, not an empty field.
TEST(LoginAccountsTest, AStoredPasswordThatDoesNotUnprotectFillsTheFieldsAsItIs)
{
    struct Case {
        const char* name;
        Stored form;
        bool opens;
    };
    const Case cases[] = {
        {"sealed for the user", Stored::Sealed, true},
        {"in clear, as earlier versions stored it", Stored::Clear, false},
        {"sealed under another key", Stored::OtherKey, false},
        {"one byte changed", Stored::ByteChanged, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LoginPage page;
        const std::wstring stored = StoredPassword(each.form, page);
        const std::wstring shown = each.opens ? std::wstring(kPasswordA) : stored;
        SetItem(kRememberAccount, L"a");
        SetItem(kRememberPassword, stored);
        // The history holds the same text as the remember item, so both ways of filling the field
        // are tried on one value.
        SetItem(kHistory, HistoryText({L"a|" + stored}));
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.Val(kPassword), shown);
        // The start has already filled the field. Emptying it makes sure that the value checked
        // below comes from the chosen row.
        page.OnForm([](Query form) { form.Find(kPassword).Val(L""); });
        ASSERT_TRUE(page.harness.Click(kListButton));
        ChooseRow(page, 0);
        EXPECT_EQ(page.Val(kAccount), L"a");
        EXPECT_EQ(page.Val(kPassword), shown);
    }
}

// Looks at the file as well as at the live items. The file is read without reopening the page, so
// the login itself has to have written it.
TEST(LoginAccountsTest, NoLocalStorageItemHoldsTheRememberedPasswordInClear)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    LogIn(page, L"a", kPasswordA, true);
    // Without a stored password the searches below would pass without having tested anything.
    ASSERT_FALSE(Item(kRememberPassword).empty());

    // The guard stands before the read, and the text read under it is what DecodeLocalStorage
    // takes apart below.
    const FileEncrypter guard("local-storage");
    const std::string plain = ReadFile(page.program.File("/local-storage"));
    ASSERT_FALSE(plain.empty());
    for (const std::string& form : PasswordForms(kPasswordA)) {
        EXPECT_EQ(plain.find(form), std::string::npos);
    }
    dataservice::StorageMap items;
    dataservice::DecodeLocalStorage(plain, items);
    // These two items are the ones that carry the password, so their presence shows that the
    // search above covered them.
    EXPECT_TRUE(items.contains(kRememberPassword));
    EXPECT_TRUE(items.contains(kHistory));
    for (const auto& [key, value] : items) {
        // Equal values mean that the login left nothing unflushed, so the check of the live item
        // holds for the file as well.
        EXPECT_EQ(Item(key), value) << Utility::ConvertString(key);
        EXPECT_THAT(Utility::ConvertString(Item(key)), Not(HasSubstr(Utility::ConvertString(kPasswordA))))
            << Utility::ConvertString(key);
    }
}

// A password that cannot be sealed is left out and never stored in clear. The rest of the ticked
// login is kept: the account, the tick and a history entry with an empty password part.
TEST(LoginAccountsTest, WithoutAUsableKeyATickedLoginRemembersTheAccountButNoPassword)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in the key's place" : "a key file of 5 bytes");
        LoginPage page;
        if (folder) {
            // A folder at the key's path means that no key file can be read or created there.
            fs::create_directories(page.KeyFile());
        } else {
            WriteFile(page.KeyFile(), "short");
        }
        ASSERT_TRUE(page.Load());
        LogIn(page, L"a", kPasswordA, true);
        EXPECT_EQ(Item(kRememberPassword), L"");
        EXPECT_EQ(Item(kRememberAccount), L"a");
        EXPECT_EQ(Item(kRememberCheckbox), L"Y");
        EXPECT_EQ(Item(kHistory), HistoryText({L"a|"}));
        // One message for the login, although the password is missing from two places, the
        // remember item and the history.
        EXPECT_THAT(page.log.Find("is not remembered"), SizeIs(1));
        ExpectPasswordNotLogged(page, kPasswordA);
        if (!folder) {
            // The short file is left as it was; no new key is written over it.
            EXPECT_EQ(ReadFile(page.KeyFile()), "short");
        }
    }
}

// A row is 26 high and the box grows up to four rows: two entries give 52, four and five give 104.
// Without rows the dropdown has a fixed height of 140 and no clear button.
TEST(LoginAccountsListTest, TheRowsBoxFitsUpToFourRowsAndAnEmptyHistoryGivesAnEmptyList)
{
    struct Case {
        std::vector<std::wstring> history;
        float rowsHeight;
    };
    const Case cases[] = {
        {{L"a|", L"b|", L"c|", L"d|", L"e|"}, 104},
        {{L"a|", L"b|", L"c|", L"d|"}, 104},
        {{L"a|", L"b|"}, 52},
        {{L"a|"}, 26},
        {{}, 0},
        {{L"", L"b|"}, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(HistoryText(each.history)));
        LoginPage page;
        SetItem(kHistory, HistoryText(each.history));
        ASSERT_TRUE(page.Load());
        ASSERT_TRUE(page.harness.Click(kListButton));
        ASSERT_TRUE(ListIsOpen(page));
        const std::optional<Rect> frame = page.harness.BoxOf(L".login-account-content");
        const std::optional<Rect> popup = page.harness.BoxOf(L".tessel-ui-popup");
        const std::optional<Rect> list = page.harness.BoxOf(L".login-account-dropdown");
        ASSERT_TRUE(frame && popup && list);
        EXPECT_EQ(popup->left, frame->left);
        EXPECT_EQ(popup->top, frame->bottom + 8);
        EXPECT_EQ(page.Attr(kListButton, L"show"), L"true");
        EXPECT_EQ(page.Text(kListButton), L"\xe694");
        EXPECT_TRUE(page.HasClass(kListButton, L"account-dropdown-active-icon"));
        EXPECT_TRUE(page.HasClass(L".login-account-content", L"account-dropdown-active-frame"));
        // An expected height of 0 stands for the empty list, which has no clear button to measure,
        // so the checks of the rows are passed over.
        if (each.rowsHeight == 0) {
            EXPECT_EQ(list->GetHeight(), 140);
            EXPECT_THAT(ListedAccounts(page), IsEmpty());
            EXPECT_FALSE(page.harness.BoxOf(L".clear-button"));
            continue;
        }
        const std::optional<Rect> rows = page.harness.BoxOf(L".account-options");
        const std::optional<Rect> clear = page.harness.BoxOf(L".clear-button");
        ASSERT_TRUE(rows && clear);
        EXPECT_EQ(rows->GetHeight(), each.rowsHeight);
        EXPECT_EQ(clear->top, rows->bottom);
        // With five entries all five rows exist, though the box is only four rows high.
        EXPECT_THAT(ListedAccounts(page), SizeIs(each.history.size()));
    }
}

TEST(LoginAccountsListTest, AWheelAContextMenuAPressElsewhereOrTheButtonCloseTheList)
{
    struct Case {
        const char* name;
        std::function<void(LoginPage&)> close;
    };
    // The point 100, 400 has to stay outside the open list, or the press would not count as one
    // elsewhere. With two accounts the list is short enough for that.
    const Case cases[] = {
        {"wheel", [](LoginPage& page) { page.harness.Wheel(100, 400, 120); }},
        {"context menu", [](LoginPage& page) { page.harness.ContextMenu(100, 400); }},
        {"a press elsewhere", [](LoginPage& page) { page.harness.Click(100, 400); }},
        {"the button again", [](LoginPage& page) { ASSERT_TRUE(page.harness.Click(kListButton)); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LoginPage page;
        SetItem(kHistory, HistoryText({L"a|", L"b|"}));
        ASSERT_TRUE(page.Load());
        ASSERT_TRUE(page.harness.Click(kListButton));
        ASSERT_TRUE(ListIsOpen(page));
        each.close(page);
        EXPECT_FALSE(ListIsOpen(page));
        // The look is checked for each way of closing, since the button has to be reset even when
        // it was not the thing clicked.
        ExpectClosedLook(page);
        // And it opens again with the next click.
        ASSERT_TRUE(page.harness.Click(kListButton));
        EXPECT_THAT(ListedAccounts(page), ElementsAre(L"a", L"b"));
    }
}

// A row is filled in only when its entry splits into exactly an account and a password. "b|" has
// an empty password, which replaces what was typed. "c|d|" gives three parts, so the account stays
// empty, the typed password stays too, and the row shows the entry in full.
TEST(LoginAccountsListTest, ChoosingARowFillsTheAccountAndItsPassword)
{
    struct Case {
        int row;
        const wchar_t* shown;
        const wchar_t* account;
        const wchar_t* password;
    };
    // An account that holds the separator splits into three parts.
    const Case cases[] = {
        {0, L"a", L"a", kPasswordA},
        {1, L"b", L"b", L""},
        {2, L"c|d|", L"", L"typed"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.row);
        LoginPage page;
        SetItem(kHistory, HistoryText({L"a|" + Seal(kPasswordA), L"b|", L"c|d|"}));
        ASSERT_TRUE(page.Load());
        // The typed text tells a password replaced by an empty one from a password left alone.
        page.OnForm([](Query form) { form.Find(kPassword).Val(L"typed"); });
        ASSERT_TRUE(page.harness.Click(kListButton));
        ASSERT_THAT(ListedAccounts(page), SizeIs(3));
        EXPECT_EQ(ListedAccounts(page)[static_cast<std::size_t>(each.row)], each.shown);
        ChooseRow(page, each.row);
        EXPECT_EQ(page.Val(kAccount), each.account);
        EXPECT_EQ(page.Val(kPassword), each.password);
        EXPECT_FALSE(ListIsOpen(page));
        ExpectClosedLook(page);
    }
}

// Loads the page and fills its account field with "user01" and its password field with kPasswordA.
bool LoadWithAccountAndPassword(LoginPage& page)
{
    if (!page.Load()) {
        return false;
    }
    page.OnForm([](Query form) {
        form.Find(kAccount).Val(L"user01");
        form.Find(kPassword).Val(kPasswordA);
    });
    return true;
}

// The password belongs to the account it was filled in with, so a key that may change the account
// empties it, even a key such as Shift that types nothing. Enter keeps it and moves on to the
// password field.
TEST(LoginAccountsKeysTest, EveryKeyButEnterEndAndHomeEmptiesThePassword)
{
    struct Case {
        const wchar_t* code;
        bool keepsPassword;
        // The account after an "x" typed behind the key, when the key moves the caret.
        const wchar_t* typed;
    };
    const Case cases[] = {
        {L"65", false, nullptr}, {L"8", false, nullptr}, {L"46", false, nullptr},    {L"16", false, nullptr},
        {L"13", true, nullptr},  {L"35", true, L"user01x"}, {L"36", true, L"xuser01"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(each.code));
        LoginPage page;
        ASSERT_TRUE(LoadWithAccountAndPassword(page));
        ASSERT_TRUE(page.harness.Click(kAccount));
        // The caret starts inside the text, so a key that failed to move it would show: the "x"
        // would give "usxer01" instead of "user01x" after End or "xuser01" after Home.
        page.OnForm([](Query form) { form.Find(kAccount).Select(2, 2); });
        page.harness.KeyDown(each.code);
        EXPECT_EQ(page.Val(kPassword), each.keepsPassword ? kPasswordA : L"");
        EXPECT_EQ(page.IsFocus(kPassword), std::wstring(each.code) == L"13");
        if (each.typed != nullptr) {
            page.harness.Type(L"x");
            EXPECT_EQ(page.Val(kAccount), each.typed);
        }
    }
}

// The emptying hangs on the key pressed in the account field, not on the field losing the focus:
// Ctrl+Tab empties the password although the focus stays, and leaving by a click keeps it.
TEST(LoginAccountsKeysTest, TabOutOfTheAccountFieldEmptiesThePasswordAndTabElsewhereKeepsIt)
{
    struct Case {
        const char* name;
        // The field clicked first; the Tab goes to wherever the focus stands then.
        const wchar_t* from;
        KeyModifiers modifiers;
        bool keepsPassword;
    };
    const Case cases[] = {
        {"Tab in the account field", kAccount, {}, false},
        {"Shift+Tab in the account field", kAccount, {.shift = true}, false},
        {"Ctrl+Tab in the account field, which keeps the focus", kAccount, {.ctrl = true}, false},
        {"Tab in the password field after a click from the account field", kPassword, {}, true},
        {"Ctrl+Tab in the password field after a click from the account field", kPassword, {.ctrl = true}, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LoginPage page;
        ASSERT_TRUE(LoadWithAccountAndPassword(page));
        ASSERT_TRUE(page.harness.Click(kAccount));
        // For the password cases this click takes the focus away from the account field. The Tab
        // that follows must then no longer be handled as one of the account field's keys.
        ASSERT_TRUE(page.harness.Click(each.from));
        ASSERT_TRUE(page.IsFocus(each.from));
        page.harness.KeyDown(L"9", each.modifiers);
        EXPECT_EQ(page.Val(kPassword), each.keepsPassword ? kPasswordA : L"");
        EXPECT_EQ(page.Val(kAccount), L"user01");
        EXPECT_EQ(page.IsFocus(each.from), each.modifiers.ctrl) << "only a plain or shifted Tab moves the focus";
    }
}

// Clearing changes the live items and the form at once, while the file keeps the old values until
// a later flush. The tick is a setting of its own and stays.
TEST(LoginAccountsClearTest, TheClearButtonForgetsTheHistoryAndTheRememberedLoginButKeepsTheTick)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    // The unticked login comes first and the ticked one last, so the history has two rows and the
    // remember items belong to "a".
    LogIn(page, L"b", kPasswordB, false);
    ASSERT_TRUE(page.Reopen());
    LogIn(page, L"a", kPasswordA, true);
    ASSERT_TRUE(page.Reopen());
    // Kept from before the clearing, to compare with what the file still holds afterwards.
    const std::wstring history = Item(kHistory);
    ASSERT_TRUE(page.harness.Click(kListButton));
    ASSERT_THAT(ListedAccounts(page), ElementsAre(L"a", L"b"));
    ASSERT_TRUE(page.harness.Click(L".clear-button"));

    // The cleared history is stored as the text null, not as an empty array, and has to read back
    // as no entries.
    EXPECT_EQ(Item(kHistory), L"null");
    EXPECT_EQ(Item(kRememberAccount), L"");
    EXPECT_EQ(Item(kRememberPassword), L"");
    EXPECT_EQ(Item(kRememberCheckbox), L"Y");
    EXPECT_EQ(page.Val(kAccount), L"");
    EXPECT_EQ(page.Val(kPassword), L"");
    EXPECT_TRUE(page.HasClass(kRemember, kTicked));
    EXPECT_FALSE(ListIsOpen(page));
    ExpectClosedLook(page);
    {
        // Nothing is flushed yet.
        const FileEncrypter guard("local-storage");
        dataservice::StorageMap stored;
        dataservice::DecodeLocalStorage(ReadFile(page.program.File("/local-storage")), stored);
        // A key missing from the decoded file would be added here as an empty value, so the
        // comparison would fail without a separate check.
        EXPECT_EQ(stored[kHistory], history);
        EXPECT_EQ(stored[kRememberAccount], L"a");
    }
    ASSERT_TRUE(page.harness.Click(kListButton));
    ASSERT_TRUE(ListIsOpen(page));
    EXPECT_THAT(ListedAccounts(page), IsEmpty());

    // The next start reads the empty history back as no entries.
    ASSERT_TRUE(page.Reopen());
    ASSERT_TRUE(page.harness.Click(kListButton));
    ASSERT_TRUE(ListIsOpen(page));
    EXPECT_THAT(ListedAccounts(page), IsEmpty());
    const std::optional<Rect> list = page.harness.BoxOf(L".login-account-dropdown");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetHeight(), 140);
}

}  // namespace
}  // namespace norvane::tessel::test
