#pragma once
// A client of the RPC library: requests, subscriptions and server pushes over one connection.
//
// Every client has an I/O thread, which never runs user code, and a delivery thread, which runs
// every callback in the order the events arrived. No callback runs inside the call that caused
// it, immediate failures included. Synchronous calls wait on a future, so they may be made from
// the delivery thread; they throw an error document on a time-out, a loss or a closed client.
//
// Error documents are kestu::RQError documents with a GBK text: 200001 a request timed out,
// 200002 the connection is closed or was lost, 200003 a connect failed (its "error" tells why).
// The flag of a callback is true when the answer was made on this side, not by the server.
//
// The connection events go through emitSubscribe:
// - CONNECT_FUNC connects when no connection stands or is being made, and delivers the outcome
//   once: an empty error or an error whose "error" text is not empty. After a success it
//   delivers once more, an error, when the connection is lost (the server closes, an I/O error,
//   a bad frame, no frame for the silence limit). Subscriptions made while a connect is under
//   way join it and each hear its outcome; after a success only the latest one stays armed.
//   A local disconnect, an address change or the client's end retire it without a call.
// - DISCONNECT_FUNC says bye, closes, fails pending requests with 200002 and delivers (empty,
//   empty, false) once closed; at once, on the delivery thread, when nothing is open.

#include <wirro/NetPackageAlloc.h>

#include <bsoncompat/bson.h>

#include <boost/function.hpp>

#include <memory>
#include <string>

namespace wirro {

using RPCCallback = boost::function<void(const bson::BSONObj& result, const bson::BSONObj& error, const bool& flag)>;
using NotificationFunc = boost::function<void(const std::string& name, const bson::BSONObj& body)>;

extern const std::string CONNECT_FUNC;
extern const std::string DISCONNECT_FUNC;

// How a client reaches its server through a proxy.
struct ProxyInfo {
    // 1: through an HTTP CONNECT proxy at ip:port; any other value: straight to the server.
    int type = 0;
    std::string ip;
    int port = 0;
    // Send username and password to the proxy (Basic).
    bool need_check = false;
    std::string username;
    std::string password;
};

namespace detail {
class ClientCore;
}

// The connection part of a client.
class NetClient {
public:
    virtual ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    bool isConnected() const;
    // Used by the next connection.
    void setProxy(const ProxyInfo& proxy);
    // "host:port" or "tag:host:port" (the last two parts count; "[::1]" for an IPv6 host), for
    // the next connection. Retires the armed CONNECT_FUNC subscription.
    void setAddress(const std::string& address);
    // The local IP of the connection, "" without one.
    std::string localAddress() const;
    // The configured "host:port", also after a failure.
    std::string remoteAddress() const;

    // Ends the client for good, as its destructor does: the connection closes without a callback,
    // queued callbacks are dropped, synchronous calls in flight fail, and the threads are joined
    // (on a thread of their own when called from the delivery thread). Later calls fail at once
    // and never call back.
    void retire();

protected:
    explicit NetClient(std::shared_ptr<detail::ClientCore> core);

    std::shared_ptr<detail::ClientCore> m_core;
};

// Requests, subscriptions and pushes over the connection.
class RPCClient : public NetClient {
public:
    // The priority is accepted and has no effect: requests go out in call order.
    bson::BSONObj request(const std::string& name, const bson::BSONObj& params, unsigned char priority = 0);
    bson::BSONObj requestByAlloc(const std::string& name, NetPackageAlloc& package, unsigned char priority = 0);
    // The first reply; later replies go to the callback until the connection ends.
    bson::BSONObj subscribe(const std::string& name, const bson::BSONObj& params, const RPCCallback& callback,
                            long long& id);

    // The id of the request; the reply goes to the callback.
    long long emitRequest(const std::string& name, const bson::BSONObj& params, const RPCCallback& callback,
                          unsigned char priority = 0);
    long long emitRequestByAlloc(const std::string& name, NetPackageAlloc& package, const RPCCallback& callback,
                                 unsigned char priority = 0);
    // A subscription, or CONNECT_FUNC or DISCONNECT_FUNC (their params are not read).
    long long emitSubscribe(const std::string& name, const bson::BSONObj& params, const RPCCallback& callback);

    // Server pushes, called on the delivery thread.
    void setNotificationFunc(const NotificationFunc& function);

private:
    friend class RPCEngine;
    explicit RPCClient(std::shared_ptr<detail::ClientCore> core);
};

}  // namespace wirro
