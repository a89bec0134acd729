/*
 * Ties the market-server clients to the subscription registry and the table of last ticks.
 * SetServerAddress fills a client slot and Connect starts the clients found there, so addresses
 * come first. Subscription calls change the registry, and SendKeys passes the resulting tick
 * changes to the push client. When that client connects, OnConnect sends the whole registry, which
 * covers keys registered while there was no connection. Pushed packets return through ReadPush to
 * OnPushTickEvent, and GetLastTick reads what that stored.
 */
#include "dataservice/service/DataService.h"

#include "dataservice/protobuf/Converters.h"
#include "dataservice/protobuf/TcpCommClient.h"
#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/DataServiceImpl.h"
#include "dataservice/service/detail/CommClientMaker.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <mutex>
#include <stdexcept>

namespace norvane::tessel::dataservice {

namespace pb = norvane::server::protobuf;

namespace {

struct MakerSlot {
    std::mutex mutex;
    detail::CommClientMaker maker = [](const std::vector<comm::ServerAddress>& servers) {
        return std::make_shared<comm::TcpCommClient>(servers);
    };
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
        // Copied so that the maker runs unlocked and may itself call SetCommClientMaker, which
        // takes the same mutex.
        maker = slot.maker;
    }
    return maker ? maker(servers) : nullptr;
}

}  // namespace

namespace detail {

// Returns the maker it replaces so that the caller can put it back; clients already in their slots
// stay as they are.
CommClientMaker SetCommClientMaker(CommClientMaker maker)
{
    MakerSlot& slot = TheMakerSlot();
    std::lock_guard lock(slot.mutex);
    return std::exchange(slot.maker, std::move(maker));
}

}  // namespace detail

// The returned pointer keeps the client alive even after Close or SetServerAddress has taken it
// from its slot.
std::shared_ptr<comm::CommClient> DataService::Impl::Client(ServerType type)
{
    std::lock_guard lock(clientLock);
    return clients[static_cast<std::size_t>(type)];
}

template <typename Keys>
void DataService::Impl::SendKeys(int id, const Keys& keys)
{
    const std::shared_ptr<comm::CommClient> client = Client(ServerType::Push);
    if (client == nullptr || keys.empty()) {
        return;
    }
    // A cancellation has the wire form of a subscription that holds only keys.
    pb::SubscribeTickDataRequest request;
    for (const CommodityKey& key : keys) {
        comm::ToProtobufKey(key, *request.add_keys());
    }
    client->Subscribe(id, request.SerializeAsString());
}

void DataService::Impl::OnConnect(ServerType type, comm::ResultCode, bool isConnected)
{
    // The flag is stored under handlerLock, before the map is copied, so that no handler misses a
    // change: one registered earlier is in the copy, and one registered later reads the new flag
    // in SetConnectEventHandler.
    CallHandlers(
        connectHandlers, [&](const ConnectEventHandler& handler) { handler(type, isConnected); },
        [&] { connected[static_cast<std::size_t>(type)].store(isConnected); });
    if (type == ServerType::Push && isConnected) {
        // Sent after the connect handlers have run, so keys they subscribed are included. The lock
        // keeps the registry unchanged while its keys are read; clientLock is taken inside it, an
        // order other code must keep.
        std::shared_lock lock(subscriptionLock);
        SendKeys(pb::MI_SUBSCRIBE_TICK_DATA, subscriptions.Keys());
    }
}

namespace {

// The push client's packets: the ticks of a tick push, each kept as its instrument's last. Other ids
// and bodies that do not parse are dropped.
void ReadPush(DataService& service, int id, const std::string& body)
{
    pb::PushTickData push;
    if (id != pb::MI_PUSH_TICK_DATA || !push.ParseFromString(body)) {
        return;
    }
    // Ticks are stored in packet order, so of two for the same instrument the later one remains.
    for (const pb::CommodityTickData& tick : push.ticks()) {
        service.OnPushTickEvent(comm::ConvertCommodityTickData(tick));
    }
}

}  // namespace

// The new client is complete before the slot is touched, so a failure to make it leaves the old
// one running. It is not started here: after a replacement, Connect must be called again.
void DataService::SetServerAddress(ServerType type, const std::vector<comm::ServerAddress>& servers)
{
    if (servers.empty() || (type != ServerType::Request && type != ServerType::Push)) {
        return;
    }
    std::shared_ptr<comm::CommClient> client;
    try {
        client = MakeClient(servers);
    } catch (const std::invalid_argument& refused) {
        TESSEL_LOG(Error) << L"The market-server client of type " << static_cast<int>(type)
                          << L" keeps its servers: " << Utility::ConvertString(refused.what());
        return;
    }
    if (client == nullptr) {
        return;
    }
    if (type == ServerType::Push) {
        // Set before the client enters its slot, where a concurrent Connect could start it.
        client->SetPushEventHandler([this](comm::ResultCode, int id, const std::string& body) { ReadPush(*this, id, body); });
    }
    std::shared_ptr<comm::CommClient> replaced;
    {
        std::lock_guard lock(impl_->clientLock);
        replaced = std::exchange(impl_->clients[static_cast<std::size_t>(type)], std::move(client));
    }
    if (replaced != nullptr) {
        replaced->Close();
    }
}

void DataService::Connect()
{
    for (const ServerType type : {ServerType::Request, ServerType::Push}) {
        if (const std::shared_ptr<comm::CommClient> client = impl_->Client(type)) {
            Impl* impl = impl_.get();
            // The report comes on the client's I/O thread, possibly after this loop has ended, so
            // type is captured by value.
            client->Connect([impl, type](comm::ResultCode code, bool isConnected) { impl->OnConnect(type, code, isConnected); });
        }
    }
}

void DataService::SubscribeTickData(std::wstring group, std::vector<CommodityKey>& keys, bool replace)
{
    detail::SubscriptionRegistry::Changes changes;
    {
        std::unique_lock lock(impl_->subscriptionLock);
        changes = impl_->subscriptions.Subscribe(group, keys, replace);
    }
    // If the group held A and B and is replaced with B and C, C is subscribed and A cancelled,
    // provided no other group holds either.
    impl_->SendKeys(pb::MI_SUBSCRIBE_TICK_DATA, changes.subscribed);
    impl_->SendKeys(pb::MI_UNSUBSCRIBE_TICK_DATA, changes.unsubscribed);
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
    // Held through the sending, so that a registry sent by OnConnect either goes out before this
    // cancellation or no longer contains the released keys.
    std::unique_lock lock(impl_->subscriptionLock);
    impl_->SendKeys(pb::MI_UNSUBSCRIBE_TICK_DATA, impl_->subscriptions.Unsubscribe(group, keys));
}

void DataService::UnsubscribeTickData(std::wstring group, CommodityKey& key)
{
    std::vector<CommodityKey> keys{key};
    UnsubscribeTickData(std::move(group), keys);
}

void DataService::UnsubscribeTickData(std::wstring group)
{
    // Replacing with an empty list releases all the group's keys. If it held A and B and another
    // group also holds B, only A is cancelled at the server.
    std::vector<CommodityKey> none;
    SubscribeTickData(std::move(group), none, true);
}

void DataService::OnPushTickEvent(const std::shared_ptr<CommodityTickDataSet>& tick)
{
    if (tick == nullptr) {
        return;
    }
    std::unique_lock lock(impl_->tickLock);
    impl_->tickData[tick->key] = tick;
}

std::shared_ptr<CommodityTickDataSet> DataService::GetLastTick(const CommodityKey& key)
{
    std::shared_lock lock(impl_->tickLock);
    // Uses find because operator[] would insert a missing key, a write that the shared lock does
    // not permit. The caller gets the stored object itself, not a copy.
    const auto found = impl_->tickData.find(key);
    return found != impl_->tickData.end() ? found->second : nullptr;
}

}  // namespace norvane::tessel::dataservice
