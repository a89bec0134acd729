#pragma once

#include "marlet/sim/SiteList.h"
#include "marlet/sim/Universe.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pricor {
class PricorBase;
}

namespace tolm::sim {

// How a simulated server starts.
struct ServerOptions {
    std::string listen = "127.0.0.1";  // a loopback address; no other is bound
    std::vector<ListenPort> ports;  // the sites of each; parseSiteList and listenPorts make them
    std::uint64_t seed = 1;
    int tickMs = 500;  // 0: ticks back to back, as fast as the clients read
    bool paused = false;
    // 0: the exchange's time is the wall clock. Otherwise its time at start, in ms since 1970 UTC, and
    // the exchange keeps a clock of its own: every tick is tickMs (at least 1 ms) after the one before,
    // so that the same seed, start and ticks give the same records.
    std::int64_t startMs = 0;
    // A connection that sends no hello in this time is closed.
    std::chrono::milliseconds helloTimeout{10000};
    // Told of refused hellos, broken frames and slow readers; nothing when empty.
    std::function<void(const std::string&)> log;
};

// How the server misbehaves towards the connections it accepts from now on (the connection-level
// faults) or in the records it sends (BadCount). None: it behaves.
enum class Fault {
    None,
    Silent,        // accepted and never answered: what the client sends is read and dropped
    DropMidFrame,  // half of the welcome's frame, then the connection closes
    CutShort,      // half of the welcome's frame, then nothing more, the connection held open
    BadLength,     // the welcome under a length prefix far over the frame limit
    BadType,       // a records message where the welcome belongs, then nothing more
    BadCount,      // pushed books carry 25 prices a side and 3 volumes, as no book has
};

// The simulated exchange server: it listens on its sites' loopback ports, greets every client
// with the site's server list and code table, and sends the records of its subscriptions on
// every tick of its clock. It runs on a thread of its own; every operation may be called from
// any thread and returns once it has taken effect (records are then queued for sending). A
// connection that closes without speaking is dropped quietly.
class Server {
public:
    // Binds every port and starts the clock; throws std::runtime_error when an address or port
    // cannot be used.
    static std::shared_ptr<Server> start(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Closes every connection and ends the thread; the destructor does it too.
    void stop();
    bool running() const;

    const std::string& host() const;
    // The ports as bound, in the order of the options, and the sites with their bound ports.
    const std::vector<ListenPort>& ports() const;
    std::vector<SitePorts> sites() const;
    // The universe the exchange started from: codes, names, classes, bonds and their stocks.
    const Universe& universe() const;
    std::int64_t tradingDay() const;
    std::size_t connectionCount() const;

    void pause();
    void resume();
    // Runs that many ticks at once, paused or not.
    void step(int ticks);

    // Sends the records, each as a message of its own, to every subscription of the instrument
    // and data type. Throws std::invalid_argument for a record the wire cannot carry.
    void push(const std::string& market, const std::string& code, std::int32_t type,
              const std::vector<std::shared_ptr<pricor::PricorBase>>& records);
    // Moves both markets to the next trading day and tells every client.
    void changeTradingDay();
    // Closes every client connection; the listening ports stay open.
    void dropConnections();
    // The fault of connections accepted and records pushed from now on; connections accepted
    // before keep theirs.
    void setFault(Fault fault);
    // Whether a market's site offers level-2 quotes; its clients get a new welcome.
    void setLevel2Rights(const std::string& market, bool granted);

private:
    struct Impl;
    explicit Server(std::unique_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};

// Every server running in this process, oldest first.
std::vector<std::shared_ptr<Server>> runningServers();

}  // namespace tolm::sim
