#include "dataservice/service/DataService.h"

#include "dataservice/service/DataServiceImpl.h"
#include "dataservice/service/detail/CommClientMaker.h"
#include "tesselcore/runtime/Utility.h"

#include <mutex>

namespace norvane::tessel::dataservice {

namespace {

struct MakerSlot {
    std::mutex mutex;
    detail::CommClientMaker maker;
};

MakerSlot& TheMakerSlot()
{
    static MakerSlot slot;
    return slot;
}

std::shared_ptr<comm::CommClient> MakeClient(const std::vector<comm::ServerAddress>& servers)
{
    MakerSlot& slot = TheMakerSlot();
    detail::CommClientMaker maker;
    {
        std::lock_guard lock(slot.mutex);
        maker = slot.maker;
    }
    return maker ? maker(servers) : nullptr;
}

}  // namespace

namespace detail {

CommClientMaker SetCommClientMaker(CommClientMaker maker)
{
    MakerSlot& slot = TheMakerSlot();
    std::lock_guard lock(slot.mutex);
    return std::exchange(slot.maker, std::move(maker));
}

}  // namespace detail

void DataService::Impl::OnConnect(ServerType type, comm::ResultCode, bool isConnected)
{
    CallHandlers(
        connectHandlers, [&](const ConnectEventHandler& handler) { handler(type, isConnected); },
        [&] { connected[static_cast<std::size_t>(type)].store(isConnected); });
}

void DataService::SetServerAddress(ServerType type, const std::vector<comm::ServerAddress>& servers)
{
    if (servers.empty() || (type != ServerType::Request && type != ServerType::Push)) {
        return;
    }
    std::shared_ptr<comm::CommClient> client = MakeClient(servers);
    if (client == nullptr) {
        return;
    }
    std::shared_ptr<comm::CommClient> replaced = std::exchange(impl_->clients[static_cast<std::size_t>(type)], std::move(client));
    if (replaced != nullptr) {
        replaced->Close();
    }
}

void DataService::Connect()
{
    for (const ServerType type : {ServerType::Request, ServerType::Push}) {
        if (const std::shared_ptr<comm::CommClient>& client = impl_->clients[static_cast<std::size_t>(type)]) {
            Impl* impl = impl_.get();
            client->Connect([impl, type](comm::ResultCode code, bool isConnected) { impl->OnConnect(type, code, isConnected); });
        }
    }
}

void DataService::SubscribeTickData(std::wstring group, std::vector<CommodityKey>& keys, bool replace)
{
    std::unique_lock lock(impl_->subscriptionLock);
    impl_->subscriptions.Subscribe(group, keys, replace);
}

void DataService::SubscribeTickData(std::wstring group, CommodityKey& key, bool replace)
{
    std::vector<CommodityKey> keys{key};
    SubscribeTickData(std::move(group), keys, replace);
}

void DataService::SubscribeIndexData(std::wstring group, std::vector<CommodityKey>& keys, bool replace)
{
    std::unique_lock lock(impl_->subscriptionLock);
    impl_->subscriptions.Subscribe(group, keys, replace);
}

void DataService::SubscribeIndexData(std::wstring group, CommodityKey& key, bool replace)
{
    std::vector<CommodityKey> keys{key};
    SubscribeIndexData(std::move(group), keys, replace);
}

void DataService::SubscribeIndexData(std::wstring keyText)
{
    CommodityKey key = ParseCommodityKey(Utility::ConvertString(keyText).c_str());
    std::wstring group;
    {
        std::shared_lock lock(impl_->handlerLock);
        group = indexGroup_;
    }
    SubscribeIndexData(std::move(group), key, true);
}

void DataService::UnsubscribeTickData(std::wstring group, std::vector<CommodityKey>& keys)
{
    std::unique_lock lock(impl_->subscriptionLock);
    impl_->subscriptions.Unsubscribe(group, keys);
}

void DataService::UnsubscribeTickData(std::wstring group, CommodityKey& key)
{
    std::vector<CommodityKey> keys{key};
    UnsubscribeTickData(std::move(group), keys);
}

void DataService::UnsubscribeTickData(std::wstring group)
{
    std::vector<CommodityKey> none;
    SubscribeTickData(std::move(group), none, true);
}

}  // namespace norvane::tessel::dataservice
