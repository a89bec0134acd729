#pragma once

#include <cstdint>
#include <string>

namespace rqservice {

// One instrument of the market-data client's code table.
class CInstrumentDetail {
public:
    // Flag-word bit of an instrument listed under the registration system.
    static constexpr std::int32_t REGISTRATION_FLAG = 0x80000;
    // The limit pair of an instrument without price limits.
    static constexpr double NO_UPPER_LIMIT = 100000;
    static constexpr double NO_LOWER_LIMIT = 0;

    std::string m_strMarket;  // "SH" or "SZ"
    std::string m_strCode;
    std::string m_strName;  // UTF-8
    double m_dUpperLimitPrice = NO_UPPER_LIMIT;
    double m_dLowerLimitPrice = NO_LOWER_LIMIT;
    std::int32_t m_nFlags = 0;

    bool isRegistered() const { return (m_nFlags & REGISTRATION_FLAG) != 0; }
};

}  // namespace rqservice
