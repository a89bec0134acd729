#pragma once

#include "marlet/sim/Instrument.h"

namespace tolm::sim::detail {

// Sets the day's price limits from the instrument's previous close.
void setDayLimits(Instrument& instrument);

}  // namespace tolm::sim::detail
