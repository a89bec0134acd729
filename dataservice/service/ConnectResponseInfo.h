#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace norvane::tessel::dataservice {

// The market backend's connection event: a vendor connect code (2 connected), a quote-level switch
// (101 Level-1, 102 Level-2) or a trade-date change (200). Starts zeroed.
struct ConnectResponseInfo {
    std::int32_t status = 0;
    // 1 Shanghai, 2 Shenzhen; 0 for vendor connect codes.
    std::int32_t market = 0;
    // The new quote level, or the new trade date as YYYYMMDD.
    std::int32_t value = 0;
    // NUL-terminated UTF-8; longer text is cut at 255 bytes.
    char message[256] = {};

    // The message's UTF-8 bytes, up to its NUL.
    std::string MessageText() const { return std::string(message, strnlen(message, sizeof message)); }
};

}  // namespace norvane::tessel::dataservice
