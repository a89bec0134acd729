/*
 * Stands in for the market data service with state held in memory. The test supplies the code
 * table, server lists and connection status, the pages search, subscribe and register handlers,
 * and the test then reads the log and the kept state. Calls on the backend interface are logged
 * first, then change or read the state under mutex_. Events come only from the test: the handlers
 * are copied under the lock and run on the handler thread without it, so they may call back into
 * the backend. Subscribing works only after a connect event with status 2.
 */
#include "varselex/testing/FakeMarketBackend.h"

#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace norvane::tessel::test {

namespace {

using dataservice::CodeTableItem;
using dataservice::QuoteServerInfo;
using dataservice::UI_Key;

// The most results a search gives when its maximum is outside 1 to 49.
constexpr int kMaxResults = 50;

// Size is taken from the array itself, so the text always fits: a field of 8 given "ABCDEFGHIJ"
// holds "ABCDEFG" and the terminator. The cut counts bytes, so it can fall inside a two-byte GBK
// character.
template <std::size_t Size>
void CopyText(char (&field)[Size], const std::string& text)
{
    const std::size_t length = std::min(text.size(), Size - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

std::string KeyText(const UI_Key& key)
{
    // A key with uuid "a1" and kind 3 reads "a1/3".
    return Argument(key.uuid) + "/" + std::to_string(key.kind);
}

// Host, port and account: passwords and tokens stay out of the log.
std::string ServerText(const QuoteServerInfo& server)
{
    return server.ip + ":" + std::to_string(server.port) + " " + server.username;
}

bool SamePlace(const CodeTableItem& left, const CodeTableItem& right)
{
    // Name and isReg do not count. strcmp needs terminated fields, which CopyText guarantees for
    // items made by MakeCodeTableItem.
    return std::strcmp(left.code, right.code) == 0 && std::strcmp(left.market, right.market) == 0;
}

}  // namespace

CodeTableItem MakeCodeTableItem(const std::string& code, const std::wstring& name, const std::string& market, bool isReg)
{
    CodeTableItem item;
    CopyText(item.code, code);
    // Only the name is converted to GBK; code and market are copied byte for byte.
    CopyText(item.name, Utility::ConvertStringWidthEncoding(name, L"GBK"));
    CopyText(item.market, market);
    item.isReg = isReg;
    return item;
}

bool FakeMarketBackend::Subscription::operator<(const Subscription& other) const
{
    // All four fields take part, since the set treats entries as the same when neither is less.
    // With the code left out, two codes of one market under the same key and kind would collapse
    // into one subscription.
    return std::tie(key, kind, market, code) < std::tie(other.key, other.kind, other.market, other.code);
}

void FakeMarketBackend::SetCodeTable(std::vector<CodeTableItem> table)
{
    const std::lock_guard lock(mutex_);
    codeTable_ = std::move(table);
}

void FakeMarketBackend::SetConnectionStatus(std::map<std::string, std::string> status)
{
    const std::lock_guard lock(mutex_);
    connectionStatus_ = std::move(status);
}

void FakeMarketBackend::SetAvailableServerList(std::map<std::string, std::set<std::string>> servers)
{
    const std::lock_guard lock(mutex_);
    availableServers_ = std::move(servers);
}

bool FakeMarketBackend::IsStarted() const
{
    const std::lock_guard lock(mutex_);
    return started_;
}

bool FakeMarketBackend::IsBondListLoaded() const
{
    const std::lock_guard lock(mutex_);
    return bondListLoaded_;
}

std::set<FakeMarketBackend::Subscription> FakeMarketBackend::Subscriptions() const
{
    const std::lock_guard lock(mutex_);
    return subscriptions_;
}

void FakeMarketBackend::FireConnect(int status, int market, int value, const std::string& message)
{
    {
        const std::lock_guard lock(mutex_);
        // Status 2 sets the flag and other statuses leave it, so 2 followed by 3 still counts as
        // connected; DisConnect and Stop clear it. It is set before the handlers run, so one that
        // subscribes at once succeeds. The block ends the lock before RaiseConnect takes the same
        // mutex.
        connected_ = connected_ || status == 2;
    }
    RaiseConnect([&] {
        auto event = std::make_shared<dataservice::ConnectResponseInfo>();
        event->status = status;
        event->market = market;
        event->value = value;
        CopyText(event->message, message);
        return event;
    });
}

void FakeMarketBackend::FireEmptyConnect()
{
    // Handlers get a null event, and the connected flag stays as it was.
    RaiseConnect([] { return std::shared_ptr<dataservice::ConnectResponseInfo>(); });
}

// Takes a function that makes the event instead of an event, so that each handler gets an object
// of its own and cannot see what an earlier one changed in it. The callback given to Connect runs
// first, then the handlers registered by name.
void FakeMarketBackend::RaiseConnect(const std::function<std::shared_ptr<dataservice::ConnectResponseInfo>()>& make)
{
    std::vector<ConnectEventHandler> handlers;
    {
        const std::lock_guard lock(mutex_);
        // Empty before Connect and after Stop; calling an empty std::function would throw.
        if (connectCallback_) {
            handlers.push_back(connectCallback_);
        }
        for (const auto& [name, handler] : connectHandlers_) {
            handlers.push_back(handler);
        }
    }
    thread_.Run([&] {
        for (const ConnectEventHandler& handler : handlers) {
            std::shared_ptr<dataservice::ConnectResponseInfo> event = make();
            handler(event);
        }
    });
}

bool FakeMarketBackend::FireExtra(const UI_Key& key)
{
    ExtraEventHandler handler;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = extraHandlers_.find(key); found != extraHandlers_.end()) {
            handler = found->second;
        }
    }
    // Covers both a key without an entry and an entry registered with an empty handler. The test
    // learns from false that nothing was called.
    if (!handler) {
        return false;
    }
    thread_.Run(handler);
    return true;
}

// Shared by the record setters, which pass their own name for the log. The record type picks the
// map out of the recordHandlers_ tuple, so a new kind of record needs its own map there, exactly
// once, or std::get does not compile. A second handler under the same key replaces the first.
template <typename Record>
void FakeMarketBackend::Keep(const char* operation, const UI_Key& key, RecordEventHandler<Record> handler)
{
    log_.Add(operation, {KeyText(key)});
    const std::lock_guard lock(mutex_);
    std::get<Handlers<Record>>(recordHandlers_)[key] = std::move(handler);
}

std::string FakeMarketBackend::FirstToken() const
{
    const std::lock_guard lock(mutex_);
    // front() on an empty list is undefined, so no servers gives an empty token.
    return servers_.empty() ? std::string() : servers_.front().token;
}

void FakeMarketBackend::Start()
{
    log_.Add("Start");
    const std::lock_guard lock(mutex_);
    started_ = true;
    // The bond list counts as loaded only if EnableBondsInfo was called before a Start; enabling
    // it later takes effect at the next Start. Once loaded it stays so.
    bondListLoaded_ = bondListLoaded_ || bondsEnabled_;
}

void FakeMarketBackend::Stop()
{
    log_.Add("Stop");
    const std::lock_guard lock(mutex_);
    // Ends the connection together with all subscriptions and handlers, so pages have to register
    // again afterwards. Servers, code table, search history and refresh periods are kept.
    connected_ = false;
    subscriptions_.clear();
    connectHandlers_.clear();
    connectCallback_ = nullptr;
    extraHandlers_.clear();
    // Clears each map of the tuple in turn, so a newly added record kind is covered without a
    // change here.
    std::apply([](auto&... handlers) { (handlers.clear(), ...); }, recordHandlers_);
}

void FakeMarketBackend::SetConnectEventHandler(std::wstring name, ConnectEventHandler handler)
{
    log_.Add("SetConnectEventHandler", {Argument(name)});
    const std::lock_guard lock(mutex_);
    connectHandlers_[std::move(name)] = std::move(handler);
}

void FakeMarketBackend::SetExtraEventHandler(UI_Key key, ExtraEventHandler handler)
{
    log_.Add("SetExtraEventHandler", {KeyText(key)});
    const std::lock_guard lock(mutex_);
    extraHandlers_[std::move(key)] = std::move(handler);
}

void FakeMarketBackend::SetQXSnapShotEventHandler(UI_Key key, RecordEventHandler<dataservice::QXSnapShot> handler)
{
    Keep("SetQXSnapShotEventHandler", key, std::move(handler));
}

void FakeMarketBackend::SetQXStepTradeEventHandler(UI_Key key, RecordEventHandler<dataservice::QXStepTrade> handler)
{
    Keep("SetQXStepTradeEventHandler", key, std::move(handler));
}

void FakeMarketBackend::SetQXStepTradeQueueEventHandler(UI_Key key,
                                                        RecordEventHandler<dataservice::QXStepTradeQueue> handler)
{
    Keep("SetQXStepTradeQueueEventHandler", key, std::move(handler));
}

void FakeMarketBackend::SetQXOrderQueueEventHandler(UI_Key key, RecordEventHandler<dataservice::QXOrderQueue> handler)
{
    Keep("SetQXOrderQueueEventHandler", key, std::move(handler));
}

void FakeMarketBackend::SetQXIndexEventHandler(UI_Key key, RecordEventHandler<dataservice::QXIndexSnapShot> handler)
{
    Keep("SetQXIndexEventHandler", key, std::move(handler));
}

void FakeMarketBackend::SetPushNotifySnapshotEventHandler(UI_Key key, RecordEventHandler<dataservice::QXNotice> handler)
{
    Keep("SetPushNotifySnapshotEventHandler", key, std::move(handler));
}

void FakeMarketBackend::SetServerAddress(const QuoteServerInfo& server)
{
    log_.Add("SetServerAddress", {ServerText(server)});
    const std::lock_guard lock(mutex_);
    // Kept apart from the list of SetServerAddressList: neither setter changes what the other
    // stored.
    server_ = server;
}

void FakeMarketBackend::SetServerAddressList(const std::vector<QuoteServerInfo>& servers)
{
    std::vector<std::string> texts;
    for (const QuoteServerInfo& server : servers) {
        // Each server becomes one argument of the logged call, so an empty list is logged as
        // "SetServerAddressList()".
        texts.push_back(ServerText(server));
    }
    log_.Add("SetServerAddressList", std::move(texts));
    const std::lock_guard lock(mutex_);
    servers_ = servers;
}

void FakeMarketBackend::Connect(std::shared_ptr<dataservice::ConnectRequestInfo>, ConnectEventHandler callback)
{
    log_.Add("Connect");
    const std::lock_guard lock(mutex_);
    // The callback is only stored, and a later Connect replaces it. The connection is not up on
    // return; the test decides the outcome with FireConnect.
    connectCallback_ = std::move(callback);
}

void FakeMarketBackend::DisConnect()
{
    log_.Add("DisConnect");
    const std::lock_guard lock(mutex_);
    // Unlike Stop, this leaves subscriptions and handlers in place.
    connected_ = false;
}

bool FakeMarketBackend::IsConnected()
{
    // Asking is logged too, so a test that calls this itself adds an entry to the log it compares.
    log_.Add("IsConnected");
    const std::lock_guard lock(mutex_);
    return connected_;
}

void FakeMarketBackend::GetCommodityInfo(std::shared_ptr<dataservice::GetCommodityInfoRequest> request,
                                         CommodityInfoCallback)
{
    // Logs the number of keys, 0 for a null request as well. The callback is dropped, so no answer
    // comes.
    log_.Add("GetCommodityInfo", {std::to_string(request != nullptr ? request->keys.size() : 0)});
}

std::vector<CodeTableItem> FakeMarketBackend::SearchCodeTable(std::string keyword, int max, std::string market,
                                                              std::chrono::milliseconds wait)
{
    log_.Add("SearchCodeTable", {keyword, std::to_string(max), market, std::to_string(wait.count())});
    std::vector<CodeTableItem> found;
    // An empty keyword is a prefix of every code and would otherwise return the head of the table.
    if (keyword.empty()) {
        return found;
    }
    // A maximum of 10 gives at most 10 results and 49 at most 49, while 0, -1 and 50 all give at
    // most 50.
    const std::size_t limit = max >= 1 && max <= 49 ? static_cast<std::size_t>(max) : kMaxResults;
    const std::lock_guard lock(mutex_);
    for (const CodeTableItem& item : codeTable_) {
        if (found.size() == limit) {
            break;
        }
        // Matches the start of the code only, in table order: "60" finds "600000" but not
        // "000060". An empty market matches all markets. The wait is logged but not spent.
        if (std::string_view(item.code).starts_with(keyword) && (market.empty() || market == item.market)) {
            found.push_back(item);
        }
    }
    return found;
}

int FakeMarketBackend::SubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code)
{
    log_.Add("SubscribeTickData", {KeyText(key), std::to_string(kind), market, code});
    const std::lock_guard lock(mutex_);
    // A refused subscription is still in the log but not among Subscriptions.
    if (!connected_) {
        return -1;
    }
    // A set, so subscribing twice with the same values counts once and a single unsubscribe
    // removes it.
    subscriptions_.insert({std::move(key), kind, market, code});
    return 0;
}

int FakeMarketBackend::UnsubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code)
{
    log_.Add("UnsubscribeTickData", {KeyText(key), std::to_string(kind), market, code});
    const std::lock_guard lock(mutex_);
    // Succeeds also when there is no such subscription or no connection.
    subscriptions_.erase({std::move(key), kind, market, code});
    return 0;
}

void FakeMarketBackend::RemoveEventHandlers(std::wstring name)
{
    log_.Add("RemoveEventHandlers", {Argument(name)});
    const std::lock_guard lock(mutex_);
    connectHandlers_.erase(name);
    // Extra handlers go by the uuid in their key, whatever its kind, so one name can remove
    // several. Handlers for records stay until Stop.
    std::erase_if(extraHandlers_, [&name](const auto& entry) { return entry.first.uuid == name; });
}

void FakeMarketBackend::GetServerAddress(QuoteServerInfo& server)
{
    log_.Add("GetServerAddress");
    const std::lock_guard lock(mutex_);
    server = server_;
}

void FakeMarketBackend::GetServerAddressList(std::vector<QuoteServerInfo>& servers)
{
    log_.Add("GetServerAddressList");
    const std::lock_guard lock(mutex_);
    servers = servers_;
}

void FakeMarketBackend::SetRefreshFrequency(const std::wstring& name, std::uint32_t milliseconds)
{
    log_.Add("SetRefreshFrequency", {Argument(name), std::to_string(milliseconds)});
    const std::lock_guard lock(mutex_);
    refreshPeriods_[name] = milliseconds;
}

std::uint32_t FakeMarketBackend::GetRefreshFrequency(const std::wstring& name)
{
    log_.Add("GetRefreshFrequency", {Argument(name)});
    const std::lock_guard lock(mutex_);
    const auto found = refreshPeriods_.find(name);
    // A name without a stored period gives 0, the same as one set to 0.
    return found != refreshPeriods_.end() ? found->second : 0;
}

void FakeMarketBackend::AddSearchHistory(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                                         const bool& isReg, bool clear)
{
    log_.Add("AddSearchHistory", {Argument(code), Argument(name), Argument(market), Argument(isReg), Argument(clear)});
    const std::lock_guard lock(mutex_);
    // Clearing ignores the other arguments, though they are logged; nothing is added in that call.
    if (clear) {
        searchHistory_.clear();
        return;
    }
    // Pages may give the market by its Chinese short name. Mapping it before the comparison makes
    // "600000" in 沪 and in SH the same entry.
    const std::wstring marketCode = market == L"沪" ? L"SH" : market == L"深" ? L"SZ" : market;
    const CodeTableItem item = MakeCodeTableItem(Argument(code), name, Argument(marketCode), isReg);
    // The first entry for a code and market wins: a repeat neither moves it nor changes its name.
    // New entries go to the end, so the history runs from oldest to newest.
    if (std::none_of(searchHistory_.begin(), searchHistory_.end(),
                     [&item](const CodeTableItem& kept) { return SamePlace(kept, item); })) {
        searchHistory_.push_back(item);
    }
}

std::vector<CodeTableItem> FakeMarketBackend::GetSearchHistory()
{
    log_.Add("GetSearchHistory");
    const std::lock_guard lock(mutex_);
    return searchHistory_;
}

void FakeMarketBackend::EnableBondsInfo()
{
    log_.Add("EnableBondsInfo");
    const std::lock_guard lock(mutex_);
    bondsEnabled_ = true;
}

bool FakeMarketBackend::ChangeServer(const std::wstring& address, const std::wstring& siteKey)
{
    log_.Add("ChangeServer", {Argument(address), Argument(siteKey)});
    const std::lock_guard lock(mutex_);
    // Site key "x" and address "host:1" store "host:1_" under "0_x", replacing a value that
    // SetConnectionStatus gave for that key. The connected flag is not touched.
    connectionStatus_["0_" + Argument(siteKey)] = Argument(address) + "_";
    return true;
}

std::map<std::string, std::string> FakeMarketBackend::GetCurrentConnectionStatus()
{
    log_.Add("GetCurrentConnectionStatus");
    const std::lock_guard lock(mutex_);
    return connectionStatus_;
}

std::map<std::string, std::set<std::string>> FakeMarketBackend::GetAvailableServerList()
{
    log_.Add("GetAvailableServerList");
    const std::lock_guard lock(mutex_);
    return availableServers_;
}

void FakeMarketBackend::NotifyRemoteLogin()
{
    log_.Add("NotifyRemoteLogin");
}

// Looks only at the first server of the list from SetServerAddressList; an empty list logs
// "false". mutex_ must not be held here, because FirstToken locks it.
void FakeMarketBackend::ResetToken()
{
    // Whether a token was there to hand over, never the token itself.
    log_.Add("ResetToken", {Argument(!FirstToken().empty())});
}

void FakeMarketBackend::GetBondsInfo()
{
    log_.Add("GetBondsInfo");
}

}  // namespace norvane::tessel::test
