/*
 * Brings a backend to the state the tools start from: connected to the simulated exchange with
 * both markets at level 2. The first function creates the backend and chooses between embedded and
 * given servers; the second starts it, connects, and waits on a condition variable that a
 * temporary connect handler signals.
 */
#include "SimulatedConnection.h"

#include "marketbackend/DornMarketBackendFactory.h"

#include <marlet/sim/Control.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

namespace norvane::tessel::marketDORN {

std::shared_ptr<DornMarketBackend> ConnectToSimulatedExchange(const std::vector<QuoteServerInfo>& servers,
                                                              std::chrono::milliseconds timeout)
{
    auto backend = std::dynamic_pointer_cast<DornMarketBackend>(
        DornMarketBackendFactory().CreateMarketBackend(L"backend.market.dorn", L"simulated"));
    if (servers.empty()) {
        // Two servers inside the process, each on a free port.
        const QuoteServerInfo anyPort{0, "127.0.0.1", "", "", ""};
        ConnectToSimulatedExchange(*backend, {anyPort, anyPort}, true, timeout);
    } else {
        ConnectToSimulatedExchange(*backend, servers, false, timeout);
    }
    return backend;
}

void ConnectToSimulatedExchange(DornMarketBackend& backend, const std::vector<QuoteServerInfo>& servers, bool embedded,
                                std::chrono::milliseconds timeout)
{
    // The overrides are set before Connect, so the client finds them when it starts.
    tolm::sim::setOverride("auto_level2", "1");
    if (embedded) {
        tolm::sim::setOverride("embedded", "1");
    }
    backend.SetServerAddressList(servers);
    backend.Start();
    std::mutex mutex;
    std::condition_variable changed;
    bool connected = false;
    int levelTwoMarkets = 0;
    std::string failure;
    // Set before Connect, so that no early event is missed. It refers to this function's locals
    // and therefore has to be removed before they go.
    backend.SetConnectEventHandler(L"connection", [&](std::shared_ptr<ConnectResponseInfo>& event) {
        const std::lock_guard lock(mutex);
        connected = connected || event->status == tolm::kConnected;
        // Status 102 is 100 plus level 2, as QuoteLevelChangeCallBack posts it; two are awaited,
        // one for each market.
        levelTwoMarkets += event->status == 102 ? 1 : 0;
        // Market 0 marks the events of ConnectCallBack. The latest failure is kept for the
        // exception text.
        if (event->market == 0 && event->status != tolm::kConnected) {
            failure = " (code " + std::to_string(event->status) + ": " + event->MessageText() + ")";
        }
        changed.notify_all();
    });
    backend.Connect(nullptr, nullptr);
    std::unique_lock lock(mutex);
    const bool ready = changed.wait_for(lock, timeout, [&] { return connected && levelTwoMarkets >= 2; });
    // The handler takes this mutex, so waiting for the io thread with it held could block both for
    // good. After that wait the locals are read without the lock.
    lock.unlock();
    backend.RemoveEventHandlers(L"connection");
    backend.WaitForIoThread();
    if (!ready) {
        backend.Stop();
        throw std::runtime_error(connected ? "the markets did not switch to level 2"
                                           : "not connected to the exchange" + failure);
    }
}

}  // namespace norvane::tessel::marketDORN
