#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "marketbackend/DornMarketBackendFactory.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/LoopbackPorts.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/QuotePorts.h"
#include "varselex/testing/TempProgramFolder.h"

#include <marlet/sim/Control.h>
#include <marlet/sim/Server.h>
#include <marlet/sim/SiteList.h>
#include <marlet/tolm.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using dataservice::QuoteServerInfo;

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

// The simulated feed on every configured port, each serving both sites, as scripts/run starts it.
std::shared_ptr<tolm::sim::Server> StartFeed(const std::vector<QuoteServerInfo>& servers)
{
    std::string sites;
    for (const QuoteServerInfo& server : servers) {
        sites += (sites.empty() ? "" : ",") + std::to_string(server.port);
    }
    tolm::sim::ServerOptions options;
    options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList("SH_L2=" + sites + ";SZ_L2=" + sites));
    return tolm::sim::Server::start(options);
}

// The program's market backend, made by its factory through a fresh data service, connects with the
// shipped dornsdk.ini (read from ./Resources/config, as in the program) to the feed on the servers of
// config.json, their ports moved to free ones (the configuration's test holds them to the build's).
TEST(QuoteFeed, TheShippedConfigurationConnectsTheMarketBackendToTheFeedOnItsPorts)
{
    LogCapture log;
    TempProgramFolder program;
    ASSERT_GE(ConfiguredServers().size(), 2u);
    UseQuotePorts(program, FreeLoopbackPorts(ConfiguredServers().size(), true));
    const std::vector<QuoteServerInfo> servers = ConfiguredServers();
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
