#pragma once

#include "dataservice/protobuf/TcpCommPacket.h"
#include "dataservice/protobuf/detail/RequestTable.h"
#include "dataservice/service/comm/CommClient.h"
#include "dataservice/service/comm/ServerAddress.h"

#include <memory>

namespace norvane::tessel::comm::detail {

// What the dispatch of a packet asks of the connection it came on.
class DispatchLink {
public:
    // Writes the answer to a challenge ahead of everything else waiting.
    virtual void SendAccessAnswer(std::shared_ptr<TcpCommPacketTh> answer) = 0;
    virtual void LoginGranted() = 0;
    // The packet refused the login or broke the protocol: the connection is given up.
    virtual void GiveUp() = 0;

protected:
    ~DispatchLink() = default;
};

// Acts on one packet the server sent: answers a challenge with the access proof for the server,
// takes the login result, hands a reply to the request of its sequence number and any other TH packet
// to the push handler. A challenge under 8 bytes or a login result under 4 gives the connection up.
void DispatchPacket(const TcpCommPacket& packet, const ServerAddress& server, RequestTable& requests,
                    const CommClient::PushHandler& pushHandler, DispatchLink& link);

}  // namespace norvane::tessel::comm::detail
