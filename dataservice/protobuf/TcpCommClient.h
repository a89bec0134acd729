#pragma once

#include "dataservice/service/comm/CommClient.h"
#include "dataservice/service/comm/ServerAddress.h"

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::comm {

// The market-server client over TCP: it connects to one server of its list at a time, proves its
// access, keeps the connection alive with heartbeats, moves on to the next server when the connection
// fails, matches replies to requests by sequence number and times out those that get none. All its
// protocol work, timers and handler calls run on its one I/O thread; it writes no log lines.
class TcpCommClient : public CommClient {
public:
    // Throws std::invalid_argument for an empty list or an access id longer than 20 bytes.
    TcpCommClient(std::wstring name, std::string host, std::string port, std::string accessId, std::string accessSecret);
    explicit TcpCommClient(const ServerAddress& server);
    explicit TcpCommClient(std::vector<ServerAddress> servers);
    // Closes the client when its owner did not.
    ~TcpCommClient() override;

    void Connect(ConnectHandler handler) override;
    // Requests still waiting for their replies hear (1, id, empty) on the I/O thread before it ends.
    void Close() override;
    void Request(int interfaceId, const std::string& body, ReplyHandler handler) override;
    void Subscribe(int id, const std::string& payload) override;
    void Subscribe(int id) override;
    void SetPushEventHandler(PushHandler handler) override;

protected:
    // A connection attempt to the server in turn, on the I/O thread.
    void OnConnect();
    // Stops the timers, on the I/O thread.
    void OnClose();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::comm
