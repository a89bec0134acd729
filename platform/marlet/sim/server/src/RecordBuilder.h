#pragma once

#include "marlet/sim/Exchange.h"

#include <cstdint>

namespace marlet::wire {
class Record;
class Instrument;
}  // namespace marlet::wire

namespace tolm::sim::detail {

// Writes the snapshot of one data type (3000, 1010, 1011, 1803, 1804) from an instrument's quote;
// false for another type, and for the book types of an index, which has no book.
bool buildSnapshot(std::int32_t type, const Instrument& instrument, const Quote& quote, marlet::wire::Record& out);
void buildTrade(const Trade& trade, marlet::wire::Record& out);
void buildNotice(const MarketNotice& notice, marlet::wire::Record& out);
void buildInstrument(const Instrument& instrument, marlet::wire::Instrument& out);

}  // namespace tolm::sim::detail
