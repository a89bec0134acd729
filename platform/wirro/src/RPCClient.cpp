/*
 * The public face of a client: its methods pass their work on to a shared ClientCore, which has
 * the threads and the connection. The synchronous calls wait for an Outcome and turn an error into
 * an exception, while the emit calls return an id and leave the answer to the callback. Destroying
 * the client retires the core.
 */
#include "wirro/RPCClient.h"

#include "ClientCore.h"

namespace wirro {

const std::string CONNECT_FUNC = "$connect";
const std::string DISCONNECT_FUNC = "$disconnect";

namespace {

// The error document itself is thrown, so callers catch bson::BSONObj and not std::exception.
bson::BSONObj resultOrThrow(const detail::Outcome& outcome) {
    if (!outcome.error.isEmpty()) {
        throw outcome.error;
    }
    return outcome.result;
}

}  // namespace

NetClient::NetClient(std::shared_ptr<detail::ClientCore> core) : m_core(std::move(core)) {}

NetClient::~NetClient() {
    // This also runs after an explicit retire(), so retiring a core twice must stay harmless.
    detail::ClientCore::retire(m_core);
}

bool NetClient::isConnected() const {
    return m_core->isConnected();
}

void NetClient::setProxy(const ProxyInfo& proxy) {
    m_core->setProxy(proxy);
}

void NetClient::setAddress(const std::string& address) {
    m_core->setAddress(address);
}

std::string NetClient::localAddress() const {
    return m_core->localAddress();
}

std::string NetClient::remoteAddress() const {
    return m_core->remoteAddress();
}

void NetClient::retire() {
    detail::ClientCore::retire(m_core);
}

RPCClient::RPCClient(std::shared_ptr<detail::ClientCore> core) : NetClient(std::move(core)) {}

// The priority is accepted but not used. The empty callback and the null id fit a plain request,
// whose single answer is the return value.
bson::BSONObj RPCClient::request(const std::string& name, const bson::BSONObj& params, unsigned char) {
    return resultOrThrow(m_core->call(FrameKind::Request, name, params, RPCCallback(), nullptr));
}

bson::BSONObj RPCClient::requestByAlloc(const std::string& name, NetPackageAlloc& package, unsigned char priority) {
    return request(name, package.document(), priority);
}

bson::BSONObj RPCClient::subscribe(const std::string& name, const bson::BSONObj& params, const RPCCallback& callback,
                                   long long& id) {
    return resultOrThrow(m_core->call(FrameKind::Subscribe, name, params, callback, &id));
}

long long RPCClient::emitRequest(const std::string& name, const bson::BSONObj& params, const RPCCallback& callback,
                                 unsigned char) {
    return m_core->emit(FrameKind::Request, name, params, callback);
}

long long RPCClient::emitRequestByAlloc(const std::string& name, NetPackageAlloc& package, const RPCCallback& callback,
                                        unsigned char priority) {
    return emitRequest(name, package.document(), callback, priority);
}

long long RPCClient::emitSubscribe(const std::string& name, const bson::BSONObj& params, const RPCCallback& callback) {
    // The two reserved names concern the client's own connection, so they go to connect and
    // disconnect instead of being emitted as subscriptions; params is ignored for them.
    if (name == CONNECT_FUNC) {
        return m_core->connect(callback);
    }
    if (name == DISCONNECT_FUNC) {
        return m_core->disconnect(callback);
    }
    return m_core->emit(FrameKind::Subscribe, name, params, callback);
}

void RPCClient::setNotificationFunc(const NotificationFunc& function) {
    m_core->setNotification(function);
}

}  // namespace wirro
