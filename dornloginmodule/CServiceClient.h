#pragma once
// The RPC link of the login SDK: owns the RPC client, wraps the SDK's requests in the envelope
// {client_id, process_id, user, function, param}, relays replies and server pushes while it
// runs, and answers at once with an error document when there is no client (200004) or no
// connection (200000). Also the calls of the trade service "future_trade". Safe from any thread.

#include <records/CClientInfo.h>
#include <tallbook/records/Records.h>

#include <wirro/RPCClient.h>
#include <wirro/RPCParamBuilder.h>

#include <kestu/RQError.h>

#include <recorda/IData.h>

#include <bsoncompat/bson.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Dorn_SDK {

namespace testing {
struct HandlerAccess;
}

// (result, error, flag): an empty error document means success.
using ReplyCallback = wirro::RPCCallback;
using PushHandler = boost::function<void(bson::BSONObj)>;
using NotificationHandler = boost::function<void(std::string, bson::BSONObj)>;

// The SDK's RPC link and trade-service calls.
class CServiceClient {
public:
    CServiceClient();
    virtual ~CServiceClient();
    CServiceClient(const CServiceClient&) = delete;
    CServiceClient& operator=(const CServiceClient&) = delete;

    void setClientID(int id);
    int getClientID() const;
    // The client info, its user name taken from the session once when it is still empty.
    rqservice::CClientInfo getClientInfo();

    // A new RPC client for the address, unless the engine's configuration has a client
    // "client_dornservice", whose address then counts; the service type is "dornservice" and
    // the server's certificate "../data/server.crt" (taken from the configuration folder).
    void setAddress(const std::string& address);
    void reSetAddress(const std::string& address);

    // Lets replies and pushes through; stop holds them back again.
    void start();
    void stop();

    bool isConnected() const;
    boost::shared_ptr<wirro::RPCClient> getClient() const;

    // Connected: callback(empty, empty, false) at once; otherwise the RPC client's connect
    // event. Without a client nothing happens.
    void doConnect(const ReplyCallback& callback);
    void doDisconnect(const ReplyCallback& callback);

    bson::BSONObj doRequest(const std::string& service, const char* function, const bson::BSONObj& param,
                            bson::BSONObj& error, unsigned char priority);
    void doRequestAsync(const std::string& service, const char* function, const bson::BSONObj& param,
                        const ReplyCallback& callback, unsigned char priority);
    bson::BSONObj doSubscribe(const std::string& service, const char* function, const bson::BSONObj& param,
                              bson::BSONObj& error, const ReplyCallback& callback, long long* id);
    long long doSubscribeAsync(const std::string& service, const char* function, const bson::BSONObj& param,
                               const ReplyCallback& callback);
    // A trade-service request from a parameter builder (the empty package without one); throws
    // the RPC client's error document.
    bson::BSONObj _request(std::string name, boost::shared_ptr<wirro::IRPCParamBuilder> builder,
                           unsigned char priority);

    void addPushFunction(std::string name, const PushHandler& handler);
    void setNotificationFunc(const NotificationHandler& handler);

    // The trade service. getUserInfo and queryGlobalFeaturePermissionInfo wait for the reply;
    // a local or transport error goes to requestError when it is not null.
    void getUserInfo(kestu::RQError& error, boost::shared_ptr<rqservice::IData>& data, bson::BSONObj* requestError,
                     unsigned char priority);
    void queryGlobalFeaturePermissionInfo(boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo>& info,
                                          bson::BSONObj* requestError, unsigned char priority);
    // Both passwords as their SHA-1 hex; the handler hears (ok, UTF-8 text) once.
    void updateDornUserPassword_async(std::string user, std::string oldPass, std::string newPass,
                                      const boost::function<void(bool, std::string)>& handler, unsigned char priority);
    // handler: the heap copy of the password change's handler, or null.
    void on_updateDornUserPassword(bson::BSONObj result, bson::BSONObj error, bool flag, void* handler);

protected:
    void notify(std::string name, bson::BSONObj document);
    void onClientRegisterd(bson::BSONObj result, bson::BSONObj error, bool flag);
    void onRequestServiceAddr(std::string address, bson::BSONObj error, ReplyCallback callback);
    void onResponse(bson::BSONObj result, bson::BSONObj error, bool flag, ReplyCallback callback);

private:
    friend struct testing::HandlerAccess;

    // The envelope of a request with the client id, the process id and the session's user name.
    bson::BSONObj envelopeOf(const char* function, const bson::BSONObj& param) const;
    ReplyCallback relayTo(const ReplyCallback& callback);
    // The reply of a trade-service query without parameters; nothing when it could not be had,
    // the error then in requestError.
    std::optional<bson::BSONObj> queryTradeService(const char* function, bson::BSONObj* requestError,
                                                   unsigned char priority);

    std::atomic<bool> m_bRunning{false};
    mutable std::mutex m_mutex;
    rqservice::CClientInfo m_clientInfo;
    std::map<std::string, PushHandler> m_mapPushFunc;
    NotificationHandler m_fnNotification;
    boost::shared_ptr<wirro::RPCClient> m_pRPCClient;
};

// The envelope's first three fields.
bson::BSONObj genRegisterClientParam(int clientId, std::string processId, std::string user);
// The request envelope, fields in order: client_id, process_id, user, function, param.
bson::BSONObj composeParam(int clientId, std::string processId, std::string user, const char* function,
                           const bson::BSONObj& param);
void setGeneralInfo(bson::BSONObjBuilder& builder, int clientId, std::string processId, std::string user);
// The process id as decimal text.
std::string currentProcessId();

// What the user-information reply holds: its "error" (a document) into error, its "response"
// (a document) as a record into data; what is missing, or of another type, leaves them alone.
void readUserInfoReply(const bson::BSONObj& reply, kestu::RQError& error, boost::shared_ptr<rqservice::IData>& data);
// What the global-permission reply holds: with a "pInfo", a new record, filled when it is a
// document; without one info stays.
void readGlobalFeaturePermissionReply(const bson::BSONObj& reply,
                                      boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo>& info);

}  // namespace Dorn_SDK
