/*
 * Connects the program's market backend to an exchange simulated in the same process and lets a
 * caller wait until its records have arrived. The constructor sets the simulator's overrides,
 * fetches the backend from the data service, installs a timer hook and connects. From then on the
 * hook counts timer expiries in TimerExpiries, and Settle combines those counts with waits on the
 * backend's io thread and on the simulator. Step settles, moves the exchange's clock and settles
 * again.
 */
#include "tools/common/SimulatedFeed.h"

#include "SimulatedConnection.h"
#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "marketbackend/DornMarketBackend.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <marlet/sim/Control.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace norvane::tools {

namespace {

using tessel::Json;
using tessel::Utility;
using tessel::dataservice::QuoteServerInfo;
using tessel::marketDORN::DornMarketBackend;
using Timer = DornMarketBackend::Timer;

constexpr const wchar_t* kMarketBackend = L"backend.market.dorn";
constexpr auto kConnectLimit = std::chrono::seconds(10);
constexpr auto kSettleLimit = std::chrono::seconds(10);
// The periods of the backend's timers, by the names its refresh frequencies have.
constexpr std::array<std::pair<Timer, const wchar_t*>, 3> kTimers{
    {{Timer::Shanghai, L"SH"}, {Timer::Shenzhen, L"SZ"}, {Timer::StepTrade, L"STEP_TRADE"}}};

// The quote servers of the first site of the program's configuration, in order, each with the first
// one's token, as the login form hands them to the backend.
std::vector<QuoteServerInfo> ConfiguredServers()
{
    std::shared_ptr<Json> config;
    {
        // The guard has a block of its own, so it covers the load and is gone before the entries
        // are read.
        const FileEncrypter guard("");
        config = Json::Load(L"/config/config.json");
    }
    const std::shared_ptr<Json> list = config->Get(L"/Servers/0/server");
    std::vector<QuoteServerInfo> servers;
    // Ends at the first index without an entry. A missing list gives no servers and so reaches the
    // throw below.
    for (int index = 0; list && list->Get(index); ++index) {
        const std::shared_ptr<Json> entry = list->Get(index);
        QuoteServerInfo server;
        server.ip = Utility::ConvertString(entry->GetString(L"/ip", L""));
        server.port = static_cast<std::int32_t>(entry->GetInt(L"/port", 0));
        server.username = Utility::ConvertString(entry->GetString(L"/username", L""));
        server.password = Utility::ConvertString(entry->GetString(L"/password", L""));
        server.token = Utility::ConvertString(list->Get(0)->GetString(L"/token", L""));
        servers.push_back(server);
    }
    if (servers.empty()) {
        throw std::runtime_error("config.json names no quote server");
    }
    return servers;
}

// The expiries of the backend's timers, counted on its io thread.
struct TimerExpiries {
    // Guards counts, which the io thread raises while a caller of WaitForTimers compares them.
    std::mutex mutex;
    std::condition_variable expired;
    std::array<std::uint64_t, kTimers.size()> counts{};

    void Count(Timer timer)
    {
        const std::lock_guard lock(mutex);
        for (std::size_t index = 0; index < kTimers.size(); ++index) {
            // Raises just the slot of the timer that expired; a timer that is not in kTimers
            // changes no count.
            counts[index] += kTimers[index].first == timer ? 1 : 0;
        }
        expired.notify_all();
    }

    // Waits until every timer of the backend with a period has run two expiries after this call: the
    // first may have begun before it.
    bool WaitForTimers(DornMarketBackend& backend)
    {
        std::unique_lock lock(mutex);
        // Taken under the lock, so no expiry can slip in between the snapshot and the wait; the
        // wait releases the lock, which lets Count go on.
        const auto start = counts;
        std::chrono::milliseconds longest{0};
        std::array<bool, kTimers.size()> running{};
        for (std::size_t index = 0; index < kTimers.size(); ++index) {
            const std::uint32_t period = backend.GetRefreshFrequency(kTimers[index].second);
            // A timer with period 0 is left out, as waiting for its expiries would use up the
            // whole limit. With no timer running the wait succeeds at once.
            running[index] = period > 0;
            longest = std::max(longest, std::chrono::milliseconds(period));
        }
        // The limit grows with the slowest timer: with periods of 500, 500 and 3000 ms it is 2 *
        // 3000 ms plus 10 s, so 16 s.
        return expired.wait_for(lock, 2 * longest + kSettleLimit, [&] {
            for (std::size_t index = 0; index < kTimers.size(); ++index) {
                // From a count of 7 the timer has to reach 9: expiry 8 may have been under way
                // already, 9 began after the call.
                if (running[index] && counts[index] < start[index] + 2) {
                    return false;
                }
            }
            return true;
        });
    }
};

}  // namespace

struct SimulatedFeed::Impl {
    std::shared_ptr<DornMarketBackend> backend;
    // Shared with the backend, which may outlive the feed.
    std::shared_ptr<TimerExpiries> expiries = std::make_shared<TimerExpiries>();
};

SimulatedFeed::SimulatedFeed(std::optional<std::uint64_t> seed, bool paused,
                             std::function<std::thread(std::function<void()>)> startIoThread)
    : impl_(std::make_unique<Impl>())
{
    if (seed) {
        tolm::sim::setOverride("seed", std::to_string(*seed));
    }
    if (paused) {
        tolm::sim::setOverride("start_ms", std::to_string(kPausedStartMs));
    }
    // The cast gives null for a backend of another type as well as for none, and both end in the
    // throw below.
    impl_->backend = std::dynamic_pointer_cast<DornMarketBackend>(
        tessel::dataservice::GetDataService()->GetMarketBackend(kMarketBackend, L""));
    if (impl_->backend == nullptr) {
        throw std::runtime_error("the program has no market backend");
    }
    DornMarketBackend::InternalSettings settings;
    settings.onTimerExpired = [expiries = impl_->expiries](Timer timer) { expiries->Count(timer); };
    settings.startThread = std::move(startIoThread);
    impl_->backend->SetInternalSettings(std::move(settings));
    tessel::marketDORN::ConnectToSimulatedExchange(*impl_->backend, ConfiguredServers(), true, kConnectLimit);
}

// Defined here, where Impl is complete, because the unique_ptr needs the whole type to delete it.
SimulatedFeed::~SimulatedFeed() = default;

bool SimulatedFeed::Step(int ticks, std::string& error)
{
    const std::shared_ptr<tolm::sim::Server> server = tolm::sim::embeddedServer();
    if (server == nullptr) {
        error = "the simulated exchange is not running";
        return false;
    }
    // What was subscribed reaches the exchange before its clock moves.
    if (!Settle(error)) {
        return false;
    }
    server->step(ticks);
    return Settle(error);
}

bool SimulatedFeed::Settle(std::string& error)
{
    DornMarketBackend& backend = *impl_->backend;
    // The order follows the records: the io thread finishes its pending work, the exchange drains,
    // the timers release what was held back, and the io thread then handles what the last expiry
    // started. Each wait has its own limit, so a slow feed can take several times kSettleLimit
    // before this fails.
    if (!backend.WaitForIoThread(kSettleLimit) || !tolm::sim::drain(kSettleLimit) ||
        !impl_->expiries->WaitForTimers(backend) || !backend.WaitForIoThread(kSettleLimit)) {
        error = "the simulated feed did not deliver its records in time";
        return false;
    }
    return true;
}

}  // namespace norvane::tools
