#pragma once

#include "dataservice/service/CommodityInfoDataSet.h"
#include "dataservice/service/MarketBackend.h"
#include "marketbackend/BondsInfo.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <marlet/tolm.h>
#include <pricor/pricor.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace norvane::tessel::marketDORN {

void ConnectCallBack(int code, std::string message);
void QuoteLevelChangeCallBack(const std::string& market, tolm::EQuoteLevel level);
void TradeDateChangeCallBack(std::string market, std::int64_t timestamp, int);

using dataservice::CodeTableItem;
using dataservice::CommodityInfoDataSet;
using dataservice::CommodityKey;
using dataservice::ConnectRequestInfo;
using dataservice::ConnectResponseInfo;
using dataservice::GetCommodityInfoRequest;
using dataservice::GetCommodityInfoResponse;
using dataservice::QuoteServerInfo;
using dataservice::QXIndexSnapShot;
using dataservice::QXNotice;
using dataservice::QXOrderQueue;
using dataservice::QXSnapShot;
using dataservice::QXStepTrade;
using dataservice::QXStepTradeQueue;
using dataservice::UI_Key;

// The market backend over the vendor's market-data client: it starts the client with the stored quote
// servers, subscribes instruments, converts what the client pushes into market records and hands them,
// throttled per market, to the handlers registered under a UI_Key, on its one io thread. Made only by
// DornMarketBackendFactory and owned by a shared pointer; the owner calls Stop before it lets go once
// Start has run. After Stop the backend refuses all further work silently.
class DornMarketBackend : public dataservice::MarketBackend, public std::enable_shared_from_this<DornMarketBackend> {
public:
    // The timers of throttled delivery.
    enum class Timer { Shanghai, Shenzhen, StepTrade };

    // Internal settings for tests; the program keeps the defaults. Set before Start.
    struct InternalSettings {
        // The wait of a timer whose period is 0.
        std::chrono::microseconds idleWait{3'000'000};
        // The timers never expire by themselves; FireTimer runs their expiries.
        bool manualTimers = false;
        // Called on the io thread after each expiry of a timer that was not cancelled.
        std::function<void(Timer)> onTimerExpired;
        // Starts the io thread; the default makes a std::thread.
        std::function<std::thread(std::function<void()>)> startThread;
        // The pause after subscribing a bond's underlying stock.
        std::chrono::milliseconds underlyingPause{10};
    };

    explicit DornMarketBackend(std::wstring name);
    ~DornMarketBackend() override;

    std::wstring GetUri() override;
    void Start() override;
    void Stop() override;
    void SetConnectEventHandler(std::wstring name, ConnectEventHandler handler) override;
    void SetExtraEventHandler(UI_Key key, ExtraEventHandler handler) override;
    void SetQXSnapShotEventHandler(UI_Key key, RecordEventHandler<QXSnapShot> handler) override;
    void SetQXStepTradeEventHandler(UI_Key key, RecordEventHandler<QXStepTrade> handler) override;
    void SetQXStepTradeQueueEventHandler(UI_Key key, RecordEventHandler<QXStepTradeQueue> handler) override;
    void SetQXOrderQueueEventHandler(UI_Key key, RecordEventHandler<QXOrderQueue> handler) override;
    void SetQXIndexEventHandler(UI_Key key, RecordEventHandler<QXIndexSnapShot> handler) override;
    void SetPushNotifySnapshotEventHandler(UI_Key key, RecordEventHandler<QXNotice> handler) override;
    void SetServerAddress(const QuoteServerInfo& server) override;
    void SetServerAddressList(const std::vector<QuoteServerInfo>& servers) override;
    void Connect(std::shared_ptr<ConnectRequestInfo> request, ConnectEventHandler callback) override;
    void DisConnect() override;
    bool IsConnected() override;
    void GetCommodityInfo(std::shared_ptr<GetCommodityInfoRequest> request, CommodityInfoCallback callback) override;
    std::vector<CodeTableItem> SearchCodeTable(std::string keyword, int max, std::string market,
                                               std::chrono::milliseconds wait) override;
    int SubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code) override;
    int UnsubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code) override;
    void RemoveEventHandlers(std::wstring name) override;
    void GetServerAddress(QuoteServerInfo& server) override;
    void GetServerAddressList(std::vector<QuoteServerInfo>& servers) override;
    void SetRefreshFrequency(const std::wstring& name, std::uint32_t milliseconds) override;
    std::uint32_t GetRefreshFrequency(const std::wstring& name) override;
    void AddSearchHistory(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                          const bool& isReg, bool clear) override;
    std::vector<CodeTableItem> GetSearchHistory() override;
    void EnableBondsInfo() override;
    bool ChangeServer(const std::wstring& address, const std::wstring& siteKey) override;
    std::map<std::string, std::string> GetCurrentConnectionStatus() override;
    std::map<std::string, std::set<std::string>> GetAvailableServerList() override;
    void NotifyRemoteLogin() override;
    void ResetToken() override;
    void GetBondsInfo() override;

    // ---- vendor client start-up and subscriptions

    // Starts the vendor client with the stored servers; without one it logs an error and starts nothing.
    void InitDornSdk(tolm::ConnectCallback connectCallback);
    // One vendor subscription of the market's trading day; its id, also kept in the registry.
    using DataCallback = std::function<void(int, int, const tolm::RecordVector&, const pricor::TSMetaInfo&)>;
    std::int64_t SubscribeQuote(const char* market, const char* code, std::int64_t dataType, DataCallback callback);
    // Withdraws every vendor subscription made under the key of market, code and data type.
    void UnsubscribeQuote(const char* market, const char* code, std::int64_t dataType);
    // Whether the newest subscription of the record's key is still live.
    bool IsQuoteSubscribed(const pricor::TSMetaInfo& meta);
    // Hands the first stored server's token to the vendor client again; nothing without servers.
    void ReapplyFirstServerToken();

    // The security type of an instrument, 999999 when none applies; the volume unit becomes 10 for
    // bond-like types and is left alone otherwise.
    static std::int32_t GetSecurityType(const std::string& market, const std::string& code, double& volumeUnit);

    // ---- previous close prices, by code followed by market

    double GetPreClosePrice(const std::string& key);
    // Stores the value for a new key; replaces a stored one only by a different value above 0.
    void UpdatePreClosePrice(const std::string& key, double value);

    // ---- hand-over of converted records to delivery (from the vendor's threads)

    // A Level-2 or thousand-level snapshot, or an order queue, of "SH" or "SZ": posted at once while
    // the market's period is 0, else kept as the key's newest for the market's timer. Other markets
    // drop it.
    void HandOverSnapShot(const std::string& market, UI_Key key, std::shared_ptr<QXSnapShot> record);
    void HandOverOrderQueue(const std::string& market, UI_Key key, std::shared_ptr<QXOrderQueue> record);
    // Posted at once while the step-trade period is 0, else added to the key's batch.
    void HandOverStepTrade(UI_Key key, std::shared_ptr<QXStepTrade> record);

    // Post to the io thread, where the handler of the exact key (if any) gets the record; dropped
    // while stopping.
    void PostConnectEvent(std::shared_ptr<ConnectResponseInfo> event);
    void PostSnapShot(UI_Key key, std::shared_ptr<QXSnapShot> record);
    void PostStepTrade(UI_Key key, std::shared_ptr<QXStepTrade> record);
    void PostStepTradeQueue(UI_Key key, std::shared_ptr<QXStepTradeQueue> record);
    void PostOrderQueue(UI_Key key, std::shared_ptr<QXOrderQueue> record);
    void PostIndexSnapShot(UI_Key key, std::shared_ptr<QXIndexSnapShot> record);
    void PostNotice(UI_Key key, std::shared_ptr<QXNotice> record);

    // ---- connection events, levels and the code table (from the vendor's threads)

    // Moves the market's live subscriptions between its Level-1 and Level-2 data types.
    void ResubscribeForQuoteLevel(std::string market, int level);
    // The market's quote level; 0 for a market without one.
    int QuoteLevelOf(const std::string& market);
    // Reloads the code table from the vendor client and refreshes the search history.
    void GetCodeTable();
    // The key of the first subscription (in key order) of the market, code and kind.
    bool FindUiKey(const std::string& market, const std::string& code, int kind, UI_Key& key);
    // Whether the market, code and kind have a subscription at all; copies no key.
    bool HasSubscriber(const std::string& market, const std::string& code, int kind);

    // ---- record conversion: each takes the records of one callback and the subscription's meta

    void HandleL1Snapshot(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleL2Snapshot(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleQuoteAux(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleQDSnapshot(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleTradeData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleOrderQueueData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleIndexData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
    void HandleNoticeData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);

    // ---- the bond list as loaded: its records, its bond codes, and the bonds of a stock

    std::size_t GetBondRecordCount();
    std::size_t GetBondCodeCount();
    std::vector<std::wstring> GetBondsOfStock(const std::wstring& stock);

    // ---- internal settings for tests

    void SetInternalSettings(InternalSettings settings);
    // Runs one expiry of the timer on the io thread, and waits until it and what it posted have run.
    // False when that took longer than the timeout or the io thread is not running.
    bool FireTimer(Timer timer, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the jobs posted so far have run on the io thread.
    bool WaitForIoThread(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    friend void ConnectCallBack(int code, std::string message);
    friend void QuoteLevelChangeCallBack(const std::string& market, tolm::EQuoteLevel level);

    // Market, code and subscription kind.
    using Instrument = std::tuple<std::string, std::string, int>;

    // An instrument as a lookup names it, copying no text.
    using InstrumentView = std::tuple<std::string_view, std::string_view, int>;

    // Hashes an instrument: every converted record looks its subscribers up.
    struct InstrumentHash {
        using is_transparent = void;
        std::size_t operator()(const InstrumentView& instrument) const noexcept
        {
            const auto& [market, code, kind] = instrument;
            return (std::hash<std::string_view>{}(code) * 31 + std::hash<std::string_view>{}(market)) * 31 +
                   std::hash<int>{}(kind);
        }
        std::size_t operator()(const Instrument& instrument) const noexcept
        {
            const auto& [market, code, kind] = instrument;
            return (*this)(InstrumentView(market, code, kind));
        }
    };

    // Hashes a handler key: every delivered record looks its handler up.
    struct UiKeyHash {
        std::size_t operator()(const UI_Key& key) const noexcept
        {
            return std::hash<std::wstring>{}(key.uuid) * 31 + std::hash<std::int32_t>{}(key.kind);
        }
    };

    // A handler is shared, not copied, with each delivery it serves.
    template <typename Record>
    using HandlerMap = std::unordered_map<UI_Key, std::shared_ptr<const RecordEventHandler<Record>>, UiKeyHash>;
    // The newest record of each key until its timer hands them out in key order.
    template <typename Record>
    using PendingMap = std::unordered_map<UI_Key, std::shared_ptr<Record>, UiKeyHash>;

    // One page element's subscription.
    struct Subscription {
        std::string market;
        std::string code;
        int kind = 0;
    };

    // Who needs vendor data of an instrument: the subscribers of one kind, for the instrument itself
    // or as the underlying stock of their bonds.
    struct FeedUse {
        int kind = 0;
        bool underlying = false;
        auto operator<=>(const FeedUse&) const = default;
    };
    // A vendor subscription as the uses share it: a data type with the callback it is delivered to
    // (true for the index callback).
    using Channel = std::pair<std::int64_t, bool>;
    // The vendor subscriptions of one instrument: how many subscribers each use has, and the data
    // types each use holds. A channel is subscribed once, while any use holds it.
    struct InstrumentFeed {
        std::map<FeedUse, int> users;
        std::map<FeedUse, std::set<std::int64_t>> types;
        std::set<Channel> Channels() const;
    };
    // A vendor call that a subscription change needs, made outside the subscriptions' mutex.
    struct VendorCall {
        bool subscribe = false;
        std::string market;
        std::string code;
        std::int64_t type = 0;
        // Of the instrument's data as a bond's underlying: these come first, then a pause.
        bool underlying = false;
        bool index = false;
    };

    // The vendor calls that move an instrument from the channels it held to those it holds. The
    // vendor's ids are kept by data type, so a channel that goes takes its data type's others along,
    // and they are subscribed again.
    static void MoveChannels(const std::string& market, const std::string& code, const std::set<Channel>& before,
                             const std::set<Channel>& after, bool underlying, std::vector<VendorCall>& calls);
    // Under m_SubscriptionsMutex: gives the use the data types, with the vendor calls that needs.
    void AddUse(const std::string& market, const std::string& code, FeedUse use, const std::vector<std::int64_t>& types,
                std::vector<VendorCall>& calls);
    // Under m_SubscriptionsMutex: one subscriber of the use less; at the last, its data types go.
    void ReleaseUse(const std::string& market, const std::string& code, FeedUse use, std::vector<VendorCall>& calls);
    // Under m_SubscriptionsMutex: the entry of the key goes, with its place in m_SubscribersOf.
    void EraseSubscription(std::map<UI_Key, Subscription>::iterator entry);
    // Under m_SubscriptionsMutex: the entry's uses lose one subscriber.
    void ReleaseSubscription(const Subscription& entry, std::vector<VendorCall>& calls);
    void RunVendorCalls(const std::vector<VendorCall>& calls);
    // The underlying stock of a bond code, empty for another code.
    std::string UnderlyingOf(const std::string& code);
    void ApplyPremium(QXSnapShot& record, const std::string& market, const std::string& code);
    void HandOutSnapShot(const std::string& market, const std::string& code, int kind, std::shared_ptr<QXSnapShot> record);

    // Calls the callback given to Connect with the event on the io thread.
    void PostConnectCallback(std::shared_ptr<ConnectResponseInfo> event);
    void CheckIsLevel2User();
    void IoThreadMain();
    void OnStop();
    void LoadBondsIfEnabled();
    void UnsubscribeAllAndQuit();
    bool OnIoThread() const;

    void StartTimer(Timer timer);
    void OnTimer(Timer timer, const boost::system::error_code& error);
    // One expiry's hand-out of the pending records.
    void HandOutPending(Timer timer);
    boost::asio::steady_timer& TimerOf(Timer timer);
    std::atomic<std::uint32_t>& PeriodOf(Timer timer);

    // A job of the io thread: a converted record for the handler of its key, or other work.
    struct IoJob {
        void (*deliver)(DornMarketBackend&, IoJob&) = nullptr;
        UI_Key key;
        std::shared_ptr<void> record;
        std::function<void()> work;
    };
    // Jobs reach the io thread in runs: the first job queued after a run has started posts one
    // wake-up, and the jobs queued until the next run starts go with it, in the order they came.
    void QueueJob(IoJob job);
    void QueueWork(std::function<void()> work);
    void PostRun();
    void RunQueuedJobs();

    template <typename Map, typename Key, typename Handler>
    void Register(std::shared_mutex& lock, Map& handlers, Key key, Handler handler);
    // The record of the job goes to the handler that the key has in the map when the job runs.
    template <auto lock, auto handlers, typename Record>
    void Post(UI_Key key, std::shared_ptr<Record> record);
    template <typename Record>
    void Deliver(std::shared_mutex& lock, HandlerMap<Record>& handlers, UI_Key key, std::shared_ptr<Record>& record);
    template <typename Record>
    void HandOverThrottled(const std::string& market, UI_Key key, std::shared_ptr<Record> record,
                           PendingMap<Record>& shanghai, std::mutex& shanghaiMutex, PendingMap<Record>& shenzhen,
                           std::mutex& shenzhenMutex, void (DornMarketBackend::*post)(UI_Key, std::shared_ptr<Record>));

    boost::asio::io_context m_IoContext;
    std::mutex m_JobsMutex;
    std::vector<IoJob> m_QueuedJobs;
    // Whether a run is posted or running: it sees to the jobs queued meanwhile.
    bool m_RunPosted = false;
    // The jobs of the run in progress; io thread only.
    std::vector<IoJob> m_RunningJobs;
    boost::asio::steady_timer m_ShanghaiTimer{m_IoContext};
    boost::asio::steady_timer m_ShenzhenTimer{m_IoContext};
    boost::asio::steady_timer m_StepTradeTimer{m_IoContext};
    std::atomic<bool> m_IsStopping{false};
    bool m_IsStarted = false;
    std::thread m_IoThread;
    std::atomic<std::thread::id> m_IoThreadId;
    InternalSettings m_InternalSettings;

    std::atomic<std::uint32_t> m_ShanghaiPeriod{0};
    std::atomic<std::uint32_t> m_ShenzhenPeriod{0};
    std::atomic<std::uint32_t> m_StepTradePeriod{0};
    std::mutex m_PendingShanghaiOrderQueuesMutex;
    PendingMap<QXOrderQueue> m_PendingShanghaiOrderQueues;
    std::mutex m_PendingShenzhenOrderQueuesMutex;
    PendingMap<QXOrderQueue> m_PendingShenzhenOrderQueues;
    std::mutex m_PendingShanghaiSnapShotsMutex;
    PendingMap<QXSnapShot> m_PendingShanghaiSnapShots;
    std::mutex m_PendingShenzhenSnapShotsMutex;
    PendingMap<QXSnapShot> m_PendingShenzhenSnapShots;
    std::mutex m_PendingStepTradeQueuesMutex;
    PendingMap<QXStepTradeQueue> m_PendingStepTradeQueues;

    const std::wstring m_Name;
    std::vector<CodeTableItem> m_SearchHistory;
    QuoteServerInfo m_ServerInfo;
    std::vector<QuoteServerInfo> m_ServerInfoList;
    // The state of each instrument, by key text, that every converted record reads or writes.
    std::mutex m_PreClosePricesMutex;
    std::unordered_map<std::string, double> m_PreClosePrices;

    std::mutex m_CodeTableMutex;
    std::map<std::string, std::vector<CodeTableItem>> m_CodeTable;
    std::map<std::string, std::vector<CommodityInfoDataSet>> m_CommodityInfoTable;
    bool m_CodeTableReady = false;

    std::atomic<bool> m_BondsEnabled{false};
    std::shared_mutex m_BondsLock;
    std::vector<BondsInfo> m_BondsInfo;
    std::unordered_map<std::wstring, std::wstring> m_BondToStock;
    std::unordered_map<std::wstring, std::vector<std::wstring>> m_StockToBonds;

    std::vector<CommodityKey> m_SubscribedInstruments;
    std::shared_mutex m_LastSnapShotsLock;
    std::unordered_map<std::string, QXSnapShot> m_LastSnapShots;
    std::mutex m_LastPriceMapMutex;
    std::unordered_map<std::string, double> m_LastPriceMap;
    std::mutex m_QuoteAuxMapMutex;
    std::unordered_map<std::string, pricor::QuoteAux> m_QuoteAuxMap;
    std::atomic<bool> m_IsConnected{false};
    std::map<std::string, int> m_QuoteLevels;
    std::atomic<bool> m_RemoteLogin{false};
    std::map<UI_Key, Subscription> m_Subscriptions;
    // The keys of m_Subscriptions by market, code and kind, smallest first: FindUiKey's lookup.
    std::unordered_map<Instrument, std::set<UI_Key>, InstrumentHash, std::equal_to<>> m_SubscribersOf;
    // By market, then code.
    std::map<std::pair<std::string, std::string>, InstrumentFeed> m_Feeds;
    std::mutex m_SubscriptionsMutex;

    std::shared_mutex m_RegistryLock;
    ConnectEventHandler m_ConnectCallback;
    std::map<std::wstring, ConnectEventHandler> m_ConnectHandlers;
    std::map<UI_Key, ExtraEventHandler> m_ExtraHandlers;
    std::shared_mutex m_SnapShotLock;
    HandlerMap<QXSnapShot> m_SnapShotHandlers;
    std::shared_mutex m_StepTradeLock;
    HandlerMap<QXStepTrade> m_StepTradeHandlers;
    HandlerMap<QXStepTradeQueue> m_StepTradeQueueHandlers;
    std::shared_mutex m_OrderQueueLock;
    HandlerMap<QXOrderQueue> m_OrderQueueHandlers;
    std::shared_mutex m_IndexLock;
    HandlerMap<QXIndexSnapShot> m_IndexHandlers;
    std::shared_mutex m_NoticeLock;
    HandlerMap<QXNotice> m_NoticeHandlers;
};

}  // namespace norvane::tessel::marketDORN
