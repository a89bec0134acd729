#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "marketbackend/DornMarketBackendFactory.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include <marlet/sim/Control.h>
#include <marlet/sim/Server.h>
#include <marlet/sim/SiteList.h>
#include <marlet/tolm.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using dataservice::QuoteServerInfo;

// Holds, across processes, the fixed ports of the shipped configuration while a test listens on them:
// test runs of other build folders on this machine take their turn.
class PortsLock {
public:
    explicit PortsLock(const std::string& ports)
        : descriptor_(::open((fs::temp_directory_path() / ("varselex-ports-" + ports + ".lock")).c_str(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (descriptor_ < 0 || ::flock(descriptor_, LOCK_EX) != 0) {
            throw std::runtime_error("cannot lock the ports " + ports);
        }
    }
    ~PortsLock() { ::close(descriptor_); }
    PortsLock(const PortsLock&) = delete;
    PortsLock& operator=(const PortsLock&) = delete;

private:
    int descriptor_;
};

// The quote servers of config.json as the login page hands them to the market backend.
std::vector<QuoteServerInfo> ConfiguredServers()
{
    const FileEncrypter guard("");
    std::vector<QuoteServerInfo> servers;
    const std::shared_ptr<Json> list = Json::Load(L"/config/config.json")->Get(L"/Servers")->Get(0)->Get(L"/server");
    for (int index = 0; list && list->Get(index); ++index) {
        const std::shared_ptr<Json> entry = list->Get(index);
        QuoteServerInfo server;
        server.ip = Utility::ConvertString(entry->GetString(L"/ip", L""));
        server.port = static_cast<std::int32_t>(entry->GetInt(L"/port", 0));
        server.username = Utility::ConvertString(entry->GetString(L"/username", L""));
        server.password = Utility::ConvertString(entry->GetString(L"/password", L""));
        server.token = Utility::ConvertString(entry->GetString(L"/token", L""));
        servers.push_back(server);
    }
    return servers;
}

// The simulated feed on every configured port, each serving both sites, as scripts/run starts it. A
// port another process still holds is tried again for a while.
std::shared_ptr<tolm::sim::Server> StartFeed(const std::vector<QuoteServerInfo>& servers)
{
    std::string sites;
    for (const QuoteServerInfo& server : servers) {
        sites += (sites.empty() ? "" : ",") + std::to_string(server.port);
    }
    tolm::sim::ServerOptions options;
    options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList("SH_L2=" + sites + ";SZ_L2=" + sites));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        try {
            return tolm::sim::Server::start(options);
        } catch (const std::runtime_error&) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

// The program's market backend, made by its factory through a fresh data service, connects with the
// shipped dornsdk.ini (read from ./Resources/config, as in the program) to the feed on the ports of
// config.json.
TEST(QuoteFeed, TheShippedConfigurationConnectsTheMarketBackendToTheFeedOnItsPorts)
{
    LogCapture log;
    TempProgramFolder program;
    const std::vector<QuoteServerInfo> servers = ConfiguredServers();
    ASSERT_GE(servers.size(), 2u);
    const PortsLock lock(VARSELEX_QUOTE_PORTS);
    const std::shared_ptr<tolm::sim::Server> feed = StartFeed(servers);
    tolm::sim::clearOverrides();
    dataservice::ShutdownLibrary();
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    service->RegisterBackendFactory(std::make_shared<marketDORN::DornMarketBackendFactory>());
    const std::shared_ptr<dataservice::MarketBackend> backend = service->GetMarketBackend(L"backend.market.dorn", L"");
    ASSERT_NE(backend, nullptr);

    std::atomic<int> status{0};
    backend->Start();
    backend->SetServerAddressList(servers);
    backend->Connect(nullptr, [&status](std::shared_ptr<dataservice::ConnectResponseInfo>& event) {
        if (status == 0) {
            status = event->status;
        }
    });
    EXPECT_TRUE(WaitFor([&status] { return status != 0; }));
    EXPECT_EQ(status, tolm::kConnected);
    EXPECT_GT(feed->connectionCount(), 0u) << "the client connected to a server of its own";
    // The client reports every line of [simulation] it cannot use in its connection log.
    const std::string clientLog = ReadFile(program.Path() / "appdata" / "marlet.log");
    EXPECT_NE(clientLog.find("starting with " + std::to_string(servers.size()) + " servers"), std::string::npos)
        << clientLog;
    EXPECT_EQ(clientLog.find("[simulation]"), std::string::npos) << clientLog;

    backend->Stop();
    tolm::quit(true);
    feed->stop();
    dataservice::ShutdownLibrary();
}

}  // namespace
}  // namespace norvane::tessel::test
