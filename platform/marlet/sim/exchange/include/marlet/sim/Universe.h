#pragma once

#include "marlet/sim/Instrument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tolm::sim {

// The 200 instruments of the simulated exchange on its first trading day, made from a seed: the
// same seed gives the same codes, names, prices and bond relations. Shanghai comes first, then
// Shenzhen, each in code order.
class Universe {
public:
    static constexpr std::size_t kSize = 200;

    explicit Universe(std::uint64_t seed);

    const std::vector<Instrument>& instruments() const { return m_instruments; }
    std::optional<std::size_t> indexOf(std::string_view market, std::string_view code) const;
    const Instrument* find(std::string_view market, std::string_view code) const;

private:
    std::vector<Instrument> m_instruments;
};

// The quote board's instrument class of a market and code (1-9).
int instrumentClass(std::string_view market, std::string_view code);

}  // namespace tolm::sim
