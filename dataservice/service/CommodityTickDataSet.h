#pragma once

#include "dataservice/service/CommodityData.h"
#include "dataservice/service/CommodityKey.h"

namespace norvane::tessel::dataservice {

// One pushed tick of an instrument, as the market server streams it; starts zeroed.
struct CommodityTickDataSet {
    MarketCategory category = MarketCategory::Unknown;
    CommodityKey key;
    CommodityTickPart tick{};
};

}  // namespace norvane::tessel::dataservice
