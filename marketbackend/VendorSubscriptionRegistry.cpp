/*
 * Keeps two maps under one mutex: the newest id of each key, whose mere presence lets records
 * through, and the full list of ids needed to withdraw them. A subscription passes through Open,
 * the vendor's subscribe call and Add; Remove and RemoveAll later hand its ids back, so that the
 * caller withdraws them after the lock is released. The backend is held weakly, so being the
 * callback target does not keep it alive.
 */
#include "marketbackend/VendorSubscriptionRegistry.h"

namespace norvane::tessel::marketDORN {

VendorSubscriptionRegistry& VendorSubscriptionRegistry::Instance()
{
    static VendorSubscriptionRegistry registry;
    return registry;
}

std::string VendorSubscriptionRegistry::Key(const std::string& market, const std::string& code, std::int64_t dataType)
{
    return code + market + std::to_string(dataType);
}

void VendorSubscriptionRegistry::SetCallbackTarget(const std::shared_ptr<DornMarketBackend>& backend)
{
    const std::lock_guard lock(m_Mutex);
    m_CallbackTarget = backend;
    // Kept for comparison only and never dereferenced, since it may outlive the backend.
    m_CallbackTargetAddress = backend.get();
}

std::shared_ptr<DornMarketBackend> VendorSubscriptionRegistry::GetCallbackTarget() const
{
    const std::lock_guard lock(m_Mutex);
    return m_CallbackTarget.lock();
}

void VendorSubscriptionRegistry::ReleaseCallbackTarget(const DornMarketBackend* backend)
{
    const std::lock_guard lock(m_Mutex);
    // A backend in its destructor can no longer be had from the weak pointer, but its address
    // still matches. A call from a former target leaves a living newer one in place.
    if (m_CallbackTargetAddress == backend || m_CallbackTarget.expired()) {
        m_CallbackTarget.reset();
        m_CallbackTargetAddress = nullptr;
    }
}

void VendorSubscriptionRegistry::Open(const std::string& key)
{
    const std::lock_guard lock(m_Mutex);
    // A key that is already there keeps its id; a new one holds 0 until Add.
    m_LatestIds.try_emplace(key, 0);
}

void VendorSubscriptionRegistry::Add(const std::string& key, std::int64_t id)
{
    const std::lock_guard lock(m_Mutex);
    m_LatestIds[key] = id;
    m_AllIds[key].push_back(id);
}

std::vector<std::int64_t> VendorSubscriptionRegistry::Remove(const std::string& key)
{
    const std::lock_guard lock(m_Mutex);
    m_LatestIds.erase(key);
    std::vector<std::int64_t> ids;
    if (const auto found = m_AllIds.find(key); found != m_AllIds.end()) {
        // A key that was opened but never added has no list, so its caller gets an empty one.
        ids = std::move(found->second);
        m_AllIds.erase(found);
    }
    return ids;
}

std::vector<std::int64_t> VendorSubscriptionRegistry::RemoveAll()
{
    const std::lock_guard lock(m_Mutex);
    std::vector<std::int64_t> ids;
    for (const auto& [key, keyIds] : m_AllIds) {
        ids.insert(ids.end(), keyIds.begin(), keyIds.end());
    }
    m_AllIds.clear();
    m_LatestIds.clear();
    return ids;
}

bool VendorSubscriptionRegistry::HasLatest(const std::string& key) const
{
    const std::lock_guard lock(m_Mutex);
    return m_LatestIds.count(key) != 0;
}

bool VendorSubscriptionRegistry::Empty() const
{
    const std::lock_guard lock(m_Mutex);
    return m_LatestIds.empty() && m_AllIds.empty();
}

}  // namespace norvane::tessel::marketDORN
