#pragma once

#include <cstdint>
#include <random>

namespace tolm::sim::detail {

// A seeded stream of numbers whose values are the same on every standard library: the engine's
// output is fixed by the standard, and the mappings below are our own.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_engine(seed) {}

    // 0 <= value < bound (bound > 0).
    std::uint64_t below(std::uint64_t bound) { return m_engine() % bound; }
    // low <= value <= high.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
    }
    // 0 <= value < 1.
    double unit() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    bool chance(double probability) { return unit() < probability; }

private:
    std::mt19937_64 m_engine;
};

// Prices held as whole ticks, so that every price sits exactly on its tick.
inline std::int64_t toTicks(double price, double tick) { return static_cast<std::int64_t>(price / tick + 0.5); }
inline double fromTicks(std::int64_t ticks, double tick) {
    // Dividing by the inverse keeps 0.01 * 1023 at 10.23 rather than 10.230000000000002.
    return static_cast<double>(ticks) / (1.0 / tick);
}
inline double onTick(double price, double tick) { return fromTicks(toTicks(price, tick), tick); }

}  // namespace tolm::sim::detail
