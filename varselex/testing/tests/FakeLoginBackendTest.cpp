/*
 * Checks the fake login backend from both sides: the calls made to it, which it logs as text, and
 * the events a test fires from it, which reach the registered handlers on the fake's own thread.
 * The handlers write to plain vectors that the test reads straight after firing, so the tests rely
 * on each Fire call returning only when its handlers have run.
 */
#include "tesselcore/runtime/Utility.h"
#include "varselex/testing/FakeLoginBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A text in the ANSI code page, as UTF-8.
std::string FromGbk(const std::string& text)
{
    return Utility::ConvertString(Utility::ConvertStringWidthEncoding(text, L"GBK"));
}

TEST(FakeLoginBackendTest, RecordsTheLoginCallsWithTheirArguments)
{
    FakeLoginBackend login;
    EXPECT_EQ(login.Init("/Resources/config", "1.0.0"), 1);
    login.RefreshPin();
    EXPECT_EQ(login.Login("account", "secret", "1234"), 0);
    EXPECT_EQ(login.ChangePassword("account", "secret", "fresh"), 0);
    login.Logout();
    // A null argument is logged as "null" and an empty one as nothing between the commas, so the
    // log tells them apart.
    EXPECT_EQ(login.Login(nullptr, "", "x"), 0);
    EXPECT_THAT(login.Log().Texts(),
                ElementsAre("Init(/Resources/config, 1.0.0)", "RefreshPin()", "Login(account, secret, 1234)",
                            "ChangePassword(account, secret, fresh)", "Logout()", "Login(null, , x)"));
}

TEST(FakeLoginBackendTest, StatusesPicturesAndPasswordResultsReachEveryHandlerInGbkOnTheFakesThread)
{
    FakeLoginBackend login;
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    // Registered as b, then a, but heard as a, then b below: the handlers are called in the order
    // of their names, not of registration.
    for (const wchar_t* name : {L"form-b", L"form-a"}) {
        const std::string who = Utility::ConvertString(name);
        login.SetLoginMsgEventHandler(name, [&, who](int status, std::string text) {
            // The suffix is added only when the raw bytes equal the GBK form, which shows that the
            // text arrives in that encoding and not as UTF-8.
            heard.push_back(who + " " + std::to_string(status) + " " + FromGbk(text) +
                            (text == Utility::ConvertStringWidthEncoding(L"登录成功", L"GBK") ? " (GBK)" : ""));
            threads.push_back(std::this_thread::get_id());
        });
    }
    login.SetPinDataEventHandler(L"form-a", [&](const char* data, int length) {
        // An empty picture arrives as a null pointer with length 0, and a std::string must not be
        // built from null.
        heard.push_back("picture " + (data == nullptr ? std::string("null") : std::string(data, length)) + " " +
                        std::to_string(length));
        threads.push_back(std::this_thread::get_id());
    });
    login.SetChangePwdMsgEventHandler(L"password", [&](int result, std::string text) {
        heard.push_back("password " + std::to_string(result) + " " + FromGbk(text));
        threads.push_back(std::this_thread::get_id());
    });
    login.FireLoginMsg(6, L"登录成功");
    login.FirePinData(std::string("\x89PNG", 4));
    login.FirePinData("");
    login.FireChangePwdMsg(0, L"密码错误");
    EXPECT_THAT(heard, ElementsAre("form-a 6 登录成功 (GBK)", "form-b 6 登录成功 (GBK)", "picture \x89PNG 4",
                                   "picture null 0", "password 0 密码错误"));
    for (const std::thread::id thread : threads) {
        EXPECT_EQ(thread, login.HandlerThreadId());
    }
    EXPECT_NE(login.HandlerThreadId(), std::this_thread::get_id());

    // After Close, fired events reach no handler, though the handlers were never removed.
    login.Close();
    heard.clear();
    login.FireLoginMsg(1, L"连接已断开");
    login.FirePinData("x");
    EXPECT_THAT(heard, IsEmpty());
}

TEST(FakeLoginBackendTest, TheLevel2ExpiryDateIsCutToItsBuffer)
{
    FakeLoginBackend login;
    char buffer[FakeLoginBackend::kL2ExpireDateSize];
    // Filled with a character that is no terminator, so the empty string expected next proves that
    // the call wrote one.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(login.GetL2ExpireDate(buffer), 0);
    EXPECT_STREQ(buffer, "");
    login.SetL2ExpireDate("20251231");
    login.GetL2ExpireDate(buffer);
    EXPECT_STREQ(buffer, "20251231");
    // Of 100 characters 63 are kept, followed by the terminator.
    login.SetL2ExpireDate(std::string(100, '9'));
    login.GetL2ExpireDate(buffer);
    EXPECT_EQ(std::string(buffer), std::string(63, '9'));
}

}  // namespace
}  // namespace norvane::tessel::test
