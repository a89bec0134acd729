/*
 * Runs one client session on two threads: an I/O thread that works the two site connections, and a
 * delivery thread that runs the callbacks. Connections report through the Listener methods, which
 * update the site state under the client's mutex and pass records and connect codes on to the
 * delivery thread. Subscriptions not yet sent on a connection go out at its welcome or when
 * sendSubscription runs. start comes once, after construction; stop may be repeated, and the
 * destructor calls it too.
 */
#include "Session.h"

#include "Client.h"
#include "marlet/sim/Server.h"

#include <algorithm>

namespace tolm::detail {

int siteOfMarket(const std::string& market) {
    for (std::size_t site = 0; site < kMarkets.size(); ++site) {
        if (market == kMarkets[site]) {
            return static_cast<int>(site);
        }
    }
    return -1;
}

// Compares the full site name, case included: "SZ_L2" gives 1, while "SZ" or "sz_l2" gives -1.
int siteOfName(const std::string& site) {
    for (std::size_t index = 0; index < kSites.size(); ++index) {
        if (site == kSites[index]) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

Session::Session(Client& client, SimulationSettings given, std::vector<Endpoint> serverList, ConnectCallback onConnect,
                 std::chrono::milliseconds silenceLimit)
    : settings(given),
      servers(std::move(serverList)),
      m_client(client),
      m_onConnect(std::move(onConnect)),
      m_silenceLimit(silenceLimit),
      m_work(boost::asio::make_work_guard(m_io)),
      m_connectDelay(m_io),
      m_delivery([&client](const std::string& text) { client.log().warn(text); }) {}

Session::~Session() { stop(true); }

void Session::start(StartPlan plan) {
    m_ioThread = std::thread([this] { m_io.run(); });
    // Without connecting, no SiteConnection is made, so the pointers stay null and their users
    // must allow for that. The one code still goes through the I/O thread, where the connect delay
    // runs.
    if (!plan.connect) {
        post([this, plan] { reportConnect(plan.code, plan.message); });
        return;
    }
    post([this] {
        for (std::size_t site = 0; site < kSites.size(); ++site) {
            m_connections[site] = std::make_unique<SiteConnection>(
                m_io, static_cast<int>(site), kSites[site], *this, std::chrono::milliseconds(settings.reconnectMs), m_silenceLimit);
            m_connections[site]->start();
        }
    });
}

void Session::stop(bool join) {
    // The close is posted before the work guard goes, so run() still executes it and returns once
    // the pending handlers are done. A second call finds the guard gone and posts nothing.
    if (m_work) {
        post([this] {
            m_connectDelay.cancel();
            for (const auto& connection : m_connections) {
                if (connection) {
                    connection->close();
                }
            }
        });
        m_work.reset();
    }
    m_delivery.stop();
    // The caller must not hold the client's mutex here: handlers on the I/O thread take it, and
    // this join waits for them. The id check keeps the I/O thread from joining itself.
    if (m_ioThread.joinable() && std::this_thread::get_id() != m_ioThread.get_id()) {
        m_ioThread.join();
    }
    if (join) {
        m_delivery.join();
    }
    if (embedded) {
        embedded->stop();
    }
}

// The order is the precedence, and the first of equal endpoints stays: preferred A, current B,
// listed B and C, configured D give A, B, C, D.
std::vector<Endpoint> Session::candidates(int site) {
    const std::lock_guard lock(m_client.mutex());
    const SiteState& state = sites[static_cast<std::size_t>(site)];
    std::vector<Endpoint> list;
    const auto add = [&list](const Endpoint& endpoint) {
        if (std::find(list.begin(), list.end(), endpoint) == list.end()) {
            list.push_back(endpoint);
        }
    };
    if (state.preferred) {
        add(*state.preferred);
    }
    if (state.current) {
        add(*state.current);
    }
    // The site's own list comes before the configured one; its servers wait as the first did.
    const int timeout = servers.empty() ? Endpoint().timeoutMs : servers.front().timeoutMs;
    for (const ServerListing& listed : state.servers) {
        add({listed.host, listed.port, timeout});
    }
    for (const Endpoint& endpoint : servers) {
        add(endpoint);
    }
    return list;
}

std::string Session::token() {
    const std::lock_guard lock(m_client.mutex());
    return m_client.tokenLocked();
}

// Needs the client's mutex held, as both callers do, since it marks the subscriptions as it goes.
// A subscription last sent on generation 3 is skipped while the connection stays at 3 and is built
// again at 4. The marking comes before the actual send, so the caller must send every message it
// gets.
std::vector<marlet::wire::ClientMessage> Session::unsent(int site) {
    const SiteConnection& connection = *m_connections[static_cast<std::size_t>(site)];
    std::vector<marlet::wire::ClientMessage> messages;
    for (auto& [id, subscription] : subscriptions) {
        if (subscription.site != site || subscription.sentOn == connection.generation()) {
            continue;
        }
        marlet::wire::ClientMessage& message = messages.emplace_back();
        marlet::wire::Subscribe& subscribe = *message.mutable_subscribe();
        subscribe.set_id(id);
        subscribe.set_market(subscription.meta.market);
        subscribe.set_code(subscription.meta.code);
        subscribe.set_type(subscription.meta.type);
        subscribe.set_first_count(subscription.region.firstCount);
        subscribe.set_second_count(subscription.region.secondCount);
        // Only the first sending asks for the current record: a reconnection brings no second
        // notice backlog.
        subscribe.set_initial(subscription.initial && !subscription.everSent);
        subscription.everSent = true;
        subscription.sentOn = connection.generation();
    }
    return messages;
}

// The subscription may be gone by the time this runs. If its site is not live, nothing is sent and
// onWelcome picks it up later. Otherwise everything unsent for the site goes out, not just this
// id.
void Session::sendSubscription(std::int64_t id) {
    std::vector<marlet::wire::ClientMessage> messages;
    int site = -1;
    {
        const std::lock_guard lock(m_client.mutex());
        const auto found = subscriptions.find(id);
        if (found == subscriptions.end() || found->second.site < 0) {
            return;
        }
        site = found->second.site;
        if (!m_connections[static_cast<std::size_t>(site)] || !m_connections[static_cast<std::size_t>(site)]->live()) {
            return;
        }
        messages = unsent(site);
    }
    for (const marlet::wire::ClientMessage& message : messages) {
        m_connections[static_cast<std::size_t>(site)]->send(message);
    }
}

// Nothing needs sending while the site is down, since a new connection is given only what is still
// in subscriptions.
void Session::sendUnsubscribe(int site, std::int64_t id) {
    SiteConnection* connection = m_connections[static_cast<std::size_t>(site)].get();
    if (connection != nullptr && connection->live()) {
        marlet::wire::ClientMessage message;
        message.mutable_unsubscribe()->set_id(id);
        connection->send(message);
    }
}

void Session::restartSite(int site) {
    if (SiteConnection* connection = m_connections[static_cast<std::size_t>(site)].get()) {
        connection->restart();
    }
}

// Counts the connections before starting any sync, so one that finishes at once cannot bring the
// count to zero early: with two connections, done runs at the second completion.
void Session::syncAll(std::function<void()> done) {
    auto remaining = std::make_shared<int>(0);
    for (const auto& connection : m_connections) {
        if (connection) {
            ++*remaining;
        }
    }
    if (*remaining == 0) {
        done();
        return;
    }
    for (const auto& connection : m_connections) {
        if (connection) {
            connection->sync([remaining, done] {
                if (--*remaining == 0) {
                    done();
                }
            });
        }
    }
}

void Session::onWelcome(int site, const Endpoint& server, WelcomeEvent welcome) {
    std::vector<marlet::wire::ClientMessage> messages;
    bool regained = false;
    bool report = false;
    std::string message;
    {
        const std::lock_guard lock(m_client.mutex());
        SiteState& state = sites[static_cast<std::size_t>(site)];
        const bool wasLive = state.live;
        state.welcomed = state.live = true;
        state.tradingDay = welcome.tradingDay;
        state.servers = std::move(welcome.servers);
        state.level2 = welcome.level2;
        state.table = std::move(welcome.instruments);
        // Rebuilt from the new table, so codes it no longer has disappear. A key looks like
        // "600000SH"; emplace keeps the first entry of a repeated one.
        state.byCode.clear();
        for (const InstrumentDetailPtr& detail : state.table) {
            state.byCode.emplace(detail->m_strCode + detail->m_strMarket, detail);
        }
        state.current = server;
        messages = unsent(site);
        // A regain is reported only if the loss was; clearing lossReported then lets the next loss
        // be reported.
        regained = !wasLive && state.lossReported;
        state.lossReported = state.lossReported && !regained;
        // Connecting is complete when both sites are live. Setting connectReporting under the same
        // lock keeps a further welcome from starting a second report while the connect delay still
        // runs.
        report = !wasLive && sites[0].live && sites[1].live && !connectReported && !connectReporting;
        if (report) {
            connectReporting = true;
            message = "行情服务器连接成功：";
            for (std::size_t index = 0; index < kSites.size(); ++index) {
                message += std::string(index > 0 ? "，" : "") + kSites[index] + " " + sites[index].current->text();
            }
        }
        if (!wasLive) {
            m_client.log().write(std::string(kSites[static_cast<std::size_t>(site)]) + " connected to " + server.text());
        }
    }
    for (const marlet::wire::ClientMessage& subscribe : messages) {
        m_connections[static_cast<std::size_t>(site)]->send(subscribe);
    }
    if (regained) {
        enqueueConnect(kSiteRegained, "行情站点" + std::string(kSites[static_cast<std::size_t>(site)]) + "已重新连接" +
                                          server.text());
    }
    if (report) {
        reportConnect(kConnected, message);
    }
}

void Session::onRecords(RecordsEvent records) {
    // The lambda is mutable so that it can move its batch on instead of copying it, which works
    // because a job runs once.
    m_delivery.post([client = &m_client, id = records.id,
                     batch = Batch{records.type, records.initial, std::move(records.records)}]() mutable {
        client->deliverData(id, std::move(batch));
    });
}

void Session::onTradeDate(int site, TradeDateEvent change) {
    const std::lock_guard lock(m_client.mutex());
    SiteState& state = sites[static_cast<std::size_t>(site)];
    state.tradingDay = change.tradingDay;
    state.table = std::move(change.instruments);
    state.byCode.clear();
    for (const InstrumentDetailPtr& detail : state.table) {
        state.byCode.emplace(detail->m_strCode + detail->m_strMarket, detail);
    }
    m_client.queueTradeDate(kMarkets[static_cast<std::size_t>(site)], change.tradingDay);
}

void Session::onRefused(int site, const Endpoint& server, const std::string& why) {
    m_client.log().write(std::string(kSites[static_cast<std::size_t>(site)]) + ": " + server.text() + ": " + why);
}

// A loss before code 2 is part of connecting and goes unreported.
void Session::onDown(int site, const std::string& why) {
    const std::string name = kSites[static_cast<std::size_t>(site)];
    std::string server;
    bool report = false;
    {
        const std::lock_guard lock(m_client.mutex());
        SiteState& state = sites[static_cast<std::size_t>(site)];
        state.live = false;
        // One report per outage: further losses before the regain find lossReported set. If
        // connecting was not yet reported, the flag stays false and the regain is silent too.
        report = connectReported && !state.lossReported;
        state.lossReported = state.lossReported || report;
        server = state.current ? state.current->text() : std::string();
    }
    m_client.log().write(name + " lost its connection (" + why + "); reconnecting");
    if (report) {
        enqueueConnect(kSiteLost, "行情站点" + name + "与" + server + "的连接已断开，正在重连");
    }
}

void Session::onAllFailed(int site) {
    bool report = false;
    {
        const std::lock_guard lock(m_client.mutex());
        // The flag is shared by the sites: once SH_L2 has reported a failure, SZ_L2 failing is
        // only logged. A success already reported, or waiting for its delay, also holds the report
        // back.
        report = !failureReported && !connectReported && !connectReporting;
        failureReported = failureReported || report;
    }
    const std::string name = kSites[static_cast<std::size_t>(site)];
    m_client.log().write(name + ": no server accepted; trying again in " + std::to_string(settings.reconnectMs) + " ms");
    if (report) {
        reportConnect(kNoServerAccepted, "行情站点" + name + "没有可用的行情服务器，" +
                                             std::to_string(settings.reconnectMs) + "毫秒后重试");
    }
}

// On the I/O thread: the connect callback waits [simulation] connect_delay_ms first.
void Session::reportConnect(int code, std::string message) {
    if (settings.connectDelayMs <= 0) {
        enqueueConnect(code, message);
        return;
    }
    // A new expiry cancels a wait still pending, so a success that comes during the delay of a
    // failure report takes its place. A cancelled wait arrives with an error and queues nothing,
    // which is also how stop() ends it.
    m_connectDelay.expires_after(std::chrono::milliseconds(settings.connectDelayMs));
    m_connectDelay.async_wait([this, code, message](const boost::system::error_code& error) {
        if (!error) {
            enqueueConnect(code, message);
        }
    });
}

void Session::enqueueConnect(int code, const std::string& message) {
    const std::lock_guard lock(m_client.mutex());
    // Posted before the calls below, so whatever they put on the delivery thread runs after the
    // connect callback. Delivery runs jobs with its own mutex free, so a job may take the client's
    // mutex without a deadlock against this nesting.
    m_delivery.post([callback = m_onConnect, code, message] {
        if (callback) {
            callback(code, message);
        }
    });
    if (code == kConnected) {
        connectReported = true;
        if (settings.autoLevel2) {
            m_client.queueAutoLevels();
        }
        m_client.releaseEvents();
    }
}

}  // namespace tolm::detail
