#pragma once

#include "Delivery.h"
#include "Settings.h"
#include "SiteConnection.h"

#include <boost/asio.hpp>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tolm::sim {
class Server;
}

namespace tolm::detail {

class Client;

inline constexpr std::array<const char*, 2> kSites = {"SH_L2", "SZ_L2"};
inline constexpr std::array<const char*, 2> kMarkets = {"SH", "SZ"};

// The site of a market: 0 for "SH", 1 for "SZ", -1 for a market no site serves.
int siteOfMarket(const std::string& market);
int siteOfName(const std::string& site);

// One batch of records for a subscription's callback.
struct Batch {
    std::int32_t type = 0;
    bool initial = false;
    RecordVector records;
};

// One subscription of the client, as subscribeQuote made it.
struct Subscription {
    pricor::TSMetaInfo meta;
    pricor::TRegionInfo region;
    bool initial = false;
    std::shared_ptr<const DataCallback> callback;
    int site = -1;
    // Records reach the callback once subscribeQuote has returned; what came before waits here.
    bool armed = false;
    std::vector<Batch> held;
    bool everSent = false;
    std::uint64_t sentOn = 0;  // the connection generation it was last sent on
};

// What the client knows of one site from its server.
struct SiteState {
    bool welcomed = false;
    bool live = false;
    std::int64_t tradingDay = 0;
    std::vector<ServerListing> servers;
    bool level2 = true;
    InstrumentTable table;
    std::map<std::string, InstrumentDetailPtr> byCode;  // code + market
    std::optional<Endpoint> current;
    std::optional<Endpoint> preferred;
    // Code 3 was reported and code 4 is owed.
    bool lossReported = false;
};

// How init ended: connecting, or one code to report.
struct StartPlan {
    bool connect = true;
    int code = 0;
    std::string message;
};

// The client between one init and its quit: the I/O thread with the two site connections, the
// delivery thread, the subscriptions and what the servers sent. Its data is guarded by the
// client's mutex.
class Session : public SiteConnection::Listener {
public:
    Session(Client& client, SimulationSettings settings, std::vector<Endpoint> servers, ConnectCallback onConnect,
            std::chrono::milliseconds silenceLimit);
    ~Session() override;

    void start(StartPlan plan);
    // Closes the connections and ends the threads; without join, or on the delivery thread
    // itself, the delivery thread is only told to end.
    void stop(bool join);
    void post(std::function<void()> work) { boost::asio::post(m_io, std::move(work)); }
    Delivery& delivery() { return m_delivery; }

    // On the I/O thread.
    void sendSubscription(std::int64_t id);
    void sendUnsubscribe(int site, std::int64_t id);
    void restartSite(int site);
    void syncAll(std::function<void()> done);

    // Guarded by the client's mutex.
    SimulationSettings settings;
    std::vector<Endpoint> servers;
    std::map<std::int64_t, Subscription> subscriptions;
    std::array<SiteState, 2> sites;
    bool connectReported = false;
    bool connectReporting = false;
    bool failureReported = false;
    std::shared_ptr<sim::Server> embedded;

private:
    std::vector<Endpoint> candidates(int site) override;
    std::string token() override;
    void onWelcome(int site, const Endpoint& server, WelcomeEvent welcome) override;
    void onRecords(RecordsEvent records) override;
    void onTradeDate(int site, TradeDateEvent change) override;
    void onRefused(int site, const Endpoint& server, const std::string& why) override;
    void onDown(int site, const std::string& why) override;
    void onAllFailed(int site) override;

    // Builds what to send for the site's subscriptions not yet sent on this connection.
    std::vector<marlet::wire::ClientMessage> unsent(int site);
    void reportConnect(int code, std::string message);
    void enqueueConnect(int code, const std::string& message);

    Client& m_client;
    ConnectCallback m_onConnect;
    std::chrono::milliseconds m_silenceLimit;
    boost::asio::io_context m_io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    boost::asio::steady_timer m_connectDelay;
    std::array<std::unique_ptr<SiteConnection>, 2> m_connections;
    std::thread m_ioThread;
    Delivery m_delivery;
};

}  // namespace tolm::detail
