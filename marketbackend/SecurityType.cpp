// The security type of an instrument from its market and code.

#include "marketbackend/DornMarketBackend.h"

#include <cstdint>
#include <limits>

namespace norvane::tessel::marketDORN {

namespace {

constexpr std::int32_t kNoType = 999999;

// The leading digits of the code; a number beyond the 64-bit range stays at its top.
std::int64_t LeadingNumber(const std::string& code)
{
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t n = 0;
    for (const char c : code) {
        if (c < '0' || c > '9') {
            break;
        }
        const int digit = c - '0';
        // Testing n against (top - digit) / 10 before multiplying keeps n * 10 + digit from
        // overflowing, which is undefined for signed integers. Once n equals top the test holds
        // for every later digit, so it stays there.
        n = n > (top - digit) / 10 ? top : n * 10 + digit;
    }
    return n;
}

bool In(std::int64_t value, std::int64_t from, std::int64_t to)
{
    // The upper bound is excluded, so neighbouring ranges can share a limit: 105900 fails 105800
    // to 105900 and passes 105900 to 106000.
    return value >= from && value < to;
}

std::int32_t ShanghaiType(std::int64_t p, std::int64_t n)
{
    switch (p) {
    case 0: return 104;
    case 9: return 143;
    case 18: return 128;
    case 20: return 129;
    case 90:
    case 91:
    case 99: return 237;
    case 100:
    case 111:
    case 113: return 135;
    case 102:
    case 103: return 109;
    case 104: return 212;
    // The prefix alone does not decide here: 105850 gives 109, 105950 gives 212 and 105200 gives
    // no type.
    case 105: return In(n, 105800, 105900) ? 109 : In(n, 105900, 106000) ? 212 : kNoType;
    case 107: return 144;
    case 110: return In(n, 110000, 110800) ? 135 : In(n, 110800, 111000) ? 354 : kNoType;
    case 118: return 355;
    case 204: return 100018;
    default: return kNoType;
    }
}

std::int32_t ShenzhenType(std::int64_t p, std::int64_t n)
{
    if (p > 399) {
        return kNoType;
    }
    if (p == 399) {
        return 10007;
    }
    if (p <= 1) {
        return 10004;
    }
    if (p <= 4) {
        return 10005;
    }
    if (In(p, 30, 33)) {
        return 10009;
    }
    if (In(p, 70, 75)) {
        return 10039;
    }
    if (In(p, 80, 85)) {
        return 10040;
    }
    // Prefix 108 lies outside this half-open range and gets its own type in the switch below.
    if (In(p, 100, 108)) {
        return 10011;
    }
    if (In(p, 120, 130)) {
        return In(n, 123000, 124000) ? 10053 : In(n, 127000, 128999) ? 10019 : kNoType;
    }
    switch (p) {
    case 108: return 10012;
    case 109: return 10018;
    case 111: return 10014;
    case 112: return 10013;
    case 115: return 10015;
    case 117: return In(n, 117000, 117500) ? 10024 : kNoType;
    case 118: return In(n, 118900, 119000) ? 10025 : In(n, 118000, 118900) ? 10026 : kNoType;
    case 131: return In(n, 131800, 131900) ? 100020 : n == 131990 ? 100018 : kNoType;
    case 140: return 10068;
    case 159: return 10008;
    default: return kNoType;
    }
}

// The market is needed because the lists differ: 100018 counts in tens for SH but not for SZ.
bool CountsInTens(const std::string& market, std::int32_t type)
{
    if (market == "SH") {
        return type == 135 || type == 354 || type == 355 || type == 100018;
    }
    return type == 10014 || type == 10018 || type == 10019 || type == 10053 || type == 100020;
}

}  // namespace

std::int32_t DornMarketBackend::GetSecurityType(const std::string& market, const std::string& code, double& volumeUnit)
{
    const std::int64_t n = LeadingNumber(code);
    // 123456 gives p 123, while a number up to 10000, such as 300 from 000300, gives p 0.
    const std::int64_t p = n > 10000 ? n / 1000 : 0;
    std::int32_t type = kNoType;
    if (market == "SZ") {
        type = ShenzhenType(p, n);
    } else if (market == "SH") {
        type = ShanghaiType(p, n);
    }
    if (type != kNoType && CountsInTens(market, type)) {
        // This is the only write to volumeUnit, so for other types, and for no type, the caller
        // keeps the value it passed in.
        volumeUnit = 10.0;
    }
    return type;
}

}  // namespace norvane::tessel::marketDORN
