#pragma once

#include "dataservice/protobuf/TcpCommPacket.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace norvane::tessel::comm::detail {

// The packets of a client waiting to be written, and the batch of them a write in progress carries.
// Before the login only access answers go out; TK requests wait for it. What a lost connection leaves
// behind is kept only where it is still true on the next connection: the requests.
class WriteQueue {
public:
    using Packet = std::shared_ptr<TcpCommPacket>;

    void Push(Packet packet);
    // Puts the answer ahead of every packet not yet being written.
    void PushAccessAnswer(Packet answer);
    // The packets the next write carries: every waiting packet once logged in, else the access answers
    // at the front. Nothing while a write is in progress.
    std::vector<Packet> StartBatch(bool loggedIn);
    // The batch in progress went out whole.
    void BatchWritten();
    // The connection is gone: the batch in progress is not written again, and TH packets (access
    // answers, heartbeats, subscription changes) belong to the old connection; TK requests stay.
    void ConnectionLost();

    std::size_t Size() const { return queue_.size(); }

private:
    std::deque<Packet> queue_;
    std::size_t writing_ = 0;
};

}  // namespace norvane::tessel::comm::detail
