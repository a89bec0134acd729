/*
 * Lets a test run the client against servers in its own process and wait for what the client
 * reports. A test starts a server, connects to its ports and subscribes; connection reports then
 * arrive in Events and records in Collector. Both guard their data with a mutex of their own,
 * because callbacks may come on another thread than the test's. The client is used through free
 * functions with state shared by the process, so the fixture resets settings before a test and
 * quits the client before it stops the servers.
 */
#pragma once
// What the client tests share: a recorder of the client's callbacks, a collector of records per
// subscription, and a fixture that starts simulated servers on loopback and quits the client
// after each test.

#include "marlet/sim/Control.h"
#include "marlet/sim/Exchange.h"
#include "marlet/sim/Server.h"
#include "marlet/tolm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marlet::testing {

using namespace std::chrono_literals;

// The threads of this process, as /proc lists them.
inline int threadCount() {
    int count = 0;
    // If the directory cannot be opened, the count is 0.
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            // Skips the entries "." and "..", which are not threads.
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

// Whether the count of threads comes down to the number in time: a joined thread may stay listed in /proc
// for a moment after its join returned.
inline bool threadCountComesTo(int count, std::chrono::milliseconds timeout = 10s) {
    // The steady clock keeps the deadline right when the system time is changed. The wait needs an
    // exact match, so a count below the number also runs into the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (threadCount() != count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Records what the client's callbacks report. The callbacks hold a pointer to this object, so it
// must live until the client has quit. The vectors are public but have to be read inside waitFor
// or read, which hold the lock.
class Events {
public:
    struct Connect {
        int code;
        std::string message;
        std::thread::id thread;
        // Whether the stock list already held entries for both SH and SZ while the connect
        // callback ran.
        bool tableReady;
    };
    struct Level {
        std::string market;
        int level;
        // Lets a test compare a whole vector of levels with the expected one.
        bool operator==(const Level&) const = default;
    };
    struct TradeDate {
        std::string market;
        std::int64_t day;
        int date;
    };

    tolm::ConnectCallback onConnect() {
        return [this](int code, std::string message) {
            std::map<std::string, std::vector<tolm::InstrumentDetailPtr>> stocks;
            // The client is asked from inside its own callback, and before the recorder's lock is
            // taken, so the lock is not held during the query.
            tolm::queryStockList(stocks);
            // A market missing from the answer is inserted empty by [] and so counts as not ready.
            const bool ready = !stocks["SH"].empty() && !stocks["SZ"].empty();
            // add runs the change at once on the calling thread, so the id is that of the
            // callback's thread and the captures by reference are still valid.
            add([&] { connects.push_back({code, message, std::this_thread::get_id(), ready}); });
        };
    }
    tolm::QuoteLevelChangeCallback onLevel() {
        return [this](const std::string& market, tolm::EQuoteLevel level) {
            add([&] { levels.push_back({market, static_cast<int>(level)}); });
        };
    }
    tolm::TradeDateChangeFunc onTradeDate() {
        return [this](std::string market, std::int64_t day, int date) {
            add([&] { dates.push_back({market, day, date}); });
        };
    }

    // Waits until the condition, read under the recorder's lock, holds.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(m_mutex);
        // The condition is read at once, after each recorded event and a last time at the timeout.
        // It runs with the mutex held, so it must not call read or codes, which would lock the
        // same mutex again.
        return m_changed.wait_for(lock, timeout, condition);
    }
    // Runs the reader under the lock. The plain auto return type drops references, so the caller
    // gets a copy to use after the lock is released.
    template <typename Read>
    auto read(Read reader) {
        const std::lock_guard lock(m_mutex);
        return reader();
    }
    std::vector<int> codes() {
        return read([this] {
            std::vector<int> all;
            for (const Connect& each : connects) {
                all.push_back(each.code);
            }
            return all;
        });
    }

    std::vector<Connect> connects;
    std::vector<Level> levels;
    std::vector<TradeDate> dates;

private:
    // The lock is released before the notification, so a woken waiter does not run straight into a
    // mutex still held here.
    void add(const std::function<void()>& change) {
        {
            const std::lock_guard lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The batches each subscription received.
class Collector {
public:
    // One call of the data callback; the vector is copied, so it stays readable after the callback
    // has returned.
    struct Batch {
        int type;
        int initial;
        tolm::RecordVector records;
    };

    // The callback keeps its own copy of the tag but a pointer to the collector, which must
    // outlive the subscription. Two subscriptions with the same tag would mix their batches.
    tolm::DataCallback into(const std::string& tag) {
        return [this, tag](int type, int initial, const tolm::RecordVector& records) {
            const std::lock_guard lock(m_mutex);
            m_batches[tag].push_back({type, initial, records});
        };
    }
    // Returns a copy, so a test can look through it while more batches arrive. A tag that received
    // nothing gives an empty vector.
    std::vector<Batch> batches(const std::string& tag) {
        const std::lock_guard lock(m_mutex);
        return m_batches[tag];
    }
    std::size_t count(const std::string& tag) { return batches(tag).size(); }
    void clear() {
        const std::lock_guard lock(m_mutex);
        m_batches.clear();
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<Batch>> m_batches;
};

class FeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        tolm::sim::clearOverrides();
        // Set after the overrides are cleared, or it would be wiped too. It keeps the pause
        // between reconnection rounds at 50 ms.
        tolm::sim::setOverride("reconnect_ms", "50");
        tolm::setAuthorizedToken("");
        tolm::sim::clearCalls();
    }

    void TearDown() override {
        // The client goes first: callbacks, overrides and servers are taken away only after it has
        // quit, so stopping a server is not met by a reconnecting client.
        tolm::quit(true);
        tolm::registerQuoteLevelChangeCallback(nullptr);
        tolm::registerTradeDateChangeFunc(nullptr);
        tolm::sim::clearOverrides();
        tolm::sim::setSilenceLimit(10s);
        // Servers are kept in the fixture, so they are stopped even when an ASSERT left the test
        // early.
        for (const auto& server : m_servers) {
            server->stop();
        }
    }

    // Servers start paused by default, so the market moves only when a test calls step and batches
    // can be counted exactly. Tests read the ports back with portOf or serversOf.
    std::shared_ptr<tolm::sim::Server> startServer(const std::string& sites = "SH_L2=0;SZ_L2=0",
                                                   std::uint64_t seed = 1, bool paused = true, int tickMs = 500) {
        tolm::sim::ServerOptions options;
        options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList(sites));
        options.seed = seed;
        options.paused = paused;
        options.tickMs = tickMs;
        m_servers.push_back(tolm::sim::Server::start(options));
        return m_servers.back();
    }

    static tolm::ConnectionInfo server(int port, const std::string& host = "127.0.0.1") {
        tolm::ConnectionInfo info;
        info.timeout = 10000;
        info.address = host;
        info.port = std::to_string(port);
        info.clientVersion = "1.0.167";
        return info;
    }

    // An unknown site and an index past the site's ports both throw, so a test fails here and does
    // not go on with a wrong port.
    static int portOf(const tolm::sim::Server& server, const std::string& site, std::size_t index = 0) {
        for (const tolm::sim::SitePorts& each : server.sites()) {
            if (each.site == site) {
                return each.ports.at(index);
            }
        }
        throw std::out_of_range(site);
    }

    // Every port of the server, as the client's server list.
    static std::vector<tolm::ConnectionInfo> serversOf(const tolm::sim::Server& server) {
        std::vector<tolm::ConnectionInfo> list;
        for (const tolm::sim::ListenPort& port : server.ports()) {
            // The qualified name is needed because the parameter server hides the method of the
            // same name.
            list.push_back(FeedTest::server(port.port));
        }
        return list;
    }

    // A failed ASSERT leaves only this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void connect(const std::vector<tolm::ConnectionInfo>& servers, const std::string& ini = "") {
        tolm::init(servers, ini, events.onConnect());
        ASSERT_TRUE(events.waitFor([this] { return !events.connects.empty(); })) << "no connect callback";
        // Compares the whole list, so a second callback or another code before this point fails
        // too.
        ASSERT_EQ(events.codes(), std::vector<int>{tolm::kConnected});
    }

    static std::int64_t subscribe(Collector& collector, const std::string& tag, const std::string& market,
                                  const std::string& code, std::int32_t type, bool initial = false,
                                  std::int32_t firstCount = 1) {
        pricor::TRegionInfo region;
        region.firstCount = firstCount;
        region.secondCount = 10;
        return tolm::subscribeQuote({market, code, type}, region, collector.into(tag), initial);
    }

    Events events;
    Collector collected;
    std::vector<std::shared_ptr<tolm::sim::Server>> m_servers;
};

}  // namespace marlet::testing
