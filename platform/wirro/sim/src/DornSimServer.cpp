/*
 * Runs a simulated service behind a network server and gives its owner one object to drive both.
 * Requests arrive through RpcServer, whose callback hands them to DornService for an answer. The
 * script calls and the signature switch act on the service, while refusals, drops and pushes act
 * on the server. The server reaches the service through a raw pointer, so the service must be
 * built first and destroyed last.
 */
#include "wirro/sim/DornSimServer.h"

#include <kestu/Charset.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wirro::sim {

namespace {

// An empty path gives an empty key without touching a file, while a path that can't be opened
// throws and so stops construction. Binary mode keeps line ends as they stand.
std::string readKeyFile(const std::string& path) {
    if (path.empty()) {
        return std::string();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the public key \"" + path + "\"");
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

DornSimServer::DornSimServer(const DornSimOptions& options) {
    DornServiceSettings settings;
    settings.users = DornUsers::load(options.usersFile);
    settings.pinCode = options.pinCode;
    settings.publicKeyPem = readKeyFile(options.publicKeyFile);
    m_service = std::make_unique<DornService>(std::move(settings));
    RpcServerOptions server;
    server.listen = options.listen;
    server.tlsCertificateFile = options.tlsCertificateFile;
    server.tlsKeyFile = options.tlsKeyFile;
    server.silenceLimit = options.silenceLimit;
    // The RpcServer constructor starts its thread and may take connections before it returns, so
    // the service has to be complete by now. The lambda owns nothing and is valid only while
    // m_service lives.
    DornService* const service = m_service.get();
    m_server = std::make_unique<RpcServer>(server, [service](const Request& request) { return service->handle(request); });
}

DornSimServer::~DornSimServer() {
    // ~RpcServer joins the I/O thread, so after this no callback can reach the service.
    m_server.reset();
}

unsigned short DornSimServer::port() const {
    return m_server->port();
}

std::string DornSimServer::address() const {
    return "127.0.0.1:" + std::to_string(port());
}

void DornSimServer::scriptReply(const std::string& function, const bson::BSONObj& reply, std::chrono::milliseconds delay) {
    m_service->script(function, {Script::Kind::Reply, reply, delay});
}

void DornSimServer::scriptError(const std::string& function, const bson::BSONObj& error, std::chrono::milliseconds delay) {
    m_service->script(function, {Script::Kind::Error, error, delay});
}

void DornSimServer::scriptNoReply(const std::string& function) {
    m_service->script(function, {Script::Kind::NoReply, bson::BSONObj(), std::chrono::milliseconds(0)});
}

void DornSimServer::scriptDelay(const std::string& function, std::chrono::milliseconds delay) {
    m_service->script(function, {Script::Kind::Delay, bson::BSONObj(), delay});
}

void DornSimServer::scriptFault(const std::string& function, ReplyFault fault) {
    // Script is filled by position and the fault comes fourth, so the body and delay before it
    // need neutral values.
    m_service->script(function, {Script::Kind::Fault, bson::BSONObj(), std::chrono::milliseconds(0), fault});
}

void DornSimServer::refuseNext(const std::string& text) {
    // The conversion rewrites its argument in place, hence the copy. RpcServer::refuseNext expects
    // GBK.
    std::string gbk = text;
    kestu::safeUtf82Gbk(gbk);
    m_server->refuseNext(gbk);
}

// The closing happens later on the I/O thread, so connectionCount() may still give the old figure
// right after this call.
void DornSimServer::dropAll() {
    m_server->dropAll();
}

void DornSimServer::push(const std::string& name, const bson::BSONObj& body) {
    m_server->push(name, body);
}

void DornSimServer::setRequireSignature(bool require) {
    m_service->setRequireSignature(require);
}

std::vector<LoggedRequest> DornSimServer::requestLog() const {
    return m_service->requestLog();
}

void DornSimServer::clearRequestLog() {
    m_service->clearRequestLog();
}

std::string DornSimServer::currentPinCode() const {
    return m_service->currentPinCode();
}

std::optional<std::string> DornSimServer::passwordHash(const std::string& user) const {
    return m_service->passwordHash(user);
}

int DornSimServer::connectionCount() const {
    return m_server->connectionCount();
}

long long DornSimServer::lostConnections() const {
    return m_server->lostConnections();
}

}  // namespace wirro::sim
