// The SDK against a login server whose reply goes wrong on the wire: the call ends with its error, the
// broken connection goes, and the next call works.

#include "SessionFixture.h"

#include <wirro/testing/ServerProcess.h>

#include <csignal>

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;
using Fault = wirro::sim::ReplyFault;
using Reports = std::vector<HostCallbacks::Call>;

// Each fault, and whether the call still succeeds: a second reply to a request that has its answer
// changes nothing.
const struct {
    Fault fault;
    const char* name;
    bool succeeds;
    // Why a login fails so, as the SDK tells it.
    const char* failure;
} kFaults[] = {
    {Fault::DropMidFrame, "dropped mid-frame", false, "登录失败：连接已断开"},
    {Fault::CutShort, "cut short, held open", false, "登录失败：请求超时"},
    {Fault::BadLength, "a wrong length prefix", false, "登录失败：连接已断开"},
    {Fault::BadType, "a frame of the wrong type", false, "登录失败：连接已断开"},
    {Fault::BadCount, "a reply too many", true, ""},
};

// Requests wait 500 ms unless a test says otherwise, and a connection silent for a second is given up.
class PeerFaultTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        setRequestTimeout(500ms);
    }

    static void setRequestTimeout(std::chrono::milliseconds timeout) {
        wirro::RPCTiming timing;
        timing.connectTimeout = 2s;
        timing.requestTimeout = timeout;
        timing.pingAfterIdle = 200ms;
        timing.silenceLimit = 1s;
        wirro::RPCEngine::instance()->setTiming(timing);
    }

    // Waits until the client holds no connection to the server.
    bool connectionGone() const {
        return wirro::testing::eventually([&] { return m_server->connectionCount() == 0; });
    }
};

TEST_F(PeerFaultTest, ALoginWhoseReplyGoesWrongEndsWithItsErrorAndTheNextLoginWorks) {
    startSession();
    for (const auto& each : kFaults) {
        SCOPED_TRACE(each.name);
        m_server->scriptFault("login", each.fault);
        const std::size_t from = m_reports->size();
        login();
        if (each.succeeds) {
            ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2"), from));
        } else {
            ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_FAILED, each.failure), from));
            EXPECT_EQ(m_reports->since(from).back(), report(PROXY_LOGIN_FAILED, each.failure));
            ASSERT_TRUE(connectionGone());
            ASSERT_NO_FATAL_FAILURE(loginOk());
        }
        const std::size_t loggedIn = m_reports->size();
        sdk().logout();
        ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), loggedIn));
        ASSERT_TRUE(connectionGone());
    }
}

TEST_F(PeerFaultTest, APictureWhoseReplyGoesWrongEndsInItsErrorAndTheNextPictureComes) {
    setUpSdk();
    for (const auto& each : kFaults) {
        SCOPED_TRACE(each.name);
        m_server->scriptFault("getIdentifyingCode", each.fault);
        const std::size_t before = m_host.reports().size();
        const std::optional<std::string> picture = refreshPin();
        EXPECT_EQ(picture.has_value(), each.succeeds);
        if (!each.succeeds) {
            // The report the login form shows as its picture failure.
            const Reports reports = m_host.reports();
            ASSERT_GT(reports.size(), before);
            EXPECT_EQ(reports.back(), report(PROXY_LOGIN_ERROR, "Get PinImage fail"));
            ASSERT_TRUE(connectionGone());
        }
        EXPECT_TRUE(refreshPin());
    }
}

// The server stopped (SIGSTOP) with the session's connection open: the login's request fails with the
// reason the SDK knew. A host that then logs out, as the login form does once it shows the failure,
// has ended the attempt: when the server runs again the session reconnects for pictures only and never
// logs in by itself, and the user's next login goes through.
TEST_F(PeerFaultTest, ALoginLoggedOutAfterItsFailureDoesNotCompleteWhenTheServerAnswersAgain) {
    // The silence gives the connection up before the request would time out.
    setRequestTimeout(10s);
    const std::string users = m_folder.write("process-users.ini", "[users]\nu = " + sha1Hex("secret") + "\n");
    wirro::testing::ServerProcess server(wirro::testing::dornsimServerProgram(),
                                         {"--listen", "127.0.0.1:0", "--users", users, "--pin-code", "4711"});
    m_host.onReport([](int status, const std::string&) {
        if (status == PROXY_LOGIN_FAILED) {
            sdk().logout();
        }
    });
    startSession("[Global]\nserverIP=127.0.0.1:" + std::to_string(server.port()) + "\n");
    ASSERT_TRUE(refreshPin()) << "the picture's connection stands";
    server.signal(SIGSTOP);
    LoginInfo info;
    info.user = "u";
    info.password = sha1Hex("secret");
    session()->setPin("4711");
    const std::size_t from = m_reports->size();
    session()->login(info);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_FAILED, "登录失败：连接已断开"), from));
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), from)) << "the logout ends the session";

    const std::size_t pictures = m_host.pictures().size();
    server.signal(SIGCONT);
    ASSERT_TRUE(m_host.waitForPictures(pictures + 1)) << "the session connects again, for a picture";
    for (const HostCallbacks::Call& each : m_reports->all()) {
        EXPECT_NE(each.number, PROXY_LOGIN_SUCCESS) << *each.text;
    }
    EXPECT_NE(session()->getProxyStatus(), PROXY_LOGIN_SUCCESS);

    const std::size_t again = m_reports->size();
    session()->login(info);
    EXPECT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2"), again));
}

}  // namespace
