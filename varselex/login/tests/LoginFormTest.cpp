/*
 * Drives a loaded login form with typed text, clicks and key codes, then checks what the user sees
 * and what the login client, the market client, the host window and the log received. Apart from
 * the check of the file names, each test builds a LoginPage, calls Load, and then plays the
 * servers by firing reports at the page's backends. A fired report shows its effect after
 * RunUntilIdle, so the checks come after that call. The call logs keep growing over a page's life,
 * which is why several tests take a count first and compare with it later. The key state, the
 * shell opener and the data service are reached outside the page object, so a test that changes
 * the first two puts them back.
 */
#include "varselex/login/tests/LoginPage.h"

#include "dataservice/service/DataService.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/Process.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/render/detail/PaintPass.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These selectors are looked up inside the form, not from the document's root. The text of
// kPassword matters in itself too: the soft keyboard test expects the same string in the
// key-board's selector attribute.
constexpr wchar_t kAccount[] = L".login-account-content-center-input";
constexpr wchar_t kPassword[] = L".login-password-content-center-input";
constexpr wchar_t kCode[] = L".login-captcha-frame-left-input";
constexpr wchar_t kButton[] = L".login-button";
constexpr wchar_t kTip[] = L".login-tip-message";
constexpr wchar_t kPicture[] = L".login-captcha-frame-right-picture-resources";
// Plain ASCII, so its UTF-8 and GBK bytes are the same and it can be written out as it is in the
// expected Login text.
constexpr wchar_t kPassword1[] = L"Pw-7431x";

// Counts from the start of the log, including calls made while the page loaded. To count new calls
// alone, take a figure before the step and compare with that figure plus the expected number.
std::size_t CallCount(const CallLog& log, const std::string& name)
{
    return log.CallsOf(name).size();
}

// The callback writes to a local through a reference, so this relies on OnForm having run it by
// the time it returns. The result is the computed style, so it also covers an image that comes
// from the sheet.
std::wstring BackgroundOf(LoginPage& page, const std::wstring& selector)
{
    std::wstring image;
    page.OnForm([&](Query form) { image = form.Find(selector).Css(cssom::CssPropertyName::BackgroundImage).GetString(); });
    return image;
}

// The log lines that hold the text, as UTF-8.
std::vector<std::string> LinesWith(const LoginPage& page, const std::wstring& text)
{
    return page.log.Find(Utility::ConvertString(text));
}

// No line of the page's log holds the password.
void ExpectPasswordNotLogged(const LoginPage& page, const std::wstring& password)
{
    // The log is searched in both encodings because a password outside ASCII has different bytes
    // in each, and one search would miss the other form.
    EXPECT_THAT(page.log.Find(Utility::ConvertString(password)), IsEmpty());
    EXPECT_THAT(page.log.Find(Utility::ConvertStringWidthEncoding(password, L"GBK")), IsEmpty());
}

TEST(LoginFormFilesTest, TheElementsFilesLoadByTheirExactNamesOnly)
{
    const TempProgramFolder program;
    for (const wchar_t* path : {L"/client/login-element.html", L"/client/login-element.css",
                                L"/client/general-element/KeyBoard.html", L"/client/general-element/KeyBoard.css"}) {
        SCOPED_TRACE(Utility::ConvertString(path));
        EXPECT_FALSE(Utility::LoadTextFile(path).empty());
    }
    // These names differ from real ones in the case of a letter or in the folder. A lookup left to
    // a file system that ignores case would find three of the four, so the exception shows that
    // the loader compares the case itself.
    for (const wchar_t* path : {L"/client/general-element/keyboard.html", L"/client/general-element/Keyboard.css",
                                L"/client/custom-element/login-element.html", L"/client/Login-element.css"}) {
        SCOPED_TRACE(Utility::ConvertString(path));
        EXPECT_THROW(Utility::LoadTextFile(path), Exception);
    }
}

// The third row leaves all the fields empty and still expects the account's tip, so the account is
// checked before the password and the code. The last row fills everything and fails on the network
// alone.
TEST(LoginFormCheckInputTest, AnEmptyFieldOrNoNetworkShowsItsTipFocusesAndSendsNoLogin)
{
    struct Case {
        const wchar_t* account;
        const wchar_t* password;
        const wchar_t* code;
        bool online;
        const wchar_t* tip;
        // Null where the tip belongs to no field; the focus is then not checked.
        const wchar_t* focus;
    };
    const Case cases[] = {
        {L"", L"", L"abcd", true, L"请输入账号!", kAccount},
        {L"", L"secret", L"abcd", true, L"请输入账号!", kAccount},
        {L"", L"", L"", true, L"请输入账号!", kAccount},
        {L"user01", L"", L"abcd", true, L"请输入密码!", kPassword},
        {L"user01", L"secret", L"", true, L"请输入验证码!", kCode},
        {L"user01", L"secret", L"abcd", false, L"请检查网络状态!", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(each.tip) + " " + Utility::ConvertString(each.account) + "/" +
                     Utility::ConvertString(each.password) + "/" + Utility::ConvertString(each.code));
        // A new page for each row, so that the Login count starts at zero and no tip is left from
        // the row before.
        LoginPage page;
        ASSERT_TRUE(page.Load());
        // SetOnline is static and so tied to no page object; each row sets it explicitly instead
        // of relying on what the row before left.
        LoginPage::SetOnline(each.online);
        page.Login(each.account, each.password, each.code);
        EXPECT_EQ(page.Text(kTip), each.tip);
        if (each.focus != nullptr) {
            EXPECT_TRUE(page.IsFocus(each.focus));
        }
        // A refused check must leave the form as it was: no request, the typed values kept, and
        // logining still false, so that the user can correct one field and press again.
        EXPECT_EQ(CallCount(page.backends.login->Log(), "Login"), 0u);
        EXPECT_EQ(page.Val(kAccount), each.account);
        EXPECT_EQ(page.Val(kPassword), each.password);
        EXPECT_EQ(page.Val(kCode), each.code);
        EXPECT_EQ(page.Attr(kButton, L"logining"), L"false");
        // An empty password leaves nothing to look for, and an empty text is contained in any
        // line.
        if (each.password[0] != 0) {
            ExpectPasswordNotLogged(page, each.password);
        }
    }
}

TEST(LoginFormInputTest, TypingStopsAtTheBoundsAndAnOverlongPasteIsRefusedWhole)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    // Longer than the account's bound of 18 and without repeated characters, so the comparison
    // shows that the first 18, "a" to "r", are kept and the rest dropped. The code field stops at
    // 6 in the same way.
    const std::wstring thirty = L"abcdefghijklmnopqrstuvwxyz0123";
    page.TypeInto(kAccount, thirty);
    EXPECT_EQ(page.Val(kAccount), thirty.substr(0, 18));
    page.TypeInto(kCode, L"123456789");
    EXPECT_EQ(page.Val(kCode), L"123456");

    // The host's clipboard answers a paste: into a field holding 5, 30 characters would pass the bound.
    page.OnForm([](Query form) { form.Find(kAccount).Val(L"abcde"); });
    // The click gives the field the focus, and the key events below name no target, so they need
    // it.
    ASSERT_TRUE(page.harness.Click(kAccount));
    const std::wstring account = page.Uuid(kAccount);
    // The answer has to be in place before the key press, because the paste asks the host for the
    // clipboard under this name and the field's own id. The Take after it drops the calls recorded
    // so far, so that the later search sees those of the paste alone.
    page.harness.nativeCalls().Answer(L"Input-CtrlV", account, thirty);
    page.harness.nativeCalls().Take();
    // Control is set in the key state and not sent as a key event. It is released again below,
    // since the state is not the page's and would turn later keys into shortcuts.
    win32::SetAsyncKeyState(win32::VK_LCONTROL, true);
    // 86 is the virtual key code of V.
    page.harness.KeyDown(L"86");
    page.harness.KeyUp(L"86");
    win32::SetAsyncKeyState(win32::VK_LCONTROL, false);
    // 5 + 30 = 35 characters is over 18. Typing would have filled the field up to the bound, but a
    // paste that does not fit changes nothing.
    EXPECT_EQ(page.Val(kAccount), L"abcde");
    const std::vector<NativeCallRecorder::Call> calls = page.harness.nativeCalls().Take();
    // Without this the test would also pass if the keys had never led to a paste.
    EXPECT_NE(std::find(calls.begin(), calls.end(), NativeCallRecorder::Call{L"Input-CtrlV", account}), calls.end());
}

// A failed request (15) leaves the session trying again with what was typed: the form logs it out, so
// that the attempt it shows as failed ends there. The session logs out by itself after the others.
TEST(LoginFormStatusTest, ARefusalShowsTheDecodedTextKeepsTheFieldsAndAsksForANewPicture)
{
    // Status 14 appears with two texts and 15 with three: the tip has to follow the text that came
    // with the report, while the logout follows the status.
    struct Case {
        int status;
        const wchar_t* text;
        std::size_t logouts;
    };
    const Case cases[] = {{16, L"密码错误", 0},
                          {14, L"验证码错误", 0},
                          {14, L"您输入的用户名或密码有误", 0},
                          {15, L"登录失败", 1},
                          {15, L"登录失败：连接已断开", 1},
                          {15, L"登录失败：请求超时", 1},
                          {17, L"登录失败,请重新登录", 0}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.status);
        LoginPage page;
        ASSERT_TRUE(page.Load());
        page.Login(L"user01", kPassword1, L"abcd");
        ASSERT_EQ(CallCount(page.backends.login->Log(), "Login"), 1u);
        // Taken after the login, so that the picture fetched at load is not counted and the
        // refusal must account for exactly one more.
        const std::size_t pictures = CallCount(page.backends.login->Log(), "RefreshPin");
        page.backends.login->FireLoginMsg(each.status, each.text);
        page.harness.RunUntilIdle();

        EXPECT_EQ(page.Text(kTip), each.text);
        EXPECT_EQ(page.Val(kAccount), L"user01");
        EXPECT_EQ(page.Val(kPassword), kPassword1);
        EXPECT_EQ(page.Text(kButton), L"登录");
        EXPECT_EQ(page.Attr(kButton, L"logining"), L"false");
        EXPECT_EQ(CallCount(page.backends.login->Log(), "RefreshPin"), pictures + 1);
        // Text and prefix together must be in one line only. The short text of status 15 is also
        // the beginning of the two longer ones, but each case has its own page and log, so they
        // cannot be counted for it.
        const std::vector<std::string> lines = LinesWith(page, std::wstring(L"[霁舟登录认证回调]") + each.text);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("<debug>"), std::string::npos) << lines[0];
        EXPECT_EQ(CallCount(page.backends.login->Log(), "Logout"), each.logouts);
        EXPECT_EQ(page.CloseCalls(), 0);
        ExpectPasswordNotLogged(page, kPassword1);
        // The next login goes out.
        page.Login(L"user01", kPassword1, L"abcd");
        // Two in all, the refused one and this one: the refusal really ended the busy state and
        // did not just reset the button's text.
        EXPECT_EQ(CallCount(page.backends.login->Log(), "Login"), 2u);
        EXPECT_EQ(page.Attr(kButton, L"logining"), L"true");
    }
}

TEST(LoginFormStatusTest, TheLoginSendsTheFieldsAsUtf8)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.Login(L"用户01", kPassword1, L"ab12");
    // The account holds characters outside ASCII, so a wrong conversion would show here.
    // ElementsAre with one element also requires that there was a single Login, and below it a
    // single Init.
    EXPECT_THAT(page.backends.login->Log().TextsOf("Login"),
                ElementsAre("Login(" + Utility::ConvertString(L"用户01") + ", Pw-7431x, ab12)"));
    EXPECT_THAT(page.backends.login->Log().TextsOf("Init"), ElementsAre("Init(/Resources/config, 9.0.0.03312)"));
}

TEST(LoginFormBusyTest, ALoginMakesTheFormBusyAndEveryStatusSetsTheBar)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.Login(L"user01", kPassword1, L"abcd");
    EXPECT_EQ(page.Text(kButton), L"正在登录");
    EXPECT_EQ(page.Text(kTip), L"正在登录中，请耐心等待...");
    EXPECT_EQ(page.Attr(kButton, L"logining"), L"true");
    EXPECT_TRUE(page.HasClass(kButton, L"button-logining"));
    EXPECT_TRUE(page.HasClass(kTip, L"logining-tip"));
    // Disabled is read as the attribute's text, "true" or "false"; after the refusal below the
    // attribute is still there with the value "false".
    for (const wchar_t* field : {kAccount, kPassword, kCode}) {
        EXPECT_EQ(page.Attr(field, L"disabled"), L"true") << Utility::ConvertString(field);
    }
    // The starting width of the bar; the tests of this group follow it from 50 over 128 to the
    // full 288.
    EXPECT_EQ(page.FillWidth(), 50);

    // Typing into a disabled field changes nothing.
    page.OnForm([](Query form) { form.Find(kAccount).Focus(); });
    // The field is given the focus first, so the unchanged value shows that being disabled stops
    // the typing, and not that the key went elsewhere.
    page.harness.Type(L"x");
    EXPECT_EQ(page.Val(kAccount), L"user01");

    // Each of these statuses sets the bar to the same 128, so a second or third one does not push
    // it further. The form stays busy with its text and tip unchanged, and the account is in the
    // session storage from the first of them on.
    for (const int status : {2, 3, 4}) {
        page.backends.login->FireLoginMsg(status, L"登录中");
        page.harness.RunUntilIdle();
        EXPECT_EQ(page.FillWidth(), 128) << status;
        EXPECT_EQ(dataservice::GetDataService()->GetSessionStorageItem(L"login-account"), L"user01");
        EXPECT_EQ(page.Text(kButton), L"正在登录") << status;
        EXPECT_EQ(page.Text(kTip), L"正在登录中，请耐心等待...") << status;
    }

    page.backends.login->FireLoginMsg(14, L"验证码错误");
    page.harness.RunUntilIdle();
    EXPECT_EQ(page.Text(kButton), L"登录");
    EXPECT_EQ(page.Attr(kButton, L"logining"), L"false");
    EXPECT_FALSE(page.HasClass(kButton, L"button-logining"));
    for (const wchar_t* field : {kAccount, kPassword, kCode}) {
        EXPECT_EQ(page.Attr(field, L"disabled"), L"false") << Utility::ConvertString(field);
    }
    // Hidden again along with the busy state: the bar, and the .nullify element.
    page.OnForm([](Query form) {
        EXPECT_TRUE(form.Find(L".progress-bar").IsDisplayNone());
        EXPECT_TRUE(form.Find(L".nullify").IsDisplayNone());
    });
}

TEST(LoginFormBusyTest, WithNoStatusTheBarRunsFullAtThe239thTickAndStaysFull)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.Login(L"user01", kPassword1, L"abcd");
    // 238 ticks of 100 ms are 23.8 seconds and bring the bar from 50 to 287, one short of full.
    // The next 100 ms make the 239th tick, which fills it and sets finish-time.
    page.harness.Advance(std::chrono::milliseconds(100 * 238));
    EXPECT_FALSE(page.HasClass(L".progress-value-end", L"finish-time"));
    EXPECT_EQ(page.FillWidth(), 287);
    page.harness.Advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(page.HasClass(L".progress-value-end", L"finish-time"));
    EXPECT_EQ(page.FillWidth(), 288);
    // Time for 50 more ticks, none of which may widen the bar beyond 288.
    page.harness.Advance(std::chrono::seconds(5));
    EXPECT_EQ(page.FillWidth(), 288);
    // Status 4 sets a bar that is still running to 128. Once the bar is full it must not fall
    // back.
    page.backends.login->FireLoginMsg(4, L"登录中");
    page.harness.RunUntilIdle();
    EXPECT_EQ(page.FillWidth(), 288);
}

TEST(LoginFormBusyTest, ASecondPressOnlyEmptiesTheTipAndEnterInTheCodeFieldLeavesIt)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.Login(L"user01", kPassword1, L"abcd");
    page.OnForm([](Query form) { form.Find(kCode).Focus(); });
    // 13 is the key code of Enter. The code field is disabled while the login runs, so the key
    // neither sends a second login nor touches the tip.
    page.harness.KeyDown(L"13");
    EXPECT_EQ(page.Text(kTip), L"正在登录中，请耐心等待...");
    // The button does answer a press while busy, but just by emptying the tip; its text and the
    // count of one Login below show that the running attempt goes on.
    page.harness.Click(kButton);
    EXPECT_EQ(page.Text(kTip), L"");
    EXPECT_EQ(page.Text(kButton), L"正在登录");
    EXPECT_EQ(CallCount(page.backends.login->Log(), "Login"), 1u);
}

TEST(LoginFormBusyTest, EnterInTheCodeFieldLogsInAsTheButtonDoes)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.TypeInto(kAccount, L"user01");
    page.TypeInto(kPassword, kPassword1);
    page.TypeInto(kCode, L"abcd");
    // KeyDown goes to the focused element, and typing the code last has left the focus in its
    // field. The order of the three fields therefore matters here.
    page.harness.KeyDown(L"13");
    EXPECT_EQ(CallCount(page.backends.login->Log(), "Login"), 1u);
    EXPECT_EQ(page.Attr(kButton, L"logining"), L"true");
    // Enter in the password field moves on to the code field.
    page.OnForm([](Query form) { form.Find(kPassword).Focus(); });
    // The form is busy by now and its fields are disabled, yet Enter still moves the focus.
    page.harness.KeyDown(L"13");
    EXPECT_TRUE(page.IsFocus(kCode));
}

TEST(LoginFormClosingTest, TheDialogClosesOnceWhenTheLoginAndTheQuoteConnectionHaveBothSucceeded)
{
    // The two successes come from different clients and may arrive in either order. Each round
    // stops after the first one to see that it does not close the dialog by itself.
    for (const bool loginFirst : {true, false}) {
        SCOPED_TRACE(loginFirst ? "login first" : "quotes first");
        LoginPage page;
        ASSERT_TRUE(page.Load());
        page.Login(L"user01", kPassword1, L"abcd");
        if (loginFirst) {
            // Status 12 is a login that succeeded. Until the quotes are connected too, the form
            // stays busy as if the login were still running.
            page.backends.login->FireLoginMsg(12, L"user01 登录成功,L1");
            page.harness.RunUntilIdle();
            EXPECT_EQ(page.CloseCalls(), 0);
            EXPECT_EQ(page.Text(kButton), L"正在登录");
            EXPECT_EQ(page.Attr(kButton, L"logining"), L"true");
            // State 2 is the market connection's success; the other states fired in these tests do
            // not close the dialog.
            page.backends.market->FireConnect(2);
        } else {
            page.backends.market->FireConnect(2);
            page.harness.RunUntilIdle();
            EXPECT_EQ(page.CloseCalls(), 0);
            page.backends.login->FireLoginMsg(12, L"user01 登录成功,L1");
        }
        page.harness.RunUntilIdle();
        EXPECT_EQ(page.CloseCalls(), 1);
        // Closing also fills the bar at once, without waiting for its ticks.
        EXPECT_EQ(page.FillWidth(), 288);
        // A reconnection reports both again: the dialog is already closing.
        page.backends.login->FireLoginMsg(12, L"服务重连成功!");
        page.backends.market->FireConnect(2);
        page.harness.RunUntilIdle();
        EXPECT_EQ(page.CloseCalls(), 1);
        EXPECT_EQ(dataservice::GetDataService()->GetLocalStorageItem(L"DisplayTransactionByTransaction"), L"1");
    }
}

// A login that succeeds while the quote servers do not answer says that it waits for them, with the
// market-data client's newest report of its own once one came (before or after the login); the
// connection's arrival still closes the dialog and empties the tip.
TEST(LoginFormClosingTest, ASucceededLoginWaitingForTheQuoteServersSaysSoWithTheClientsLastReport)
{
    const std::string refused = Utility::ConvertString(L"行情站点SH_L2没有可用的行情服务器，3000毫秒后重试");
    const std::string lost = Utility::ConvertString(L"行情站点SZ_L2与127.0.0.1:7003的连接已断开，正在重连");
    // With no report before the login the tip is the bare waiting text; with one, the report
    // follows it after a colon. Both rounds then go through the same newer reports.
    for (const bool reportFirst : {false, true}) {
        SCOPED_TRACE(reportFirst ? "a report before the login" : "no report before the login");
        LoginPage page;
        ASSERT_TRUE(page.Load());
        if (reportFirst) {
            // The report is kept for later but not shown: the tip stays empty until a login has
            // succeeded.
            page.backends.market->FireConnect(5, 0, 0, refused);
            page.harness.RunUntilIdle();
            EXPECT_EQ(page.Text(kTip), L"") << "no word of the quote servers before the login";
        }
        page.Login(L"user01", kPassword1, L"abcd");
        EXPECT_EQ(page.Text(kTip), L"正在登录中，请耐心等待...");
        page.backends.login->FireLoginMsg(12, L"user01 登录成功,L1");
        page.harness.RunUntilIdle();
        // The conversion goes back from UTF-8 to wide text here, as the client reports in UTF-8
        // and the page holds wide strings.
        EXPECT_EQ(page.Text(kTip), reportFirst ? L"正在连接行情服务器：" + Utility::ConvertString(refused)
                                               : std::wstring(L"正在连接行情服务器"));
        EXPECT_TRUE(page.HasClass(kTip, L"logining-tip"));
        // A newer report replaces the one before, a report without text keeps it, and a level switch
        // without its market is no report of the client's.
        page.backends.market->FireConnect(3, 0, 0, lost);
        page.backends.market->FireConnect(6, 0, 0, "");
        page.backends.market->FireConnect(101, 0, 1, "L1");
        // The three reports are handled together, in the order they were fired. The tip must end
        // with the first one's text, so neither the empty text of 6 nor the "L1" of 101 may
        // replace it.
        page.harness.RunUntilIdle();
        EXPECT_EQ(page.Text(kTip), L"正在连接行情服务器：" + Utility::ConvertString(lost));
        EXPECT_EQ(page.CloseCalls(), 0);
        page.backends.market->FireConnect(2);
        page.harness.RunUntilIdle();
        EXPECT_EQ(page.CloseCalls(), 1);
        EXPECT_EQ(page.Text(kTip), L"");
    }
}

TEST(LoginFormStatusTest, FailedPictureFetchesAreRetriedThreeTimesInARow)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    const CallLog& log = page.backends.login->Log();
    // The load has asked for a picture already, so the retries are counted from here.
    const std::size_t start = CallCount(log, "RefreshPin");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The same status as a wrong code, told apart by its text: this one leads to a retry and
        // its own tip instead of showing the text as it came.
        page.backends.login->FireLoginMsg(14, L"Get PinImage fail");
        page.harness.RunUntilIdle();
        EXPECT_EQ(CallCount(log, "RefreshPin"), start + attempt);
        EXPECT_EQ(page.Text(kTip), L"验证码获取失败！");
    }
    page.Login(L"user01", kPassword1, L"abcd");
    // The fourth failure in a row. The count stays at start + 3, so a login does not renew the
    // retries, and the failure ends the busy state with an empty tip, as it says nothing about
    // what the user typed.
    page.backends.login->FireLoginMsg(14, L"Get PinImage fail");
    page.harness.RunUntilIdle();
    EXPECT_EQ(CallCount(log, "RefreshPin"), start + 3);
    EXPECT_EQ(page.Attr(kButton, L"logining"), L"false");
    EXPECT_EQ(page.Text(kTip), L"");
    // Three lines for four failures: the one that was not retried is not logged under this text.
    EXPECT_EQ(LinesWith(page, L"验证码获取失败！Get PinImage fail").size(), 3u);

    // A picture gives three retries again.
    page.backends.login->FirePinData(std::string("\x89PNG", 4));
    page.backends.login->FireLoginMsg(14, L"Get PinImage fail");
    page.harness.RunUntilIdle();
    EXPECT_EQ(CallCount(log, "RefreshPin"), start + 4);
}

TEST(LoginFormStatusTest, NoPictureRightLogsOutAndConnectsTheQuotesAgainWhileNotConnected)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    const CallLog& market = page.backends.market->Log();
    ASSERT_EQ(CallCount(market, "Connect"), 1u);
    page.Login(L"user01", kPassword1, L"abcd");
    // Again status 14, told apart by its text. It logs out, and since the quotes are not connected
    // it also sets the server list and connects a second time.
    page.backends.login->FireLoginMsg(14, L"客户端没有验证码授权");
    page.harness.RunUntilIdle();
    EXPECT_EQ(CallCount(page.backends.login->Log(), "Logout"), 1u);
    EXPECT_EQ(CallCount(market, "Connect"), 2u);
    EXPECT_EQ(CallCount(market, "SetServerAddressList"), 2u);

    page.backends.market->FireConnect(2);
    page.harness.RunUntilIdle();
    // The same report with the quotes connected: the second logout comes, while the count of
    // Connect stays at 2, so a working connection is left alone.
    page.backends.login->FireLoginMsg(14, L"客户端没有验证码授权");
    page.harness.RunUntilIdle();
    EXPECT_EQ(CallCount(page.backends.login->Log(), "Logout"), 2u);
    EXPECT_EQ(CallCount(market, "Connect"), 2u);
}

TEST(LoginFormPictureTest, EachPictureReplacesTheFileBeforeAndIsShownFromTheCache)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    const fs::path cache = page.program.File("/cache");
    EXPECT_EQ(BackgroundOf(page, kPicture), L"url(/client/img/login-empty.png)");
    // 18 bytes: the one written as an escape, then the 17 characters of "PNG first picture".
    const std::string first("\x89PNG first picture", 18);
    page.backends.login->FirePinData(first);
    page.harness.RunUntilIdle();
    // The file holds the picture's bytes and one zero byte after them, so it is one byte longer
    // than what arrived.
    EXPECT_EQ(ReadFile(cache / "pin1"), first + std::string(1, '\0'));
    EXPECT_EQ(BackgroundOf(page, kPicture), L"url(/cache/pin1)");
    EXPECT_EQ(page.Text(kTip), L"");

    // A round size of 1024 shows that nothing is cut or added beyond that one zero byte.
    const std::string second(1024, 'x');
    page.backends.login->FirePinData(second);
    page.harness.RunUntilIdle();
    // A new picture takes the next number and the file before it is deleted, so the cache holds
    // one at a time while the shown url still changes.
    EXPECT_FALSE(fs::exists(cache / "pin1"));
    EXPECT_EQ(ReadFile(cache / "pin2"), second + std::string(1, '\0'));
    EXPECT_EQ(BackgroundOf(page, kPicture), L"url(/cache/pin2)");

    // Leaving the page takes the current picture with it.
    page.harness.OnShown(L"login-element", [](Query form) { form.Remove(); });
    page.harness.RunUntilIdle();
    // Removing the form deletes pin2 too; otherwise each visit to the page would leave a file
    // behind.
    EXPECT_TRUE(fs::is_empty(cache));
}

TEST(LoginFormPictureTest, TheRefreshButtonAsksOnceUntilAPictureOrAnEmptyAnswerArrives)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    const CallLog& log = page.backends.login->Log();
    const std::size_t start = CallCount(log, "RefreshPin");
    // The load's own request has had no answer yet, but it does not hold the button back: of the
    // three clicks below the first asks and the other two are dropped while it waits.
    ASSERT_EQ(start, 1u);
    for (int click = 0; click < 3; ++click) {
        page.harness.Click(L".login-captcha-frame-right-picture-flush");
    }
    EXPECT_EQ(CallCount(log, "RefreshPin"), start + 1);
    EXPECT_EQ(BackgroundOf(page, kPicture), L"url(/client/img/login-empty.png)");

    // No bytes: only the request is over, nothing is written or shown.
    page.backends.login->FirePinData(std::string());
    page.harness.RunUntilIdle();
    EXPECT_TRUE(fs::is_empty(page.program.File("/cache")));
    EXPECT_EQ(BackgroundOf(page, kPicture), L"url(/client/img/login-empty.png)");
    // The empty answer has ended the request, so this click asks again.
    page.harness.Click(L".login-captcha-frame-right-picture-flush");
    EXPECT_EQ(CallCount(log, "RefreshPin"), start + 2);
}

TEST(LoginFormKeyboardTest, SoftKeyboardKeysTypeIntoThePasswordFieldUpToEighteen)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.harness.Click(L".login-password-content-keyboard"));
    EXPECT_EQ(page.Attr(L"key-board", L"show"), L"true");
    EXPECT_EQ(page.Attr(L"key-board", L"selector"), kPassword);
    EXPECT_TRUE(page.HasClass(L".login-password-content-keyboard", L"keyboard-active-icon"));
    EXPECT_TRUE(page.HasClass(L".login-password-content", L"password-frame-active"));
    EXPECT_TRUE(page.IsFocus(kPassword));
    // The keyboard's box also serves the last step: its left edge is at 328, so a press at x = 100
    // is outside it.
    const std::optional<Rect> keyboardBox = page.harness.BoxOf(L".key-board-frame");
    ASSERT_TRUE(keyboardBox);
    EXPECT_EQ(keyboardBox->left, 328);
    EXPECT_EQ(keyboardBox->top, 28);

    std::wstring firstKey;
    page.OnForm([&](Query form) {
        Query keyboard = form.Find(L"key-board");
        // The keys are in the keyboard's shadow tree, which Find searches once this mode is set.
        keyboard.SetShadowRootMode(true);
        // Read from the page instead of being written into the test, so the test holds whichever
        // character the first key carries.
        firstKey = keyboard.Find(L".key-number").Children(L".key-item").Eq(0).Find(L".key-s").Text();
    });
    ASSERT_EQ(firstKey.size(), 1u);
    ASSERT_TRUE(page.harness.Click(L".key-item"));
    EXPECT_EQ(page.Val(kPassword), firstKey);

    // The field is filled to its bound. One more key changes nothing, and the back key takes the
    // last character, which leaves 17.
    const std::wstring eighteen(18, L'z');
    page.OnForm([&](Query form) { form.Find(kPassword).Val(eighteen); });
    ASSERT_TRUE(page.harness.Click(L".key-item"));
    EXPECT_EQ(page.Val(kPassword), eighteen);
    ASSERT_TRUE(page.harness.Click(L".key-back"));
    EXPECT_EQ(page.Val(kPassword), eighteen.substr(0, 17));

    // The keyboard's own close key.
    ASSERT_TRUE(page.harness.Click(L".key-close"));
    EXPECT_EQ(page.Attr(L"key-board", L"show"), L"false");
    EXPECT_FALSE(page.HasClass(L".login-password-content-keyboard", L"keyboard-active-icon"));
    EXPECT_FALSE(page.HasClass(L".login-password-content", L"password-frame-active"));

    // A press elsewhere closes it too.
    ASSERT_TRUE(page.harness.Click(L".login-password-content-keyboard"));
    EXPECT_EQ(page.Attr(L"key-board", L"show"), L"true");
    page.harness.Click(100, 200);
    EXPECT_EQ(page.Attr(L"key-board", L"show"), L"false");
    page.OnForm([](Query form) { EXPECT_TRUE(form.Find(L"key-board").IsDisplayNone()); });
}

TEST(LoginFormMouseTest, PressesDecideWhetherTheHostMayDragTheWindow)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    // The boxes that the form keeps out of the page until needed are pressed where a popup shows them.
    page.OnForm([](Query form) {
        form.Append(Query(std::wstring(L"<div class=\"tessel-ui-popup\"><div class=\"login-account-dropdown\">"
                                       L"<div class=\"account-item\">a</div></div></div>")));
        form.Append(Query(std::wstring(L"<div class=\"tessel-ui-popup\"><div class=\"setting-dialog\"></div></div>")));
        form.Find(L".tessel-ui-popup").Eq(0).OffsetRect(Rect(20, 20, 200, 60));
        form.Find(L".tessel-ui-popup").Eq(1).OffsetRect(Rect(20, 70, 200, 110));
        // The dialog gets a size of its own so that it has a box whose centre can be pressed.
        form.Find(L".setting-dialog").Show().Width(180).Height(80);
    });
    // The added boxes have to be laid out before BoxOf can answer for them.
    page.harness.RunUntilIdle();
    struct Case {
        const wchar_t* selector;
        const wchar_t* command;
    };
    // Controls, the footer and open popups forbid the drag; the left panel, the title and the
    // version allow it.
    const Case cases[] = {
        {kAccount, L"drag-invalidation"},
        {L".login-captcha-frame-right-picture-flush", L"drag-invalidation"},
        {L".login-element-frame-right-bottom", L"drag-invalidation"},
        {L".login-close-icon", L"drag-invalidation"},
        {L".account-item", L"drag-invalidation"},
        {L".setting-dialog", L"drag-invalidation"},
        {L".login-element-frame-left", L"drag-activity"},
        {L".login-element-frame-right-title", L"drag-activity"},
        {L".version", L"drag-activity"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(each.selector));
        const std::optional<Rect> box = page.harness.BoxOf(each.selector);
        ASSERT_TRUE(box);
        // Drops what came before, so that the first call taken below is the one made by this
        // press.
        page.harness.nativeCalls().Take();
        page.harness.MouseDown((box->left + box->right) / 2, (box->top + box->bottom) / 2);
        page.harness.MouseUp((box->left + box->right) / 2, (box->top + box->bottom) / 2);
        const std::vector<NativeCallRecorder::Call> calls = page.harness.nativeCalls().Take();
        ASSERT_FALSE(calls.empty());
        // Only the first call is compared, because a press can cause more: the close icon also
        // sends close-window.
        EXPECT_EQ(calls.front(), (NativeCallRecorder::Call{L"", each.command}));
    }

    // The soft keyboard and the cover of a busy form.
    ASSERT_TRUE(page.harness.Click(L".login-password-content-keyboard"));
    page.harness.nativeCalls().Take();
    ASSERT_TRUE(page.harness.Click(L".key-board-title-text"));
    EXPECT_EQ(page.harness.nativeCalls().Take().front(), (NativeCallRecorder::Call{L"", L"drag-invalidation"}));
    page.harness.Click(L".key-close");
    page.Login(L"user01", kPassword1, L"abcd");
    page.harness.nativeCalls().Take();
    // Pressed while the login runs, at a point given by coordinates, as it is the cover that must
    // take the press there and not what lies under it.
    page.harness.MouseDown(400, 90);
    EXPECT_EQ(page.harness.nativeCalls().Take().front(), (NativeCallRecorder::Call{L"", L"drag-invalidation"}));
}

TEST(LoginFormConfigTest, TheVersionAndTheTradeDateFlagComeFromTheConfiguration)
{
    {
        LoginPage page;
        ASSERT_TRUE(page.Load());
        // The expected number comes from the build's own version, so a new version does not break
        // the test.
        EXPECT_EQ(page.Text(L".version"), L"V" + Utility::ConvertString(std::string(VARSELEX_PROJECT_VERSION)));
        EXPECT_EQ(dataservice::GetDataService()->GetLocalStorageItem(L"TradeDateChange"), L"N");
        EXPECT_TRUE(fs::exists(page.program.File("/local-storage-gen")));
        EXPECT_FALSE(fs::exists(page.program.File("/config/config.json")));
        EXPECT_EQ(page.Text(kTip), L"");
    }
    {
        LoginPage page;
        // Before Load, which is when the configuration is read. The log names config.json, but the
        // file that has to be missing is configen.json.
        fs::remove(page.program.File("/config/configen.json"));
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.Text(kTip), L"json配置文件读取失败!");
        EXPECT_EQ(page.Text(L".version"), L"");
        // The page of the block above had "N" here, so the empty value shows that the flag is not
        // carried from one page to the next.
        EXPECT_EQ(dataservice::GetDataService()->GetLocalStorageItem(L"TradeDateChange"), L"");
        EXPECT_EQ(LinesWith(page, L"config.json配置文件读取失败").size(), 1u);
    }
}

TEST(LoginFormButtonsTest, CloseSettingsAndGuideButtons)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.harness.nativeCalls().Take();
    ASSERT_TRUE(page.harness.Click(L".login-close-icon"));
    const std::vector<NativeCallRecorder::Call> calls = page.harness.nativeCalls().Take();
    // Searched for anywhere in the list, since the press also tells the host whether it may drag
    // the window.
    EXPECT_NE(std::find(calls.begin(), calls.end(), NativeCallRecorder::Call{L"", L"close-window"}), calls.end());

    // The settings need the quote connection: before it the button just shows a tip, and once
    // connected the same press opens the box and clears that tip.
    ASSERT_TRUE(page.harness.Click(L".login-setting-button"));
    EXPECT_EQ(page.Text(kTip), L"服务器未就绪，请稍后重试！");
    page.backends.market->FireConnect(2);
    page.harness.RunUntilIdle();
    ASSERT_TRUE(page.harness.Click(L".login-setting-button"));
    EXPECT_EQ(page.Text(kTip), L"");
    // The settings box is open, and modal: it closes before the form answers again.
    ASSERT_TRUE(page.harness.Click(L".setting-dialog-close-icon"));

    std::vector<std::string> opened;
    // Records the target instead of starting a program, and reports success so that the form has
    // no reason to show a tip.
    win32::SetShellOpener([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    ASSERT_TRUE(page.harness.Click(L".login-guide-button"));
    // The form looks for the file first, so with the guide missing the opener is not called at
    // all.
    EXPECT_EQ(page.Text(kTip), L"《岚川证券行情查看器使用手册》文件不存在！");
    EXPECT_THAT(opened, IsEmpty());
    const fs::path guide = page.program.Path() / "岚川证券行情查看器使用手册.docx";
    // Two bytes are enough, because the form hands over the path and the opener here does not read
    // the file.
    WriteFile(guide, "PK");
    // The tip of the failed press is removed, so that an empty tip at the end means that the
    // second press added none.
    page.OnForm([](Query form) { form.Find(kTip).Text(L""); });
    ASSERT_TRUE(page.harness.Click(L".login-guide-button"));
    // The recorder refers to the local list, so it has to be taken out before the test ends.
    win32::SetShellOpener(win32::ShellOpener());
    EXPECT_THAT(opened, ElementsAre(guide.string()));
    EXPECT_EQ(page.Text(kTip), L"");
}

TEST(LoginFormButtonsTest, TheShowButtonSwitchesThePasswordBetweenDotsAndText)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    const auto typeOf = [&page] {
        // Starts as Text while the first expectation is Password, so a callback that did not run
        // would be noticed.
        dom::HtmlInputElementType type = dom::HtmlInputElementType::Text;
        page.OnForm([&](Query form) {
            type = dynamic_cast<dom::HtmlInputElement&>(*form.Find(kPassword).Get(0)).GetInputType();
        });
        return type;
    };
    EXPECT_EQ(typeOf(), dom::HtmlInputElementType::Password);
    // The second round shows that a full turn brings the button back to where it can start again:
    // glyph, show attribute and input type change together each time.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(page.harness.Click(L".login-password-content-right-icon"));
        EXPECT_EQ(page.Text(L".login-password-content-right-icon"), L"\xe628");
        EXPECT_EQ(page.Attr(L".login-password-content-right-icon", L"show"), L"true");
        EXPECT_EQ(typeOf(), dom::HtmlInputElementType::Text);
        ASSERT_TRUE(page.harness.Click(L".login-password-content-right-icon"));
        EXPECT_EQ(page.Text(L".login-password-content-right-icon"), L"\xe62f");
        EXPECT_EQ(page.Attr(L".login-password-content-right-icon", L"show"), L"false");
        EXPECT_EQ(typeOf(), dom::HtmlInputElementType::Password);
    }
}

TEST(LoginFormButtonsTest, ThreeStateButtonsCarryTheirPressedClassWhileHeld)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    struct Case {
        const wchar_t* selector;
        const wchar_t* pressed;
    };
    const Case cases[] = {{kButton, L"login-button-active"},
                          {L".login-guide-button", L"guide-button-active"},
                          {L".login-setting-button", L"setting-button-active"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(each.selector));
        const std::optional<Rect> box = page.harness.BoxOf(each.selector);
        ASSERT_TRUE(box);
        const float x = (box->left + box->right) / 2;
        const float y = (box->top + box->bottom) / 2;
        page.harness.MouseDown(x, y);
        EXPECT_TRUE(page.HasClass(each.selector, each.pressed));
        page.harness.MouseUp(x, y);
        EXPECT_FALSE(page.HasClass(each.selector, each.pressed));
        // A second press, held this time, to see that moving off the button takes the class away
        // without a release.
        page.harness.MouseDown(x, y);
        EXPECT_TRUE(page.HasClass(each.selector, each.pressed));
        page.harness.MouseMove(5, 5);
        EXPECT_FALSE(page.HasClass(each.selector, each.pressed));
        // Releases the button away from the control, so that the next case starts with nothing
        // held.
        page.harness.MouseUp(5, 5);
    }
}

// The texts a whole frame of the page draws, through a recording context.
std::vector<std::string> DrawnTexts(LoginPage& page)
{
    std::vector<std::string> texts;
    page.harness.harness().OnWindow([&] {
        const ObjectLocalPtr<RecordingRenderingContext> recording(new RecordingRenderingContext);
        // Paints through the recording context in place of the real one, so the result is what a
        // frame asks to have drawn and not what the elements hold.
        detail::PaintPass(page.harness.harness().GetRenderer(), recording).Paint();
        // The two calls that carry text; a password drawn filled or as an outline would be found
        // in either.
        texts = recording->CallsNamed({"FillText", "StrokeText"});
    });
    return texts;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::wstring& text)
{
    const std::string wanted = Utility::ConvertString(text);
    // A part of the line is enough, because a recorded call holds more than its text.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(wanted) != std::string::npos; });
}

TEST(LoginFormPasswordTest, TheTypedPasswordIsDrawnOnlyOnceTheShowButtonShowsIt)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.TypeInto(kAccount, L"user01");
    page.TypeInto(kPassword, kPassword1);
    const std::vector<std::string> hidden = DrawnTexts(page);
    // The account must be found first: it shows that the frame was recorded with its field texts,
    // without which the missing password would prove nothing.
    EXPECT_TRUE(AnyHolds(hidden, L"user01"));
    EXPECT_FALSE(AnyHolds(hidden, kPassword1));
    ASSERT_TRUE(page.harness.Click(L".login-password-content-right-icon"));
    EXPECT_TRUE(AnyHolds(DrawnTexts(page), kPassword1));
    ASSERT_TRUE(page.harness.Click(L".login-password-content-right-icon"));
    // Hiding it again must take effect in the next frame, and showing it in between must not have
    // brought it into the log.
    EXPECT_FALSE(AnyHolds(DrawnTexts(page), kPassword1));
    ExpectPasswordNotLogged(page, kPassword1);
}

}  // namespace
}  // namespace norvane::tessel::test
