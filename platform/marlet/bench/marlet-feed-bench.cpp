// marlet-feed-bench [--seconds S]
// Records per second from the simulated server through the client to a callback: an exchange
// inside the process with its clock running freely (a tick as soon as the client has read the
// last), 1010 snapshots of all 200 instruments, counted in the callbacks for S seconds (5 unless
// given) after a short warm-up.

#include "marlet/sim/Control.h"
#include "marlet/tolm.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    double seconds = 5;
    for (int index = 1; index < argc; ++index) {
        // A flag without a value gets an empty stream, so the extraction below fails and the usage
        // is printed.
        std::istringstream value(index + 1 < argc ? argv[index + 1] : "");
        if (std::string(argv[index]) != "--seconds" || !(value >> seconds) || seconds <= 0) {
            std::cerr << "usage: marlet-feed-bench [--seconds S]\n";
            return 2;
        }
        // Steps over the value; the loop's own increment steps over the flag.
        ++index;
    }
    // Overrides count only when set before init.
    tolm::sim::setOverride("embedded", "1");
    tolm::sim::setOverride("tick_ms", "0");
    tolm::ConnectionInfo server;
    server.address = "127.0.0.1";
    server.port = "0";
    std::mutex mutex;
    std::condition_variable changed;
    int code = 0;
    // Runs on the client's delivery thread, so code is written under the mutex that the wait below
    // holds.
    tolm::init({server}, "", [&](int given, std::string) {
        const std::lock_guard lock(mutex);
        code = given;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // The first report of any kind ends the wait, so a refusal shows at once; a timeout leaves
        // code at 0 and fails the same test.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return code != 0; });
        if (code != tolm::kConnected) {
            std::cerr << "marlet-feed-bench: not connected (code " << code << ")\n";
            return 1;
        }
    }
    std::map<std::string, std::vector<tolm::InstrumentDetailPtr>> stocks;
    tolm::queryStockList(stocks);
    // Atomic because the delivery thread adds to it while this thread reads it.
    std::atomic<std::uint64_t> records{0};
    std::size_t instruments = 0;
    for (const auto& [market, details] : stocks) {
        for (const tolm::InstrumentDetailPtr& detail : details) {
            tolm::subscribeQuote({market, detail->m_strCode, pricor::kTypeDepthData}, {},
                                 [&](int, int, const tolm::RecordVector& batch) { records += batch.size(); }, false);
            ++instruments;
        }
    }
    // The warm-up is never longer than the run: --seconds 0.2 warms up for 0.2 s, --seconds 5 for
    // 0.5 s.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(0.5, seconds)));
    const std::uint64_t start = records;
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::uint64_t counted = records - start;
    // The time is measured because a sleep may last longer than asked.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    tolm::quit(true);
    // Ticks are records divided by instruments: 200000 records/s over 200 instruments are 1000
    // ticks/s. With no instruments the divisor is 1.
    std::printf("marlet-feed-bench: 1010 snapshots of %zu instruments, server to callback: %llu records in %.2f s = "
                "%.0f records/s (%.0f ticks/s)\n",
                instruments, static_cast<unsigned long long>(counted), elapsed, counted / elapsed,
                counted / elapsed / static_cast<double>(instruments == 0 ? 1 : instruments));
    return counted > 0 ? 0 : 1;
}
