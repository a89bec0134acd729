#pragma once

#include "dataservice/service/BackendFactory.h"
#include "dataservice/service/CommodityKey.h"
#include "dataservice/service/CommodityTickDataSet.h"
#include "dataservice/service/LoginBackend.h"
#include "dataservice/service/MarketBackend.h"
#include "dataservice/service/MarketRecords.h"
#include "dataservice/service/MarketRequests.h"
#include "dataservice/service/ServerType.h"
#include "dataservice/service/UpdateBackend.h"
#include "dataservice/service/comm/ResultCode.h"
#include "dataservice/service/comm/ServerAddress.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice {

// The one process-wide object through which the program, its pages and the backend libraries meet:
// backend factories and cached backends, local and session storage, handler groups and broadcast, and
// the market-server connections and subscriptions. Every operation may be called from any thread.
class DataService {
public:
    using ConnectEventHandler = std::function<void(ServerType type, bool connected)>;
    using SnapShotEventHandler = std::function<void(TickType type, std::shared_ptr<QXSnapShot>& record)>;
    using OrderQueueEventHandler = std::function<void(TickType type, std::shared_ptr<QXOrderQueue>& record)>;
    using TradeEventHandler = std::function<void(TickType type, std::shared_ptr<QXStepTrade>& record)>;
    using IndexEventHandler = std::function<void(TickType type, std::shared_ptr<QXIndexSnapShot>& record)>;
    using BroadcastEventHandler = std::function<void(const std::wstring& name, const std::wstring& message)>;
    // The outcome of a market request: 0 with the reply, 4 with only the server's result in `info`, or
    // 1 (no usable connection), 2 (no reply in time) or 3 (unreadable reply) with an empty pointer.
    template <typename Response>
    using MarketCallback = std::function<void(comm::ResultCode code, std::shared_ptr<Response>& response)>;

    // The process-wide instance; a new one when ShutdownLibrary released the last.
    static std::shared_ptr<DataService> GetInstance();

    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;
    // Does not write the local storage file.
    virtual ~DataService();

    // Loads the local storage file "/local-storage" into memory, adding to what is there; a failure is
    // logged and leaves local storage as it was.
    void Init();

    // A factory object registered twice is kept once, an empty pointer not at all. Factories are asked
    // in the order of their addresses.
    void RegisterBackendFactory(std::shared_ptr<BackendFactory> factory);
    // The first backend a registered factory makes for uri; empty, with a trace line, when none does.
    // What a factory throws passes to the caller.
    std::shared_ptr<MarketBackend> CreateMarketBackend(const std::wstring& uri, const std::wstring& name);
    std::shared_ptr<LoginBackend> CreateLoginBackend(const std::wstring& uri, const std::wstring& name);
    std::shared_ptr<UpdateBackend> CreateUpdateBackend(const std::wstring& uri, const std::wstring& name);
    // The cached backend of the kind, created on the first call that finds none; once one is cached,
    // uri and name no longer matter. An empty result is not cached.
    std::shared_ptr<MarketBackend> GetMarketBackend(const std::wstring& uri, const std::wstring& name);
    std::shared_ptr<LoginBackend> GetLoginBackend(const std::wstring& uri, const std::wstring& name);
    std::shared_ptr<UpdateBackend> GetUpdateBackend(const std::wstring& uri, const std::wstring& name);

    // Empties every handler group and closes the market-server clients; storage, factories, backends
    // and subscriptions stay.
    void Close();
    // Reserved for error pushes of the market server; does nothing.
    void OnPushErrorEvent(int, int, unsigned int);

    // Session storage lives in memory for the life of the instance. A missing key reads as "".
    std::wstring GetSessionStorageItem(std::wstring key);
    void SetSessionStorageItem(std::wstring key, std::wstring value);
    void RemoveSessionStorageItem(std::wstring key);
    // Local storage is read from memory; the file changes only when it is flushed.
    std::wstring GetLocalStorageItem(std::wstring key);
    // Sets the value in memory. A key or value longer than the file format can read back (5,242,880
    // UTF-16 code units) is refused with a log line: false, and nothing changes.
    bool SetLocalStorageItem(std::wstring key, std::wstring value);
    // Erases the key, then writes the file.
    void RemoveLocalStorageItem(std::wstring key);
    // Writes every local pair to the file, replacing it whole; a failure is logged and leaves the old
    // file in place.
    void FlushLocalStorage();

    // Handler groups: a group holds at most one handler of each kind; a handler set again for a group
    // replaces the earlier one, an empty function changes nothing. Handlers run on the calling thread,
    // in ascending order of group names (UTF-16 code units), without the service's locks held, so that
    // they may register, remove, broadcast or close. A handler replaced or removed meanwhile is not
    // called any more, and a change returns only after the calls that other threads began before it
    // have finished. What a handler throws passes to the caller and ends that run of calls.
    //
    // Stores fn, then calls it once for each server type with its connection state.
    void SetConnectEventHandler(std::wstring group, ConnectEventHandler fn);
    void SetQXSnapShotEventHandler(std::wstring group, SnapShotEventHandler fn);
    void SetQXOrderQueueEventHandler(std::wstring group, OrderQueueEventHandler fn);
    void SetQXTradeEventHandler(std::wstring group, TradeEventHandler fn);
    // Also makes group the one under which SubscribeIndexData(keyText) subscribes.
    void SetQXIndexEventHandler(std::wstring group, IndexEventHandler fn);
    void SetBroadcastEventHandler(std::wstring group, BroadcastEventHandler fn);
    // Releases the group's market-server subscriptions, then drops its handlers of every kind.
    void RemoveGroup(std::wstring group);
    // Calls every broadcast handler with name and message, the sender's own group included.
    void BroadcastMessage(const std::wstring& name, const std::wstring& message);

    // Makes the client of type Request or Push over the server list; an empty list or another type
    // changes nothing. A client the slot held before is closed and released. A list the client refuses
    // (an access id over 20 bytes) is logged and keeps the client there was.
    void SetServerAddress(ServerType type, const std::vector<comm::ServerAddress>& servers);
    // Starts every client there is; each reports its connection to the connect handlers, and the push
    // client's every new connection is sent the whole subscription registry.
    void Connect();
    // Registers keys for group (with replace, the group's keys become exactly keys) and tells the push
    // server of the keys that start and stop streaming. The keys are not changed.
    void SubscribeTickData(std::wstring group, std::vector<CommodityKey>& keys, bool replace);
    void SubscribeTickData(std::wstring group, CommodityKey& key, bool replace);
    // Registers like SubscribeTickData but sends nothing: index keys reach the push server with the
    // registry on its next connection.
    void SubscribeIndexData(std::wstring group, std::vector<CommodityKey>& keys, bool replace);
    void SubscribeIndexData(std::wstring group, CommodityKey& key, bool replace);
    // The key named by its text form ("000001.SH.S") becomes the only key of the index handler's group.
    void SubscribeIndexData(std::wstring keyText);
    // Releases keys of group and tells the push server of those no group holds any more; keys the
    // group does not hold are ignored.
    void UnsubscribeTickData(std::wstring group, std::vector<CommodityKey>& keys);
    void UnsubscribeTickData(std::wstring group, CommodityKey& key);
    // Releases every key of the group.
    void UnsubscribeTickData(std::wstring group);
    // Keeps the tick as the last of its instrument; an empty pointer is ignored. The push client's
    // ticks arrive here.
    void OnPushTickEvent(const std::shared_ptr<CommodityTickDataSet>& tick);
    // The last tick pushed for the instrument; empty when none came.
    std::shared_ptr<CommodityTickDataSet> GetLastTick(const CommodityKey& key);

    // Queries of the market server over the request client. Without one, or while it is not connected,
    // the callback hears 1 before the call returns; otherwise it runs once on the client's I/O thread.
    // The request is only read; an empty one is read as a request of defaults. An empty callback is
    // never called.
    void GetCommodityInfo(std::shared_ptr<GetCommodityInfoRequest>& request, MarketCallback<GetCommodityInfoResponse> callback);
    void GetCommodityList(std::shared_ptr<GetCommodityListRequest>& request, MarketCallback<GetCommodityListResponse> callback);
    void GetCandleData(std::shared_ptr<GetCandleDataRequest>& request, MarketCallback<GetCandleDataResponse> callback);
    void GetMinuteData(std::shared_ptr<GetMinuteDataRequest>& request, MarketCallback<GetMinuteDataResponse> callback);
    void GetTradeDetailData(std::shared_ptr<GetTradeDetailDataRequest>& request,
                            MarketCallback<GetTradeDetailDataResponse> callback);
    void SearchCommodity(std::shared_ptr<SearchCommodityRequest>& request, MarketCallback<SearchCommodityResponse> callback);
    void GetCustomCommodityList(std::shared_ptr<GetCustomCommodityListRequest>& request,
                                MarketCallback<GetCustomCommodityListResponse> callback);
    void GetStockCapitalFlowData(std::shared_ptr<GetStockCapitalFlowDataRequest>& request,
                                 MarketCallback<GetStockCapitalFlowDataResponse> callback);

private:
    DataService();

    class Impl;

    // The group of the most recent SetQXIndexEventHandler; guarded by the handler lock.
    std::wstring indexGroup_;
    std::unique_ptr<Impl> impl_;
};

// DataService::GetInstance().
std::shared_ptr<DataService> GetDataService();
// Closes and releases the instance (it lives on while other holders keep it); a later GetInstance
// makes a fresh one.
void ShutdownLibrary();

}  // namespace norvane::tessel::dataservice
