#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tolm::detail {

enum class Level2Mode { Auto, Off, On };

// The [simulation] section of the client's ini file.
struct SimulationSettings {
    Level2Mode level2 = Level2Mode::Auto;
    bool autoLevel2 = false;  // report level 2 for SH and SZ once connected
    int connectDelayMs = 0;
    int connectCode = 0;  // 0: none; otherwise the one code init reports, never connecting
    int reconnectMs = 3000;
    bool embedded = false;  // init starts the simulated server on its loopback ports
    std::uint64_t seed = 1;
    int tickMs = 500;
    // 0: the embedded exchange runs on the wall clock. Otherwise it starts paused at this time (ms since
    // 1970 UTC) on a clock of its own, which its steps move on by tick_ms each.
    std::int64_t startMs = 0;
};

// Sets one key from its text. An unknown key or a bad value leaves the settings as they were
// and gives the reason.
bool applySetting(SimulationSettings& settings, std::string_view key, std::string_view value, std::string& problem);

// The settings of the [simulation] section of an ini text, over the defaults; every line of the
// section that is not used goes into problems. Other sections are not looked at.
SimulationSettings readSimulationSection(std::string_view text, std::vector<std::string>& problems);

// Reads the ini file (a missing file or section gives the defaults), then applies the
// overrides, which are valid settings.
SimulationSettings loadSimulationSettings(const std::string& path, const std::map<std::string, std::string>& overrides,
                                          std::vector<std::string>& problems);

}  // namespace tolm::detail
