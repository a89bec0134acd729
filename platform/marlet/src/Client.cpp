/*
 * Runs the life of a market-data client: init settles the settings and servers, publishes a
 * Session and starts it, and quit takes it away again. Requests change shared state under m_mutex
 * and then post the network work to the session; records and reports come back through the
 * session's delivery thread, where user callbacks run with m_mutex released. Level and trade-date
 * reports wait in queues until releaseEvents can hand them over. Where m_initMutex and m_mutex are
 * both needed, m_initMutex is taken first.
 */
#include "Client.h"

#include "marlet/sim/Exchange.h"
#include "marlet/sim/Server.h"

#include <boost/asio/ip/address.hpp>

#include <charconv>
#include <future>
#include <stdexcept>

namespace tolm::detail {
namespace {

constexpr int kDefaultTimeoutMs = 5000;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The whole text must be a number from 0 to 65535. Port 0 passes here and is left to the callers:
// plan gives it to the embedded server to fill in, changeServer refuses it.
std::optional<int> portOf(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// A day whose text starts with 2024-03-15 gives 2024 * 10000 + 3 * 100 + 15 = 20240315.
int dateNumber(std::int64_t dayStart) {
    const std::string text = sim::marketTimeText(dayStart);  // "YYYY-MM-DD ..."
    return std::stoi(text.substr(0, 4)) * 10000 + std::stoi(text.substr(5, 2)) * 100 + std::stoi(text.substr(8, 2));
}

// Keeps an exception of a user callback from leaving the delivery code. deliverData depends on
// this: it must get past the call to reset m_runningId, or an unsubscribe waiting for that id
// would not wake.
void runGuarded(Client& client, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        client.log().warn(std::string("a callback threw: ") + error.what());
    } catch (...) {
        client.log().warn("a callback threw");
    }
}

}  // namespace

// Never destroyed: its threads may still be running when the process ends.
Client& Client::instance() {
    static Client* const client = new Client();
    return *client;
}

void Client::setAppDataDir(const std::string& dir) { m_log.setFolder(dir); }

void Client::setAuthorizedToken(const std::string& token) {
    const std::lock_guard lock(m_mutex);
    m_token = token;
}

void Client::setWholeQuoteAuth(int flag) { m_log.write("whole-quote authorisation " + std::to_string(flag)); }

// Finishes sessions that quit had to leave unjoined. The list is swapped out under the lock, but
// stop runs without it, since callbacks still running there may need m_mutex to finish.
void Client::joinRetired() {
    std::vector<std::shared_ptr<Session>> retired;
    {
        const std::lock_guard lock(m_mutex);
        retired.swap(m_retired);
    }
    for (const std::shared_ptr<Session>& session : retired) {
        // When init is called from a callback of the retired session itself, waiting for that
        // thread would never end, so the session goes back on the list for a later init.
        if (session->delivery().onThread()) {
            const std::lock_guard lock(m_mutex);
            m_retired.push_back(session);
        } else {
            session->stop(true);
        }
    }
}

void Client::init(const std::vector<ConnectionInfo>& servers, const std::string& iniPath, ConnectCallback onConnect) {
    joinRetired();
    // Held to the end of init, so that no quit or second init can come between the check of
    // m_session and its assignment below. m_mutex is taken only briefly, which leaves the other
    // methods usable while settings load and an embedded server starts.
    const std::lock_guard serial(m_initMutex);
    std::map<std::string, std::string> overrides;
    std::chrono::milliseconds silenceLimit{};
    {
        const std::lock_guard lock(m_mutex);
        if (m_session) {
            m_log.warn("init was called again before quit; the second call is ignored");
            return;
        }
        overrides = m_overrides;
        silenceLimit = m_silenceLimit;
    }
    std::vector<std::string> problems;
    const SimulationSettings settings = loadSimulationSettings(iniPath, overrides, problems);
    for (const std::string& problem : problems) {
        m_log.warn(iniPath + ": [simulation] " + problem);
    }
    std::vector<Endpoint> endpoints;
    for (const ConnectionInfo& info : servers) {
        const std::optional<int> port = portOf(info.port);
        if (!port || info.address.empty()) {
            m_log.warn("server '" + info.address + ":" + info.port + "' has no usable address and port; skipped");
            continue;
        }
        endpoints.push_back({info.address, *port, info.timeout > 0 ? info.timeout : kDefaultTimeoutMs});
    }
    std::shared_ptr<sim::Server> embedded;
    // Must come before the session is made: plan replaces each port 0 in endpoints with the bound
    // port, and the session is given those endpoints.
    const StartPlan start = plan(endpoints, settings, embedded);
    auto session = std::make_shared<Session>(*this, settings, endpoints, std::move(onConnect), silenceLimit);
    session->embedded = std::move(embedded);
    {
        const std::lock_guard lock(m_mutex);
        // Published before start, so that whatever start sets off already finds the running
        // session. This also happens when the plan says not to connect, so after a failed start a
        // new init still needs a quit first.
        m_session = session;
    }
    m_log.write(start.connect ? "starting with " + std::to_string(endpoints.size()) + " servers"
                              : "not connecting: " + start.message);
    session->start(start);
}

// What init does: connect, or report one code. For [simulation] embedded it starts the
// simulated server on the servers' ports first, and a port of 0 becomes the port it bound.
StartPlan Client::plan(std::vector<Endpoint>& servers, const SimulationSettings& settings,
                       std::shared_ptr<sim::Server>& embedded) {
    // A configured code wins over everything else, even an empty server list, and no embedded
    // server is started for it.
    if (settings.connectCode != 0) {
        return {false, settings.connectCode, "[simulation] connect_code 设定的连接失败"};
    }
    if (servers.empty()) {
        return {false, kNoServers, "行情服务器列表为空"};
    }
    if (!settings.embedded) {
        return {};
    }
    sim::ServerOptions options;
    options.listen = servers.front().host;
    options.seed = settings.seed;
    options.tickMs = settings.tickMs;
    options.startMs = settings.startMs;
    options.paused = settings.startMs != 0;
    for (const Endpoint& server : servers) {
        boost::system::error_code error;
        const auto address = boost::asio::ip::make_address(server.host, error);
        if (error || !address.is_loopback() || server.host != options.listen) {
            return {false, kEmbeddedRefused,
                    "内置模拟行情服务器只在同一个本机回环地址上启动，不能用于 " + server.text()};
        }
        // Servers that share a number share one listening port, while each port 0 gets an entry of
        // its own. The loop after the start relies on that.
        const bool listed = server.port != 0 && std::any_of(options.ports.begin(), options.ports.end(),
                                                            [&](const sim::ListenPort& each) { return each.port == server.port; });
        if (!listed) {
            options.ports.push_back({server.port, {kSites[0], kSites[1]}});
        }
    }
    try {
        embedded = sim::Server::start(options);
    } catch (const std::exception& error) {
        return {false, kEmbeddedRefused, std::string("内置模拟行情服务器无法启动：") + error.what()};
    }
    // Pairs each server of port 0 with the next requested port 0, taking ports() to be in the
    // order of options.ports. For servers 0, 8601, 0 the first takes entry 0, then next skips
    // entry 1 and the last takes entry 2. The inner loop cannot run off the end, since each such
    // server added one entry of 0.
    std::size_t next = 0;
    for (Endpoint& server : servers) {
        if (server.port == 0) {
            while (options.ports[next].port != 0) {
                ++next;
            }
            server.port = embedded->ports()[next++].port;
        }
    }
    return {};
}

void Client::registerLevelCallback(QuoteLevelChangeCallback callback) {
    const std::lock_guard lock(m_mutex);
    // An empty function unregisters. The callback is held by shared pointer so that a delivery
    // already running keeps its own copy alive when another one is registered.
    m_levelCallback = callback ? std::make_shared<const QuoteLevelChangeCallback>(std::move(callback)) : nullptr;
    releaseEvents();
}

void Client::registerTradeDateCallback(TradeDateChangeFunc callback) {
    const std::lock_guard lock(m_mutex);
    m_tradeDateCallback = callback ? std::make_shared<const TradeDateChangeFunc>(std::move(callback)) : nullptr;
    releaseEvents();
}

void Client::queueTradeDate(const std::string& market, std::int64_t tradingDay) {
    m_pendingTradeDates.push_back({market, tradingDay});
    releaseEvents();
}

// Puts both reports ahead of those already waiting, with kMarkets[0] first because it is pushed
// last. They are marked as not from before init, so a quit drops them if still unsent. Nothing is
// handed over here; that takes a later releaseEvents.
void Client::queueAutoLevels() {
    m_pendingLevels.push_front({kMarkets[1], QUOTE_LEVEL_2, false});
    m_pendingLevels.push_front({kMarkets[0], QUOTE_LEVEL_2, false});
}

// Needs m_mutex held. It only posts to the delivery thread and runs no callback itself, so a
// callback is free to call back into the client. Reports whose condition is not met stay queued
// for the next call.
void Client::releaseEvents() {
    if (!m_session) {
        return;
    }
    if (m_levelCallback && m_session->connectReported) {
        for (const PendingLevel& pending : m_pendingLevels) {
            m_session->delivery().post(
                [this, market = pending.market, level = pending.level] { deliverLevel(market, level); });
        }
        m_pendingLevels.clear();
    }
    if (m_tradeDateCallback) {
        for (const TradeDate& change : m_pendingTradeDates) {
            m_session->delivery().post([this, change] { deliverTradeDate(change.market, change.tradingDay); });
        }
        m_pendingTradeDates.clear();
    }
}

// Looks the callback up when the report runs, not when it was queued: a callback registered in
// between receives it, and if it was unregistered the report is dropped.
void Client::deliverLevel(const std::string& market, EQuoteLevel level) {
    std::shared_ptr<const QuoteLevelChangeCallback> callback;
    {
        const std::lock_guard lock(m_mutex);
        callback = m_levelCallback;
    }
    if (callback) {
        runGuarded(*this, [&] { (*callback)(market, level); });
    }
}

void Client::deliverTradeDate(const std::string& market, std::int64_t tradingDay) {
    std::shared_ptr<const TradeDateChangeFunc> callback;
    {
        const std::lock_guard lock(m_mutex);
        callback = m_tradeDateCallback;
    }
    if (callback) {
        runGuarded(*this, [&] { (*callback)(market, tradingDay, dateNumber(tradingDay)); });
    }
}

std::int64_t Client::tradingDay(const std::string& market) {
    const int site = siteOfMarket(market);
    // An unknown market gives 0. A known one gives the server's trading day once its site has been
    // welcomed, and until then the start of the current day by this machine's clock.
    if (site < 0) {
        return 0;
    }
    const std::lock_guard lock(m_mutex);
    if (m_session && m_session->sites[static_cast<std::size_t>(site)].welcomed) {
        return m_session->sites[static_cast<std::size_t>(site)].tradingDay;
    }
    return sim::marketDayStart(nowMs());
}

// Works in two steps. The subscription is stored unarmed and its request is posted; then it is
// armed under a second lock. Batches that arrive in between are held by deliverData, and arming
// posts a delivery without a batch to flush them.
std::int64_t Client::subscribe(const pricor::TSMetaInfo& meta, const pricor::TRegionInfo& region, DataCallback callback,
                               bool initial) {
    std::shared_ptr<Session> session;
    std::int64_t id = 0;
    Subscription subscription;
    subscription.meta = meta;
    subscription.region = region;
    subscription.initial = initial;
    subscription.callback = std::make_shared<const DataCallback>(std::move(callback));
    subscription.site = siteOfMarket(meta.market);
    {
        const std::lock_guard lock(m_mutex);
        if (!m_session) {
            return -1;
        }
        session = m_session;
        // Ids start at 1, which leaves 0 free to mean that no callback runs in m_runningId, and -1
        // to report that there is no client.
        id = ++m_lastId;
        session->subscriptions.emplace(id, std::move(subscription));
    }
    ++m_requests;
    session->post([session, id] { session->sendSubscription(id); });
    const std::lock_guard lock(m_mutex);
    // Looked up again, because the mutex was free in the meantime and the entry may be gone.
    if (const auto found = session->subscriptions.find(id); found != session->subscriptions.end()) {
        found->second.armed = true;
        if (!found->second.held.empty()) {
            session->delivery().post([this, id] { deliverData(id, std::nullopt); });
        }
    }
    return id;
}

// Needs m_mutex held, and the returned pointer is good only until the mutex is released, since
// another thread may then erase the entry.
Subscription* Client::findLocked(std::int64_t id, std::shared_ptr<Session>& session) {
    session = m_session;
    if (!session) {
        return nullptr;
    }
    const auto found = session->subscriptions.find(id);
    return found == session->subscriptions.end() ? nullptr : &found->second;
}

// Held records go first, so that a subscription's records keep their order.
void Client::deliverData(std::int64_t id, std::optional<Batch> batch) {
    std::unique_lock lock(m_mutex);
    std::shared_ptr<Session> session;
    Subscription* found = findLocked(id, session);
    if (found == nullptr) {
        return;
    }
    Subscription& subscription = *found;
    if (!subscription.armed) {
        if (batch) {
            subscription.held.push_back(std::move(*batch));
        }
        return;
    }
    std::vector<Batch> batches = std::move(subscription.held);
    // A moved-from vector has no promised content, so it is emptied explicitly; otherwise batches
    // could be delivered twice.
    subscription.held.clear();
    if (batch) {
        batches.push_back(std::move(*batch));
    }
    // This copy keeps the function alive if the callback unsubscribes itself, which erases the
    // entry.
    const std::shared_ptr<const DataCallback> callback = subscription.callback;
    m_runningId = id;
    for (const Batch& each : batches) {
        lock.unlock();
        runGuarded(*this, [&] { (*callback)(each.type, each.initial ? 1 : 0, each.records); });
        lock.lock();
        // While the lock was open the callback or another thread may have unsubscribed or quit.
        // The remaining batches are then dropped, and the subscription reference above must not be
        // used after this point.
        if (m_session != session || !session->subscriptions.count(id)) {
            break;
        }
    }
    m_runningId = 0;
    lock.unlock();
    m_callbackEnded.notify_all();
}

void Client::unsubscribe(std::int64_t id) {
    std::unique_lock lock(m_mutex);
    std::shared_ptr<Session> session;
    const Subscription* found = findLocked(id, session);
    if (found == nullptr) {
        return;
    }
    const int site = found->site;
    // Erased before the wait, so that deliverData finds the entry gone after the batch it is
    // running and stops there. The site was copied first because found dangles from here on.
    session->subscriptions.erase(id);
    // A callback of the subscription that runs now on the delivery thread ends before this
    // returns; from that thread itself there is nothing to wait for.
    if (!session->delivery().onThread()) {
        m_callbackEnded.wait(lock, [&] { return m_runningId != id; });
    }
    lock.unlock();
    // A market that belongs to no site has no server to tell.
    if (site >= 0) {
        ++m_requests;
        session->post([session, site, id] { session->sendUnsubscribe(site, id); });
    }
}

bool Client::isLevel2User(const std::string& market) {
    const std::lock_guard lock(m_mutex);
    SimulationSettings settings;
    // Stays true until the market's site has been welcomed, so the token and settings alone decide
    // before that.
    bool siteRights = true;
    if (m_session) {
        settings = m_session->settings;
        const int site = siteOfMarket(market);
        if (site >= 0 && m_session->sites[static_cast<std::size_t>(site)].welcomed) {
            siteRights = m_session->sites[static_cast<std::size_t>(site)].level2;
        }
    } else {
        std::vector<std::string> ignored;
        // With no client running, only the overrides count; the empty path stands in for the ini
        // file that init would be given.
        settings = loadSimulationSettings({}, m_overrides, ignored);
    }
    switch (settings.level2) {
    case Level2Mode::On: return true;
    case Level2Mode::Off: return false;
    case Level2Mode::Auto: break;
    }
    // In automatic mode both halves are needed: rights at the site, and either a token or the
    // autoLevel2 setting. A token does not help at a welcomed site whose level2 is false.
    return siteRights && (!m_token.empty() || settings.autoLevel2);
}

void Client::changeQuoteLevel(EQuoteLevel level, const std::string& market) {
    const std::lock_guard lock(m_mutex);
    const bool beforeInit = !m_session;
    // An empty market asks for both markets. Requests made while no client runs are marked, and
    // quit keeps those that are still waiting.
    if (market.empty()) {
        m_pendingLevels.push_back({kMarkets[0], level, beforeInit});
        m_pendingLevels.push_back({kMarkets[1], level, beforeInit});
    } else {
        m_pendingLevels.push_back({market, level, beforeInit});
    }
    releaseEvents();
}

void Client::changeServer(const std::string& address, const std::string& site) {
    const std::size_t colon = address.rfind(':');
    const std::optional<int> port =
        colon == std::string::npos ? std::nullopt : portOf(std::string_view(address).substr(colon + 1));
    const int siteIndex = siteOfName(site);
    // The server lists split a server at its first ':', so a host holds none.
    const bool hostFits = colon != std::string::npos && colon > 0 && address.find(':') == colon;
    if (!port || *port == 0 || !hostFits || siteIndex < 0) {
        m_log.warn("changeServer('" + address + "', '" + site + "'): not a host:port and a site SH_L2 or SZ_L2; ignored");
        return;
    }
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_session) {
            m_log.warn("changeServer before init; ignored");
            return;
        }
        session = m_session;
        SiteState& state = session->sites[static_cast<std::size_t>(siteIndex)];
        const int timeout = session->servers.empty() ? kDefaultTimeoutMs : session->servers.front().timeoutMs;
        // Set at once, so connectionStatus names the new server before the posted restart has run.
        // The timeout is borrowed from the first server given to init, as the address carries
        // none.
        state.preferred = state.current = Endpoint{address.substr(0, colon), *port, timeout};
    }
    m_log.write(site + " switching to " + address);
    ++m_requests;
    session->post([session, siteIndex] { session->restartSite(siteIndex); });
}

std::map<std::string, std::string> Client::connectionStatus() {
    const std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> status;
    if (m_session) {
        for (std::size_t site = 0; site < kSites.size(); ++site) {
            if (const std::optional<Endpoint>& current = m_session->sites[site].current) {
                status[std::string("0_") + kSites[site]] = current->text() + "_";
            }
        }
    }
    return status;
}

// Only servers whose port has four digits fit the listing's form.
std::map<std::string, std::set<std::string>> Client::serverLists() {
    const std::lock_guard lock(m_mutex);
    std::map<std::string, std::set<std::string>> lists;
    if (m_session) {
        for (std::size_t site = 0; site < kSites.size(); ++site) {
            if (!m_session->sites[site].welcomed) {
                continue;
            }
            // Creates the entry even if no server passes the port test, so a welcomed site can
            // appear with an empty set.
            std::set<std::string>& list = lists[kSites[site]];
            for (const ServerListing& server : m_session->sites[site].servers) {
                if (server.port >= 1000 && server.port <= 9999) {
                    list.insert(server.host + ":" + std::to_string(server.port) + "_" + server.name);
                }
            }
        }
    }
    return lists;
}

void Client::stockList(std::map<std::string, std::vector<InstrumentDetailPtr>>& stocks) {
    const std::lock_guard lock(m_mutex);
    stocks.clear();
    if (m_session) {
        for (const SiteState& site : m_session->sites) {
            for (const InstrumentDetailPtr& detail : site.table) {
                stocks[detail->m_strMarket].push_back(detail);
            }
        }
    }
}

InstrumentDetailPtr Client::instrument(const std::string& market, const std::string& code) {
    const std::lock_guard lock(m_mutex);
    if (m_session) {
        for (const SiteState& site : m_session->sites) {
            // The key is the code followed by the market, so code 600000 in market SH is looked up
            // as 600000SH.
            if (const auto found = site.byCode.find(code + market); found != site.byCode.end()) {
                return found->second;
            }
        }
    }
    return nullptr;
}

void Client::quit(bool wait) {
    const std::lock_guard serial(m_initMutex);
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(m_mutex);
        // From here the other methods see no client. Stopping happens later without m_mutex, which
        // running callbacks may still need.
        session.swap(m_session);
        m_pendingTradeDates.clear();
        std::erase_if(m_pendingLevels, [](const PendingLevel& pending) { return !pending.beforeInit; });
    }
    if (!session) {
        return;
    }
    m_log.write("quit");
    // A quit from a callback cannot wait for the thread it runs on. Such a session, like one quit
    // without waiting, is retired and joined by a later init.
    const bool join = wait && !session->delivery().onThread();
    session->stop(join);
    if (!join) {
        const std::lock_guard lock(m_mutex);
        m_retired.push_back(std::move(session));
    }
}

// A round syncs with every connected server and waits for the callbacks queued meanwhile; when
// those callbacks asked the servers for more, another round follows.
bool Client::drain(std::chrono::milliseconds timeout) {
    std::shared_ptr<Session> session;
    {
        const std::lock_guard lock(m_mutex);
        session = m_session;
    }
    if (!session) {
        return true;
    }
    // The calling callback is itself part of the work to wait for, so the delivery thread could
    // never become idle.
    if (session->delivery().onThread()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Read before the sync, so that a request made by a callback during this round shows as a
        // changed count at the end.
        const std::uint64_t requests = m_requests;
        // Shared with the posted work, because a sync that finishes after the deadline still sets
        // the promise when drain has already returned.
        auto synced = std::make_shared<std::promise<void>>();
        std::future<void> done = synced->get_future();
        session->post([session, synced] { session->syncAll([synced] { synced->set_value(); }); });
        if (done.wait_until(deadline) != std::future_status::ready) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The deadline may have passed by now; the negative rest is raised to 0.
        if (!session->delivery().waitIdle(std::max(left, std::chrono::milliseconds(0)))) {
            return false;
        }
        if (m_requests == requests) {
            return true;
        }
    }
}

void Client::setSilenceLimit(std::chrono::milliseconds limit) {
    const std::lock_guard lock(m_mutex);
    // Anything below 4 ms is raised to 4. init copies the value into the session it makes, so a
    // running one keeps its limit.
    m_silenceLimit = std::max(limit, std::chrono::milliseconds(4));
}

void Client::setOverride(const std::string& key, const std::string& value) {
    // The setting is tried on a scratch object first, so a bad key or value throws and leaves the
    // stored overrides unchanged. A running session keeps the settings it was started with.
    SimulationSettings check;
    std::string problem;
    if (!applySetting(check, key, value, problem)) {
        throw std::invalid_argument("[simulation] override: " + problem);
    }
    const std::lock_guard lock(m_mutex);
    m_overrides[key] = value;
}

void Client::clearOverrides() {
    const std::lock_guard lock(m_mutex);
    m_overrides.clear();
}

std::map<std::string, std::string> Client::overrides() {
    const std::lock_guard lock(m_mutex);
    return m_overrides;
}

std::shared_ptr<sim::Server> Client::embeddedServer() {
    const std::lock_guard lock(m_mutex);
    // Null without a client, and also when the client's session started no embedded server.
    return m_session ? m_session->embedded : nullptr;
}

}  // namespace tolm::detail
