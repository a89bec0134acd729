/*
 * Drives the login page against a fake market backend and checks how the page sets up its quote
 * connection and reacts to what that connection reports. Some tests write a configuration first
 * and then call Load, which makes the page hand a server list to the backend; the others load the
 * shipped configuration. Results are read back from the fake's server list and call log, from the
 * page's log and from the text of the form. Events fired by the fake are checked after the harness
 * has run until idle.
 */
#include "varselex/login/tests/LoginPage.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/QuoteServerInfo.h"
#include "tesselcore/runtime/Utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts config.json of the given text in place of the program folder's, encrypted as it is installed.
void InstallConfig(const LoginPage& page, const std::string& text)
{
    // The plain file has to be written first, because EncryptFile takes it as the source of
    // configen.json. Both files then hold the same configuration.
    const std::string plain = page.program.File("/config/config.json").string();
    WriteFile(plain, text);
    FileEncryptHelper::GetInstance()->EncryptFile(plain, page.program.File("/config/configen.json").string());
}

// The text is spliced into the array as it stands, so it must be JSON objects separated by commas,
// without the surrounding brackets.
std::string ConfigWithServers(const std::string& servers)
{
    return R"({"Servers": [{"server": [)" + servers + R"(]}], "version": [{"version-number": "2.0.1"}]})";
}

std::vector<dataservice::QuoteServerInfo> ServersOf(LoginPage& page)
{
    std::vector<dataservice::QuoteServerInfo> servers;
    page.backends.market->GetServerAddressList(servers);
    return servers;
}

// The connection's calls to the market backend, in order.
std::vector<std::string> ConnectionCalls(const LoginPage& page)
{
    std::vector<std::string> calls;
    for (const Call& call : page.backends.market->Log().Calls()) {
        // Reads of the server list are left out, since they are not steps of connecting. The
        // handler's registration is kept with its argument, so that a test can check whom it was
        // registered for; other calls keep the bare name.
        if (call.name != "GetServerAddressList") {
            calls.push_back(call.name == "SetConnectEventHandler" ? call.Text() : call.name);
        }
    }
    return calls;
}

// The third server gives its port as a JSON number and has neither user name, password nor token:
// the port is still taken, the two names come out empty, and the token is T-1 from the first
// object. The second server's own T-2 is overridden in the same way.
TEST(LoginConnectionTest, EveryServerCarriesTheFirstObjectsTokenAndItsWholeNumberPort)
{
    LoginPage page;
    InstallConfig(page, ConfigWithServers(R"(
        {"ip": "127.0.0.1", "port": "7709", "username": "u1", "password": "p1", "token": "T-1"},
        {"ip": "127.0.0.2", "port": "7710", "username": "u2", "password": "p2", "token": "T-2"},
        {"ip": "127.0.0.3", "port": 7711})"));
    ASSERT_TRUE(page.Load());
    const std::vector<dataservice::QuoteServerInfo> servers = ServersOf(page);
    ASSERT_EQ(servers.size(), 3u);
    const struct {
        int port;
        const char* ip;
        const char* username;
        const char* password;
    } expected[] = {{7709, "127.0.0.1", "u1", "p1"}, {7710, "127.0.0.2", "u2", "p2"}, {7711, "127.0.0.3", "", ""}};
    for (std::size_t i = 0; i < servers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(servers[i].port, expected[i].port);
        EXPECT_EQ(servers[i].ip, expected[i].ip);
        EXPECT_EQ(servers[i].username, expected[i].username);
        EXPECT_EQ(servers[i].password, expected[i].password);
        EXPECT_EQ(servers[i].token, "T-1");
    }
    EXPECT_EQ(page.Text(L".version"), L"V2.0.1");
}

TEST(LoginConnectionTest, AServerWithoutAWholeNumberPortIsSkippedWithItsIndex)
{
    // In turn: no digits, digits followed by a letter, an empty text, a number too large for a
    // 32-bit int, and no port member at all. "77a" must not pass as 77.
    for (const char* port : {R"("port": "x",)", R"("port": "77a",)", R"("port": "",)", R"("port": "99999999999",)", ""}) {
        SCOPED_TRACE(port);
        LoginPage page;
        InstallConfig(page, ConfigWithServers(std::string(R"({"ip": "10.0.0.1", )") + port + R"( "token": "T-0"},
            {"ip": "127.0.0.2", "port": "7710"}, {"ip": "127.0.0.3", "port": "7711"})"));
        ASSERT_TRUE(page.Load());
        const std::vector<dataservice::QuoteServerInfo> servers = ServersOf(page);
        ASSERT_EQ(servers.size(), 2u);
        EXPECT_EQ(servers[0].port, 7710);
        EXPECT_EQ(servers[1].port, 7711);
        // The token still comes from the first object, although that server itself was skipped for
        // its port.
        EXPECT_EQ(servers[0].token, "T-0");
        EXPECT_EQ(servers[1].token, "T-0");
        const std::vector<std::string> lines = page.log.Find("quote server 0 ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("<error>"), std::string::npos) << lines[0];
    }
}

// The handler is registered last, after Connect, under the uuid of the form's element. The failed
// bond list leaves one log line, and Start and Connect still follow EnableBondsInfo.
TEST(LoginConnectionTest, TheBackendIsCalledInOrderAndAMissingBondListDoesNotStopIt)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    std::wstring uuid;
    page.harness.OnShown(L"login-element", [&uuid](Query form) { uuid = form.Uuid(); });
    EXPECT_THAT(ConnectionCalls(page), ElementsAre("SetServerAddressList", "EnableBondsInfo", "Start", "Connect",
                                                   "SetConnectEventHandler(" + Utility::ConvertString(uuid) + ")"));
    EXPECT_EQ(page.log.Find(Utility::ConvertString(L"债券基本信息BondsInfo获取失败！")).size(), 1u);
    // The shipped configuration's servers.
    EXPECT_FALSE(ServersOf(page).empty());
}

TEST(LoginConnectionTest, WithoutServersOneErrorAndNoBackendCall)
{
    LoginPage page;
    InstallConfig(page, R"({"version": [{"version-number": "2.0.1"}]})");
    ASSERT_TRUE(page.Load());
    // The raw log is checked here rather than ConnectionCalls, so an entry for
    // GetServerAddressList would fail the test too.
    EXPECT_THAT(page.backends.market->Log().Calls(), IsEmpty());
    EXPECT_EQ(page.log.Find("has no /Servers").size(), 1u);
    // Settings stay out of reach.
    ASSERT_TRUE(page.harness.Click(L".login-setting-button"));
    EXPECT_EQ(page.Text(L".login-tip-message"), L"服务器未就绪，请稍后重试！");
}

TEST(LoginConnectionTest, ConnectResultsAndQuoteLevelEvents)
{
    LoginPage page;
    ASSERT_TRUE(page.Load());
    page.backends.market->FireEmptyConnect();
    page.harness.RunUntilIdle();
    EXPECT_EQ(page.log.Find("ptrConnectResponseInfo is empty!").size(), 1u);

    struct Event {
        int status;
        int market;
        const char* message;
        // The tip afterwards, and whether a trace line holds the message.
        const wchar_t* tip;
        bool logged;
    };
    // Puts the "not ready" tip on the form, so the events below can show whether they leave it,
    // replace it or clear it.
    ASSERT_TRUE(page.harness.Click(L".login-setting-button"));
    const std::wstring notReady = L"服务器未就绪，请稍后重试！";
    const std::string level1 = Utility::ConvertString(L"深圳行情切换为Level-1");
    const std::string level2 = Utility::ConvertString(L"上海行情切换为Level-2");
    const std::string ignored = Utility::ConvertString(L"其他市场");
    // The order matters, because each expected tip builds on the one before. The first two events
    // leave the "not ready" tip standing, though the second is logged; the third replaces it with
    // its own message; status 2 empties it.
    const Event events[] = {
        {101, 3, ignored.c_str(), notReady.c_str(), false},
        {102, 2, level2.c_str(), notReady.c_str(), true},
        {101, 1, level1.c_str(), L"深圳行情切换为Level-1", true},
        {2, 0, "", L"", false},
    };
    for (const Event& event : events) {
        SCOPED_TRACE(event.status);
        page.backends.market->FireConnect(event.status, event.market, 1, event.message);
        page.harness.RunUntilIdle();
        EXPECT_EQ(page.Text(L".login-tip-message"), event.tip);
        // A logged event reads as its message followed by the status, for example "(nError = 101)"
        // after the Shenzhen text. For the last event the message is empty, so the search is for
        // "(nError = 2)" alone and must find nothing.
        const std::vector<std::string> lines =
            page.log.Find(std::string(event.message) + "(nError = " + std::to_string(event.status) + ")");
        EXPECT_EQ(lines.size(), event.logged ? 1u : 0u);
        for (const std::string& line : lines) {
            EXPECT_NE(line.find("<trace>"), std::string::npos) << line;
        }
    }
    // The bar has moved on to 288, but no login was made, so the connection alone must not close
    // the page.
    EXPECT_EQ(page.FillWidth(), 288);
    EXPECT_EQ(page.CloseCalls(), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
