#pragma once

#include "CallLog.h"
#include "ClientLog.h"
#include "Session.h"

#include "marlet/tolm.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tolm::detail {

// The one market-data client of the process, behind the tolm functions. What outlives a quit
// lives here: the token, the registered callbacks, level reports not yet made, the overrides
// and the call log; the rest lives in the session that init starts.
class Client {
public:
    static Client& instance();

    void setAppDataDir(const std::string& dir);
    void setAuthorizedToken(const std::string& token);
    void init(const std::vector<ConnectionInfo>& servers, const std::string& iniPath, ConnectCallback onConnect);
    void setWholeQuoteAuth(int flag);
    void registerLevelCallback(QuoteLevelChangeCallback callback);
    void registerTradeDateCallback(TradeDateChangeFunc callback);
    std::int64_t tradingDay(const std::string& market);
    std::int64_t subscribe(const pricor::TSMetaInfo& meta, const pricor::TRegionInfo& region, DataCallback callback,
                           bool initial);
    void unsubscribe(std::int64_t id);
    bool isLevel2User(const std::string& market);
    void changeQuoteLevel(EQuoteLevel level, const std::string& market);
    void changeServer(const std::string& address, const std::string& site);
    std::map<std::string, std::string> connectionStatus();
    std::map<std::string, std::set<std::string>> serverLists();
    void stockList(std::map<std::string, std::vector<InstrumentDetailPtr>>& stocks);
    InstrumentDetailPtr instrument(const std::string& market, const std::string& code);
    void quit(bool wait);

    CallLog& calls() { return m_calls; }
    ClientLog& log() { return m_log; }
    bool drain(std::chrono::milliseconds timeout);
    void setSilenceLimit(std::chrono::milliseconds limit);
    void setOverride(const std::string& key, const std::string& value);
    void clearOverrides();
    std::map<std::string, std::string> overrides();
    std::shared_ptr<sim::Server> embeddedServer();

    // For the session, with the mutex held.
    std::mutex& mutex() { return m_mutex; }
    const std::string& tokenLocked() const { return m_token; }
    void queueTradeDate(const std::string& market, std::int64_t tradingDay);
    // Level reports wait for a connected client and a callback, trade-date reports for a
    // callback; this hands over those whose time has come.
    void releaseEvents();
    void queueAutoLevels();

    // On the delivery thread.
    void deliverData(std::int64_t id, std::optional<Batch> batch);

private:
    struct TradeDate {
        std::string market;
        std::int64_t tradingDay;
    };

    Client() = default;
    StartPlan plan(std::vector<Endpoint>& servers, const SimulationSettings& settings,
                   std::shared_ptr<sim::Server>& embedded);
    void deliverLevel(const std::string& market, EQuoteLevel level);
    void deliverTradeDate(const std::string& market, std::int64_t tradingDay);
    void joinRetired();
    // The subscription of the running session, with that session; null when there is none.
    Subscription* findLocked(std::int64_t id, std::shared_ptr<Session>& session);

    std::mutex m_initMutex;  // init and quit one at a time
    std::mutex m_mutex;
    std::condition_variable m_callbackEnded;
    std::string m_token;
    std::shared_ptr<const QuoteLevelChangeCallback> m_levelCallback;
    std::shared_ptr<const TradeDateChangeFunc> m_tradeDateCallback;
    // Level reports not made yet; those asked for while no client ran outlive a quit.
    struct PendingLevel {
        std::string market;
        EQuoteLevel level;
        bool beforeInit;
    };
    std::deque<PendingLevel> m_pendingLevels;
    std::deque<TradeDate> m_pendingTradeDates;
    std::map<std::string, std::string> m_overrides;
    std::chrono::milliseconds m_silenceLimit{10000};
    std::int64_t m_lastId = 0;
    // Counts what the client asked of its servers, so that drain sees requests made by callbacks.
    std::atomic<std::uint64_t> m_requests{0};
    std::int64_t m_runningId = 0;  // the subscription whose callback runs now
    std::shared_ptr<Session> m_session;
    std::vector<std::shared_ptr<Session>> m_retired;  // quit from their own callback
    CallLog m_calls;
    ClientLog m_log;
};

}  // namespace tolm::detail
