// marketbackend-demo CODE MARKET [--seconds S] [--embedded | HOST:PORT ...]
// Connects the market backend to the simulated exchange (servers at the given loopback addresses, or
// one inside the process), switches both markets to level 2 and prints the converted records of the
// instrument live: ten-gear books, step trades with their direction and order queues, for S seconds
// (10 unless given) or until interrupted.

#include "SimulatedConnection.h"

#include "tesselcore/runtime/Utility.h"

#include <marlet/sim/Control.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace norvane::tessel;
using namespace norvane::tessel::marketDORN;

// Set by the signal handlers and polled by the main loop.
std::atomic<bool> g_interrupted{false};
std::mutex g_print;

void Print(const std::string& line)
{
    // Held for a whole line, so that lines from different threads do not mix; endl shows each at
    // once, even through a pipe.
    const std::lock_guard lock(g_print);
    std::cout << line << std::endl;
}

std::string Price(double value)
{
    char text[32];
    // Always three decimals: 10.5 becomes "10.500". The size given to snprintf bounds the text.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

int Usage(const std::string& problem)
{
    std::cerr << "marketbackend-demo: " << problem << "\n"
              << "usage: marketbackend-demo CODE MARKET [--seconds S] [--embedded | HOST:PORT ...]\n";
    // The exit code for wrong arguments; a failed connection ends with 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return Usage("give CODE and MARKET");
    }
    const std::string code = argv[1];
    const std::string market = argv[2];
    if (market != "SH" && market != "SZ") {
        return Usage("MARKET is SH or SZ");
    }
    double seconds = 10;
    bool embedded = false;
    std::vector<QuoteServerInfo> servers;
    for (int index = 3; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--embedded") {
            embedded = true;
        } else if (argument == "--seconds" && index + 1 < argc) {
            // The increment consumes the value as well. A closing "--seconds" with nothing behind
            // it fails this branch's condition and ends as an unknown argument.
            std::istringstream value(argv[++index]);
            if (!(value >> seconds) || seconds <= 0) {
                return Usage("--seconds takes a positive number");
            }
        } else if (const std::size_t colon = argument.rfind(':'); colon != std::string::npos && argument[0] != '-') {
            // Split at the last colon. A port that is no number becomes 0 through atoi and is
            // refused with the rest.
            QuoteServerInfo server;
            server.ip = argument.substr(0, colon);
            server.port = std::atoi(argument.substr(colon + 1).c_str());
            if (server.ip != "127.0.0.1" || server.port <= 0) {
                return Usage("servers are 127.0.0.1:PORT");
            }
            servers.push_back(server);
        } else {
            return Usage("unknown argument " + argument);
        }
    }
    // True when both were given (true == true) or neither was (false == false), so exactly one
    // choice passes.
    if (embedded == !servers.empty()) {
        return Usage("give --embedded or the servers' HOST:PORT");
    }
    // The handlers do nothing but set the flag; stopping the backend is left to the main thread.
    std::signal(SIGINT, [](int) { g_interrupted = true; });
    std::signal(SIGTERM, [](int) { g_interrupted = true; });

    std::shared_ptr<DornMarketBackend> backend;
    try {
        // The list is empty here exactly when --embedded was given, which is how the call chooses
        // the exchange inside the process. If it throws, it has already stopped the backend.
        backend = ConnectToSimulatedExchange(servers, std::chrono::seconds(10));
    } catch (const std::exception& failure) {
        std::cerr << "marketbackend-demo: " << failure.what() << "\n";
        return 1;
    }
    const std::string name = code + "." + market;
    const std::wstring uuid = L"marketbackend-demo";
    // The handlers are in place before the subscriptions are made, so the first records find them.
    // The number in each key repeats the kind subscribed below: 2 for books, 4 for trades, 5 for
    // order queues.
    backend->SetQXSnapShotEventHandler(UI_Key{uuid, 2}, [name](UI_Key, std::shared_ptr<QXSnapShot>& record) {
        const auto& data = record->data;
        std::string line = "book " + name + " last " + Price(data.lastPrice) + " | bid";
        for (int gear = 0; gear < 10; ++gear) {
            line += " " + Price(data.bidPrice[gear]) + "x" + std::to_string(data.bidVolume[gear]);
        }
        line += " | ask";
        for (int gear = 0; gear < 10; ++gear) {
            line += " " + Price(data.askPrice[gear]) + "x" + std::to_string(data.askVolume[gear]);
        }
        Print(line);
    });
    backend->SetQXStepTradeEventHandler(UI_Key{uuid, 4}, [name](UI_Key, std::shared_ptr<QXStepTrade>& record) {
        const auto& data = record->data;
        // Direction 1 prints as "buy" and 2 as "sell"; any other value prints as "-".
        const char* side = data.direction == 1 ? "buy" : data.direction == 2 ? "sell" : "-";
        Print("trade " + name + " " + Utility::ConvertString(data.timeText) + " " + Price(data.price) + " x " +
              std::to_string(data.volume) + " " + side);
    });
    backend->SetQXOrderQueueEventHandler(UI_Key{uuid, 5}, [name](UI_Key, std::shared_ptr<QXOrderQueue>& record) {
        std::string line = "queue " + name;
        for (const auto& entry : record->data.entries) {
            line += std::string(entry.side == 1 ? " | bid " : " | ask ") + Price(entry.price) + " (" +
                    std::to_string(entry.orderCount) + " orders)";
            for (const std::int32_t volume : entry.orders) {
                // Places holding 0 are left out: volumes of 300, 0 and 500 print as "300 500".
                if (volume != 0) {
                    line += " " + std::to_string(volume);
                }
            }
        }
        Print(line);
    });
    for (const int kind : {2, 4, 5}) {
        // A result other than 0 is a refusal. It is reported and the remaining kinds are still
        // tried, so the demo may run with only some of its records.
        if (backend->SubscribeTickData(UI_Key{uuid, kind}, kind, market, code) != 0) {
            std::cerr << "marketbackend-demo: the subscription of kind " << kind << " was refused\n";
        }
    }
    // A duration in double keeps fractions, so "--seconds 2.5" runs for two and a half seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The records are printed by the handlers meanwhile; this loop only waits. The short sleep
    // lets an interrupt or the deadline take effect within about 50 ms.
    while (!g_interrupted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The backend has to be stopped before its last pointer goes, and both ways out of the loop,
    // deadline and interrupt, pass through here.
    backend->Stop();
    return 0;
}
