#pragma once

#include "marlet/sim/Exchange.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::comm::sim {

// The market data the simulated server serves: the instruments, names and prices of the simulated
// exchange as replies to information, list, search and custom-list requests, and as ticks. Every
// instrument is a stock-type key of exchange "SH" or "SZ". Not thread-safe.
class SimMarket {
public:
    SimMarket(std::uint64_t seed, std::int64_t nowMs);

    void Advance(std::int64_t nowMs);

    // The reply body to a request: the served interfaces 121001, 121002, 121007 and 121008 answer from
    // the exchange; any other id, and a body that does not parse, gets an error result with a text.
    std::string Answer(std::int32_t interfaceId, const std::string& body) const;
    // The instrument a key message of a subscription names; none for a key outside the universe.
    std::optional<std::size_t> IndexOf(std::int32_t type, const std::string& exchange, const std::string& code) const;
    // A tick push of the instruments, in the order given.
    std::string Push(const std::vector<std::size_t>& instruments) const;

    const tolm::sim::Exchange& Exchange() const { return exchange_; }

private:
    tolm::sim::Exchange exchange_;
};

}  // namespace norvane::tessel::comm::sim
