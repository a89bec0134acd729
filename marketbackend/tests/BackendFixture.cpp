/*
 * Gives a backend test its surroundings and takes them down again. SetUp moves the process into
 * the temporary folder, rebuilds the resource loader and data service and registers the factory,
 * so Backend can then ask the service for the backend. StartBackend creates the backend if the
 * test has not, and ConnectToExchange needs it started. Exchanges go into a shared list that
 * TearDown stops.
 */
#include "BackendFixture.h"

#include "tesselcore/runtime/ResourceLoader.h"

#include <marlet/sim/SiteList.h>

namespace norvane::tessel::marketDORN::test {

void BackendTest::SetUp()
{
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    ResourceLoader::ReleaseInstance();
    ResourceLoader::CreateInstance();
    ResourceLoader::GetInstance()->SetBaseUrl(folder.BaseUrl());
    tolm::sim::clearOverrides();
    // Has to follow clearOverrides, which would drop it again.
    tolm::sim::setOverride("reconnect_ms", "50");
    tolm::setAuthorizedToken("");
    tolm::sim::clearCalls();
    dataservice::ShutdownLibrary();
    service = dataservice::GetDataService();
    service->RegisterBackendFactory(std::make_shared<DornMarketBackendFactory>());
}

void BackendTest::TearDown()
{
    // The backend stops before the client quits and before the callbacks are taken away, so it is
    // no longer working when they go. A test may have reset it, hence the null check.
    if (backend != nullptr) {
        backend->Stop();
    }
    tolm::quit(true);
    tolm::registerQuoteLevelChangeCallback(nullptr);
    tolm::registerTradeDateChangeFunc(nullptr);
    tolm::sim::clearOverrides();
    for (const auto& exchange : exchanges) {
        exchange->stop();
    }
    backend.reset();
    service.reset();
    dataservice::ShutdownLibrary();
    ResourceLoader::ReleaseInstance();
    std::filesystem::current_path(previousFolder_);
}

std::shared_ptr<DornMarketBackend> BackendTest::Backend(bool manualTimers)
{
    backend = std::dynamic_pointer_cast<DornMarketBackend>(service->GetMarketBackend(L"backend.market.dorn", L""));
    if (backend != nullptr && manualTimers) {
        DornMarketBackend::InternalSettings settings;
        settings.manualTimers = true;
        backend->SetInternalSettings(settings);
    }
    return backend;
}

void BackendTest::StartBackend()
{
    if (backend == nullptr) {
        Backend();
    }
    backend->Start();
}

std::shared_ptr<tolm::sim::Server> BackendTest::StartExchange(std::uint64_t seed)
{
    tolm::sim::ServerOptions options;
    // Port 0 lets the system choose a free port, so the real numbers are read back from ports().
    options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList("SH_L2=0;SZ_L2=0"));
    options.seed = seed;
    options.paused = true;
    exchanges.push_back(tolm::sim::Server::start(options));
    return exchanges.back();
}

void BackendTest::StoreServersOf(const tolm::sim::Server& exchange, const std::string& token)
{
    std::vector<QuoteServerInfo> servers;
    for (const tolm::sim::ListenPort& port : exchange.ports()) {
        QuoteServerInfo server;
        server.port = port.port;
        server.ip = exchange.host();
        // The list is empty on the first pass alone, which gives the token to the first server.
        server.token = servers.empty() ? token : "";
        servers.push_back(server);
    }
    backend->SetServerAddressList(servers);
}

std::shared_ptr<tolm::sim::Server> BackendTest::ConnectToExchange()
{
    const std::shared_ptr<tolm::sim::Server> exchange = StartExchange();
    StoreServersOf(*exchange);
    std::atomic<int> connected{0};
    backend->SetConnectEventHandler(L"fixture", [&connected](std::shared_ptr<ConnectResponseInfo>& event) {
        if (event->status == tolm::kConnected) {
            ++connected;
        }
    });
    backend->Connect(nullptr, nullptr);
    EXPECT_TRUE(WaitFor([&] { return connected > 0; })) << "no connect event";
    EXPECT_TRUE(backend->WaitForIoThread());
    // The handler refers to the local counter, so it has to be gone before this method returns.
    backend->RemoveEventHandlers(L"fixture");
    return exchange;
}

std::vector<std::string> BackendTest::Calls()
{
    std::vector<std::string> texts;
    for (const tolm::sim::Call& call : tolm::sim::calls()) {
        texts.push_back(call.text());
    }
    return texts;
}

std::vector<std::string> BackendTest::CallsOf(const std::string& function)
{
    std::vector<std::string> texts;
    for (const tolm::sim::Call& call : tolm::sim::calls()) {
        if (call.function == function) {
            texts.push_back(call.text());
        }
    }
    return texts;
}

}  // namespace norvane::tessel::marketDORN::test
