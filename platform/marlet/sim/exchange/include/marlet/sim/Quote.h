#pragma once

#include <cstdint>
#include <vector>

namespace tolm::sim {

// One price level of a book.
struct BookLevel {
    double price = 0;
    std::int64_t volume = 0;  // shares, a multiple of the lot
    std::int32_t orders = 0;
};

// One order resting at the best level of a side.
struct QueuedOrder {
    std::int32_t id = 0;
    std::int64_t volume = 0;
};

// One trade at the best bid or ask. The newer order of the two started it: a buy at the ask has
// the greater buy order number.
struct Trade {
    std::int64_t timestamp = 0;
    double price = 0;
    std::int64_t volume = 0;
    double amount = 0;
    std::int32_t sequence = 0;  // the trade's number within the day
    std::int32_t buyOrder = 0;
    std::int32_t sellOrder = 0;

    bool atAsk() const { return buyOrder > sellOrder; }
};

// The state of one instrument after a tick; indexes have no book.
struct Quote {
    static constexpr std::int32_t kInSession = 13;

    std::int64_t timestamp = 0;  // ms since 1970 UTC
    std::int32_t status = kInSession;
    double last = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double preClose = 0;
    std::int64_t volume = 0;  // shares since the day's start
    double amount = 0;
    std::int32_t tradeCount = 0;
    std::vector<BookLevel> bids;  // best (highest) first, one tick apart, at most 50
    std::vector<BookLevel> asks;  // best (lowest) first
    std::vector<QueuedOrder> bidQueue;  // the orders at the best bid, oldest first
    std::vector<QueuedOrder> askQueue;
};

}  // namespace tolm::sim
