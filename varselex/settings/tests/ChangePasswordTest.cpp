/*
 * Drives the password page through the settings dialog and checks its input rules, focus,
 * on-screen keyboard and handling of the backend's answer. Inputs are filled in the page, the save
 * goes through the dialog, and the login backend's log shows which change requests came out.
 * Result then plays the answer back, and the tests read the error box, the hints and whether the
 * dialog is still open. A request is compared as text, with account, old password and new password
 * in that order.
 */
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/Query.h"
#include "varselex/settings/ChangePassword.h"
#include "varselex/settings/tests/SettingsPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const wchar_t* kPage = L"change-password";
constexpr const wchar_t* kOld = L".change-password-input-old-password";
constexpr const wchar_t* kNew = L".change-password-input-new-password";
constexpr const wchar_t* kConfirm = L".change-password-input-confirm-password";
constexpr const wchar_t* kRuleMessage = L"请输入8~16位同时包含字母、数字和特殊字符的新密码！";

class ChangePasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The account has to be stored before the dialog opens, because the pages read it on
        // opening.
        dataservice::GetDataService()->SetSessionStorageItem(L"login-account", L"880001");
        ASSERT_TRUE(page.LoadAndOpen());
        page.ShowTab(kPage);
    }
    // A fresh dialog on the password page: its pages read the account again.
    void Reopen()
    {
        page.ClickInShell(L".general-setting-bottom-cancel");
        page.Open();
        page.ShowTab(kPage);
    }
    void Fill(const std::wstring& oldPassword, const std::wstring& newPassword, const std::wstring& confirm)
    {
        // All three inputs are overwritten, so nothing from an earlier case is left; an empty
        // string clears its input.
        for (const auto& [field, value] : {std::pair{kOld, oldPassword}, std::pair{kNew, newPassword}, std::pair{kConfirm, confirm}}) {
            page.InPage(kPage, field, [&](Query input) { input.Val(value); });
        }
    }
    std::string Value(const wchar_t* field)
    {
        std::wstring value;
        page.InPage(kPage, field, [&](Query input) { value = input.Val(); });
        return Narrow(value);
    }
    // The error box's message, or "-" while the box is hidden.
    std::string Error()
    {
        // Visibility is checked first, so that a message left behind in a hidden box does not
        // count as an error.
        if (page.HiddenInPage(kPage, L".change-password-errormsg-box")) {
            return "-";
        }
        return Narrow(page.TextInPage(kPage, L".change-password-errormsg-box-errormsg"));
    }
    // The password input with the focus, or "none".
    std::string Focused()
    {
        std::string focused = "none";
        // Every input is asked without stopping at a hit; if two claimed the focus, the later one
        // in this order would be returned.
        for (const wchar_t* field : {kOld, kNew, kConfirm}) {
            page.InPage(kPage, field, [&](Query input) {
                if (input.IsFocus()) {
                    focused = Narrow(field);
                }
            });
        }
        return focused;
    }
    std::vector<std::string> Changes() { return page.backends.login->Log().TextsOf("ChangePassword"); }
    void Result(int status, const std::wstring& text)
    {
        // The answer is fired first, then queued work runs and a frame is drawn, so that callers
        // read the page after it has reacted.
        page.backends.login->FireChangePwdMsg(status, text);
        page.harness.RunUntilIdle();
        page.harness.harness().DrawFrame();
    }
    // Sends what the keyboard sends for a key when its target lies in a closed content.
    void Press(const std::wstring& param)
    {
        page.InPage(kPage, L"key-board", [&](Query keyboard) {
            // The cast is to a reference, so an element that is no custom element throws
            // std::bad_cast instead of letting the press vanish.
            dynamic_cast<dom::HtmlCustomElement&>(*keyboard.Get(0)).SendEvent(L"/keyboard-press", param, true);
        });
    }
    std::wstring InputType(const wchar_t* field)
    {
        std::wstring type;
        page.InPage(kPage, field, [&](Query input) {
            const auto* element = dynamic_cast<const dom::HtmlInputElement*>(input.Get(0).Get());
            // The assertion leaves only the lambda. The function then returns an empty string,
            // which equals neither type name, so the caller's comparison fails too.
            ASSERT_NE(element, nullptr);
            type = element->GetInputType() == dom::HtmlInputElementType::Password ? L"password" : L"text";
        });
        return type;
    }
    void SetMaxLength(const wchar_t* field, int maxLength)
    {
        page.InPage(kPage, field, [&](Query input) {
            auto* element = dynamic_cast<dom::HtmlInputElement*>(input.Get(0).Get());
            ASSERT_NE(element, nullptr);
            element->SetMaxLength(maxLength);
        });
    }
    std::string KeyboardShow() { return Narrow(page.AttrInPage(kPage, L"key-board", L"show")); }
    bool KeyboardHidden() { return page.HiddenInPage(kPage, L"key-board"); }

    SettingsPage page;
};

// Where a case breaks several checks, the message of the earliest is expected. With all three
// inputs empty only the old password is named, and with the new and confirmation inputs empty only
// the new one. A new password equal to the old but confirmed as Old#pass2 is both unchanged and
// mismatched, and the mismatch is reported.
TEST_F(ChangePasswordTest, TheChecksRunInOrderAndFocusTheirInput)
{
    EXPECT_EQ(Narrow(page.TextInPage(kPage, L"#account-code")), "880001");
    EXPECT_EQ(Error(), "-");
    struct Case {
        const wchar_t* account;
        const wchar_t* oldPassword;
        const wchar_t* newPassword;
        const wchar_t* confirm;
        const char* error;
        // The account error and the rule error expect "none": they put the focus into no input,
        // and the fresh dialog of each case carries no focus over from the one before.
        std::string focused;
    } const cases[] = {
        {L"", L"Old#pass1", L"New#pass1", L"New#pass1", "请输入正确账号！", "none"},
        {L"880001", L"", L"", L"", "原密码不能为空", Narrow(kOld)},
        {L"880001", L"", L"New#pass1", L"New#pass1", "原密码不能为空", Narrow(kOld)},
        {L"880001", L"Old#pass1", L"", L"", "新密码不能为空", Narrow(kNew)},
        {L"880001", L"Old#pass1", L"New#pass1", L"", "确认新密码不能为空", Narrow(kConfirm)},
        {L"880001", L"Old#pass1", L"New#pass1", L"new#pass1", "两次密码输入不一致，请重新输入！", Narrow(kConfirm)},
        {L"880001", L"Old#pass1", L"Old#pass1", L"Old#pass2", "两次密码输入不一致，请重新输入！", Narrow(kConfirm)},
        {L"880001", L"Old#pass1", L"Old#pass1", L"Old#pass1", "新密码与原密码输入一致，请重新输入新密码！", Narrow(kNew)},
        {L"880001", L"Old#pass1", L"abcdefgh", L"abcdefgh", "请输入8~16位同时包含字母、数字和特殊字符的新密码！", "none"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.error);
        dataservice::GetDataService()->SetSessionStorageItem(L"login-account", test.account);
        Reopen();
        Fill(test.oldPassword, test.newPassword, test.confirm);
        page.Save();
        EXPECT_EQ(Error(), test.error);
        EXPECT_EQ(Focused(), test.focused);
        EXPECT_TRUE(page.IsOpen());
        EXPECT_EQ(Value(kOld), Narrow(test.oldPassword)) << "the inputs keep their text";
    }
    // Checked once after the loop, so it covers all nine refused saves.
    EXPECT_THAT(Changes(), IsEmpty());

    // The dialog is still the one of the last refused case with its error showing, so this save
    // also proves that an accepted change hides the box.
    Fill(L"Old#pass1", L"New#pass1", L"New#pass1");
    page.Save();
    EXPECT_EQ(Error(), "-");
    EXPECT_THAT(Changes(), ElementsAre("ChangePassword(880001, Old#pass1, New#pass1)"));
    EXPECT_TRUE(page.IsOpen()) << "the backend's answer decides";
}

// The length must be 8 to 16 bytes in UTF-8, whatever the number of characters. 价格a1#xy has 7
// characters but 2 * 3 + 5 = 11 bytes and passes; 价格变动大a1# has 8 characters but 5 * 3 + 3 = 18
// bytes and fails.
TEST_F(ChangePasswordTest, TheRuleCountsUtf8BytesAndItsOwnSpecialCharacters)
{
    // Colon, semicolon, quotes, backslash, backtick and space do not count as special characters,
    // while #, _, ~ and @ do. Full-width forms add three bytes each but fill no required class:
    // １２３abc#de is 15 bytes long and fails for want of an ASCII digit, and abcdef1！ for want of a
    // special character. ＡＢＣ1#defg passes because defg supplies the letters.
    struct Case {
        const wchar_t* password;
        bool passes;
    } const cases[] = {
        {L"Ab1#xyz", false},           {L"Ab1#wxyz", true},          {L"Ab1#567890123456", true},
        {L"Ab1#5678901234567", false}, {L"价格变动大a1#", false},     {L"价格a1#xy", true},
        {L"abcdefg1", false},          {L"abcdefg#", false},         {L"1234567#", false},
        {L"abcdef1:", false},          {L"abcdef1;", false},         {L"abcdef1\"", false},
        {L"abcdef1'", false},          {L"abcdef1\\", false},        {L"abcdef1`", false},
        {L"abcdef1 ", false},          {L"abcdef1_", true},          {L"abcdef1~", true},
        {L"abcdef1@", true},           {L"abcdef1！", false},        {L"ａbcdef1#", true},
        {L"ＡＢＣ1#defg", true},        {L"１２３abc#de", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.password));
        // The rule is asked directly and then through a save, so the page has to reach the same
        // verdict as the function.
        EXPECT_EQ(ChangePassword::MeetsPasswordRule(test.password), test.passes);
        // The log is emptied for each case, so that the count below belongs to this save alone.
        page.backends.login->Log().Clear();
        // The old password equals none of the cases and the confirmation matches, which leaves the
        // rule as the only check that can refuse.
        Fill(L"Old#pass1", test.password, test.password);
        page.Save();
        EXPECT_EQ(Error(), test.passes ? "-" : Narrow(kRuleMessage));
        EXPECT_EQ(Changes().size(), test.passes ? 1u : 0u);
    }
}

TEST_F(ChangePasswordTest, EnterMovesAroundTheRingAndNeverSubmits)
{
    // Three valid entries, so that an Enter that submitted would reach the backend and show up in
    // the final checks.
    Fill(L"Old#pass1", L"New#pass1", L"New#pass1");
    page.InPage(kPage, kOld, [](Query input) { input.Focus(); });
    // From the old password the steps run to the new one, the confirmation and back to the old;
    // the fourth shows that the ring goes on after wrapping.
    for (const wchar_t* next : {kNew, kConfirm, kOld, kNew}) {
        page.harness.KeyUp(L"13");
        EXPECT_EQ(Focused(), Narrow(next));
    }
    page.harness.KeyUp(L"9");
    EXPECT_EQ(Focused(), Narrow(kNew)) << "only Enter moves";
    EXPECT_THAT(Changes(), IsEmpty());
    EXPECT_EQ(Error(), "-");
}

TEST_F(ChangePasswordTest, TheVisibilityToggleShowsAndHidesItsPassword)
{
    const wchar_t* toggle = L".change-password-show-password";
    EXPECT_EQ(page.AttrInPage(kPage, toggle, L"show-password", 1), L"false");
    EXPECT_EQ(page.TextInPage(kPage, toggle).substr(0, 1), L"\xE62F");
    EXPECT_EQ(InputType(kNew), L"password");
    // The two rows are two clicks on the same toggle, so their order matters: the first click
    // shows the password, the second hides it again.
    for (const auto& [shown, glyph, type] :
         {std::tuple{L"true", L"\xE628", L"text"}, std::tuple{L"false", L"\xE62F", L"password"}}) {
        page.ClickInPage(kPage, toggle, 1);
        EXPECT_EQ(page.AttrInPage(kPage, toggle, L"show-password", 1), shown);
        std::wstring text;
        page.InPage(kPage, toggle, [&](Query toggles) { text = toggles.Eq(1).Text(); });
        EXPECT_EQ(text, glyph);
        EXPECT_EQ(InputType(kNew), type);
        EXPECT_EQ(InputType(kOld), L"password") << "the others stay hidden";
    }
}

TEST_F(ChangePasswordTest, TheKeyboardOpensBelowItsIconAndTypesIntoItsInput)
{
    // Index 1 is the icon of the new password. Its box is measured before the click, as the
    // reference for the keyboard's expected place.
    const Rect icon = page.BoxInPage(kPage, L".change-password-key-board", 1);
    page.ClickInPage(kPage, L".change-password-key-board", 1);
    EXPECT_EQ(KeyboardShow(), "true");
    EXPECT_FALSE(KeyboardHidden());
    // The keyboard carries the selector of the input it types for, and the presses below name
    // their target in the same way.
    EXPECT_EQ(page.AttrInPage(kPage, L"key-board", L"selector"), kNew);
    EXPECT_EQ(Focused(), Narrow(kNew));
    const Rect keyboard = page.BoxInPage(kPage, L"key-board");
    EXPECT_EQ(keyboard.left, icon.left - 315);
    EXPECT_EQ(keyboard.top, icon.top + 36);

    // A key clicked on the keyboard.
    Rect key;
    page.InPage(kPage, L"key-board", [&](Query board) {
        // The keys lie in the keyboard's shadow tree, so the query has to be switched there before
        // it can find them.
        board.SetShadowRootMode(true);
        key = board.Find(L".key-letter").Eq(0).OffsetRect();
    });
    page.harness.Click((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    // Only the length is checked, so the test does not depend on which letter comes first on the
    // keyboard.
    EXPECT_EQ(Value(kNew).size(), 1u);
    EXPECT_EQ(KeyboardShow(), "true") << "a click on the keyboard keeps it open";

    // Delete removes the last character and leaves an empty input empty. A full input of 16
    // refuses a further key, while a maxLength of 0 sets no such limit and lets 16 grow to 17. An
    // unknown selector, an empty parameter and text that is not JSON leave the input as it was.
    struct Case {
        const wchar_t* before;
        int maxLength;
        const wchar_t* param;
        const char* after;
    } const cases[] = {
        {L"ab", 16, LR"({"value":"delete","selector":".change-password-input-new-password"})", "a"},
        {L"", 16, LR"({"value":"delete","selector":".change-password-input-new-password"})", ""},
        {L"abc", 16, LR"({"value":"x","selector":".change-password-input-new-password"})", "abcx"},
        {L"abcdefghijklmnop", 16, LR"({"value":"x","selector":".change-password-input-new-password"})", "abcdefghijklmnop"},
        {L"abcdefghijklmnop", 0, LR"({"value":"x","selector":".change-password-input-new-password"})", "abcdefghijklmnopx"},
        {L"abc", 16, LR"({"value":"x","selector":".no-such-input"})", "abc"},
        {L"abc", 16, L"", "abc"},
        {L"abc", 16, L"not json", "abc"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.param));
        page.InPage(kPage, kNew, [&](Query input) { input.Val(test.before); });
        SetMaxLength(kNew, test.maxLength);
        Press(test.param);
        EXPECT_EQ(Value(kNew), test.after);
    }
    // Without a maxlength the keyboard stops at 9999 characters.
    page.InPage(kPage, kNew, [&](Query input) { input.Val(std::wstring(9998, L'a')); });
    SetMaxLength(kNew, 0);
    // From 9998 characters, b takes the last free place and c is dropped.
    Press(LR"({"value":"b","selector":".change-password-input-new-password"})");
    Press(LR"({"value":"c","selector":".change-password-input-new-password"})");
    EXPECT_EQ(Value(kNew), std::string(9998, 'a') + "b");
}

TEST_F(ChangePasswordTest, TheKeyboardClosesByItsKeyItsIconAndAClickBesideIt)
{
    // Three different letters, so that the joined "onc" below proves that the closing key typed
    // nothing into any input.
    Fill(L"o", L"n", L"c");
    page.ClickInPage(kPage, L".change-password-key-board", 0);
    ASSERT_EQ(KeyboardShow(), "true");
    Rect close;
    page.InPage(kPage, L"key-board", [&](Query board) {
        board.SetShadowRootMode(true);
        close = board.Find(L".key-close").OffsetRect();
    });
    page.harness.Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_EQ(KeyboardShow(), "false");
    EXPECT_EQ(Value(kOld) + Value(kNew) + Value(kConfirm), "onc");

    // The icon again while it shows: hidden, and the focus stays.
    page.ClickInPage(kPage, L".change-password-key-board", 2);
    EXPECT_EQ(Focused(), Narrow(kConfirm));
    // The focus is moved away by hand first; otherwise the check could not tell whether the
    // closing click pulled it back to the confirmation input.
    page.InPage(kPage, kOld, [](Query input) { input.Focus(); });
    page.ClickInPage(kPage, L".change-password-key-board", 2);
    EXPECT_EQ(KeyboardShow(), "false");
    EXPECT_TRUE(KeyboardHidden());
    EXPECT_EQ(Focused(), Narrow(kOld));

    page.ClickInPage(kPage, L".change-password-key-board", 2);
    ASSERT_EQ(KeyboardShow(), "true");
    // A label belongs neither to the keyboard nor to an icon, which makes this the click beside
    // it.
    page.ClickInPage(kPage, L".change-password-label", 0);
    EXPECT_EQ(KeyboardShow(), "false");
    EXPECT_TRUE(KeyboardHidden());
}

// The login bridge's status decides: 1 is a change made, whatever its text; a refusal shows its text, or
// a text of the page's own when the server gave none.
TEST_F(ChangePasswordTest, TheBackendsAnswerClosesTheDialogOrShowsWhyNot)
{
    struct Case {
        int status;
        const wchar_t* text;
        bool closes;
        const char* error;
    } const cases[] = {
        {1, L"", true, "-"},
        {1, L"ok", true, "-"},
        {0, L"原密码错误", false, "原密码错误"},
        {0, L"", false, "密码修改失败！"},
        {4, L"", false, "密码修改失败！"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.status) + " " + Narrow(test.text));
        Reopen();
        Fill(L"Old#pass1", L"New#pass1", L"New#pass1");
        page.Save();
        // Reading also empties the record, so what is heard after the answer was caused by the
        // answer.
        page.Heard();
        // Hints pile up across the cases, so each case compares against the count taken before its
        // answer.
        const std::size_t hints = page.Hints().size();
        Result(test.status, test.text);
        EXPECT_EQ(page.IsOpen(), !test.closes);
        if (test.closes) {
            EXPECT_THAT(page.Heard(), ElementsAre("event /close-dialogExtend-general-setting "));
            ASSERT_EQ(page.Hints().size(), hints + 1);
            EXPECT_EQ(page.Hints().back(), "提示|密码修改成功！");
            // The next case begins with Reopen, which clicks the dialog's cancel button and
            // therefore needs an open dialog.
            page.Open();
            page.ShowTab(kPage);
        } else {
            EXPECT_EQ(Error(), test.error);
            EXPECT_EQ(page.Hints().size(), hints);
            EXPECT_EQ(Value(kNew), "New#pass1");
        }
    }
}

TEST_F(ChangePasswordTest, ASuccessWithTipsOffShowsNoHintAndAResultForAClosedPageIsDropped)
{
    SettingsPage::Store(L"DisplaySet_Is_Show_Tips", L"false");
    Fill(L"Old#pass1", L"New#pass1", L"New#pass1");
    page.Save();
    Result(1, L"");
    EXPECT_FALSE(page.IsOpen());
    EXPECT_THAT(page.Hints(), IsEmpty());

    // Tips are switched on again while the dialog stays closed, so the missing hint below comes
    // from the closed page and not from the setting.
    SettingsPage::Store(L"DisplaySet_Is_Show_Tips", L"true");
    // Drops the close event of the first success, which would otherwise be heard below.
    page.Heard();
    Result(1, L"");
    Result(0, L"原密码错误");
    EXPECT_THAT(page.Heard(), IsEmpty());
    EXPECT_THAT(page.Hints(), IsEmpty());
    // A page open now takes the results of its own change only once it is open.
    page.Open();
    page.ShowTab(kPage);
    // No save precedes this answer on the new page: being open is enough for it to show the
    // refusal that the closed page dropped.
    Result(0, L"原密码错误");
    EXPECT_EQ(Error(), "原密码错误");
}

TEST_F(ChangePasswordTest, PasswordsReachOnlyTheBackendAndNoLog)
{
    // All three entries share "secret9", so one search finds either password in a log line.
    Fill(L"Old#secret9", L"New#secret9", L"New#secret9");
    page.Save();
    // The refusal is played as well, so the log lines searched below include those of the error
    // path.
    Result(0, L"原密码错误");
    EXPECT_THAT(Changes(), ElementsAre("ChangePassword(880001, Old#secret9, New#secret9)"));
    for (const std::string& line : page.log.Lines()) {
        EXPECT_THAT(line, Not(HasSubstr("secret9")));
    }
}

}  // namespace
}  // namespace norvane::tessel::test
