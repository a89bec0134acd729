#pragma once

#include "dataservice/service/CommodityData.h"
#include "dataservice/service/CommodityKey.h"

namespace norvane::tessel::dataservice {

// Static data of one instrument, as a commodity-information reply gives it; starts zeroed.
struct CommodityInfoDataSet {
    MarketCategory category = MarketCategory::Unknown;
    CommodityKey key;
    CommodityInstrumentPart instrument{};
};

}  // namespace norvane::tessel::dataservice
