// marketbackend-bench [--count N]
// The conversion and delivery of Level-2 snapshots on one core: a backend connected to an embedded
// simulated exchange (clock paused, both markets at level 2) with 100 instruments subscribed (kind 2)
// gets prepared Level-2 records through the snapshot callback, as the vendor's delivery thread hands
// them over, with the periods at 0 and a counting handler per key. The process is pinned to one CPU
// before its first thread starts, so that the conversion, the io thread and the client's threads all
// share it; the output says how many threads ran there. The io thread runs as SCHED_BATCH here, so that
// woken by a post it waits for the converting thread's turn to end and one wake-up serves the records
// converted meanwhile (the program leaves it to the system's own policy). Prints the snapshots converted
// and delivered per second, then the conversion rate while the Shanghai period of 100 ms holds the
// records back.

#include "SimulatedConnection.h"

#include "marketbackend/DornMarketBackendFactory.h"
#include "marketbackend/VendorCallbacks.h"

#include <marlet/sim/Control.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace norvane::tessel::marketDORN;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kInstruments = 100;

struct Instrument {
    pricor::TSMetaInfo meta;
    tolm::RecordVector depth;
    tolm::RecordVector aux;
};

// Pins the calling thread, and so every thread it starts later, to the CPU it runs on.
bool PinToOneCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// How many of the process's threads may run on one CPU only, and how many it has.
std::pair<std::size_t, std::size_t> ThreadsOnOneCpu()
{
    std::size_t pinned = 0;
    std::size_t all = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        cpu_set_t set;
        CPU_ZERO(&set);
        const auto id = static_cast<pid_t>(std::stoi(task.path().filename().string()));
        ++all;
        if (sched_getaffinity(id, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1) {
            ++pinned;
        }
    }
    return {pinned, all};
}

tolm::RecordVector DepthRecord(double price)
{
    auto record = std::make_shared<pricor::PricorDepthData>();
    record->timestamp = 1'704'162'600'000;
    record->lastPrice = price;
    record->preClosePrice = price;
    record->tradingStatus = 2;
    for (std::size_t gear = 0; gear < 10; ++gear) {
        record->bidPrice[gear] = price - 0.01 * static_cast<double>(gear + 1);
        record->askPrice[gear] = price + 0.01 * static_cast<double>(gear + 1);
        record->bidVolume[gear] = record->askVolume[gear] = static_cast<std::int32_t>(100 * (gear + 1));
    }
    return {record};
}

// Feeds count records round the instruments; the seconds until the handlers had delivered wanted.
double Run(const std::vector<Instrument>& instruments, std::size_t count, const std::atomic<std::size_t>& delivered,
           std::size_t wanted)
{
    const Clock::time_point start = Clock::now();
    for (std::size_t index = 0; index < count; ++index) {
        const Instrument& instrument = instruments[index % instruments.size()];
        SnapshotCallback(pricor::kTypeDepthData, 0, instrument.depth, instrument.meta);
    }
    while (delivered.load() < wanted) {
        std::this_thread::yield();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t count = 1'000'000;
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        count = std::strtoull(argv[2], nullptr, 10);
    } else if (argc != 1) {
        std::cerr << "usage: marketbackend-bench [--count N]\n";
        return 2;
    }
    // The vendor client keeps its files in "./appdata/": a folder of the run's own.
    std::string folder = (std::filesystem::temp_directory_path() / "marketbackend-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::cerr << "marketbackend-bench: no temporary folder\n";
        return 1;
    }
    std::filesystem::current_path(folder);
    const bool pinned = PinToOneCpu();
    const auto backend = std::dynamic_pointer_cast<DornMarketBackend>(
        DornMarketBackendFactory().CreateMarketBackend(L"backend.market.dorn", L"simulated"));
    DornMarketBackend::InternalSettings settings;
    settings.startThread = [](std::function<void()> run) {
        return std::thread([run = std::move(run)] {
            const sched_param priority{};
            pthread_setschedparam(pthread_self(), SCHED_BATCH, &priority);
            run();
        });
    };
    backend->SetInternalSettings(std::move(settings));
    try {
        // Two servers inside the process, each on a free port.
        const QuoteServerInfo anyPort{0, "127.0.0.1", "", "", ""};
        ConnectToSimulatedExchange(*backend, {anyPort, anyPort}, true, std::chrono::seconds(10));
    } catch (const std::exception& failure) {
        std::cerr << "marketbackend-bench: " << failure.what() << "\n";
        return 1;
    }
    tolm::sim::embeddedServer()->pause();

    std::vector<Instrument> instruments;
    std::atomic<std::size_t> delivered{0};
    for (const tolm::sim::Instrument& each : tolm::sim::embeddedServer()->universe().instruments()) {
        if (instruments.size() == kInstruments) {
            break;
        }
        if (each.kind != tolm::sim::InstrumentKind::Stock) {
            continue;
        }
        const UI_Key key{L"board-" + std::to_wstring(instruments.size()), 2};
        backend->SetQXSnapShotEventHandler(key, [&delivered](UI_Key, std::shared_ptr<QXSnapShot>&) { ++delivered; });
        backend->SubscribeTickData(key, 2, each.market, each.code);
        auto aux = std::make_shared<pricor::QuoteAux>();
        aux->avgBidPrice = each.preClose;
        aux->totalBidVolume = 123456;
        instruments.push_back({pricor::TSMetaInfo{each.market, each.code, pricor::kTypeDepthData},
                               DepthRecord(each.preClose), {aux}});
    }
    // The subscriptions' current records come first; then the aux data of every instrument.
    tolm::sim::drain();
    backend->WaitForIoThread();
    for (const Instrument& instrument : instruments) {
        SnapshotCallback(pricor::kTypeQuoteAux, 0, instrument.aux,
                         pricor::TSMetaInfo{instrument.meta.market, instrument.meta.code, pricor::kTypeQuoteAux});
    }
    delivered = 0;

    const double seconds = Run(instruments, count, delivered, count);
    const auto [threadsPinned, threads] = ThreadsOnOneCpu();
    std::printf("marketbackend-bench: %zu instruments, %zu Level-2 snapshots converted and delivered in %.3f s: "
                "%.0f snapshots/s (%s, %zu of %zu threads on it)\n",
                instruments.size(), count, seconds, static_cast<double>(count) / seconds,
                pinned ? "one CPU" : "not pinned", threadsPinned, threads);

    backend->SetRefreshFrequency(L"SH", 100);
    delivered = 0;
    const double held = Run(instruments, count, delivered, 0);
    std::printf("marketbackend-bench: with the SH period at 100 ms, %zu snapshots converted in %.3f s: %.0f snapshots/s\n",
                count, held, static_cast<double>(count) / held);
    backend->Stop();
    std::filesystem::remove_all(folder);
    return 0;
}
