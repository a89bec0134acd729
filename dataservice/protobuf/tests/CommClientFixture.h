/*
 * Lets a test thread watch a client that works on another thread. The handlers handed out by the
 * recorder append time-stamped entries under a mutex, while the test polls copies of the lists
 * until enough entries have come in. The fixture installs the short timings before each test body
 * and puts the former ones back afterwards. A test starts a simulated server, builds a client on
 * its address, connects through Ready, and then compares codes, states and the time between
 * entries.
 */
#pragma once
// What the market-server client's tests share: the simulated market server on 127.0.0.1, the client's
// waits shortened, and a record of what the client's handlers heard.

#include "WireBytes.h"

#include "dataservice/protobuf/AccessProof.h"
#include "dataservice/protobuf/Converters.h"
#include "dataservice/protobuf/TcpCommClient.h"
#include "dataservice/protobuf/TcpCommPacket.h"
#include "dataservice/protobuf/detail/CommTimings.h"
#include "dataservice/protobuf/market.pb.h"
#include "dataservice/protobuf/sim/MarketServerSim.h"
#include "dataservice/protobuf/sim/SimPackets.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace norvane::tessel::comm::test {

namespace pb = norvane::server::protobuf;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::MarketServerSim;
using sim::MarketServerSimOptions;
using sim::ReceivedPacket;
using tessel::test::WaitFor;

// A scripted reply with the body, or with the server's own answer when none.
inline sim::ScriptedReply Scripted(std::optional<std::string> body)
{
    sim::ScriptedReply reply;
    reply.body = std::move(body);
    return reply;
}

// The delay is set on top of the plain reply, so it works with a given body as well as with the
// server's own answer.
inline sim::ScriptedReply Scripted(std::optional<std::string> body, std::chrono::milliseconds delay)
{
    sim::ScriptedReply reply = Scripted(std::move(body));
    reply.delay = delay;
    return reply;
}

// Silence needs its own flag, because a reply without a body already means the server's own
// answer.
inline sim::ScriptedReply Silent()
{
    sim::ScriptedReply reply;
    reply.silent = true;
    return reply;
}

// The tests use these as lower bounds on measured gaps. Three heartbeat intervals (240 ms) fit
// within one timeout.
constexpr auto kReconnect = 100ms;
constexpr auto kTimeout = 300ms;
constexpr auto kHeartbeatEvery = 80ms;

// What a client's handlers heard, as they heard it on its I/O thread.
class Heard {
public:
    struct Report {
        ResultCode code;
        bool connected;
        // Taken from a steady clock, so the difference between two entries is not disturbed when
        // the system time is set.
        Clock::time_point at;
    };
    struct Reply {
        ResultCode code;
        int interfaceId;
        std::string body;
        Clock::time_point at;
        // The thread the handler ran on, so that a test can compare it with its own.
        std::thread::id thread;
    };

    // The handler keeps a plain pointer to this object, so the object must outlive any client that
    // may still call it. The same holds for the reply and push handlers.
    CommClient::ConnectHandler Connections()
    {
        // The time is read before Add takes the lock, so waiting for a polling test does not count
        // into it.
        return [this](ResultCode code, bool connected) { Add(reports_, Report{code, connected, Clock::now()}); };
    }
    CommClient::ReplyHandler Replies()
    {
        return [this](ResultCode code, int id, const std::string& body) {
            Add(replies_, Reply{code, id, body, Clock::now(), std::this_thread::get_id()});
        };
    }
    CommClient::PushHandler Pushes()
    {
        return [this](ResultCode code, int id, const std::string& body) {
            Add(pushes_, Reply{code, id, body, Clock::now(), std::this_thread::get_id()});
        };
    }

    // These return copies, so a test can index or walk a list while the client's thread goes on
    // appending to the real one.
    std::vector<Report> Reports() const { return Copy(reports_); }
    std::vector<Reply> ReplyList() const { return Copy(replies_); }
    std::vector<Reply> PushList() const { return Copy(pushes_); }
    // The connection states reported so far.
    std::vector<bool> States() const
    {
        std::vector<bool> states;
        // The loop walks one snapshot; reports that arrive meanwhile are left for the next call.
        for (const Report& report : Reports()) {
            // Reading the states also checks each report's code. The check is not fatal, so the
            // list still comes back complete.
            EXPECT_EQ(report.code, Success);
            states.push_back(report.connected);
        }
        return states;
    }

    // The count runs from the start of the test, not from this call: to wait for a second report,
    // pass 2. More entries than asked for also satisfy it.
    bool WaitForReports(std::size_t count) const
    {
        return WaitFor([&] { return Reports().size() >= count; });
    }
    bool WaitForReplies(std::size_t count) const
    {
        return WaitFor([&] { return ReplyList().size() >= count; });
    }
    bool WaitForPushes(std::size_t count) const
    {
        return WaitFor([&] { return PushList().size() >= count; });
    }

private:
    // Writes to the three lists go through here and reads go through Copy, so that both hold the
    // mutex.
    template <typename Item>
    void Add(std::vector<Item>& list, Item item)
    {
        std::lock_guard lock(mutex_);
        list.push_back(std::move(item));
    }
    template <typename Item>
    std::vector<Item> Copy(const std::vector<Item>& list) const
    {
        std::lock_guard lock(mutex_);
        return list;
    }

    // Mutable because the const readers lock it too.
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<Reply> replies_;
    std::vector<Reply> pushes_;
};

class TcpCommClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        detail::CommTimings timings;
        timings.heartbeat = kHeartbeatEvery;
        timings.reconnect = kReconnect;
        timings.scan = 20ms;
        timings.timeout = kTimeout;
        // Setting the timings hands back those in force before, which TearDown needs.
        previous_ = detail::SetCommTimings(timings);
    }
    // googletest runs this even after a fatal assertion in the body, so shortened waits do not
    // leak into the next test.
    void TearDown() override { detail::SetCommTimings(previous_); }

    static ServerAddress At(const MarketServerSim& server, const std::string& accessId = "", const std::string& secret = "")
    {
        return ServerAddress(L"sim", "127.0.0.1", std::to_string(server.Port()), accessId, secret);
    }

    // A client logs in with the same pair, passed to At.
    static MarketServerSimOptions WithAccess()
    {
        MarketServerSimOptions options;
        options.accessId = "demo";
        options.accessSecret = "s3cret";
        options.tickInterval = 0ms;
        return options;
    }

    static MarketServerSimOptions Open()
    {
        MarketServerSimOptions options;
        options.tickInterval = 0ms;
        return options;
    }

    // A loopback port nothing listens on.
    static std::string ClosedPort()
    {
        boost::asio::io_context io;
        // Port 0 lets the system choose a free port. The acceptor closes when the function
        // returns, and the number is left with no listener.
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
        return std::to_string(acceptor.local_endpoint().port());
    }

    static bool IsTh(const ReceivedPacket& packet, std::int32_t id)
    {
        return packet.kind == ReceivedPacket::Kind::Th && packet.id == id;
    }

    // Matches by kind alone, whatever interface the request names.
    static bool IsRequest(const ReceivedPacket& packet) { return packet.kind == ReceivedPacket::Kind::Tk; }

    static std::string InfoRequest(const std::string& code)
    {
        pb::GetCommodityInfoRequest request;
        request.set_category(pb::MC_DOMESTIC_STOCK);
        // The request owns the added key, so the pointer is good only while the request lives.
        pb::CommodityKey* key = request.add_keys();
        key->set_exchange_code("SH");
        key->set_code(code);
        return request.SerializeAsString();
    }

    // Connects the client and waits for its first report.
    bool Ready(TcpCommClient& client)
    {
        // True means that a report came, not that the client is connected; the test has to look at
        // the state. It waits for one report in total, so a second client in the same test would
        // be satisfied by the first one's report.
        client.Connect(heard_.Connections());
        return heard_.WaitForReports(1);
    }

    // Clients are locals of the test body and so are destroyed before this member, which their
    // handlers point to.
    Heard heard_;

private:
    detail::CommTimings previous_;
};

}  // namespace norvane::tessel::comm::test
