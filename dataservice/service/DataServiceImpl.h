#pragma once

#include "dataservice/service/DataService.h"
#include "dataservice/service/HandlerCalls.h"
#include "dataservice/service/LocalStorageFormat.h"
#include "dataservice/service/SubscriptionRegistry.h"
#include "dataservice/service/Utf16.h"
#include "dataservice/service/comm/CommClient.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::dataservice {

// Handlers are kept behind shared pointers: a run of calls works on a copy of the map, and a handler
// is called only while the map still holds that very pointer.
template <typename Function>
using HandlerMap = std::map<std::wstring, std::shared_ptr<const Function>, Utf16Less>;

// The state of the data service, each concern under its own reader/writer lock.
class DataService::Impl {
public:
    Impl();
    ~Impl();

    // Under storageLock exclusive (or before any other thread uses the storage).
    void LoadLocalStorage();
    void FlushLocalStorage();

    // The connection report of the client of one type, on that client's I/O thread.
    void OnConnect(ServerType type, comm::ResultCode code, bool connected);
    // The client of the type, or an empty pointer.
    std::shared_ptr<comm::CommClient> Client(ServerType type);
    // Sends the keys to the push server as one subscription change (221001 or 221002); nothing without
    // a push client or keys.
    template <typename Keys>
    void SendKeys(int id, const Keys& keys);

    // Applies a change to the handler maps under handlerLock exclusive, then waits for the runs of
    // calls that other threads began before it. What the change displaced is released after the lock.
    template <typename Change>
    void ChangeHandlers(Change change);

    // Calls invoke(handler) for each handler of the map, in group order, from a copy taken under
    // handlerLock shared; `before` runs while that lock is held.
    template <typename Function, typename Invoke, typename Before>
    void CallHandlers(HandlerMap<Function>& map, Invoke invoke, Before before);

    // Stores fn under group and returns it; an empty fn changes nothing and gives an empty pointer.
    template <typename Function>
    std::shared_ptr<const Function> SetHandler(HandlerMap<Function>& map, std::wstring group, Function fn);

    // Calls visit(map) for each of the six handler maps.
    template <typename Visit>
    void ForEachHandlerMap(Visit visit);

    // True while the map still holds this handler for the group.
    template <typename Function>
    bool IsRegistered(const HandlerMap<Function>& map, const std::wstring& group, const std::shared_ptr<const Function>& handler);

    // Guards the slots, not the clients: a client is used and closed outside the lock.
    std::mutex clientLock;
    std::array<std::shared_ptr<comm::CommClient>, 3> clients;
    std::array<std::atomic<bool>, 3> connected;
    std::shared_mutex factoryLock;
    std::set<std::shared_ptr<BackendFactory>> factories;
    std::shared_mutex handlerLock;
    HandlerMap<ConnectEventHandler> connectHandlers;
    HandlerMap<BroadcastEventHandler> broadcastHandlers;
    HandlerMap<OrderQueueEventHandler> orderQueueHandlers;
    HandlerMap<SnapShotEventHandler> snapshotHandlers;
    HandlerMap<TradeEventHandler> tradeHandlers;
    HandlerMap<IndexEventHandler> indexHandlers;
    detail::HandlerCalls handlerCalls;
    std::shared_mutex subscriptionLock;
    detail::SubscriptionRegistry subscriptions;
    std::shared_mutex marketBackendLock;
    std::shared_ptr<MarketBackend> marketBackend;
    std::shared_mutex storageLock;
    StorageMap sessionStorage;
    StorageMap localStorage;
    std::shared_mutex loginBackendLock;
    std::shared_ptr<LoginBackend> loginBackend;
    std::shared_mutex updateBackendLock;
    std::shared_ptr<UpdateBackend> updateBackend;
    std::shared_mutex tickLock;
    std::map<CommodityKey, std::shared_ptr<CommodityTickDataSet>> tickData;
};

template <typename Change>
void DataService::Impl::ChangeHandlers(Change change)
{
    std::vector<std::shared_ptr<const void>> displaced;
    std::uint64_t mark;
    {
        std::unique_lock lock(handlerLock);
        change(displaced);
        mark = handlerCalls.Mark();
    }
    displaced.clear();
    handlerCalls.WaitForRunsBefore(mark);
}

template <typename Function, typename Invoke, typename Before>
void DataService::Impl::CallHandlers(HandlerMap<Function>& map, Invoke invoke, Before before)
{
    std::shared_lock lock(handlerLock);
    before();
    const std::vector<std::pair<std::wstring, std::shared_ptr<const Function>>> handlers(map.begin(), map.end());
    const detail::HandlerCalls::Run run(handlerCalls);
    lock.unlock();
    for (const auto& [group, handler] : handlers) {
        if (IsRegistered(map, group, handler)) {
            invoke(*handler);
        }
    }
}

template <typename Function>
std::shared_ptr<const Function> DataService::Impl::SetHandler(HandlerMap<Function>& map, std::wstring group, Function fn)
{
    if (!fn) {
        return nullptr;
    }
    auto handler = std::make_shared<const Function>(std::move(fn));
    ChangeHandlers([&](std::vector<std::shared_ptr<const void>>& displaced) {
        displaced.push_back(std::exchange(map[std::move(group)], handler));
    });
    return handler;
}

template <typename Visit>
void DataService::Impl::ForEachHandlerMap(Visit visit)
{
    visit(connectHandlers);
    visit(broadcastHandlers);
    visit(orderQueueHandlers);
    visit(snapshotHandlers);
    visit(tradeHandlers);
    visit(indexHandlers);
}

template <typename Function>
bool DataService::Impl::IsRegistered(const HandlerMap<Function>& map, const std::wstring& group,
                                     const std::shared_ptr<const Function>& handler)
{
    std::shared_lock lock(handlerLock);
    const auto found = map.find(group);
    return found != map.end() && found->second == handler;
}

}  // namespace norvane::tessel::dataservice
