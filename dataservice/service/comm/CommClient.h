#pragma once

#include "dataservice/service/comm/ResultCode.h"

#include <functional>
#include <string>

namespace norvane::tessel::comm {

// A client of the market-server protocol over a list of servers, as the data service holds, starts
// and sends through it.
class CommClient {
public:
    using ConnectHandler = std::function<void(ResultCode code, bool connected)>;
    // The reply of a request: (0, id, reply body), or (1 or 2, id, empty).
    using ReplyHandler = std::function<void(ResultCode code, int interfaceId, const std::string& body)>;
    // A packet the server pushed: (0, its id, its body).
    using PushHandler = std::function<void(ResultCode code, int id, const std::string& body)>;

    CommClient(const CommClient&) = delete;
    CommClient& operator=(const CommClient&) = delete;
    virtual ~CommClient();

    // On a client not yet started: keeps the handler, starts the client's I/O thread with its first
    // connection attempt and returns. The handler hears (0, true) on the I/O thread each time the
    // connection becomes usable and (0, false) each time it drops. On a started client: nothing.
    virtual void Connect(ConnectHandler handler) = 0;
    // Acts once: stops the connection and joins the I/O thread; never called on that thread. A started
    // client is closed before it is released.
    virtual void Close() = 0;

    // Sends a request body under its interface id. While the connection is not usable the handler
    // hears (1, id, empty) at once on the caller's thread; otherwise it is called once on the I/O
    // thread with the reply or, when none comes in time, with 2. An empty handler still sends.
    virtual void Request(int interfaceId, const std::string& body, ReplyHandler handler) = 0;
    // Sends a subscription change under its id, with no reply; dropped while the connection is not
    // usable.
    virtual void Subscribe(int id, const std::string& payload) = 0;
    virtual void Subscribe(int id) = 0;
    // Replaces the handler of the server's pushes, which runs on the I/O thread.
    virtual void SetPushEventHandler(PushHandler handler) = 0;

protected:
    CommClient() = default;
};

}  // namespace norvane::tessel::comm
