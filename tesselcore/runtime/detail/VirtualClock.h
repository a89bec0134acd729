#pragma once

#include <optional>

// What the library reads of the virtual clock that TestHooks starts.
namespace norvane::tessel::detail {

// The wall clock in microseconds since 1970-01-01 UTC while the virtual clock runs.
std::optional<long long> VirtualWallClock();

}  // namespace norvane::tessel::detail
