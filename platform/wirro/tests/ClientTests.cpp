/*
 * Runs the RPC client over loopback against servers in the same process and checks which callbacks
 * it makes, in what order and on which thread. Most tests put a sim::RpcServer at the far end; the
 * malformed-traffic and silence tests use a RawServer or a bare socket. Callbacks arrive on the
 * engine's delivery thread and are gathered in a CallbackLog, so a test first waits for the calls
 * it expects and then, where a surplus call would be wrong, sleeps briefly before counting. State
 * on the server side is polled with eventually, because the server notices a change in its own
 * time.
 */
#include "ClientFixture.h"

#include <kestu/RQError.h>

#include <bsoncompat/peer.h>

#include <boost/asio/read.hpp>

#include <cstring>
#include <future>

namespace {

using namespace wirro;
using namespace wirro::testing;

// The explicit length matters: BSON holds zero bytes, starting with its length prefix, and a
// string built from the pointer alone would stop at the first of them.
std::string bytesOf(const bson::BSONObj& document) {
    return std::string(document.objdata(), static_cast<std::size_t>(document.objsize()));
}

// Builds a document from the inside out that is the given number of documents deep. nested(1) is
// {leaf: 1} and nested(3) is {n: {n: {leaf: 1}}}; zero or less also gives the single leaf
// document.
bson::BSONObj nested(int levels) {
    bson::BSONObj inner = BSON("leaf" << 1);
    for (int level = 1; level < levels; ++level) {
        inner = BSON("n" << inner);
    }
    return inner;
}

// A client connected to a server of the echo handler.
class ConnectedClient : public ClientTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests of this fixture may
    // take a live connection for granted.
    void SetUp() override {
        ClientTest::SetUp();
        // The request is counted before echoHandler sees it, so a test that reads the expected
        // count knows the server has the request, although no reply to it will ever show that.
        m_server = serve({}, [this](const sim::Request& request) {
            m_silentHeard += request.name == "silent" ? 1 : 0;
            return echoHandler(request);
        });
        m_client = connectedTo(*m_server, m_connected);
        ASSERT_TRUE(m_client->isConnected());
    }

    // The "silent" requests the server has read: each is pending on the client from then on.
    std::atomic<int> m_silentHeard{0};
    // Members are destroyed in reverse order: the client goes before the server, and the server
    // before the counter its handler writes to. Keep the counter declared above it.
    std::unique_ptr<sim::RpcServer> m_server;
    CallbackLog m_connected;
    boost::shared_ptr<RPCClient> m_client;
};

// A failed connect must report exactly once, with the client's own ConnectFailed code and a text
// in GBK that errorText turns into UTF-8.
TEST_F(ClientTest, ARefusedPortGivesOneCallbackWithAGbkError) {
    CallbackLog log;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(closedPort()));
    EXPECT_FALSE(connect(*client, log));
    // connect has its answer by now; the pause gives a wrong second callback time to arrive before
    // the calls are counted.
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(log.size(), 1u);
    const CallbackLog::Call call = log.calls()[0];
    EXPECT_EQ(errorCode(call.error), kestu::RQError::ConnectFailed);
    EXPECT_EQ(errorText(call.error), "连接服务器失败");
    EXPECT_NE(call.error["error"].String(), errorText(call.error)) << "the text travels in GBK";
    // The flag is true for failures of the connection itself. An error the server sends as its
    // answer has it false, as RepliesAndPushesArriveInOrder checks.
    EXPECT_TRUE(call.flag);
    EXPECT_FALSE(client->isConnected());
}

// Two subscriptions made before the connection stands share one attempt, and both hear of its
// success. Later events go to the newer one alone, so after the drop the first log holds one call
// and the second holds two.
TEST_F(ClientTest, ConcurrentConnectsMakeOneAttemptAndOneLossCallback) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    CallbackLog first;
    CallbackLog second;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    // emitSubscribe is called directly because the connect helper returns the outcome and so would
    // finish the first attempt before the second subscription is made.
    client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), first.callback());
    client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), second.callback());
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_TRUE(first.calls()[0].error.isEmpty());
    EXPECT_TRUE(second.calls()[0].error.isEmpty());
    EXPECT_FALSE(first.calls()[0].flag);
    EXPECT_EQ(server->connectionCount(), 1);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->localAddress(), "127.0.0.1");

    server->dropAll();
    ASSERT_TRUE(second.waitFor(2));
    // The loss has reached the second log; the pause lets a stray call to the retired first
    // subscription show itself.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(first.size(), 1u) << "the earlier subscription was retired by the later one";
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(errorCode(second.calls()[1].error), kestu::RQError::ConnectionClosed);
    EXPECT_FALSE(errorText(second.calls()[1].error).empty());
    EXPECT_TRUE(second.calls()[1].flag);
    EXPECT_FALSE(client->isConnected());

    // The next subscription connects again; one made while connected hears success at once.
    CallbackLog again;
    EXPECT_TRUE(connect(*client, again));
    CallbackLog standing;
    EXPECT_TRUE(connect(*client, standing));
    EXPECT_TRUE(eventually([&] { return server->connectionCount() == 1; }));
}

// A disconnect asked for locally fails the requests still pending, but it is not reported to the
// connect subscription as a loss, and the server does not count it as one either.
TEST_F(ConnectedClient, DisconnectSaysByeAndRetiresTheConnectSubscription) {
    CallbackLog pending;
    // The server leaves a "silent" request unanswered, so this one is certain to be pending when
    // the disconnect comes.
    m_client->emitRequest("silent", BSON("n" << 1), pending.callback());
    CallbackLog closed;
    m_client->emitSubscribe(DISCONNECT_FUNC, kestu::bsonNull(), closed.callback());
    ASSERT_TRUE(closed.waitFor(1));
    const CallbackLog::Call call = closed.calls()[0];
    EXPECT_TRUE(call.result.isEmpty());
    EXPECT_TRUE(call.error.isEmpty());
    EXPECT_FALSE(call.flag);
    ASSERT_TRUE(pending.waitFor(1));
    EXPECT_EQ(errorCode(pending.calls()[0].error), kestu::RQError::ConnectionClosed);
    EXPECT_TRUE(eventually([&] { return m_server->connectionCount() == 0; }));
    EXPECT_EQ(m_server->lostConnections(), 0) << "a bye is no loss";
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_connected.size(), 1u) << "a local disconnect is no loss";

    // Already closed: delivered at once, on the delivery thread.
    CallbackLog idle;
    m_client->emitSubscribe(DISCONNECT_FUNC, kestu::bsonNull(), idle.callback());
    ASSERT_TRUE(idle.waitFor(1));
    EXPECT_NE(idle.calls()[0].thread, std::this_thread::get_id());
}

// The connect is asked for while the disconnect may still be under way. Both must complete, and
// the new connection must be usable, without the connect waiting for the disconnect's callback.
TEST_F(ConnectedClient, AConnectRightAfterADisconnectMakesANewConnection) {
    CallbackLog closed;
    m_client->emitSubscribe(DISCONNECT_FUNC, kestu::bsonNull(), closed.callback());
    EXPECT_FALSE(m_client->isConnected()) << "no longer connected once the disconnect is asked for";
    CallbackLog again;
    m_client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), again.callback());
    ASSERT_TRUE(closed.waitFor(1));
    ASSERT_TRUE(again.waitFor(1));
    EXPECT_TRUE(again.calls()[0].error.isEmpty());
    EXPECT_TRUE(m_client->isConnected());
    EXPECT_EQ(m_client->request("echo", BSON("n" << 1))["echo"]["n"].Int(), 1);
    // Polled because the server may count the old connection for a moment beside the new one; the
    // count has to settle at one.
    EXPECT_TRUE(eventually([&] { return m_server->connectionCount() == 1; }));
    std::this_thread::sleep_for(50ms);
    // The fixture's first subscription hears neither the end of the old connection nor the start
    // of the new one: its log still holds the success from SetUp.
    EXPECT_EQ(m_connected.size(), 1u);
}

// Covers the calls whose outcome is known at once, where calling back directly would be easiest.
// Callers may hold a lock while they emit, so even these callbacks have to come from the delivery
// thread.
TEST_F(ClientTest, NoCallbackRunsInsideTheCallThatCausedIt) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    CallbackLog log;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    // Not connected: the immediate failures.
    client->emitRequest("echo", BSON("n" << 1), log.callback());
    client->emitSubscribe("echo", BSON("n" << 2), log.callback());
    client->emitSubscribe(DISCONNECT_FUNC, kestu::bsonNull(), log.callback());
    ASSERT_TRUE(log.waitFor(3));
    // The log is read by position, which works because callbacks are delivered in the order of the
    // calls: request, subscription, disconnect.
    EXPECT_EQ(errorCode(log.calls()[0].error), kestu::RQError::ConnectionClosed);
    EXPECT_EQ(errorCode(log.calls()[1].error), kestu::RQError::ConnectionClosed);
    // Connected: the connect of a standing connection, a request and a subscription.
    CallbackLog connected;
    ASSERT_TRUE(connect(*client, connected));
    client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), log.callback());
    client->emitRequest("echo", BSON("n" << 3), log.callback());
    client->emitSubscribe("echo", BSON("n" << 4), log.callback());
    ASSERT_TRUE(log.waitFor(6));
    const std::vector<CallbackLog::Call> calls = log.calls();
    const std::thread::id delivery = calls[0].thread;
    for (const CallbackLog::Call& call : calls) {
        EXPECT_NE(call.thread, std::this_thread::get_id());
        EXPECT_EQ(call.thread, delivery) << "one delivery thread runs every callback";
    }
    // Positions 0 to 2 are the calls made before connecting and 3 is the repeated connect, so the
    // request with n = 3 is at 4 and the subscription with n = 4 at 5.
    EXPECT_EQ(calls[4].result["echo"]["n"].Int(), 3);
    EXPECT_EQ(calls[5].result["echo"]["n"].Int(), 4);
}

// Sends a mix of failing and succeeding requests without waiting in between, then two pushes, and
// expects both kinds of traffic in the order sent.
TEST_F(ClientTest, RepliesAndPushesArriveInOrder) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    std::mutex mutex;
    std::vector<std::string> events;
    client->setNotificationFunc([&](const std::string& name, const bson::BSONObj& body) {
        // The notification function runs on another thread than the polling below, so both take
        // the mutex around the vector.
        const std::lock_guard<std::mutex> lock(mutex);
        events.push_back(name + ":" + body["reason"].String());
    });
    CallbackLog connected;
    ASSERT_TRUE(connect(*client, connected));
    CallbackLog replies;
    for (int n = 0; n < 20; ++n) {
        // Multiples of three fail, which makes 7 errors (0, 3, up to 18) and 13 echoes.
        // Interleaving them shows that errors do not overtake replies or fall behind them.
        client->emitRequest(n % 3 == 0 ? "fail" : "echo", BSON("n" << n), replies.callback());
    }
    ASSERT_TRUE(replies.waitFor(20));
    for (int n = 0; n < 20; ++n) {
        // The n-th call must belong to the n-th request; the echoed n proves it for the successes,
        // and the error code for the failures.
        const CallbackLog::Call call = replies.calls()[static_cast<std::size_t>(n)];
        if (n % 3 == 0) {
            EXPECT_EQ(errorCode(call.error), 7);
            EXPECT_FALSE(call.flag) << "the server's own error";
        } else {
            EXPECT_EQ(call.result["echo"]["n"].Int(), n);
        }
    }
    server->push("kickOut", BSON("reason" << "a"));
    server->push("notifyAlluser", BSON("reason" << "b"));
    EXPECT_TRUE(eventually([&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return events.size() == 2;
    }));
    EXPECT_EQ(events, (std::vector<std::string>{"kickOut:a", "notifyAlluser:b"}));

    long long id = 0;
    // The synchronous form returns the first answer and writes the subscription's id through the
    // reference. The id starts at zero, so a positive value shows that it was set.
    const bson::BSONObj first = client->subscribe("echo", BSON("n" << 9), replies.callback(), id);
    EXPECT_GT(id, 0);
    EXPECT_EQ(first["echo"]["n"].Int(), 9);
}

// A lost connection must fail each request that waits on it, whether it waits through a callback
// or blocks a thread, and must also reach the connect subscription as its second call.
TEST_F(ConnectedClient, PendingRequestsFailOnADrop) {
    CallbackLog pending;
    m_client->emitRequest("silent", BSON("n" << 1), pending.callback());
    m_client->emitRequest("silent", BSON("n" << 2), pending.callback());
    std::future<int> waiting = requestInBackground(*m_client, "silent");
    EXPECT_TRUE(eventually([&] { return m_server->connectionCount() == 1; }));
    // Three requests are out: two emitted here and one from the background thread. Dropping before
    // the server has read them all could catch the background request unsent, and the test would
    // no longer be about pending requests.
    ASSERT_TRUE(eventually([&] { return m_silentHeard == 3; }));
    m_server->dropAll();
    ASSERT_TRUE(pending.waitFor(2));
    for (const CallbackLog::Call& call : pending.calls()) {
        EXPECT_EQ(errorCode(call.error), kestu::RQError::ConnectionClosed);
        EXPECT_TRUE(call.flag);
    }
    EXPECT_EQ(waiting.get(), kestu::RQError::ConnectionClosed);
    ASSERT_TRUE(m_connected.waitFor(2));
}

// The callback form and the blocking form must both give up after the request time-out, and the
// connection must survive it.
TEST_F(ClientTest, RequestsTimeOut) {
    RPCTiming timing = RPCEngine::instance()->timing();
    timing.requestTimeout = 150ms;
    // The engine is one shared instance, so the short time-out is set before the client is made
    // and its connection opened.
    RPCEngine::instance()->setTiming(timing);
    const std::unique_ptr<sim::RpcServer> server = serve();
    CallbackLog connected;
    const boost::shared_ptr<RPCClient> client = connectedTo(*server, connected);
    ASSERT_TRUE(client->isConnected());
    CallbackLog late;
    // Emitted before the blocking request, so its 150 ms have started earlier and it runs out at
    // about the same time without a second wait.
    client->emitRequest("silent", bson::BSONObj(), late.callback());
    try {
        client->request("silent", bson::BSONObj());
        // Reached only if the request returns; a time-out leaves the try block as a thrown BSON
        // document.
        ADD_FAILURE() << "no time-out";
    } catch (const bson::BSONObj& error) {
        EXPECT_EQ(errorCode(error), kestu::RQError::RequestTimedOut);
        EXPECT_EQ(errorText(error), "请求超时");
    }
    ASSERT_TRUE(late.waitFor(1));
    EXPECT_EQ(errorCode(late.calls()[0].error), kestu::RQError::RequestTimedOut);
    EXPECT_TRUE(client->isConnected()) << "a time-out is no loss";
}

// A callback may itself make a blocking request. The reply then has to reach the waiting call
// without passing through the delivery thread, because that thread is the one that is blocked.
TEST_F(ClientTest, ASyncRequestFromTheDeliveryThreadGetsItsReply) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    std::promise<int> echoed;
    CallbackLog connected;
    client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), connected.callback([&](const CallbackLog::Call&) {
        echoed.set_value(client->request("echo", BSON("n" << 5))["echo"]["n"].Int());
    }));
    std::future<int> answer = echoed.get_future();
    // The limit turns a request stuck on its own thread into a failed assertion instead of an
    // endless wait for the answer.
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(answer.get(), 5);
}

// The owner may drop the client inside one of its own callbacks. Callbacks already queued behind
// that one must then be discarded, both for replies and for connect results.
TEST_F(ClientTest, AClientEndedFromItsDeliveryThreadRunsNoLaterCallback) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    struct Case {
        const char* name;
        bool fromConnect;
    };
    for (const Case& c : {Case{"in a reply", false}, Case{"in the connect callback", true}}) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
        std::atomic<bool> ended{false};
        std::atomic<int> afterEnd{0};
        std::promise<void> done;
        // The client ends only once this thread has stopped using it.
        std::promise<void> emitted;
        const std::shared_future<void> go = emitted.get_future().share();
        // The first call releases the test's reference to the client and marks the end; a call
        // after that is counted as an error. Each call waits for go first, since resetting the
        // pointer while the main thread still emits through it would be a data race.
        const auto onCall = [&](const CallbackLog::Call&) {
            go.wait();
            if (ended) {
                ++afterEnd;
                return;
            }
            client.reset();
            ended = true;
            done.set_value();
        };
        CallbackLog log;
        CallbackLog connected;
        if (c.fromConnect) {
            // Two subscriptions expect the same success. The callback of whichever is served first
            // ends the client, so the other result must be dropped.
            client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), log.callback(onCall));
            client->emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), log.callback(onCall));
        } else {
            ASSERT_TRUE(connect(*client, connected));
            // Fifty requests make it likely that further replies are already queued when the first
            // one ends the client.
            for (int n = 0; n < 50; ++n) {
                client->emitRequest("echo", BSON("n" << n), log.callback(onCall));
            }
        }
        // From here on the main thread leaves the client alone, and the callback may destroy it.
        emitted.set_value();
        ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
        // Time for a leftover callback to run and be counted; without it the check could pass too
        // early.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(afterEnd, 0);
        EXPECT_TRUE(eventually([&] { return server->connectionCount() == 0; }));
    }
}

// Retiring treats the two kinds of waiting differently: a blocked thread must be released with an
// error, while a callback is simply never made.
TEST_F(ConnectedClient, RetireEndsTheClientAndFailsWhatWaits) {
    CallbackLog pending;
    m_client->emitRequest("silent", bson::BSONObj(), pending.callback());
    std::future<int> waiting = requestInBackground(*m_client, "silent");
    // Both requests, the emitted one and the blocking one, must have reached the server, so that
    // retire finds them pending.
    ASSERT_TRUE(eventually([&] { return m_silentHeard == 2; }));
    m_client->retire();
    EXPECT_EQ(waiting.get(), kestu::RQError::ConnectionClosed);
    EXPECT_FALSE(m_client->isConnected());
    EXPECT_THROW(m_client->request("echo", bson::BSONObj()), bson::BSONObj);
    // Emitting on a retired client and retiring it a second time are both allowed and have no
    // effect that the log could show.
    m_client->emitRequest("echo", bson::BSONObj(), pending.callback());
    m_client->retire();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pending.size(), 0u) << "a retired client calls nothing back";
    EXPECT_EQ(m_connected.size(), 1u);
    EXPECT_TRUE(eventually([&] { return m_server->connectionCount() == 0; }));
}

// Walks one client through a sequence of addresses. Setting an address changes what remoteAddress
// returns at once, but a connection already open stays on the server it was made to.
TEST_F(ClientTest, AddressesHoldTheirTextAndChangeTheNextConnection) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    const unsigned short closed = closedPort();
    const boost::shared_ptr<RPCClient> client = clientOf("s:127.0.0.1:" + std::to_string(closed));
    EXPECT_EQ(client->remoteAddress(), addressOf(closed));
    CallbackLog failed;
    EXPECT_FALSE(connect(*client, failed));
    EXPECT_EQ(client->remoteAddress(), addressOf(closed));

    // The "a:" prefix here and the "s:" prefix above are both gone when the address is read back.
    client->setAddress("a:127.0.0.1:" + std::to_string(server->port()));
    EXPECT_EQ(client->remoteAddress(), addressOf(server->port()));
    CallbackLog connected;
    ASSERT_TRUE(connect(*client, connected));
    EXPECT_EQ(server->connectionCount(), 1);

    // An address change leaves the connection and retires the subscription.
    client->setAddress(addressOf(closed));
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->remoteAddress(), addressOf(closed));
    // Were the subscription still in force, this loss would be the second call in its log; the
    // count of one below shows that it was retired.
    server->dropAll();
    EXPECT_TRUE(eventually([&] { return !client->isConnected(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(connected.size(), 1u);

    // A malformed address is stored as given and not rejected here. The error comes with the next
    // connect, which has its own text for it.
    client->setAddress("no port");
    EXPECT_EQ(client->remoteAddress(), "no port");
    CallbackLog invalid;
    EXPECT_FALSE(connect(*client, invalid));
    EXPECT_EQ(errorText(invalid.calls()[0].error), "服务器地址无效");
}

// The refusal text crosses the wire as GBK bytes and must come out as the client's ConnectFailed
// error, in place of the client's own wording.
TEST_F(ClientTest, TheServersRefusalTextReachesTheCallback) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    server->refuseNext("\xB7\xFE\xCE\xF1\xCD\xA3\xD6\xB9");  // GBK "服务停止"
    CallbackLog refused;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    EXPECT_FALSE(connect(*client, refused));
    EXPECT_EQ(errorCode(refused.calls()[0].error), kestu::RQError::ConnectFailed);
    EXPECT_EQ(errorText(refused.calls()[0].error), "服务停止");
    CallbackLog accepted;
    EXPECT_TRUE(connect(*client, accepted)) << "a refusal is for one connection";
}

TEST_F(ClientTest, AnIdleConnectionIsKeptAliveAndASilentOneIsLost) {
    RPCTiming timing = RPCEngine::instance()->timing();
    // The silence limit leaves room for a loaded machine or a sanitizer build to answer a ping
    // late; the sleep still outlasts it, so only the pings can keep the connection.
    timing.pingAfterIdle = 50ms;
    timing.silenceLimit = 1s;
    RPCEngine::instance()->setTiming(timing);
    sim::RpcServerOptions options;
    // The server gets the same limit because silence is judged at both ends: the client's pings
    // must keep the server content as well, which lostConnections checks.
    options.silenceLimit = 1s;
    const std::unique_ptr<sim::RpcServer> server = serve(options);
    CallbackLog alive;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    ASSERT_TRUE(connect(*client, alive));
    // Half a second longer than the silence limit and without any request, so a connection that
    // sent no pings would be lost by the end.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(alive.size(), 1u);
    EXPECT_EQ(server->lostConnections(), 0);

    // With no bytes to send, this peer gives the welcome and then says nothing more, not even in
    // answer to a ping.
    const RawServer silent("");
    CallbackLog lost;
    const boost::shared_ptr<RPCClient> unanswered = clientOf(addressOf(silent.port()));
    ASSERT_TRUE(connect(*unanswered, lost));
    // The first call is the successful connect and the second is the loss, due after about one
    // second of silence; five seconds leave room for a slow machine.
    ASSERT_TRUE(lost.waitFor(2, 5s));
    EXPECT_EQ(errorCode(lost.calls()[1].error), kestu::RQError::ConnectionClosed);
    EXPECT_TRUE(eventually([&] { return silent.clientClosed(); }));
}

// Each case sends one bad frame after a proper welcome, so the connect succeeds first and the bad
// frame then shows up as a loss. The last part sends a wrong first answer, which is a failed
// connect and not a loss.
TEST_F(ClientTest, ABadFrameFromTheServerClosesTheConnection) {
    std::string invalid = bytesOf(BSON("t" << "ping"));
    // The first four bytes are the document's length, so byte 4 is the type of its first element.
    // 0x42 is no BSON type, while the length stays correct: the frame is read whole and fails in
    // validation.
    invalid[4] = 0x42;
    std::string overLimit(4, '\0');
    // One more than the largest allowed length, sent as a bare prefix with no body behind it. The
    // client has to refuse on the length alone instead of waiting for the rest.
    const std::uint32_t tooLong = static_cast<std::uint32_t>(bson::maxDocumentSize) + 1;
    std::memcpy(overLimit.data(), &tooLong, 4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The smallest BSON document has 5 bytes, a length and a terminator, so a length of 4 is
    // impossible. The deep case puts nested(maxFrameNesting) inside the frame's own document,
    // which makes it one level too many. The welcome is well formed but comes a second time.
    const Case cases[] = {
        {"shorter than 5 bytes", std::string("\x04\0\0\0", 4)},
        {"over the limit", overLimit},
        {"failing validation", invalid},
        {"nested too deep", bytesOf(BSON("t" << "push" << "name" << "p" << "body" << nested(maxFrameNesting)))},
        {"out of place", bytesOf(BSON("t" << "welcome" << "v" << 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawServer peer(c.bytes);
        CallbackLog log;
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(peer.port()));
        ASSERT_TRUE(connect(*client, log));
        ASSERT_TRUE(log.waitFor(2));
        EXPECT_EQ(errorCode(log.calls()[1].error), kestu::RQError::ConnectionClosed);
        EXPECT_TRUE(eventually([&] { return peer.clientClosed(); }));
    }
    // Before the welcome, a bad answer fails the connect.
    const RawServer unwelcoming(bytesOf(BSON("t" << "pong")), false);
    CallbackLog log;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(unwelcoming.port()));
    EXPECT_FALSE(connect(*client, log));
    EXPECT_EQ(errorText(log.calls()[0].error), "服务器应答无效");
}

// The same kinds of bad frame in the other direction, written over a bare socket since the real
// client would not send them. The server must drop that one connection, count it as lost and go on
// serving others.
TEST_F(ClientTest, ABadFrameFromAClientClosesItsConnectionOnly) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    std::string invalid = bytesOf(BSON("t" << "ping"));
    invalid[4] = 0x42;
    Frame hello;
    hello.kind = FrameKind::Hello;
    hello.name = "raw";
    // The first two are lengths without a body: 3, which is below the minimum, and 2147483647, the
    // largest signed 32-bit value. A server that believed the second would wait for, or try to
    // allocate, 2 GB.
    const std::string cases[] = {
        std::string("\x03\0\0\0", 4),
        std::string("\xff\xff\xff\x7f", 4),
        invalid,
        bytesOf(BSON("t" << "req" << "id" << 1LL << "name" << "n" << "body" << nested(maxFrameNesting))),
    };
    long long lost = 0;
    for (const std::string& bad : cases) {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), server->port()});
        // The hello goes first so that the server accepts the connection; the bad frame then meets
        // an established connection and not the handshake.
        boost::asio::write(socket, boost::asio::buffer(encodeFrame(hello) + bad));
        boost::system::error_code error;
        char buffer[256];
        std::size_t read = 0;
        // Reads until the server closes. The total is kept to prove that the welcome arrived
        // before the close.
        while (!error) {
            read += socket.read_some(boost::asio::buffer(buffer), error);
        }
        // Closing a socket that still holds unread input can send a reset instead of an orderly
        // end, so both count as closed.
        EXPECT_TRUE(error == boost::asio::error::eof || error == boost::asio::error::connection_reset) << error.message();
        EXPECT_GT(read, 0u) << "the welcome came first";
        // Compared with the count before this case, so each bad frame has to add exactly one loss.
        EXPECT_TRUE(eventually([&] { return server->lostConnections() == lost + 1; }));
        lost = server->lostConnections();
    }
    CallbackLog log;
    const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
    EXPECT_TRUE(connect(*client, log)) << "the server still serves";
    EXPECT_EQ(client->request("echo", BSON("n" << 1))["echo"]["n"].Int(), 1);
}

}  // namespace
