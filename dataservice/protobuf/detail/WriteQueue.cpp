/*
 * Keeps one deque whose first writing_ packets are the batch being written, so StartBatch only
 * counts them, PushAccessAnswer inserts right behind them and BatchWritten erases them.
 */
#include "dataservice/protobuf/detail/WriteQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace norvane::tessel::comm::detail {

namespace {

bool IsTh(const WriteQueue::Packet& packet)
{
    return packet->magic == kThMagic;
}

}  // namespace

void WriteQueue::Push(Packet packet)
{
    queue_.push_back(std::move(packet));
}

void WriteQueue::PushAccessAnswer(Packet answer)
{
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(writing_), std::move(answer));
}

std::vector<WriteQueue::Packet> WriteQueue::StartBatch(bool loggedIn)
{
    if (writing_ != 0) {
        return {};
    }
    const auto end = loggedIn ? queue_.end() : std::find_if_not(queue_.begin(), queue_.end(), IsTh);
    // Before the login, a queue of TH, TH, TK gives a batch of 2.
    writing_ = static_cast<std::size_t>(std::distance(queue_.begin(), end));
    return std::vector<Packet>(queue_.begin(), end);
}

void WriteQueue::BatchWritten()
{
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(writing_));
    writing_ = 0;
}

void WriteQueue::ConnectionLost()
{
    // The batch goes first, because erasing TH packets would shift the positions writing_ counts.
    BatchWritten();
    std::erase_if(queue_, IsTh);
}

}  // namespace norvane::tessel::comm::detail
