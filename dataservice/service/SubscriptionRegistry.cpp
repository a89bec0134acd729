/*
 * Tracks which instruments each group holds and how many groups hold each instrument. Subscribe
 * and Unsubscribe first change the group's set and work out the real differences, then apply these
 * to the counts. Only a count going from 0 to 1 or from 1 to 0 is reported to the caller. The two
 * maps must agree: a key's count equals the number of group sets that contain it.
 */
#include "dataservice/service/SubscriptionRegistry.h"

namespace norvane::tessel::dataservice::detail {

SubscriptionRegistry::Changes SubscriptionRegistry::Subscribe(const std::wstring& group,
                                                              const std::vector<CommodityKey>& keys, bool replace)
{
    // Creates the group's entry if there is none, even when keys is empty.
    std::set<CommodityKey>& held = groupSubscriptions_[group];
    std::set<CommodityKey> added;
    std::set<CommodityKey> removed;
    if (replace) {
        // Starts from everything held and strikes out what stays. With {A, B} held and {B, C}
        // requested, added becomes {C} and removed {A}; B keeps its count.
        removed = held;
        for (const CommodityKey& key : keys) {
            if (held.count(key) == 0) {
                added.insert(key);
            }
            removed.erase(key);
        }
        // Must come after the loop, which compares against the old set.
        held = std::set<CommodityKey>(keys.begin(), keys.end());
    } else {
        for (const CommodityKey& key : keys) {
            // Insertion fails for a key already held or repeated in the list, so a group counts
            // once per key.
            if (held.insert(key).second) {
                added.insert(key);
            }
        }
    }
    Changes changes;
    for (const CommodityKey& key : added) {
        // A new entry starts at 0, so the first holder makes it 1 and later holders report
        // nothing.
        if (++keySubscriptions_[key] == 1) {
            changes.subscribed.insert(key);
        }
    }
    for (const CommodityKey& key : removed) {
        if (Release(key)) {
            changes.unsubscribed.insert(key);
        }
    }
    return changes;
}

std::set<CommodityKey> SubscriptionRegistry::Unsubscribe(const std::wstring& group, const std::vector<CommodityKey>& keys)
{
    std::set<CommodityKey>& held = groupSubscriptions_[group];
    std::set<CommodityKey> removed;
    for (const CommodityKey& key : keys) {
        // A repeated key erases nothing the second time, so its count drops once only.
        if (held.erase(key) > 0) {
            removed.insert(key);
        }
    }
    std::set<CommodityKey> unsubscribed;
    for (const CommodityKey& key : removed) {
        if (Release(key)) {
            unsubscribed.insert(key);
        }
    }
    return unsubscribed;
}

std::int32_t SubscriptionRegistry::Count(const CommodityKey& key) const
{
    const auto found = keySubscriptions_.find(key);
    return found != keySubscriptions_.end() ? found->second : 0;
}

std::set<CommodityKey> SubscriptionRegistry::GroupKeys(const std::wstring& group) const
{
    const auto found = groupSubscriptions_.find(group);
    return found != groupSubscriptions_.end() ? found->second : std::set<CommodityKey>();
}

std::vector<CommodityKey> SubscriptionRegistry::Keys() const
{
    std::vector<CommodityKey> keys;
    keys.reserve(keySubscriptions_.size());
    for (const auto& [key, count] : keySubscriptions_) {
        keys.push_back(key);
    }
    return keys;
}

bool SubscriptionRegistry::Release(const CommodityKey& key)
{
    const auto found = keySubscriptions_.find(key);
    // The lookup is tested first, so an unknown key is never decremented. A count of 2 becomes 1
    // and returns false; a count of 1 becomes 0, and the entry is erased to keep only positive
    // counts.
    if (found == keySubscriptions_.end() || --found->second > 0) {
        return false;
    }
    keySubscriptions_.erase(found);
    return true;
}

}  // namespace norvane::tessel::dataservice::detail
