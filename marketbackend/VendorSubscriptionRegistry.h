#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvane::tessel::marketDORN {

class DornMarketBackend;

// The process-wide record of the vendor subscriptions the market backend made, by subscription key
// (code + market + data type), and the backend that the vendor's callbacks reach. Every operation
// holds the registry's mutex for its own lookup or change only, never across a vendor call.
class VendorSubscriptionRegistry {
public:
    static VendorSubscriptionRegistry& Instance();

    // "600000SH1010".
    static std::string Key(const std::string& market, const std::string& code, std::int64_t dataType);

    void SetCallbackTarget(const std::shared_ptr<DornMarketBackend>& backend);
    // Null when no backend is set or it is gone.
    std::shared_ptr<DornMarketBackend> GetCallbackTarget() const;
    // Empties the target when it is that backend or no longer lives.
    void ReleaseCallbackTarget(const DornMarketBackend* backend);

    // The key takes records from now on, before the id of the subscription being made is known: the
    // vendor may hand over a subscription's first records before its subscribe call has returned.
    void Open(const std::string& key);
    // The id becomes the key's newest and joins its list.
    void Add(const std::string& key, std::int64_t id);
    // Takes the key out; its ids, oldest first, are for the caller to withdraw.
    std::vector<std::int64_t> Remove(const std::string& key);
    // Empties the registry; every id, for the caller to withdraw.
    std::vector<std::int64_t> RemoveAll();
    bool HasLatest(const std::string& key) const;
    bool Empty() const;

private:
    VendorSubscriptionRegistry() = default;

    mutable std::mutex m_Mutex;
    // Looked up for every record the vendor delivers.
    std::unordered_map<std::string, std::int64_t> m_LatestIds;
    std::map<std::string, std::vector<std::int64_t>> m_AllIds;
    std::weak_ptr<DornMarketBackend> m_CallbackTarget;
    const DornMarketBackend* m_CallbackTargetAddress = nullptr;
};

}  // namespace norvane::tessel::marketDORN
