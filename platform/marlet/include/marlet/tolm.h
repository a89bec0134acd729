#pragma once
// The market-data client: it connects one session per quote site ("SH_L2", "SZ_L2") to the first
// of its servers that accepts, keeps the code table and trading day each site's server sends,
// and delivers the records of its subscriptions. Every callback runs on the client's own
// delivery thread, one at a time, with no lock of the client held, so callbacks may call the
// client again.

#include "marlet/InstrumentDetail.h"

#include <pricor/pricor.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tolm {

enum EQuoteLevel : int { QUOTE_LEVEL_1 = 1, QUOTE_LEVEL_2 = 2 };

// Codes of the connect callback. Once code 2 has come, each site that loses its server reports
// code 3, and code 4 when it is connected again; the message names the site and the server.
inline constexpr int kConnected = 2;          // both sites connected
inline constexpr int kSiteLost = 3;           // a site lost its server after code 2; reconnecting
inline constexpr int kSiteRegained = 4;       // a site that reported code 3 is connected again
inline constexpr int kNoServerAccepted = 5;   // a site found no server that accepts; retrying
inline constexpr int kEmbeddedRefused = 6;    // [simulation] embedded could not start; no connection
inline constexpr int kNoServers = 7;          // the server list is empty; no connection

// One quote server.
struct ConnectionInfo {
    int timeout = 0;  // ms to wait for the connection and the server's welcome; 0 or less: 5000
    std::string address;
    std::string port;  // decimal text
    std::string userName;
    std::string password;
    std::string clientVersion;
};

using RecordVector = std::vector<std::shared_ptr<pricor::PricorBase>>;
using InstrumentDetailPtr = std::shared_ptr<rqservice::CInstrumentDetail>;

using ConnectCallback = std::function<void(int code, std::string message)>;  // message in UTF-8
using QuoteLevelChangeCallback = std::function<void(const std::string& market, EQuoteLevel level)>;
// The new trading day as the ms of its 00:00 at UTC+8, and as the number yyyymmdd.
using TradeDateChangeFunc = std::function<void(std::string market, std::int64_t tradingDay, int date)>;
// The records of one subscription: its data type, whether they answer the subscription itself
// (the current record, or a notice backlog), and the records, one except for a backlog.
using DataCallback = std::function<void(int type, int initial, const RecordVector& records)>;

// Where the client keeps its connection log, marlet.log.
void setAppDataDir(const std::string& dir);
// The level-2 token; kept across init and quit.
void setAuthorizedToken(const std::string& token);
// Starts the client; the outcome comes to onConnect. The ini file's [simulation] section tunes
// the simulation. A second init before quit is ignored.
void init(const std::vector<ConnectionInfo>& servers, const std::string& iniPath, ConnectCallback onConnect);
// Recorded; the simulated servers grant whole quotes to every client.
void setWholeQuoteAuth(int flag);
// Level and trade-date events are held until a callback is registered.
void registerQuoteLevelChangeCallback(QuoteLevelChangeCallback callback);
void registerTradeDateChangeFunc(TradeDateChangeFunc callback);
// 00:00 at UTC+8 of the market's trading day in ms; 0 for a market other than SH and SZ.
std::int64_t getMarketLastTradeDate(const std::string& market);
// A new subscription id, greater than every earlier one, or -1 before init. Its first records
// come after this returns; with initial, the current record (or the notice backlog of
// region.firstCount) comes at once. A dropped connection re-subscribes by itself.
std::int64_t subscribeQuote(const pricor::TSMetaInfo& meta, const pricor::TRegionInfo& region, DataCallback callback,
                            bool initial);
// After this returns, no new callback of the subscription starts.
void unsubQuote(std::int64_t id);
bool isLevel2User(const std::string& market);
// Reports the level to the level callback, for "SH" then "SZ" when market is empty. Before the
// client is connected (or before init) the report waits until it is.
void changeQuoteLevel(EQuoteLevel level, const std::string& market);
// Reconnects a site ("SH_L2" or "SZ_L2") to a server given as host:port.
void changeServer(const std::string& address, const std::string& site);
// "0_SH_L2" and "0_SZ_L2": the server of each site as host ":" port "_".
std::map<std::string, std::string> getCurrentConnectionStatus();
// Per site, its servers as host ":" four-character port "_" name (UTF-8).
std::map<std::string, std::set<std::string>> getAvailableServerList();
// The code table of both markets, Shanghai first, each in the server's order.
void queryStockList(std::map<std::string, std::vector<InstrumentDetailPtr>>& stocks);
// Null for an instrument not in the code table.
InstrumentDetailPtr getCInstrumentDetailPtr(const std::string& market, const std::string& code);
// Stops the client: connections, subscriptions, the code table and queued callbacks go. With
// wait, its threads have ended when this returns, unless it is called from a callback.
void quit(bool wait);

}  // namespace tolm
