/*
 * Builds list rows and commodities from one shared blank value, so both begin with the same unset
 * timestamp.
 */
#include "dataservice/service/CommoditySnapshot.h"

#include <limits>

namespace norvane::tessel::dataservice {

namespace {

CommodityListData EmptyListData()
{
    CommodityListData data{};
    data.quote.timestamp = std::numeric_limits<std::int64_t>::max();
    return data;
}

}  // namespace

CommoditySnapshot::CommoditySnapshot(MarketCategory category, const CommodityKey& key)
    : category(category), key(key), data(EmptyListData())
{
}

CommoditySnapshot::~CommoditySnapshot() = default;

std::shared_ptr<CommoditySnapshot> CommoditySnapshot::Clone() const
{
    // Makes a plain CommoditySnapshot even when called on a derived object. The row holds no
    // pointers, so the copy is independent.
    return std::make_shared<CommoditySnapshot>(*this);
}

Commodity::Commodity(MarketCategory category, const CommodityKey& key)
    : category(category), key(key), data(EmptyListData())
{
}

Commodity::~Commodity() = default;

}  // namespace norvane::tessel::dataservice
