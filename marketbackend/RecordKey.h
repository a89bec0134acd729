#pragma once

#include "dataservice/service/CommodityKey.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvane::tessel::marketDORN {

// The market text an order queue's key keeps.
inline constexpr std::size_t kOrderQueueMarketBytes = 2;

// A stock key (type 0) of the market and code, each cut to fit its field with its NUL (market 15
// bytes or fewer, code 31), carrying the record kind.
dataservice::CommodityKey MakeRecordKey(std::string_view market, std::string_view code, std::int16_t kind,
                                        std::size_t marketBytes = 15);
// The key of an instrument as a subscription lists it: kind 0.
dataservice::CommodityKey MakeInstrumentKey(std::string_view market, std::string_view code);

// The instrument's text key inside the backend: code followed by market.
inline std::string KeyText(const std::string& code, const std::string& market)
{
    return code + market;
}

}  // namespace norvane::tessel::marketDORN
