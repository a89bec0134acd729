#pragma once

#include "dataservice/service/comm/ResultCode.h"

#include <functional>

namespace norvane::tessel::comm {

// A client of the market-server protocol over a list of servers, as the data service holds and
// starts it.
class CommClient {
public:
    using ConnectHandler = std::function<void(ResultCode code, bool connected)>;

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

protected:
    CommClient() = default;
};

}  // namespace norvane::tessel::comm
