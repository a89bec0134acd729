#include "SimulatedConnection.h"

#include "marketbackend/DornMarketBackendFactory.h"

#include <marlet/sim/Control.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace norvane::tessel::marketDORN {

std::shared_ptr<DornMarketBackend> ConnectToSimulatedExchange(const std::vector<QuoteServerInfo>& servers,
                                                              std::chrono::milliseconds timeout)
{
    tolm::sim::setOverride("auto_level2", "1");
    std::vector<QuoteServerInfo> list = servers;
    if (list.empty()) {
        // Two servers inside the process, each on a free port.
        tolm::sim::setOverride("embedded", "1");
        list = {QuoteServerInfo{0, "127.0.0.1", "", "", ""}, QuoteServerInfo{0, "127.0.0.1", "", "", ""}};
    }
    auto backend = std::dynamic_pointer_cast<DornMarketBackend>(
        DornMarketBackendFactory().CreateMarketBackend(L"backend.market.dorn", L"simulated"));
    backend->SetServerAddressList(list);
    backend->Start();
    std::mutex mutex;
    std::condition_variable changed;
    bool connected = false;
    int levelTwoMarkets = 0;
    backend->SetConnectEventHandler(L"connection", [&](std::shared_ptr<ConnectResponseInfo>& event) {
        const std::lock_guard lock(mutex);
        connected = connected || event->status == tolm::kConnected;
        levelTwoMarkets += event->status == 102 ? 1 : 0;
        changed.notify_all();
    });
    backend->Connect(nullptr, nullptr);
    std::unique_lock lock(mutex);
    const bool ready = changed.wait_for(lock, timeout, [&] { return connected && levelTwoMarkets >= 2; });
    lock.unlock();
    backend->RemoveEventHandlers(L"connection");
    backend->WaitForIoThread();
    if (!ready) {
        backend->Stop();
        throw std::runtime_error(connected ? "the markets did not switch to level 2" : "not connected to the exchange");
    }
    return backend;
}

}  // namespace norvane::tessel::marketDORN
