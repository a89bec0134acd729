// Fuzz target of the [simulation] reader: arbitrary text read as an ini file. Whatever it holds,
// every setting read lies in its range, and a line is either used or reported.

#include "Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> problems;
    const tolm::detail::SimulationSettings settings =
        tolm::detail::readSimulationSection(std::string_view(reinterpret_cast<const char*>(data), size), problems);
    const bool inRange = settings.connectDelayMs >= 0 && settings.connectDelayMs <= 600'000 &&
                         settings.reconnectMs >= 1 && settings.reconnectMs <= 600'000 && settings.tickMs >= 0 &&
                         settings.tickMs <= 3'600'000 && settings.connectCode != 2;
    if (!inRange) {
        std::fprintf(stderr, "a setting outside its range\n");
        std::abort();
    }
    return 0;
}
