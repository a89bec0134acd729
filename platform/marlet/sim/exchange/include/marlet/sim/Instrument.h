#pragma once

#include <cstdint>
#include <string>

namespace tolm::sim {

enum class InstrumentKind { Stock, Fund, Bond, Repo, BShare, Special, Index };

// Flag-word bit of an instrument listed under the registration system.
inline constexpr std::int32_t kRegistrationFlag = 0x80000;
// The limit pair of an instrument without price limits.
inline constexpr double kNoUpperLimit = 100000;
inline constexpr double kNoLowerLimit = 0;

// One instrument of the simulated exchange, with the facts of its trading day.
struct Instrument {
    std::string market;  // "SH" or "SZ"
    std::string code;    // six digits
    std::string name;    // Chinese, UTF-8
    InstrumentKind kind = InstrumentKind::Stock;
    int classId = 9;  // the quote board's instrument class, 1-9
    std::int32_t flags = 0;
    double tick = 0.001;  // 0.01 for classes 5 and 6
    int lot = 100;        // 10 for bonds and repos
    double preClose = 0;
    double upperLimit = kNoUpperLimit;
    double lowerLimit = kNoLowerLimit;
    std::string underlyingCode;  // bonds: the stock of the same market
    double conversionPrice = 0;  // bonds

    bool hasLimits() const { return upperLimit != kNoUpperLimit || lowerLimit != kNoLowerLimit; }
    bool registered() const { return (flags & kRegistrationFlag) != 0; }
};

}  // namespace tolm::sim
