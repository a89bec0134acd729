// The login form over the program's own login bridge and login SDK, talking to the simulated login
// server of the test on loopback; the market backend stays the fake.
#include "varselex/login/tests/LoginPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"

#include "Sha1Hex.h"
#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include <wirro/RPCEngine.h>
#include <wirro/sim/DornSimServer.h>
#include <wirro/testing/KeyMaterial.h>
#include <wirro/testing/ServerProcess.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kTip[] = L".login-tip-message";

class LoginBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void TearDown() override
    {
        Stop();
        wirro::RPCEngine::instance()->setTiming(wirro::RPCTiming());
    }

    // The server, with the public key of signed logins when one is given, and a page that talks to it.
    void Start(const std::string& publicKey = std::string())
    {
        WriteFile(folder_.Path() / "users.ini", "[users]\nu1 = " + kestu::testing::sha1Hex("Pw-7431x") + "\n" +
                                                    (publicKey.empty() ? "" : "[server]\nrequire_signature = 1\n"));
        wirro::sim::DornSimOptions options;
        options.usersFile = (folder_.Path() / "users.ini").string();
        options.pinCode = "4711";
        if (!publicKey.empty()) {
            WriteFile(folder_.Path() / "public.pem", publicKey);
            options.publicKeyFile = (folder_.Path() / "public.pem").string();
        }
        server_ = std::make_unique<wirro::sim::DornSimServer>(options);
        page_ = std::make_unique<LoginPage>(false, LoginPage::Backend::Real);
        WriteFile(page_->program.File("/config/usercfg.ini"), "[Global]\nserverIP=" + server_->address() + "\n");
    }

    void Stop()
    {
        if (const auto login = dataservice::GetDataService()->GetLoginBackend(L"backend.login.dorn", L"")) {
            login->Close();
        }
        page_.reset();
        server_.reset();
    }

    // Runs the page until the condition holds; false after 20 s.
    bool RunUntil(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            page_->harness.RunUntilIdle();
            return condition();
        }, std::chrono::seconds(20));
    }

    void ClearFields()
    {
        page_->OnForm([](Query form) {
            for (const wchar_t* field : {L".login-account-content-center-input", L".login-password-content-center-input",
                                         L".login-captcha-frame-left-input"}) {
                form.Find(field).Val(L"");
            }
        });
    }

    TempFolder folder_;
    std::unique_ptr<wirro::sim::DornSimServer> server_;
    std::unique_ptr<LoginPage> page_;
};

TEST_F(LoginBridgeTest, TheServersAnswersReachTheFormDecodedAndTheRightCodeLogsIn)
{
    LoginPage& page = *page_;
    ASSERT_TRUE(page.Load());
    // The session's logouts as they come. Each next login waits, as a user does, until the session
    // that the refusal ended is closed (status 1, which the SDK tells once): the session does not take
    // a login while it logs out. The SDK tells each user's logout once.
    const auto logouts = std::make_shared<std::atomic<int>>(0);
    dataservice::GetDataService()->GetLoginBackend(L"backend.login.dorn", L"")->SetLoginMsgEventHandler(
        L"test", [logouts](int status, std::string text) {
            *logouts += status == 13 && Utility::ConvertStringWidthEncoding(text, L"GBK").ends_with(L" 登出成功") ? 1 : 0;
        });
    ASSERT_TRUE(RunUntil([&] { return fs::exists(page.program.File("/cache/pin1")); })) << "no picture";
    EXPECT_EQ(page.Text(kTip), L"");

    // Each refusal comes as the server's text, decoded from GBK; a new picture may follow and say so.
    struct Attempt {
        const wchar_t* account;
        const wchar_t* code;
        const wchar_t* answer;
    };
    const Attempt refused[] = {{L"u1", L"abcd", L"验证码错误"}, {L"u9", L"4711", L"您输入的用户名或密码有误"}};
    for (const Attempt& attempt : refused) {
        SCOPED_TRACE(Utility::ConvertString(attempt.answer));
        const int before = *logouts;
        ClearFields();
        page.Login(attempt.account, L"Pw-7431x", attempt.code);
        const std::string line = Utility::ConvertString(std::wstring(L"[霁舟登录认证回调]") + attempt.answer);
        EXPECT_TRUE(RunUntil([&] { return !page.log.Find(line).empty(); }));
        EXPECT_TRUE(RunUntil([&] { return page.Attr(L".login-button", L"logining") == L"false"; }));
        EXPECT_EQ(page.CloseCalls(), 0);
        EXPECT_TRUE(RunUntil([&] { return *logouts > before; }));
        EXPECT_TRUE(RunUntil([] { return Dorn_SDK::getProxyClient()->getProxyStatus() == Dorn_SDK::PROXY_DISCONNECTED; }));
    }

    ClearFields();
    page.backends.market->FireConnect(2);
    page.Login(L"u1", L"Pw-7431x", L"4711");
    EXPECT_TRUE(RunUntil([&] { return page.CloseCalls() == 1; }));
    EXPECT_EQ(dataservice::GetDataService()->GetSessionStorageItem(L"login-account"), L"u1");
    for (const std::string& line : page.log.Lines()) {
        EXPECT_EQ(line.find("Pw-7431x"), std::string::npos) << line;
    }
}

// A server that takes signed logins only refuses, with its result 13, a login signed with another
// key and one without the companion module's strings; the form shows the SDK's text for it. Signed
// with the server's key, the same login goes through.
TEST_F(LoginBridgeTest, ALoginWithoutAGoodSignatureIsRefusedWithTheSdksText)
{
    const wirro::testing::KeyPair server = wirro::testing::makeRsaKeyPair();
    const wirro::testing::KeyPair other = wirro::testing::makeRsaKeyPair();
    struct Case {
        const char* name;
        std::map<int, std::string> strings;
        bool logsIn;
    };
    const Case cases[] = {
        {"signed with another key", {{105, "the form's signature text"}, {106, other.privatePem}}, false},
        {"no signature material", {}, false},
        {"signed with the server's key", {{105, "the form's signature text"}, {106, server.privatePem}}, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Stop();
        Start(server.publicPem);
        fs::create_directories(page_->program.File("/config/rmgzzid_FO"));
        for (const auto& [id, text] : each.strings) {
            WriteFile(page_->program.File("/config/rmgzzid_FO/" + std::to_string(id)), text);
        }
        LoginPage& page = *page_;
        ASSERT_TRUE(page.Load());
        ASSERT_TRUE(RunUntil([&] { return fs::exists(page.program.File("/cache/pin1")); })) << "no picture";
        page.backends.market->FireConnect(2);
        page.Login(L"u1", L"Pw-7431x", L"4711");
        if (each.logsIn) {
            EXPECT_TRUE(RunUntil([&] { return page.CloseCalls() == 1; }));
            continue;
        }
        EXPECT_TRUE(RunUntil([&] { return !page.log.Find("[霁舟登录认证回调]登录参数错误").empty(); }));
        EXPECT_TRUE(RunUntil([&] { return page.Attr(L".login-button", L"logining") == L"false"; }));
        EXPECT_EQ(page.Text(kTip), L"登录参数错误");
        EXPECT_EQ(page.CloseCalls(), 0);
    }
}

// The login server stopped (SIGSTOP) with the picture's connection open, before 登录: the form shows
// the failure with the reason the SDK knew and goes idle. That ends the attempt: when the server answers
// again a new picture comes, but no login completes until the user presses 登录 again.
TEST_F(LoginBridgeTest, ALoginShownAsFailedDoesNotCompleteWhenTheStoppedServerAnswersAgain)
{
    Stop();
    // The silence gives the connection up before the request would time out.
    wirro::RPCTiming timing;
    timing.connectTimeout = std::chrono::seconds(2);
    timing.requestTimeout = std::chrono::seconds(10);
    timing.pingAfterIdle = std::chrono::milliseconds(200);
    timing.silenceLimit = std::chrono::seconds(1);
    wirro::RPCEngine::instance()->setTiming(timing);
    wirro::testing::ServerProcess server(wirro::testing::dornsimServerProgram(),
                                         {"--listen", "127.0.0.1:0", "--users", (folder_.Path() / "users.ini").string(),
                                          "--pin-code", "4711"});
    page_ = std::make_unique<LoginPage>(false, LoginPage::Backend::Real);
    WriteFile(page_->program.File("/config/usercfg.ini"), "[Global]\nserverIP=127.0.0.1:" + std::to_string(server.port()) + "\n");
    LoginPage& page = *page_;
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(RunUntil([&] { return fs::exists(page.program.File("/cache/pin1")); })) << "no picture";
    page.backends.market->FireConnect(2);

    server.signal(SIGSTOP);
    page.Login(L"u1", L"Pw-7431x", L"4711");
    EXPECT_TRUE(RunUntil([&] { return page.Attr(L".login-button", L"logining") == L"false"; }));
    EXPECT_EQ(page.Text(kTip), L"登录失败：连接已断开");
    // Long enough for the session's retry, which would have logged in with what was typed.
    EXPECT_TRUE(RunUntil([] { return Dorn_SDK::getProxyClient()->getProxyStatus() == Dorn_SDK::PROXY_DISCONNECTED; }));

    server.signal(SIGCONT);
    // Each new picture replaces the file of the one before.
    EXPECT_TRUE(RunUntil([&] { return !fs::exists(page.program.File("/cache/pin1")); })) << "no picture after the return";
    EXPECT_EQ(page.CloseCalls(), 0);
    EXPECT_NE(Dorn_SDK::getProxyClient()->getProxyStatus(), Dorn_SDK::PROXY_LOGIN_SUCCESS);
    EXPECT_EQ(page.Text(kTip), L"登录失败：连接已断开");

    ClearFields();
    page.Login(L"u1", L"Pw-7431x", L"4711");
    EXPECT_TRUE(RunUntil([&] { return page.CloseCalls() == 1; })) << "the user's own login goes through";
}

}  // namespace
}  // namespace norvane::tessel::test
