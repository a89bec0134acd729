#pragma once

#include "dataservice/service/CommodityKey.h"
#include "dataservice/service/Utf16.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice::detail {

// The instruments that page groups subscribe on the market server, counted per instrument so that the
// server sees one subscription however many groups hold it. Not guarded: the data service holds its
// subscription lock around every call.
class SubscriptionRegistry {
public:
    // The instruments a change made the server start and stop streaming, in key order.
    struct Changes {
        std::set<CommodityKey> subscribed;
        std::set<CommodityKey> unsubscribed;
    };

    // Adds keys to the group's set, or with replace makes the set exactly keys.
    Changes Subscribe(const std::wstring& group, const std::vector<CommodityKey>& keys, bool replace);
    // Takes keys out of the group's set; keys the group does not hold are ignored. Returns the keys no
    // group holds any more.
    std::set<CommodityKey> Unsubscribe(const std::wstring& group, const std::vector<CommodityKey>& keys);

    // The number of groups that hold the key; 0 when none does.
    std::int32_t Count(const CommodityKey& key) const;
    std::set<CommodityKey> GroupKeys(const std::wstring& group) const;
    // Every key some group holds, in key order: what the server is meant to stream.
    std::vector<CommodityKey> Keys() const;

private:
    // Lowers the key's count; true when no group holds the key any more.
    bool Release(const CommodityKey& key);

    // A group that ever subscribed keeps an entry, which may be empty.
    std::map<std::wstring, std::set<CommodityKey>, Utf16Less> groupSubscriptions_;
    // Counts of 1 and more only.
    std::map<CommodityKey, std::int32_t> keySubscriptions_;
};

}  // namespace norvane::tessel::dataservice::detail
