#pragma once

#include <cstdint>

namespace norvane::graphics {

bool DeviceAvailable();
// Changes whenever the device is lost; a target made under an older value is lost.
std::uint64_t DeviceEpoch();

}  // namespace norvane::graphics
