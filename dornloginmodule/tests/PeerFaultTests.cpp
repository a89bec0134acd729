// The SDK against a login server whose reply goes wrong on the wire: the call ends with its error, the
// broken connection goes, and the next call works.

#include "SessionFixture.h"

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
} kFaults[] = {
    {Fault::DropMidFrame, "dropped mid-frame", false}, {Fault::CutShort, "cut short, held open", false},
    {Fault::BadLength, "a wrong length prefix", false}, {Fault::BadType, "a frame of the wrong type", false},
    {Fault::BadCount, "a reply too many", true},
};

// Requests wait 500 ms, and a connection silent for a second is given up.
class PeerFaultTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        wirro::RPCTiming timing;
        timing.connectTimeout = 2s;
        timing.requestTimeout = 500ms;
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
            ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_FAILED, "登录失败"), from));
            EXPECT_EQ(m_reports->since(from).back(), report(PROXY_LOGIN_FAILED, "登录失败"));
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

}  // namespace
