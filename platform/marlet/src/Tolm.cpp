// The client's interface: each call but the instrument lookup is logged for the simulation's
// control, then served by the process's one client.

#include "Client.h"

#include "marlet/tolm.h"

namespace tolm {
namespace {

using detail::Client;

// Without this overload's words, std::to_string would put 1 or 0 in the log.
std::string text(bool value) { return value ? "true" : "false"; }

std::string text(const ConnectionInfo& server) {
    return "{" + std::to_string(server.timeout) + ", " + server.address + ", " + server.port + ", " + server.userName +
           ", " + server.password + ", " + server.clientVersion + "}";
}

std::string text(const pricor::TSMetaInfo& meta) {
    return "{" + meta.market + ", " + meta.code + ", " + std::to_string(meta.type) + "}";
}

// All eight fields are written in a fixed order, zeros included, so a region with only its two
// counts set reads {0, 0, 0, 0, 10, 10, 0, 0}.
std::string text(const pricor::TRegionInfo& region) {
    return "{" + std::to_string(region.startTime) + ", " + std::to_string(region.startSequence) + ", " +
           std::to_string(region.endTime) + ", " + std::to_string(region.endSequence) + ", " +
           std::to_string(region.firstCount) + ", " + std::to_string(region.secondCount) + ", " +
           std::to_string(region.reserved1) + ", " + std::to_string(region.reserved2) + "}";
}

// Adds one entry to the log held by the process's client. An empty result stands for a call that
// returns nothing or whose result is not logged.
void record(std::string function, std::vector<std::string> arguments = {}, std::string result = {}) {
    Client::instance().calls().record({std::move(function), std::move(arguments), std::move(result)});
}

}  // namespace

void setAppDataDir(const std::string& dir) {
    // Calls without a logged result are recorded before they are served, so the entry is there
    // even while the client is still at work.
    record("setAppDataDir", {dir});
    Client::instance().setAppDataDir(dir);
}

void setAuthorizedToken(const std::string& token) {
    record("setAuthorizedToken", {token});
    Client::instance().setAuthorizedToken(token);
}

void init(const std::vector<ConnectionInfo>& servers, const std::string& iniPath, ConnectCallback onConnect) {
    std::string list = "[";
    for (std::size_t index = 0; index < servers.size(); ++index) {
        // The separator goes before every server but the first, giving [{...}, {...}]; the closing
        // bracket is added when the call is recorded. An empty list is logged as [].
        list += (index > 0 ? ", " : "") + text(servers[index]);
    }
    record("init", {list + "]", iniPath});
    Client::instance().init(servers, iniPath, std::move(onConnect));
}

void setWholeQuoteAuth(int flag) {
    record("setWholeQuoteAuth", {std::to_string(flag)});
    Client::instance().setWholeQuoteAuth(flag);
}

void registerQuoteLevelChangeCallback(QuoteLevelChangeCallback callback) {
    // A callback has no text form, so only the function's name is logged.
    record("registerQuoteLevelChangeCallback");
    Client::instance().registerLevelCallback(std::move(callback));
}

void registerTradeDateChangeFunc(TradeDateChangeFunc callback) {
    record("registerTradeDateChangeFunc");
    Client::instance().registerTradeDateCallback(std::move(callback));
}

std::int64_t getMarketLastTradeDate(const std::string& market) {
    // Served first, because the entry includes the answer. The same order holds for subscribeQuote
    // and isLevel2User.
    const std::int64_t day = Client::instance().tradingDay(market);
    record("getMarketLastTradeDate", {market}, std::to_string(day));
    return day;
}

std::int64_t subscribeQuote(const pricor::TSMetaInfo& meta, const pricor::TRegionInfo& region, DataCallback callback,
                            bool initial) {
    const std::int64_t id = Client::instance().subscribe(meta, region, std::move(callback), initial);
    // The returned id is logged whatever it is, including the -1 given when no client is running.
    // The callback has been moved away by now and does not appear among the arguments.
    record("subscribeQuote", {text(meta), text(region), text(initial)}, std::to_string(id));
    return id;
}

void unsubQuote(std::int64_t id) {
    record("unsubQuote", {std::to_string(id)});
    Client::instance().unsubscribe(id);
}

bool isLevel2User(const std::string& market) {
    const bool level2 = Client::instance().isLevel2User(market);
    record("isLevel2User", {market}, text(level2));
    return level2;
}

void changeQuoteLevel(EQuoteLevel level, const std::string& market) {
    // The level is logged as its number, and an empty market stays as an empty last argument.
    record("changeQuoteLevel", {std::to_string(static_cast<int>(level)), market});
    Client::instance().changeQuoteLevel(level, market);
}

void changeServer(const std::string& address, const std::string& site) {
    record("changeServer", {address, site});
    Client::instance().changeServer(address, site);
}

std::map<std::string, std::string> getCurrentConnectionStatus() {
    // Logged by name alone: the returned map is not written to the log. The same goes for the
    // server list and the stock list below.
    record("getCurrentConnectionStatus");
    return Client::instance().connectionStatus();
}

std::map<std::string, std::set<std::string>> getAvailableServerList() {
    record("getAvailableServerList");
    return Client::instance().serverLists();
}

void queryStockList(std::map<std::string, std::vector<InstrumentDetailPtr>>& stocks) {
    record("queryStockList");
    Client::instance().stockList(stocks);
}

// Not logged: callers look an instrument up for every record they convert, which would crowd the
// log's other calls out.
InstrumentDetailPtr getCInstrumentDetailPtr(const std::string& market, const std::string& code) {
    return Client::instance().instrument(market, code);
}

void quit(bool wait) {
    // Recorded first, so the entry exists while a waiting quit still blocks. The log stays
    // readable afterwards.
    record("quit", {text(wait)});
    Client::instance().quit(wait);
}

}  // namespace tolm
