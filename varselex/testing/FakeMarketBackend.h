#pragma once

#include "dataservice/service/MarketBackend.h"
#include "varselex/testing/CallLog.h"
#include "varselex/testing/HandlerThread.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace norvane::tessel::test {

// A code table entry as the market backend holds it: texts cut to fit, the name in GBK.
dataservice::CodeTableItem MakeCodeTableItem(const std::string& code, const std::wstring& name,
                                             const std::string& market, bool isReg = false);

// The market backend of the program's tests. It records every call with its arguments, keeps what the
// pages register, and calls their handlers on a thread of its own when the test fires an event, as the
// real backend does from its I/O thread. Start, the connect, index and notice handlers, the server list,
// Connect, the code search, the subscriptions, the search history, the bond switch, the server change,
// the connection table, the server list of the sites and the token behave as in the program, over the
// tables the test gives it; the other operations record their calls and keep their handlers.
class FakeMarketBackend : public dataservice::MarketBackend {
public:
    // One subscription of SubscribeTickData.
    struct Subscription {
        dataservice::UI_Key key;
        int kind = 0;
        std::string market;
        std::string code;
        bool operator<(const Subscription& other) const;
        bool operator==(const Subscription&) const = default;
    };

    FakeMarketBackend() = default;
    ~FakeMarketBackend() override = default;

    // ---- the test's side

    const CallLog& Log() const { return log_; }
    CallLog& Log() { return log_; }
    // The thread the handlers run on.
    std::thread::id HandlerThreadId() const { return thread_.Id(); }

    // The code table that SearchCodeTable searches, in its order.
    void SetCodeTable(std::vector<dataservice::CodeTableItem> table);
    void SetConnectionStatus(std::map<std::string, std::string> status);
    void SetAvailableServerList(std::map<std::string, std::set<std::string>> servers);

    bool IsStarted() const;
    // Start loads the bond list once bonds are enabled, as the program's backend does.
    bool IsBondListLoaded() const;
    std::set<Subscription> Subscriptions() const;

    // Raises a connect event on the handler thread: to the callback of Connect and to every connect
    // handler, in name order. Status 2 marks the backend connected. Returns once the handlers ran.
    void FireConnect(int status, int market = 0, int value = 0, const std::string& message = std::string());
    // Raises a connect event without its data (a null record) in the same way.
    void FireEmptyConnect();
    // Hands the record to the handler registered under the key for its kind of record, on the handler
    // thread; false when none is registered. Returns once the handler ran.
    template <typename Record>
    bool Fire(const dataservice::UI_Key& key, std::shared_ptr<Record> record);
    // Calls the extra handler registered under the key; false when there is none.
    bool FireExtra(const dataservice::UI_Key& key);

    // ---- the market backend

    std::wstring GetUri() override { return L"backend.market.dorn"; }
    void Start() override;
    void Stop() override;
    void SetConnectEventHandler(std::wstring name, ConnectEventHandler handler) override;
    void SetExtraEventHandler(dataservice::UI_Key key, ExtraEventHandler handler) override;
    void SetQXSnapShotEventHandler(dataservice::UI_Key key, RecordEventHandler<dataservice::QXSnapShot> handler) override;
    void SetQXStepTradeEventHandler(dataservice::UI_Key key,
                                    RecordEventHandler<dataservice::QXStepTrade> handler) override;
    void SetQXStepTradeQueueEventHandler(dataservice::UI_Key key,
                                         RecordEventHandler<dataservice::QXStepTradeQueue> handler) override;
    void SetQXOrderQueueEventHandler(dataservice::UI_Key key,
                                     RecordEventHandler<dataservice::QXOrderQueue> handler) override;
    void SetQXIndexEventHandler(dataservice::UI_Key key, RecordEventHandler<dataservice::QXIndexSnapShot> handler) override;
    void SetPushNotifySnapshotEventHandler(dataservice::UI_Key key,
                                           RecordEventHandler<dataservice::QXNotice> handler) override;
    void SetServerAddress(const dataservice::QuoteServerInfo& server) override;
    void SetServerAddressList(const std::vector<dataservice::QuoteServerInfo>& servers) override;
    void Connect(std::shared_ptr<dataservice::ConnectRequestInfo> request, ConnectEventHandler callback) override;
    void DisConnect() override;
    bool IsConnected() override;
    void GetCommodityInfo(std::shared_ptr<dataservice::GetCommodityInfoRequest> request,
                          CommodityInfoCallback callback) override;
    // Logs the wait in ms as its last argument.
    std::vector<dataservice::CodeTableItem> SearchCodeTable(std::string keyword, int max, std::string market,
                                                            std::chrono::milliseconds wait) override;
    // Refused (-1) while not connected.
    int SubscribeTickData(dataservice::UI_Key key, int kind, const std::string& market, const std::string& code) override;
    int UnsubscribeTickData(dataservice::UI_Key key, int kind, const std::string& market,
                            const std::string& code) override;
    void RemoveEventHandlers(std::wstring name) override;
    void GetServerAddress(dataservice::QuoteServerInfo& server) override;
    void GetServerAddressList(std::vector<dataservice::QuoteServerInfo>& servers) override;
    void SetRefreshFrequency(const std::wstring& name, std::uint32_t milliseconds) override;
    std::uint32_t GetRefreshFrequency(const std::wstring& name) override;
    void AddSearchHistory(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                          const bool& isReg, bool clear) override;
    std::vector<dataservice::CodeTableItem> GetSearchHistory() override;
    void EnableBondsInfo() override;
    // The site's entry of the connection table becomes the address followed by "_".
    bool ChangeServer(const std::wstring& address, const std::wstring& siteKey) override;
    std::map<std::string, std::string> GetCurrentConnectionStatus() override;
    std::map<std::string, std::set<std::string>> GetAvailableServerList() override;
    void NotifyRemoteLogin() override;
    void ResetToken() override;
    void GetBondsInfo() override;

private:
    template <typename Record>
    using Handlers = std::map<dataservice::UI_Key, RecordEventHandler<Record>>;

    // Calls the Connect callback and every connect handler on the handler thread, each with a record of make.
    void RaiseConnect(const std::function<std::shared_ptr<dataservice::ConnectResponseInfo>()>& make);
    template <typename Record>
    void Keep(const char* operation, const dataservice::UI_Key& key, RecordEventHandler<Record> handler);
    // The token that the vendor client would be handed: the first server's.
    std::string FirstToken() const;

    CallLog log_;
    mutable std::mutex mutex_;
    bool started_ = false;
    bool connected_ = false;
    bool bondsEnabled_ = false;
    bool bondListLoaded_ = false;
    std::map<std::wstring, ConnectEventHandler> connectHandlers_;
    ConnectEventHandler connectCallback_;
    std::map<dataservice::UI_Key, ExtraEventHandler> extraHandlers_;
    std::tuple<Handlers<dataservice::QXSnapShot>, Handlers<dataservice::QXStepTrade>,
               Handlers<dataservice::QXStepTradeQueue>, Handlers<dataservice::QXOrderQueue>,
               Handlers<dataservice::QXIndexSnapShot>, Handlers<dataservice::QXNotice>>
        recordHandlers_;
    dataservice::QuoteServerInfo server_;
    std::vector<dataservice::QuoteServerInfo> servers_;
    std::vector<dataservice::CodeTableItem> codeTable_;
    std::vector<dataservice::CodeTableItem> searchHistory_;
    std::set<Subscription> subscriptions_;
    std::map<std::wstring, std::uint32_t> refreshPeriods_;
    std::map<std::string, std::string> connectionStatus_;
    std::map<std::string, std::set<std::string>> availableServers_;
    // Last: it ends, and so stops calling handlers, before the members above go.
    HandlerThread thread_;
};

template <typename Record>
bool FakeMarketBackend::Fire(const dataservice::UI_Key& key, std::shared_ptr<Record> record)
{
    RecordEventHandler<Record> handler;
    {
        const std::lock_guard lock(mutex_);
        const Handlers<Record>& handlers = std::get<Handlers<Record>>(recordHandlers_);
        if (const auto found = handlers.find(key); found != handlers.end()) {
            handler = found->second;
        }
    }
    if (!handler) {
        return false;
    }
    thread_.Run([&handler, &key, &record] { handler(key, record); });
    return true;
}

}  // namespace norvane::tessel::test
