/*
 * Wraps the RPC client of the trade server and offers blocking, asynchronous and subscribing
 * requests over it. setAddress creates the client and has to come first; until then requests end
 * in a local error. The doRequest and doSubscribe methods put the parameters into an envelope with
 * client id, process id and user, and their callbacks return through onResponse, which passes them
 * on only while the client is running. Pushes arrive in notify and go to a handler found by name
 * and to a general one. m_mutex guards the client pointer, the client record and the handlers, and
 * is released before a callback runs.
 */
#include "dornloginmodule/CServiceClient.h"

#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/RPCParamBuilders.h"

#include <wirro/RPCEngine.h>

#include <records/Constants.h>

#include <recorda/TypeManager.h>

#include <kestu/BsonText.h>
#include <kestu/Charset.h>
#include <kestu/Thread.h>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <functional>

#include <unistd.h>

namespace Dorn_SDK {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

constexpr char clientConfigName[] = "client_dornservice";
constexpr char serviceType[] = "dornservice";
constexpr char certificateFile[] = "../data/server.crt";

bson::BSONObj localError(int code) {
    return kestu::RQError::makeErrorBson(code);
}

// The local error code of a client that cannot take a request (none, or not connected), else 0.
int unavailable(const boost::shared_ptr<wirro::RPCClient>& client) {
    if (!client) {
        return kestu::RQError::NoRpcClient;
    }
    return client->isConnected() ? 0 : kestu::RQError::NotConnected;
}

// The reply of a synchronous call, or the empty document with the error: the local one of the
// code, else the one the call throws.
bson::BSONObj awaited(int failure, bson::BSONObj& error, const std::function<bson::BSONObj()>& call) {
    // The call runs only when failure is 0, so the functions passed in may use the client, and
    // doSubscribe its id, without checking them again.
    if (failure != 0) {
        error = localError(failure);
        return bson::BSONObj();
    }
    try {
        // On success error keeps its old content, so a caller that tells success by it has to pass
        // it in empty.
        return call();
    } catch (const bson::BSONObj& thrown) {
        // Only errors thrown as BSON documents are caught; any other exception reaches the caller.
        error = thrown;
        return bson::BSONObj();
    }
}

// Calls back at once with the local error of the code, if there is one.
bool answeredAtOnce(int failure, const ReplyCallback& callback) {
    if (failure != 0 && callback) {
        callback(bson::BSONObj(), localError(failure), true);
    }
    // True even when the callback is empty and nobody was told, because the caller must not go on
    // to send in that case either.
    return failure != 0;
}

std::string registeredUserName() {
    const CProxyClient* const proxy = getProxyClient();
    return proxy ? proxy->getRegUserName() : std::string();
}

}  // namespace

CServiceClient::CServiceClient() {
    // getClientID answers -1 until setClientID is called.
    m_clientInfo.m_nClientID = -1;
}

CServiceClient::~CServiceClient() {
    // The RPC client calls notify on this object; copies of it elsewhere must not.
    if (const boost::shared_ptr<wirro::RPCClient> client = getClient()) {
        client->retire();
    }
}

void CServiceClient::setClientID(int id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_clientInfo.m_nClientID = id;
}

int CServiceClient::getClientID() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientInfo.m_nClientID;
}

rqservice::CClientInfo CServiceClient::getClientInfo() {
    // Fetched before m_mutex is taken, because the session locks its own mutex for it; the two
    // locks are never held together here.
    const std::string user = registeredUserName();
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A name once filled in stays, even when another user registers later; an empty one is tried
    // again at the next call.
    if (m_clientInfo.m_strUserName.empty()) {
        m_clientInfo.m_strUserName = user;
    }
    return m_clientInfo;
}

// Creates a new RPC client for the address and puts it in the place of the former one. Service
// type and certificate file are set last, so they hold whichever configuration was taken.
void CServiceClient::setAddress(const std::string& address) {
    wirro::RPCEngine* const engine = kestu::CSingletonT<wirro::RPCEngine>::instance();
    const wirro::RPCConfig engineConfig = engine->config();
    wirro::RPCClientConfig config;
    config.serverAddress = address;
    const auto named = engineConfig.clients.find(clientConfigName);
    if (named != engineConfig.clients.end()) {
        // The configured record replaces the whole default one, address included, so the argument
        // counts only when the engine has no entry of this name.
        config = named->second;
    }
    config.serviceType = serviceType;
    config.certificateFile = certificateFile;
    const boost::shared_ptr<wirro::RPCClient> client = engine->createClientByConfig("tradeserver", config);
    // Set before the client is published, so that whoever gets it from getClient finds its pushes
    // already wired. The binding holds a bare this, which is why the destructor retires the
    // client.
    client->setNotificationFunc(boost::bind(&CServiceClient::notify, this, _1, _2));
    // Declared outside the locked block, so that the old client is released after the unlock; if
    // this was its last owner, its destructor does not run under m_mutex.
    boost::shared_ptr<wirro::RPCClient> previous;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        previous.swap(m_pRPCClient);
        m_pRPCClient = client;
    }
}

void CServiceClient::reSetAddress(const std::string& address) {
    setAddress(address);
}

void CServiceClient::start() {
    m_bRunning = true;
}

void CServiceClient::stop() {
    m_bRunning = false;
}

bool CServiceClient::isConnected() const {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    return client && client->isConnected();
}

// Hands out a shared copy, which keeps the client alive for the length of a caller's work even if
// setAddress replaces it meanwhile.
boost::shared_ptr<wirro::RPCClient> CServiceClient::getClient() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pRPCClient;
}

// On a standing connection the callback runs before this returns, so the caller must not hold a
// lock that the callback takes.
void CServiceClient::doConnect(const ReplyCallback& callback) {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    if (!client) {
        return;
    }
    if (client->isConnected()) {
        if (callback) {
            callback(bson::BSONObj(), bson::BSONObj(), false);
        }
        return;
    }
    // The callback goes to the client directly and not through relayTo, so the outcome of a
    // connect is heard even while m_bRunning is false.
    client->emitSubscribe(wirro::CONNECT_FUNC, kestu::bsonNull(), callback);
}

void CServiceClient::doDisconnect(const ReplyCallback& callback) {
    if (const boost::shared_ptr<wirro::RPCClient> client = getClient()) {
        client->emitSubscribe(wirro::DISCONNECT_FUNC, kestu::bsonNull(), callback);
    }
}

// Client id and user are read at each call, so an envelope carries the values of the moment of
// sending.
bson::BSONObj CServiceClient::envelopeOf(const char* function, const bson::BSONObj& param) const {
    return composeParam(getClientID(), currentProcessId(), registeredUserName(), function, param);
}

// m_bRunning is tested when the reply arrives, not when the request is sent: a stop in between
// silences the reply. The binding holds a bare this.
ReplyCallback CServiceClient::relayTo(const ReplyCallback& callback) {
    return boost::bind(&CServiceClient::onResponse, this, _1, _2, _3, callback);
}

bson::BSONObj CServiceClient::doRequest(const std::string& service, const char* function, const bson::BSONObj& param,
                                        bson::BSONObj& error, unsigned char priority) {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    return awaited(unavailable(client), error, [&] { return client->request(service, envelopeOf(function, param), priority); });
}

void CServiceClient::doRequestAsync(const std::string& service, const char* function, const bson::BSONObj& param,
                                    const ReplyCallback& callback, unsigned char priority) {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    // An unavailable client is answered past onResponse, so the caller hears of the error even
    // while the service client is stopped.
    if (!answeredAtOnce(unavailable(client), callback)) {
        client->emitRequest(service, envelopeOf(function, param), relayTo(callback), priority);
    }
}

bson::BSONObj CServiceClient::doSubscribe(const std::string& service, const char* function, const bson::BSONObj& param,
                                          bson::BSONObj& error, const ReplyCallback& callback, long long* id) {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    // A null id is turned into a local error up front, because the call writes through it.
    return awaited(id ? unavailable(client) : kestu::RQError::NoRpcClient, error,
                   [&] { return client->subscribe(service, envelopeOf(function, param), relayTo(callback), *id); });
}

long long CServiceClient::doSubscribeAsync(const std::string& service, const char* function, const bson::BSONObj& param,
                                           const ReplyCallback& callback) {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    if (answeredAtOnce(unavailable(client), callback)) {
        // Stands for no subscription; a callback, if given, has already had the error by now.
        return -1;
    }
    return client->emitSubscribe(service, envelopeOf(function, param), relayTo(callback));
}

// Reports failure by throwing an error document, where doRequest fills in an error argument. It
// tests only that a client exists, not that it is connected; without a builder the default package
// is sent.
bson::BSONObj CServiceClient::_request(std::string name, boost::shared_ptr<wirro::IRPCParamBuilder> builder,
                                       unsigned char priority) {
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    if (!client) {
        throw localError(kestu::RQError::NoRpcClient);
    }
    return client->requestByAlloc(name, builder ? builder->getAlloc() : wirro::NetPackageAlloc::defaultInstance(),
                                  priority);
}

void CServiceClient::onResponse(bson::BSONObj result, bson::BSONObj error, bool flag, ReplyCallback callback) {
    // A reply that comes after stop is dropped without a word to the caller.
    if (callback && m_bRunning) {
        callback(result, error, flag);
    }
}

void CServiceClient::addPushFunction(std::string name, const PushHandler& handler) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A second handler for the same name replaces the first.
    m_mapPushFunc[name] = handler;
}

void CServiceClient::setNotificationFunc(const NotificationHandler& handler) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_fnNotification = handler;
}

// Both handlers are copied under the lock and called after it, so a handler may itself register
// others or send requests without a deadlock. One that is replaced during the call may therefore
// still run once more.
void CServiceClient::notify(std::string name, bson::BSONObj document) {
    if (!m_bRunning) {
        return;
    }
    PushHandler handler;
    NotificationHandler notification;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_mapPushFunc.find(name);
        if (found != m_mapPushFunc.end()) {
            handler = found->second;
        }
        notification = m_fnNotification;
    }
    if (handler) {
        handler(document);
    }
    // Runs after the handler of the name, and also for pushes that have none.
    if (notification) {
        notification(name, document);
    }
}

void CServiceClient::onClientRegisterd(bson::BSONObj, bson::BSONObj, bool) {}

void CServiceClient::onRequestServiceAddr(std::string address, bson::BSONObj error, ReplyCallback callback) {
    // Without a new address it waits a little, blocking this thread, and then connects with the
    // address the client already has.
    if (!error.isEmpty()) {
        kestu::sleep(0.2);
        doConnect(callback);
        return;
    }
    if (const boost::shared_ptr<wirro::RPCClient> client = getClient()) {
        // Changes the existing client; the setAddress of this class would create a new one
        // instead.
        client->setAddress(address);
        client->emitSubscribe(wirro::CONNECT_FUNC, kestu::bsonNull(), callback);
    }
}

// Sends a request without parameters and waits for the reply. A failure gives an empty optional,
// with the error document in requestError if the caller passed one; an error inside the reply is
// left to the caller to read.
std::optional<bson::BSONObj> CServiceClient::queryTradeService(const char* function, bson::BSONObj* requestError,
                                                               unsigned char priority) {
    std::optional<bson::BSONObj> reply;
    // _request would throw for a missing client as well, but with NoRpcClient; the test here makes
    // it NotConnected.
    if (!getClient()) {
        if (requestError) {
            *requestError = localError(kestu::RQError::NotConnected);
        }
        return reply;
    }
    const auto builder = boost::make_shared<RPCLCLoginParamBuilder>();
    builder->setFunction(function);
    // The parameter document stays empty, but is closed before the package around it is finished.
    builder->param()->done();
    builder->finish();
    try {
        reply = _request(function, builder, priority);
    } catch (const bson::BSONObj& thrown) {
        if (requestError) {
            *requestError = thrown;
        }
    }
    return reply;
}

void CServiceClient::getUserInfo(kestu::RQError& error, boost::shared_ptr<rqservice::IData>& data,
                                 bson::BSONObj* requestError, unsigned char priority) {
    // When the request itself fails, error and data keep their old values and only requestError
    // tells of it.
    if (const std::optional<bson::BSONObj> reply = queryTradeService("getUserInfo", requestError, priority)) {
        readUserInfoReply(*reply, error, data);
    }
}

void CServiceClient::queryGlobalFeaturePermissionInfo(boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo>& info,
                                                      bson::BSONObj* requestError, unsigned char priority) {
    // Here too a failed request leaves info as it was.
    if (const std::optional<bson::BSONObj> reply =
            queryTradeService("queryGlobalFeaturePermissionInfo", requestError, priority)) {
        readGlobalFeaturePermissionReply(*reply, info);
    }
}

// The reply bypasses onResponse, so the handler hears the outcome even while the service client is
// stopped. Without a connection the handler is called before this returns.
void CServiceClient::updateDornUserPassword_async(std::string user, std::string oldPass, std::string newPass,
                                                  const boost::function<void(bool, std::string)>& handler,
                                                  unsigned char priority) {
    // The relay owns the copy, so that a reply that never comes, or a client that ends, frees it.
    using Handler = boost::function<void(bool, std::string)>;
    const boost::shared_ptr<Handler> copy = handler ? boost::make_shared<Handler>(handler) : boost::shared_ptr<Handler>();
    const boost::shared_ptr<wirro::RPCClient> client = getClient();
    if (!client || !client->isConnected()) {
        on_updateDornUserPassword(bson::BSONObj(), localError(kestu::RQError::NotConnected), true, copy.get());
        return;
    }
    const auto builder = boost::make_shared<RPCTradeParamBuilder>();
    builder->setFunction("updateDornUserPassword");
    bson::BSONObjBuilder* const param = builder->param();
    param->append("user", user);
    param->append("oldPass", oldPass);
    param->append("newPass", newPass);
    param->done();
    builder->finish();
    wirro::RPCEngine::instance()->trafficWatch()->watch("updateDornUserPassword", builder->getObj().objsize());
    // The function owns copy and lends the bare pointer to on_updateDornUserPassword for the
    // length of the call only.
    client->emitRequestByAlloc(
        "updateDornUserPassword", builder->getAlloc(),
        [this, copy](const bson::BSONObj& result, const bson::BSONObj& error, const bool& flag) {
            on_updateDornUserPassword(result, error, flag, copy.get());
        },
        priority);
}

// handler must point to a boost::function<void(bool, std::string)>, since the cast below cannot
// check it; null is allowed. Success needs both an empty error argument and an "error" document in
// the reply that reads as success.
void CServiceClient::on_updateDornUserPassword(bson::BSONObj result, bson::BSONObj error, bool, void* handler) {
    bool ok = false;
    std::string text;
    // An empty BSON document takes 5 bytes, a 4-byte length and the closing zero, so anything
    // longer carries an error.
    if (error.objsize() <= 5) {
        // An "error" that is no document says nothing of success.
        const bson::BSONElement answer = result.getField("error");
        if (answer.type() == mongo::Object) {
            kestu::RQError outcome;
            outcome.bsonValueFromObj(answer.embeddedObject());
            ok = outcome.isSuccess();
            if (!ok) {
                text = outcome.errorMsg();
            }
        }
    } else {
        text = kestu::bsonToString(error);
    }
    // Done once for both sources of the text, the reply's message and the error document.
    kestu::safeGbk2Utf8(text);
    const auto* const callback = static_cast<const boost::function<void(bool, std::string)>*>(handler);
    // The pointer may be null and the function behind it empty; calling either would fail.
    if (callback && *callback) {
        (*callback)(ok, text);
    }
    wirro::RPCEngine::instance()->trafficWatch()->watch("on_updateDornUserPassword", result.objsize());
}

bson::BSONObj genRegisterClientParam(int clientId, std::string processId, std::string user) {
    bson::BSONObjBuilder builder;
    setGeneralInfo(builder, clientId, std::move(processId), std::move(user));
    return builder.obj();
}

// Builds the envelope in the order client_id, process_id, user, function, param, with the caller's
// document nested as the last field.
bson::BSONObj composeParam(int clientId, std::string processId, std::string user, const char* function,
                           const bson::BSONObj& param) {
    // 512 is only the starting size of the buffer; it grows for larger parameters.
    bson::BSONObjBuilder builder(512);
    setGeneralInfo(builder, clientId, std::move(processId), std::move(user));
    // A null name becomes an empty text, because append reads a C string up to its closing zero.
    builder.append("function", function ? function : "");
    builder.append("param", param);
    return builder.obj();
}

// Leaves the builder open, so that composeParam can add its own fields after these; both kinds of
// document thus share the same names.
void setGeneralInfo(bson::BSONObjBuilder& builder, int clientId, std::string processId, std::string user) {
    builder.append("client_id", clientId);
    builder.append("process_id", processId);
    builder.append("user", user);
}

std::string currentProcessId() {
    // The id goes out as decimal text, for example 4321 as "4321".
    return std::to_string(getpid());
}

// Each output is written only when its field has a fitting type, so the caller should preset both.
// An error and a record may come in the same reply, as the two fields are read independently.
void readUserInfoReply(const bson::BSONObj& reply, kestu::RQError& error, boost::shared_ptr<rqservice::IData>& data) {
    const bson::BSONElement answer = reply.getField("error");
    if (answer.type() == mongo::Object) {
        error.bsonValueFromObj(answer.embeddedObject());
    }
    // A "response" that is no document is no record.
    const bson::BSONElement response = reply.getField("response");
    if (response.type() == mongo::Object || response.type() == mongo::Array) {
        data = rqservice::TypeManager::instance()->parse(response.embeddedObject());
    }
}

// There are three outcomes: without "pInfo" the caller's pointer stays as it was, a "pInfo" that
// is no document gives a new default record, and a document fills that record.
void readGlobalFeaturePermissionReply(const bson::BSONObj& reply,
                                      boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo>& info) {
    const bson::BSONElement permissions = reply.getField("pInfo");
    if (permissions.eoo()) {
        return;
    }
    // A new record rather than a change of the old one, so others who share the former record do
    // not see it alter.
    info = boost::make_shared<rqservice::CGlobalFeaturePermissionInfo>();
    if (permissions.type() == mongo::Object) {
        info->bsonValueFromObj(permissions.embeddedObject());
    }
}

}  // namespace Dorn_SDK
