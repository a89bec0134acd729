#pragma once
// The simulated trading-system login server: the login service (DornService) on a loopback
// port, with the control interface that tests use. The command dornsim-server runs one.

#include <wirro/sim/DornService.h>
#include <wirro/sim/RpcServer.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wirro::sim {

// The options of dornsim-server.
struct DornSimOptions {
    std::string listen = "127.0.0.1:0";
    std::string usersFile;
    std::optional<std::string> pinCode;
    std::string publicKeyFile;
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
    std::chrono::milliseconds silenceLimit{30000};
};

// The login service on a port, with its control interface.
class DornSimServer {
public:
    // Throws std::runtime_error when a file cannot be read or the address cannot be listened on.
    explicit DornSimServer(const DornSimOptions& options);
    ~DornSimServer();

    unsigned short port() const;
    // "127.0.0.1:<port>".
    std::string address() const;

    // The next request of the function gets this reply or error, gets none, or gets its usual
    // answer after the delay; each script is used once, in order.
    void scriptReply(const std::string& function, const bson::BSONObj& reply,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void scriptError(const std::string& function, const bson::BSONObj& error,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void scriptNoReply(const std::string& function);
    void scriptDelay(const std::string& function, std::chrono::milliseconds delay);
    void scriptFault(const std::string& function, ReplyFault fault);

    // The next connection is refused with the text (UTF-8; it goes out in GBK).
    void refuseNext(const std::string& text);
    void dropAll();
    void push(const std::string& name, const bson::BSONObj& body);
    void setRequireSignature(bool require);

    std::vector<LoggedRequest> requestLog() const;
    void clearRequestLog();
    std::string currentPinCode() const;
    std::optional<std::string> passwordHash(const std::string& user) const;
    int connectionCount() const;
    long long lostConnections() const;

private:
    std::unique_ptr<DornService> m_service;
    std::unique_ptr<RpcServer> m_server;
};

}  // namespace wirro::sim
