#pragma once

#include <memory>

namespace pricor {
class PricorBase;
}

namespace marlet::wire {

class Record;

// Writes a pushed record into its wire form; false for a class the wire does not carry.
bool toWire(const pricor::PricorBase& record, Record& out);

// The pushed record a wire record carries, or null when it carries none. Gears beyond the
// record's five or ten are dropped, missing ones stay 0.
std::shared_ptr<pricor::PricorBase> fromWire(const Record& record);

}  // namespace marlet::wire
