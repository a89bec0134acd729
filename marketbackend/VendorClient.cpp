// Start-up of the vendor's market-data client, the subscribe wrappers over its id registry, the
// token hand-over and the server-control pass-throughs.

#include "marketbackend/DornMarketBackend.h"

#include "marketbackend/VendorSubscriptionRegistry.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::marketDORN {

namespace {

constexpr int kConnectionSetting = 10000;
constexpr const char* kClientVersion = "1.0.167";
// Both paths are relative, so they depend on the process's working directory when the client uses
// them.
constexpr const char* kAppDataDir = "./appdata/";
constexpr const char* kSdkConfigFile = "./Resources/config/dornsdk.ini";
// One day less one millisecond: the region of a subscription is its trading day.
constexpr std::int64_t kRegionSpan = 86'399'999;

}  // namespace

void DornMarketBackend::InitDornSdk(tolm::ConnectCallback connectCallback)
{
    std::vector<QuoteServerInfo> servers;
    GetServerAddressList(servers);
    // With no server stored, the connect callback is dropped uncalled and the log line is the only
    // sign of it.
    if (servers.empty()) {
        TESSEL_LOG(Error) << L"No quote server is stored: the market-data client is not started.";
        return;
    }
    // Each connection carries its own user name and password, but one token serves them all: that
    // of the first stored server.
    const QuoteServerInfo first = servers.front();
    std::vector<tolm::ConnectionInfo> connections;
    for (const QuoteServerInfo& server : servers) {
        tolm::ConnectionInfo connection;
        connection.timeout = kConnectionSetting;
        connection.address = server.ip;
        connection.port = std::to_string(server.port);
        connection.userName = server.username;
        connection.password = server.password;
        connection.clientVersion = kClientVersion;
        connections.push_back(std::move(connection));
    }
    // The data folder and the token are set before init, so they are in place when the client
    // receives its connections.
    tolm::setAppDataDir(kAppDataDir);
    tolm::setAuthorizedToken(first.token);
    tolm::init(connections, kSdkConfigFile, std::move(connectCallback));
    tolm::setWholeQuoteAuth(1);
}

std::int64_t DornMarketBackend::SubscribeQuote(const char* market, const char* code, std::int64_t dataType,
                                               DataCallback callback)
{
    pricor::TSMetaInfo meta;
    meta.market = market;
    meta.code = code;
    meta.type = static_cast<std::int32_t>(dataType);
    const std::int64_t start = tolm::getMarketLastTradeDate(meta.market);
    pricor::TRegionInfo region;
    // The region starts at the market's last trade date and stops one millisecond short of the
    // next day: a start of 1'704'124'800'000 gives an end of 1'704'211'199'999.
    region.startTime = start;
    region.endTime = start + kRegionSpan;
    region.firstCount = dataType == pricor::kTypeNotice ? 10 : 1;
    region.secondCount = 10;
    const std::string key = VendorSubscriptionRegistry::Key(meta.market, meta.code, dataType);
    // This has to precede the subscribe call: SnapshotCallback drops records whose key is not in
    // the registry, and the first ones would be lost if the key waited for Add.
    VendorSubscriptionRegistry::Instance().Open(key);
    // The closure outlives this call, so it owns the callback and a copy of meta. The vendor
    // passes only numbers and records; the bound meta tells the callback which market, code and
    // type they belong to.
    const std::int64_t id = tolm::subscribeQuote(
        meta, region,
        [callback = std::move(callback), meta](int type, int initial, const tolm::RecordVector& records) {
            callback(type, initial, records, meta);
        },
        true);
    // Subscribing a key again adds a further id beside the earlier ones, and UnsubscribeQuote
    // withdraws them all.
    VendorSubscriptionRegistry::Instance().Add(key, id);
    return id;
}

void DornMarketBackend::UnsubscribeQuote(const char* market, const char* code, std::int64_t dataType)
{
    // The key leaves the registry before the first vendor call, so snapshots that arrive during
    // the withdrawal are already refused. An unknown key gives an empty list and no vendor call.
    for (const std::int64_t id : VendorSubscriptionRegistry::Instance().Remove(VendorSubscriptionRegistry::Key(market, code, dataType))) {
        tolm::unsubQuote(id);
    }
}

bool DornMarketBackend::IsQuoteSubscribed(const pricor::TSMetaInfo& meta)
{
    // True from Open until Remove or RemoveAll, even while the id is not known yet.
    return VendorSubscriptionRegistry::Instance().HasLatest(VendorSubscriptionRegistry::Key(meta.market, meta.code, meta.type));
}

void DornMarketBackend::ReapplyFirstServerToken()
{
    std::vector<QuoteServerInfo> servers;
    GetServerAddressList(servers);
    // With no server stored, the token set earlier stays in force.
    if (!servers.empty()) {
        tolm::setAuthorizedToken(servers.front().token);
    }
}

bool DornMarketBackend::ChangeServer(const std::wstring& address, const std::wstring& siteKey)
{
    // The token goes to the client before the switch is requested. The result says that the
    // request was passed on, not that the new server was reached.
    ReapplyFirstServerToken();
    tolm::changeServer(Utility::ConvertString(address), Utility::ConvertString(siteKey));
    return true;
}

std::map<std::string, std::string> DornMarketBackend::GetCurrentConnectionStatus()
{
    return tolm::getCurrentConnectionStatus();
}

std::map<std::string, std::set<std::string>> DornMarketBackend::GetAvailableServerList()
{
    return tolm::getAvailableServerList();
}

void DornMarketBackend::CheckIsLevel2User()
{
    // This only writes the rights to the trace; QuoteLevelChangeCallBack asks the vendor again
    // when it needs them.
    TESSEL_LOG(Trace) << (tolm::isLevel2User("SH") ? L"本机[有]上海的level2行情权限。" : L"本机[没有]上海的level2行情权限。");
    TESSEL_LOG(Trace) << (tolm::isLevel2User("SZ") ? L"本机[有]深圳的level2行情权限。" : L"本机[没有]深圳的level2行情权限。");
}

void DornMarketBackend::UnsubscribeAllAndQuit()
{
    // The registry is emptied first, so snapshots still under way find no key; the client is then
    // told to quit, and only after that are the tables cleared.
    for (const std::int64_t id : VendorSubscriptionRegistry::Instance().RemoveAll()) {
        tolm::unsubQuote(id);
    }
    tolm::quit(true);
    {
        // Each block releases its mutex before the next one is taken. No two of them are held
        // together here, so this function imposes no lock order.
        const std::lock_guard lock(m_CodeTableMutex);
        m_CodeTable.clear();
        m_CommodityInfoTable.clear();
    }
    {
        const std::unique_lock lock(m_LastSnapShotsLock);
        m_LastSnapShots.clear();
    }
    {
        const std::lock_guard lock(m_QuoteAuxMapMutex);
        m_QuoteAuxMap.clear();
    }
    // The three containers change under a single lock, so another holder of it sees all of them
    // filled or all of them empty.
    const std::lock_guard lock(m_SubscriptionsMutex);
    m_Subscriptions.clear();
    m_SubscribersOf.clear();
    m_Feeds.clear();
}

}  // namespace norvane::tessel::marketDORN
