/*
 * Registers event handlers by group, and runs those for connection state and broadcasts. Setters
 * and RemoveGroup go through ChangeHandlers, which alters the maps under handlerLock and then
 * waits for older runs on other threads. Calls work on handlers held by shared pointer, and check
 * before each call that the handler is still registered.
 */
#include "dataservice/service/DataService.h"

#include "dataservice/service/DataServiceImpl.h"

namespace norvane::tessel::dataservice {

namespace {

// Spare is reported too, as not connected, since SetServerAddress makes no client for it.
constexpr std::array kServerTypes = {ServerType::Request, ServerType::Push, ServerType::Spare};

}  // namespace

void DataService::SetConnectEventHandler(std::wstring group, ConnectEventHandler fn)
{
    const std::shared_ptr<const ConnectEventHandler> handler = impl_->SetHandler(impl_->connectHandlers, group, std::move(fn));
    if (handler == nullptr) {
        return;
    }
    std::shared_lock lock(impl_->handlerLock);
    // Opened while the lock is held, so that a later change counts this run and waits for it. The
    // lock is then released because the handler may itself register or remove handlers.
    const detail::HandlerCalls::Run run(impl_->handlerCalls);
    lock.unlock();
    for (const ServerType type : kServerTypes) {
        // Checked for each type: a handler that removes its group during the first report does not
        // get the other two.
        if (impl_->IsRegistered(impl_->connectHandlers, group, handler)) {
            (*handler)(type, impl_->connected[static_cast<std::size_t>(type)].load());
        }
    }
}

void DataService::SetQXSnapShotEventHandler(std::wstring group, SnapShotEventHandler fn)
{
    impl_->SetHandler(impl_->snapshotHandlers, std::move(group), std::move(fn));
}

void DataService::SetQXOrderQueueEventHandler(std::wstring group, OrderQueueEventHandler fn)
{
    impl_->SetHandler(impl_->orderQueueHandlers, std::move(group), std::move(fn));
}

void DataService::SetQXTradeEventHandler(std::wstring group, TradeEventHandler fn)
{
    impl_->SetHandler(impl_->tradeHandlers, std::move(group), std::move(fn));
}

void DataService::SetQXIndexEventHandler(std::wstring group, IndexEventHandler fn)
{
    if (!fn) {
        return;
    }
    auto handler = std::make_shared<const IndexEventHandler>(std::move(fn));
    impl_->ChangeHandlers([&](std::vector<std::shared_ptr<const void>>& displaced) {
        // Changed under the same lock as the map, which SetHandler could not do; the name is
        // copied before the next line moves it.
        indexGroup_ = group;
        displaced.push_back(std::exchange(impl_->indexHandlers[std::move(group)], std::move(handler)));
    });
}

void DataService::SetBroadcastEventHandler(std::wstring group, BroadcastEventHandler fn)
{
    impl_->SetHandler(impl_->broadcastHandlers, std::move(group), std::move(fn));
}

void DataService::RemoveGroup(std::wstring group)
{
    // The subscriptions go first, and subscriptionLock is free again before handlerLock is taken.
    UnsubscribeTickData(group);
    impl_->ChangeHandlers([&](std::vector<std::shared_ptr<const void>>& displaced) {
        impl_->ForEachHandlerMap([&](auto& map) {
            if (const auto found = map.find(group); found != map.end()) {
                displaced.push_back(std::move(found->second));
                map.erase(found);
            }
        });
    });
}

void DataService::BroadcastMessage(const std::wstring& name, const std::wstring& message)
{
    // Name and message can be captured by reference because the handlers finish before this call
    // returns.
    impl_->CallHandlers(
        impl_->broadcastHandlers, [&](const BroadcastEventHandler& handler) { handler(name, message); }, [] {});
}

}  // namespace norvane::tessel::dataservice
