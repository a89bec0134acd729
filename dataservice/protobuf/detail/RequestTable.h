#pragma once

#include "dataservice/service/comm/CommClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace norvane::tessel::comm::detail {

// The requests of a client that wait for their replies, by sequence number. Entries are taken out
// before their handlers run, so that a handler finds the table as the reply left it.
class RequestTable {
public:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        std::int32_t sequence;
        std::int32_t interfaceId;
        Clock::time_point registered;
        CommClient::ReplyHandler handler;
    };

    // An entry already holding that sequence is replaced.
    void Register(Entry entry);
    // The entry the reply answers; none when no request waits for that sequence.
    std::optional<Entry> Take(std::int32_t sequence);
    // The entries that waited longer than timeout, in sequence order.
    std::vector<Entry> TakeExpired(Clock::time_point now, Clock::duration timeout);
    std::vector<Entry> TakeAll();

    std::size_t Size() const { return entries_.size(); }

private:
    std::map<std::int32_t, Entry> entries_;
};

}  // namespace norvane::tessel::comm::detail
