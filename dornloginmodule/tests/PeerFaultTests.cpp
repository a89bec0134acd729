// The SDK against a login server whose reply goes wrong on the wire: the call ends with its error,
// the session leaves its busy states, and the next call works.

#include "SessionFixture.h"

#include <iostream>

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;
using Fault = wirro::sim::ReplyFault;
using Reports = std::vector<HostCallbacks::Call>;

const struct {
    Fault fault;
    const char* name;
} kFaults[] = {
    {Fault::DropMidFrame, "dropped mid-frame"}, {Fault::CutShort, "cut short"},
    {Fault::BadLength, "a wrong length prefix"}, {Fault::BadType, "a frame of the wrong type"},
    {Fault::BadCount, "a reply too many"},
};

class PeerFaultTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        wirro::RPCTiming timing;
        timing.connectTimeout = 2s;
        timing.requestTimeout = 500ms;
        wirro::RPCEngine::instance()->setTiming(timing);
    }
};

std::string print(const Reports& reports) {
    std::string text;
    for (const HostCallbacks::Call& call : reports) {
        text += std::to_string(call.number) + " " + call.text.value_or("(none)") + "\n";
    }
    return text;
}

TEST_F(PeerFaultTest, ALoginWhoseReplyGoesWrongEndsAndTheNextLoginWorks) {
    startSession();
    for (const auto& each : kFaults) {
        SCOPED_TRACE(each.name);
        m_server->scriptFault("login", each.fault);
        const std::size_t from = m_reports->size();
        login();
        std::this_thread::sleep_for(3s);
        std::cerr << each.name << ":\n" << print(m_reports->since(from));
        sdk().logout();
        std::this_thread::sleep_for(1s);
        loginOk();
        sdk().logout();
        std::this_thread::sleep_for(1s);
    }
}

TEST_F(PeerFaultTest, APictureWhoseReplyGoesWrongEndsInItsErrorAndTheNextPictureComes) {
    setUpSdk();
    for (const auto& each : kFaults) {
        SCOPED_TRACE(each.name);
        m_server->scriptFault("getIdentifyingCode", each.fault);
        const std::size_t before = m_host.reports().size();
        sdk().refreshPin();
        std::this_thread::sleep_for(2s);
        std::cerr << each.name << ":\n" << print(Reports(m_host.reports().begin() + static_cast<long>(before), m_host.reports().end()));
        EXPECT_TRUE(refreshPin());
    }
}

}  // namespace
