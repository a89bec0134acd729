#pragma once

#include "dataservice/service/CommodityData.h"
#include "dataservice/service/CommodityKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace norvane::tessel::dataservice {

// One instrument's row of an instrument list.
class CommoditySnapshot {
public:
    // Every list value zero except the quote's timestamp, which starts at the largest 64-bit value
    // (not set).
    CommoditySnapshot(MarketCategory category, const CommodityKey& key);
    CommoditySnapshot(const CommoditySnapshot& other) = default;
    CommoditySnapshot& operator=(const CommoditySnapshot& other) = default;
    virtual ~CommoditySnapshot();

    std::shared_ptr<CommoditySnapshot> Clone() const;

    MarketCategory category;
    CommodityKey key;
    CommodityListData data;
};

// An instrument with its list values and series; nothing fills one yet.
class Commodity {
public:
    Commodity(MarketCategory category, const CommodityKey& key);
    virtual ~Commodity();

    MarketCategory category;
    CommodityKey key;
    std::int64_t update_timestamp = 0;
    CommodityListData data;
    // Series of values by field number.
    std::map<std::int32_t, std::vector<double>> series;
    std::vector<std::shared_ptr<CommoditySnapshot>> components;
    std::vector<CommodityKey> related_keys;
};

}  // namespace norvane::tessel::dataservice
