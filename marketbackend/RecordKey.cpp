/*
 * Builds commodity keys of the stock type from market and code text, the instrument form being the
 * record form with kind 0.
 */
#include "marketbackend/RecordKey.h"

#include <algorithm>

namespace norvane::tessel::marketDORN {

dataservice::CommodityKey MakeRecordKey(std::string_view market, std::string_view code, std::int16_t kind,
                                        std::size_t marketBytes)
{
    dataservice::CommodityKey key;
    key.type = dataservice::CommodityType::Stock;
    market.copy(key.exchange, std::min(marketBytes, sizeof key.exchange - 1));
    // string_view::copy writes no NUL, so the bytes past the text stay as the key's construction
    // left them.
    code.copy(key.code, sizeof key.code - 1);
    key.extra = kind;
    return key;
}

dataservice::CommodityKey MakeInstrumentKey(std::string_view market, std::string_view code)
{
    return MakeRecordKey(market, code, 0);
}

}  // namespace norvane::tessel::marketDORN
