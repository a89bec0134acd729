#pragma once

#include "dataservice/service/CodeTableItem.h"
#include "dataservice/service/ConnectResponseInfo.h"
#include "dataservice/service/MarketRecords.h"
#include "dataservice/service/MarketRequests.h"
#include "dataservice/service/QuoteServerInfo.h"
#include "dataservice/service/ValueRecords.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice {

// The market backend: code table and search, instrument subscriptions and the pushed market records.
// Handlers run on the backend's threads, never on the caller's; a handler registered again under the
// same name or key replaces the earlier one.
class MarketBackend {
public:
    using ConnectEventHandler = std::function<void(std::shared_ptr<ConnectResponseInfo>&)>;
    // Registered under a key; no event of this kind is raised.
    using ExtraEventHandler = std::function<void()>;
    template <typename Record>
    using RecordEventHandler = std::function<void(UI_Key, std::shared_ptr<Record>&)>;
    using CommodityInfoCallback = std::function<void(std::shared_ptr<GetCommodityInfoResponse>&)>;

    // The longest a search on a window thread waits for the code table: one frame, during which the page
    // draws nothing.
    static constexpr std::chrono::milliseconds kOneFrame{16};

    MarketBackend();
    MarketBackend(const MarketBackend&) = delete;
    MarketBackend& operator=(const MarketBackend&) = delete;
    virtual ~MarketBackend();

    // "backend.market.dorn".
    virtual std::wstring GetUri() = 0;
    // The first call starts the backend's thread and periodic delivery.
    virtual void Start() = 0;
    // Once: unsubscribes everything, drops the handlers and waits for the backend's thread.
    virtual void Stop() = 0;
    virtual void SetConnectEventHandler(std::wstring name, ConnectEventHandler handler) = 0;
    virtual void SetExtraEventHandler(UI_Key key, ExtraEventHandler handler) = 0;
    // Records of a subscription reach only the handler registered under its exact key.
    virtual void SetQXSnapShotEventHandler(UI_Key key, RecordEventHandler<QXSnapShot> handler) = 0;
    virtual void SetQXStepTradeEventHandler(UI_Key key, RecordEventHandler<QXStepTrade> handler) = 0;
    virtual void SetQXStepTradeQueueEventHandler(UI_Key key, RecordEventHandler<QXStepTradeQueue> handler) = 0;
    virtual void SetQXOrderQueueEventHandler(UI_Key key, RecordEventHandler<QXOrderQueue> handler) = 0;
    virtual void SetQXIndexEventHandler(UI_Key key, RecordEventHandler<QXIndexSnapShot> handler) = 0;
    virtual void SetPushNotifySnapshotEventHandler(UI_Key key, RecordEventHandler<QXNotice> handler) = 0;
    virtual void SetServerAddress(const QuoteServerInfo& server) = 0;
    // The servers Connect and the token operations use.
    virtual void SetServerAddressList(const std::vector<QuoteServerInfo>& servers) = 0;
    // Starts the vendor client; connection events go to the callback and to every connect handler.
    virtual void Connect(std::shared_ptr<ConnectRequestInfo> request, ConnectEventHandler callback) = 0;
    virtual void DisConnect() = 0;
    virtual bool IsConnected() = 0;
    // The answer arrives later through the callback, on the backend's thread.
    virtual void GetCommodityInfo(std::shared_ptr<GetCommodityInfoRequest> request, CommodityInfoCallback callback) = 0;
    // Codes that begin with keyword, of one market unless market is empty; max outside 1 to 49 means 50.
    // A code table still loading is waited for at most wait; none is found when it is not ready by then.
    virtual std::vector<CodeTableItem> SearchCodeTable(std::string keyword, int max, std::string market,
                                                       std::chrono::milliseconds wait) = 0;
    // Connect events 2 (connected) and 200 (a new trading day) come once a load of the code table has ended.
    static bool EndsCodeTableLoad(const ConnectResponseInfo& event) { return event.status == 2 || event.status == 200; }
    // Kind 1 to 7 of one instrument for the key; 0 when handled, -1 when refused.
    virtual int SubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code) = 0;
    virtual int UnsubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code) = 0;
    virtual void RemoveEventHandlers(std::wstring name) = 0;
    virtual void GetServerAddress(QuoteServerInfo& server) = 0;
    virtual void GetServerAddressList(std::vector<QuoteServerInfo>& servers) = 0;
    // The delivery period of "SH", "SZ" or "STEP_TRADE".
    virtual void SetRefreshFrequency(const std::wstring& name, std::uint32_t milliseconds) = 0;
    virtual std::uint32_t GetRefreshFrequency(const std::wstring& name) = 0;
    // Appends one entry to the search history, or clears it when clear is true.
    virtual void AddSearchHistory(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                                  const bool& isReg, bool clear) = 0;
    virtual std::vector<CodeTableItem> GetSearchHistory() = 0;
    virtual void EnableBondsInfo() = 0;
    // Switches the vendor client to the server "host:port" of the site; always true.
    virtual bool ChangeServer(const std::wstring& address, const std::wstring& siteKey) = 0;
    virtual std::map<std::string, std::string> GetCurrentConnectionStatus() = 0;
    virtual std::map<std::string, std::set<std::string>> GetAvailableServerList() = 0;
    virtual void NotifyRemoteLogin() = 0;
    virtual void ResetToken() = 0;
    virtual void GetBondsInfo() = 0;
};

}  // namespace norvane::tessel::dataservice
