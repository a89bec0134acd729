/*
 * Keeps an availability flag and a loss counter as atomics shared by the whole library; the
 * testing functions change them while the queries read them.
 */
#include "DeviceState.h"

#include <atomic>

#include "norvane/graphics/TestHooks.h"

namespace norvane::graphics {
namespace {
std::atomic<bool> available{true};
std::atomic<std::uint64_t> epoch{0};
}  // namespace

bool DeviceAvailable() { return available.load(); }

std::uint64_t DeviceEpoch() { return epoch.load(); }

namespace testing {

void SetDeviceAvailable(bool value) { available.store(value); }

void SimulateDeviceLoss() { epoch.fetch_add(1); }

}  // namespace testing
}  // namespace norvane::graphics
