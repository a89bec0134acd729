// marlet-sim-demo [--embedded | HOST:PORT ...] [--seconds N]
// Connects the market-data client to the simulated exchange (servers at the given addresses,
// after a closed port that the client must pass over, or one started inside the process),
// switches to level 2, subscribes 600000.SH for its ten-gear book, its trades and its order
// queues, and prints them for N seconds (5 unless given).

#include "marlet/sim/Control.h"
#include "marlet/sim/Universe.h"
#include "marlet/tolm.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kMarket = "SH";
const std::string kCode = "600000";

// Returns the exit code 2, so that main can report a bad argument and leave in one statement.
int usage(const std::string& problem) {
    std::cerr << "marlet-sim-demo: " << problem << "\n"
              << "usage: marlet-sim-demo [--embedded | HOST:PORT ...] [--seconds N]\n";
    return 2;
}

// A loopback port nothing listens on: bound by the system, then closed again.
int closedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    // The port is read while the acceptor is still open; it closes when probe goes out of scope.
    return probe.local_endpoint().port();
}

// The timeout of 10000 ms covers the connection and the welcome, and replaces the client's default
// of 5000.
tolm::ConnectionInfo server(const std::string& host, const std::string& port) {
    tolm::ConnectionInfo info;
    info.timeout = 10000;
    info.address = host;
    info.port = port;
    info.clientVersion = "1.0.167";
    return info;
}

// The decimals follow the class of the one instrument shown: classes 5 and 6 print 10.5 as 10.50,
// the others as 10.500.
std::string price(double value) {
    char text[32];
    std::snprintf(text, sizeof text, tolm::sim::instrumentClass(kMarket, kCode) <= 6 &&
                                             tolm::sim::instrumentClass(kMarket, kCode) >= 5
                                         ? "%.2f"
                                         : "%.3f",
                  value);
    return text;
}

// Joins the gears as " 10.01x100 10.02x200", with the leading space setting them off from the word
// before. The loop runs over prices, so volumes must have at least as many elements.
template <typename Prices, typename Volumes>
std::string side(const Prices& prices, const Volumes& volumes) {
    std::string text;
    for (std::size_t gear = 0; gear < prices.size(); ++gear) {
        text += " " + price(prices[gear]) + "x" + std::to_string(volumes[gear]);
    }
    return text;
}

// The count is printed as given, not taken from the length of the list, as in "10.00 (3 orders)
// 100 200 300".
std::string orders(double bestPrice, int count, const std::vector<std::int32_t>& volumes) {
    std::string text = price(bestPrice) + " (" + std::to_string(count) + " orders)";
    for (const std::int32_t volume : volumes) {
        text += " " + std::to_string(volume);
    }
    return text;
}

// Keeps each line whole whichever thread prints it, and flushes it so that it shows at once.
class Printer {
public:
    void line(const std::string& text) {
        const std::lock_guard lock(m_mutex);
        std::cout << text << std::endl;
    }

private:
    std::mutex m_mutex;
};

}  // namespace

int main(int argc, char** argv) {
    bool embedded = false;
    double seconds = 5;
    std::vector<tolm::ConnectionInfo> servers;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--embedded") {
            embedded = true;
        } else if (argument == "--seconds" && index + 1 < argc) {
            // The condition above has made sure that a value follows. A trailing --seconds fails
            // that test, has no colon, and ends as an unknown argument.
            std::istringstream value(argv[++index]);
            if (!(value >> seconds) || seconds <= 0) {
                return usage("--seconds takes a positive number");
            }
        } else if (const std::size_t colon = argument.rfind(':'); colon != std::string::npos && argument[0] != '-') {
            servers.push_back(server(argument.substr(0, colon), argument.substr(colon + 1)));
        } else {
            return usage("unknown argument " + argument);
        }
    }
    // The two sides are equal in just the two bad cases: --embedded together with addresses, and
    // neither of them.
    if (embedded == !servers.empty()) {
        return usage("give --embedded or the servers' HOST:PORT");
    }
    if (embedded) {
        // Two servers inside the process, each on a free port.
        tolm::sim::setOverride("embedded", "1");
        servers = {server("127.0.0.1", "0"), server("127.0.0.1", "0")};
    } else {
        // The closed port goes first so that the client meets it before any server that can
        // accept.
        servers.insert(servers.begin(), server("127.0.0.1", std::to_string(closedPort())));
    }

    // The callbacks hold these locals by reference, so they must outlive the client. Each return
    // after init is therefore preceded by quit(true), which waits for the client's threads to end.
    Printer printer;
    std::mutex mutex;
    std::condition_variable connected;
    bool isConnected = false;
    tolm::init(servers, "", [&](int code, std::string message) {
        printer.line("connect " + std::to_string(code) + " " + message);
        // Only code 2 ends the wait below. Other codes, such as 5 while the client retries, are
        // just printed. The flag is set under the mutex so that the waiting thread cannot miss the
        // change.
        if (code == tolm::kConnected) {
            const std::lock_guard lock(mutex);
            isConnected = true;
            connected.notify_all();
        }
    });
    // One deadline covers connecting and printing: with 5 seconds, a connection that takes 1
    // leaves 4 for records.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    {
        std::unique_lock lock(mutex);
        if (!connected.wait_until(lock, deadline, [&] { return isConnected; })) {
            std::cerr << "marlet-sim-demo: not connected within " << seconds << " s\n";
            tolm::quit(true);
            return 1;
        }
    }
    tolm::registerQuoteLevelChangeCallback([&](const std::string& market, tolm::EQuoteLevel level) {
        printer.line("level " + market + " " + std::to_string(static_cast<int>(level)));
    });
    // The empty market asks for both, reported for SH and then SZ to the callback registered just
    // before.
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_2, "");
    // Null when the code table lacks the instrument; the name then prints as a question mark.
    const tolm::InstrumentDetailPtr detail = tolm::getCInstrumentDetailPtr(kMarket, kCode);
    const std::string name = kCode + "." + kMarket + " " + (detail ? detail->m_strName : "?");

    // The three subscriptions share this meta and region; only the type is changed between them.
    pricor::TSMetaInfo meta{kMarket, kCode, pricor::kTypeDepthData};
    pricor::TRegionInfo region;
    region.firstCount = 1;
    region.secondCount = 10;
    std::vector<std::int64_t> ids;
    ids.push_back(tolm::subscribeQuote(meta, region, [&](int, int, const tolm::RecordVector& records) {
        for (const auto& record : records) {
            // Records arrive as pointers to their base class, so the cast picks out the expected
            // class and passes over any other.
            if (const auto* book = dynamic_cast<const pricor::PricorDepthData*>(record.get())) {
                printer.line("book " + name + " last " + price(book->lastPrice) + " | bid" +
                             side(book->bidPrice, book->bidVolume) + " | ask" + side(book->askPrice, book->askVolume));
            }
        }
    }, true));
    meta.type = pricor::kTypeTransaction;
    ids.push_back(tolm::subscribeQuote(meta, region, [&](int, int, const tolm::RecordVector& records) {
        for (const auto& record : records) {
            if (const auto* trade = dynamic_cast<const pricor::TransactionData*>(record.get())) {
                // The larger order number decides the word: 9 against 3 prints buy, 3 against 9
                // prints sell, and equal numbers print sell.
                printer.line("trade " + name + " " + price(trade->price) + " x " + std::to_string(trade->volume) +
                             (trade->firstOrderNo > trade->secondOrderNo ? " buy" : " sell") + " #" +
                             std::to_string(trade->tradeCode));
            }
        }
    }, true));
    meta.type = pricor::kTypeLevelOrder;
    ids.push_back(tolm::subscribeQuote(meta, region, [&](int, int, const tolm::RecordVector& records) {
        for (const auto& record : records) {
            if (const auto* queue = dynamic_cast<const pricor::LevelOrderData*>(record.get())) {
                printer.line("queue " + name + " bid " + orders(queue->bidPrice, queue->bidCount, queue->bidOrders) +
                             " | ask " + orders(queue->askPrice, queue->askCount, queue->askOrders));
            }
        }
    }, true));
    // This thread only waits; the printing goes on in the callbacks.
    std::this_thread::sleep_until(deadline);
    for (const std::int64_t id : ids) {
        // After this no new callback of the subscription starts, though one already running may
        // still finish; quit(true) then waits for it.
        tolm::unsubQuote(id);
    }
    tolm::quit(true);
    return 0;
}
