/*
 * Runs the service client against a simulated server and checks what reaches its callbacks and
 * which documents the server logs. The first tests go through the life of a client: no address, an
 * address without a connection, connected, stopped, connected again. The envelope and trade tests
 * use the SDK's own client after setUpSdk and compare the logged bodies with documents built here.
 * The tests of the reply readers and the param builders need no server, since they work on
 * documents alone.
 */
#include "SdkFixture.h"

#include "dornloginmodule/RPCParamBuilders.h"

#include <records/Constants.h>
#include <tallbook/regist.h>

#include <kestu/BsonText.h>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include <unistd.h>

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;
using wirro::testing::CallbackLog;
using wirro::testing::errorCode;

class ServiceClient : public SdkTest {
protected:
    // A service client of its own, running, at the server's address, connected.
    std::unique_ptr<CServiceClient> connected(const std::string& address = std::string()) {
        auto service = std::make_unique<CServiceClient>();
        // The address has to be set before doConnect. Without one there is no RPC client and the
        // connect callback never comes, as the first test checks, so the wait below would fail.
        service->setClientID(12);
        service->setAddress(address.empty() ? m_server->address() : address);
        service->start();
        service->doConnect(m_connected.callback());
        EXPECT_TRUE(m_connected.waitFor(m_connected.size() + 1));
        return service;
    }

    // Collects the answers of all connects a test makes. A test that used connected() therefore
    // waits for 2 when it connects again.
    CallbackLog m_connected;
};

// Runs the same calls in two states of one client. The setAddress at the end of the first round
// moves it from the first state to the second, so the order of the stages matters.
TEST_F(ServiceClient, AnswersAtOnceWithoutAClientOrAConnection) {
    CServiceClient service;
    EXPECT_EQ(service.getClientID(), -1);
    EXPECT_FALSE(service.isConnected());
    EXPECT_FALSE(service.getClient());
    struct Stage {
        const char* name;
        int code;
    };
    for (const Stage& stage : {Stage{"before an address", kestu::RQError::NoRpcClient},
                               Stage{"while not connected", kestu::RQError::NotConnected}}) {
        SCOPED_TRACE(stage.name);
        CallbackLog log;
        service.doRequestAsync(rqservice::RQSERVICE_CMD_PROXY_MANAGER, "login", bson::BSONObj(), log.callback(), 0);
        // The size is asserted because the following lines index the first call. The reply runs
        // inside doRequestAsync, on the caller's thread, so a caller must be ready for its
        // callback before the call returns.
        ASSERT_EQ(log.size(), 1u) << "before the call returns";
        EXPECT_EQ(log.calls()[0].thread, std::this_thread::get_id());
        EXPECT_TRUE(log.calls()[0].result.isEmpty());
        EXPECT_EQ(errorCode(log.calls()[0].error), stage.code);
        EXPECT_TRUE(log.calls()[0].flag);
        // A refused subscription gives -1 as its id and reports the error through the callback,
        // which makes it the second entry of the log.
        EXPECT_EQ(service.doSubscribeAsync("proxy", "x", bson::BSONObj(), log.callback()), -1);
        EXPECT_EQ(errorCode(log.calls()[1].error), stage.code);
        bson::BSONObj error;
        EXPECT_TRUE(service.doRequest("proxy", "x", bson::BSONObj(), error, 0).isEmpty());
        EXPECT_EQ(errorCode(error), stage.code);
        long long id = 0;
        // The blocking calls report through the error argument. The callback passed here stays
        // silent, which the count of 2 further down confirms.
        EXPECT_TRUE(service.doSubscribe("proxy", "x", bson::BSONObj(), error, log.callback(), &id).isEmpty());
        EXPECT_EQ(errorCode(error), stage.code);
        // An empty callback is never called, and the connect of no client never answers.
        service.doRequestAsync("proxy", "x", bson::BSONObj(), ReplyCallback(), 0);
        service.doSubscribeAsync("proxy", "x", bson::BSONObj(), ReplyCallback());
        // Connect and disconnect stay silent only while there is no client. With an address set
        // they would have one to work with, so the second round leaves them out.
        if (stage.code == kestu::RQError::NoRpcClient) {
            service.doConnect(log.callback());
            service.doDisconnect(log.callback());
        }
        // One entry from doRequestAsync and one from doSubscribeAsync; every other call since then
        // added nothing.
        EXPECT_EQ(log.size(), 2u);
        CallbackLog password;
        // This callback takes a flag and a text, not two documents. Both are packed into the error
        // document of a CallbackLog entry so that the usual log can hold them.
        service.updateDornUserPassword_async("alice", "a", "b", [&](bool ok, std::string text) {
            password.callback()(bson::BSONObj(), BSON("ok" << ok << "text" << text), false);
        }, 0);
        ASSERT_EQ(password.size(), 1u);
        EXPECT_FALSE(password.calls()[0].error["ok"].Bool());
        EXPECT_NE(password.calls()[0].error["text"].String().find("200000"), std::string::npos);
        // An address alone creates the client, and nothing here connects to it. From now on the
        // expected code is NotConnected instead of NoRpcClient.
        service.setAddress("127.0.0.1:1");
    }
    bson::BSONObj requestError;
    kestu::RQError error;
    boost::shared_ptr<rqservice::IData> data;
    CServiceClient none;
    // This client has no address either, yet getUserInfo reports NotConnected where doRequest
    // reports NoRpcClient.
    none.getUserInfo(error, data, &requestError, 0);
    EXPECT_EQ(errorCode(requestError), kestu::RQError::NotConnected);
    // The request error is optional: with a null pointer the call still returns and leaves the
    // data empty.
    none.getUserInfo(error, data, nullptr, 0);
    EXPECT_FALSE(data);
}

// The client is connected, so the NoRpcClient code can only come from the null id pointer. Callers
// can't tell the two causes apart by the code.
TEST_F(ServiceClient, ANullIdIsRefusedEvenWhenConnected) {
    const std::unique_ptr<CServiceClient> service = connected();
    bson::BSONObj error;
    EXPECT_TRUE(service->doSubscribe("proxy", "stationMessage", bson::BSONObj(), error, ReplyCallback(), nullptr).isEmpty());
    EXPECT_EQ(errorCode(error), kestu::RQError::NoRpcClient);
    // While connected, doConnect answers at once on the calling thread.
    CallbackLog log;
    service->doConnect(log.callback());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log.calls()[0].error.isEmpty());
    EXPECT_FALSE(log.calls()[0].flag);
}

// Sends one request by hand and one through refreshPin, to show that both ways build the same
// envelope around their parameters.
TEST_F(ServiceClient, TheEnvelopeCarriesItsFieldsInOrder) {
    setUpSdk();
    CServiceClient* const service = sdk().getServiceClient();
    service->doConnect(m_connected.callback());
    ASSERT_TRUE(m_connected.waitFor(1));
    bson::BSONObj error;
    service->doRequest(rqservice::RQSERVICE_CMD_PROXY_MANAGER, "stationMessage", bson::BSONObj(), error, 0);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(refreshPin());
    for (const char* function : {"stationMessage", "getIdentifyingCode"}) {
        SCOPED_TRACE(function);
        const bson::BSONObj body = lastBody(*m_server, function);
        // BSON keeps the order of its fields, so comparing the names as a list checks the order as
        // well as the set.
        EXPECT_EQ(fieldNames(body), (std::vector<std::string>{"client_id", "process_id", "user", "function", "param"}));
        EXPECT_EQ(body["client_id"].type(), mongo::NumberInt);
        EXPECT_EQ(body["client_id"].Int(), 12);
        // The process id travels as decimal text, while client_id is a 32-bit number.
        EXPECT_EQ(body["process_id"].String(), std::to_string(getpid()));
        EXPECT_EQ(body["user"].String(), "");
        EXPECT_EQ(body["function"].String(), function);
        EXPECT_EQ(body["param"].type(), mongo::Object);
    }
    // Empty parameters are sent as an empty document and not left out, so the server can read
    // "param" in either case.
    EXPECT_TRUE(lastBody(*m_server, "stationMessage")["param"].Obj().isEmpty()) << "also when empty";
    EXPECT_EQ(lastBody(*m_server, "getIdentifyingCode")["param"].Obj().toString(), BSON("client_id" << 12).toString());
    EXPECT_EQ(genRegisterClientParam(12, "7", "u").toString(),
              BSON("client_id" << 12 << "process_id" << "7" << "user" << "u").toString());
}

// After stop, the client still talks to the server but hands on fewer results. The test first
// shows that replies and pushes arrive, then stops the client and repeats both.
TEST_F(ServiceClient, AfterStopRepliesAndPushesAreDroppedButConnectEventsAndThePasswordReplyArrive) {
    const std::unique_ptr<CServiceClient> service = connected();
    std::mutex mutex;
    std::vector<std::string> pushes;
    const auto record = [&](const std::string& what) {
        const std::lock_guard<std::mutex> lock(mutex);
        pushes.push_back(what);
    };
    // A second handler for the same name replaces the first: "first handler" is missing from the
    // expected list. The empty handler for "notifyAlluser" is accepted and doesn't keep that push
    // from the general function.
    service->addPushFunction("kickOut", [&](bson::BSONObj) { record("first handler"); });
    service->addPushFunction("kickOut", [&](bson::BSONObj push) { record("kickOut " + push["reason"].String()); });
    service->addPushFunction("notifyAlluser", PushHandler());
    service->setNotificationFunc([&](std::string name, bson::BSONObj) { record("all " + name); });
    m_server->push("kickOut", BSON("reason" << "r"));
    m_server->push("pushStopUseLevel2", BSON("reason" << "l2"));
    m_server->push("notifyAlluser", BSON("action" << 3));
    // Three pushes give four records: one from the "kickOut" handler and one from the general
    // function for each push. For one push the named handler runs first.
    EXPECT_TRUE(wirro::testing::eventually([&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return pushes.size() == 4;
    }));
    EXPECT_EQ(pushes, (std::vector<std::string>{"kickOut r", "all kickOut", "all pushStopUseLevel2", "all notifyAlluser"}));

    CallbackLog replies;
    service->doRequestAsync("proxy", "stationMessage", bson::BSONObj(), replies.callback(), 0);
    // A reply before the stop proves that the request itself works, so its absence afterwards is
    // due to stop.
    ASSERT_TRUE(replies.waitFor(1));
    service->stop();
    service->doRequestAsync("proxy", "stationMessage", bson::BSONObj(), replies.callback(), 0);
    m_server->push("kickOut", BSON("reason" << "late"));
    std::atomic<bool> changed{false};
    // The flag takes the value of ok, so a refused password change would let the wait below run
    // out.
    service->updateDornUserPassword_async("alice", sha1Hex("secret"), sha1Hex("later"),
                                          [&](bool ok, std::string) { changed = ok; }, 0);
    EXPECT_TRUE(wirro::testing::eventually([&] { return changed.load(); }));
    CallbackLog closed;
    service->doDisconnect(closed.callback());
    EXPECT_TRUE(closed.waitFor(1));
    service->doConnect(m_connected.callback());
    EXPECT_TRUE(m_connected.waitFor(2));
    // The counts are compared only now. The password reply, the disconnect and the new connect
    // have all come since, which gave a late reply or push time to show up.
    EXPECT_EQ(replies.size(), 1u);
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(pushes.size(), 4u);
}

TEST_F(ServiceClient, TheTradeServiceDocuments) {
    setUpSdk();
    CServiceClient* const service = sdk().getServiceClient();
    service->doConnect(m_connected.callback());
    ASSERT_TRUE(m_connected.waitFor(1));
    // The traffic counters belong to one instance for the whole process and may hold entries of
    // other tests, so only the difference between two readings is checked.
    const wirro::CTrafficWatch::Entry before = wirro::RPCEngine::instance()->trafficWatch()->entry("updateDornUserPassword");
    sdk().changeUsePwd("alice", sha1Hex("secret"), sha1Hex("fresh"));
    ASSERT_TRUE(m_host.waitForPasswords(1));
    const bson::BSONObj password = lastBody(*m_server, "updateDornUserPassword");
    // The trade service wraps the usual envelope in "func" and "params". For the password change
    // the process id is the text "0", while getUserInfo below sends the real one.
    const bson::BSONObj expected =
        BSON("func" << "future_trade" << "params"
                    << BSON("function" << "updateDornUserPassword" << "client_id" << 12 << "process_id" << "0" << "user"
                                       << "" << "param"
                                       << BSON("user" << "alice" << "oldPass" << sha1Hex("secret") << "newPass"
                                                      << sha1Hex("fresh"))));
    EXPECT_EQ(password.toString(), expected.toString());
    const wirro::CTrafficWatch::Entry after = wirro::RPCEngine::instance()->trafficWatch()->entry("updateDornUserPassword");
    EXPECT_EQ(after.count, before.count + 1);
    // The bytes counted are the size of the whole wrapped request, without the reply.
    EXPECT_EQ(after.bytes - before.bytes, password.objsize());

    kestu::RQError error;
    boost::shared_ptr<rqservice::IData> data;
    bson::BSONObj requestError;
    service->getUserInfo(error, data, &requestError, 0);
    EXPECT_TRUE(requestError.isEmpty());
    EXPECT_TRUE(error.isSuccess());
    // The data comes back as a pointer to the base record. The cast gives null for any other
    // record, so the assert has to come before the member is read.
    const auto info = boost::dynamic_pointer_cast<rqservice::CGetUserInfoResp>(data);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_mapPermission.at("m_nLoginLCClient"), 1);
    const bson::BSONObj userInfo = lastBody(*m_server, "getUserInfo");
    EXPECT_EQ(userInfo.toString(), BSON("func" << "future_trade" << "params"
                                               << BSON("function" << "getUserInfo" << "client_id" << 12 << "process_id"
                                                                  << std::to_string(getpid()) << "user" << "" << "param"
                                                                  << bson::BSONObj()))
                                       .toString());

    boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo> global;
    service->queryGlobalFeaturePermissionInfo(global, &requestError, 0);
    ASSERT_TRUE(global);
    EXPECT_EQ(global->m_nLoginLCClient, 1);

    m_server->scriptError("getUserInfo", BSON("code" << 3));
    // The record of the first call is dropped first. Otherwise the last check could find that one
    // instead of showing that an error brings no record.
    data.reset();
    service->getUserInfo(error, data, &requestError, 0);
    EXPECT_EQ(errorCode(requestError), 3);
    EXPECT_FALSE(data);
}

// Replies are read leniently: each part is taken if it has the expected form and is otherwise
// passed over without an error.
TEST(TradeReplies, AreReadByWhatTheyHold) {
    rqservice::regist_Structs();
    rqservice::regist_ClientTraderCommon();
    rqservice::CGetUserInfoResp record;
    record.m_mapPermission = {{"m_nLoginLCClient", 0}};
    struct UserCase {
        const char* name;
        bson::BSONObj reply;
        int code;
        bool record;
    };
    // Error and record are read independently, so the first reply yields both code 5 and a record.
    // The four others give code 0 and no record, so a code of 0 alone doesn't prove that a record
    // came.
    const UserCase users[] = {
        {"an error and a record", BSON("error" << BSON("code" << 5) << "response" << record.toBsonWithBson()), 5, true},
        {"nothing", bson::BSONObj(), 0, false},
        {"an error that is no document", BSON("error" << 5), 0, false},
        {"a response that is no document", BSON("response" << "text"), 0, false},
        {"a response without a type mark", BSON("response" << BSON("x" << 1)), 0, false},
    };
    for (const UserCase& c : users) {
        SCOPED_TRACE(c.name);
        kestu::RQError error;
        boost::shared_ptr<rqservice::IData> data;
        readUserInfoReply(c.reply, error, data);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(static_cast<bool>(boost::dynamic_pointer_cast<rqservice::CGetUserInfoResp>(data)), c.record);
    }
    struct GlobalCase {
        const char* name;
        bson::BSONObj reply;
        int flag;  // -1: the info stays as it was
    };
    // A document gives a new info with its flag, and a "pInfo" of another type gives a new info
    // with flag 0. Without "pInfo" the caller's info is not touched.
    const GlobalCase globals[] = {
        {"a document", BSON("pInfo" << BSON("m_nLoginLCClient" << 1)), 1},
        {"a number", BSON("pInfo" << 7), 0},
        {"none", BSON("error" << BSON("code" << 0)), -1},
    };
    for (const GlobalCase& c : globals) {
        SCOPED_TRACE(c.name);
        const auto before = boost::make_shared<rqservice::CGlobalFeaturePermissionInfo>();
        // No case expects 9 from a reply, so finding it afterwards means the info was left alone.
        before->m_nLoginLCClient = 9;
        boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo> info = before;
        readGlobalFeaturePermissionReply(c.reply, info);
        EXPECT_EQ(info->m_nLoginLCClient, c.flag < 0 ? 9 : c.flag);
        // The pointer comparison shows that a reply with "pInfo" puts a new object in place and
        // doesn't write into the caller's old one.
        EXPECT_EQ(info == before, c.flag < 0);
    }
}

// Both builders must give the same document. Without a service client it lacks client_id,
// process_id and user, which the sent envelopes carry.
TEST(TradeBuilders, WithoutAServiceClientParamsHoldTheFunctionOnly) {
    for (const boost::shared_ptr<FutureTradeParamBuilder>& builder :
         {boost::shared_ptr<FutureTradeParamBuilder>(new RPCTradeParamBuilder()),
          boost::shared_ptr<FutureTradeParamBuilder>(new RPCLCLoginParamBuilder())}) {
        // There is no parameter builder until setFunction has run, so appending before it would go
        // through a null pointer.
        EXPECT_EQ(builder->param(), nullptr);
        builder->setFunction("f");
        builder->param()->append("a", 1);
        // The second finish must change nothing. Closing the nested documents twice would show up
        // in the comparison below.
        builder->finish();
        builder->finish();
        EXPECT_EQ(builder->getObj().toString(),
                  BSON("func" << "future_trade" << "params" << BSON("function" << "f" << "param" << BSON("a" << 1)))
                      .toString());
        EXPECT_EQ(builder->getAlloc().document().toString(), builder->getObj().toString());
    }
}

// The configured server stays in the user configuration, while the client takes the address from
// [client_dornservice] without its "a:" prefix. The picture request at the end shows that this
// address is also the one in use.
TEST_F(ServiceClient, AClientDornserviceEntryOverridesTheAddress) {
    setUpSdk("[Global]\nserverIP=127.0.0.1:1\n[client_dornservice]\naddress=a:" + m_server->address() + "\n");
    EXPECT_EQ(sdk().getUserCfg()->m_strCurServer, "127.0.0.1:1");
    EXPECT_EQ(sdk().getServiceClient()->getClient()->remoteAddress(), m_server->address());
    EXPECT_TRUE(refreshPin());
}

}  // namespace
