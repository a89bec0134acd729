/*
 * Checks how the data service creates, starts, replaces and closes its market-server clients,
 * using fakes kept in made_ in order of creation. The tests call a fake's stored handler
 * themselves, in place of a real connection, and compare which connect handlers hear which server
 * type and state.
 */
#include "FakeCommClient.h"

namespace norvane::tessel::dataservice::test {

namespace {

using ConnectionsTest = FakeClientTest;

TEST_F(ConnectionsTest, WithoutClientsConnectDoesNothing)
{
    // Spare gets no client even with a server list, and Push gets none for an empty list.
    service_->SetServerAddress(ServerType::Spare, Servers("127.0.0.1"));
    service_->SetServerAddress(ServerType::Push, {});
    EXPECT_TRUE(made_.empty());
    service_->Connect();
    std::vector<bool> states;
    service_->SetConnectEventHandler(L"g", [&](ServerType, bool connected) { states.push_back(connected); });
    // Setting a handler reports the present state at once, one call for each of the three server
    // types.
    EXPECT_EQ(states, (std::vector<bool>{false, false, false}));
}

TEST_F(ConnectionsTest, ClientsReportTheirConnectionsToEveryConnectHandler)
{
    service_->SetServerAddress(ServerType::Request, Servers("127.0.0.1"));
    service_->SetServerAddress(ServerType::Push, Servers("127.0.0.2"));
    ASSERT_EQ(made_.size(), 2u);
    EXPECT_EQ(made_[1]->servers[0].host, "127.0.0.2");
    std::vector<std::wstring> heard;
    // Registered as b, then a, so hearing a first below shows that the order follows the group
    // names.
    for (const std::wstring group : {L"b", L"a"}) {
        service_->SetConnectEventHandler(group, [&heard, group](ServerType type, bool connected) {
            heard.push_back(group + std::to_wstring(static_cast<int>(type)) + (connected ? L"+" : L"-"));
        });
    }
    heard.clear();
    service_->Connect();
    service_->Connect();
    // The service passes both calls on; it is the client that ignores a repeated Connect.
    EXPECT_EQ(made_[0]->connects, 2);
    ASSERT_TRUE(made_[1]->handler);

    made_[1]->handler(comm::Success, true);
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"a1+", L"b1+"}));
    heard.clear();
    service_->SetConnectEventHandler(L"c", [&heard](ServerType type, bool connected) {
        heard.push_back(L"c" + std::to_wstring(static_cast<int>(type)) + (connected ? L"+" : L"-"));
    });
    // The late handler is told the state as it stands: only type 1, Push, is up.
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"c0-", L"c1+", L"c2-"}));
    heard.clear();
    made_[0]->handler(comm::Success, true);
    made_[1]->handler(comm::Success, false);
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"a0+", L"b0+", L"c0+", L"a1-", L"b1-", L"c1-"}));
}

TEST_F(ConnectionsTest, ReplacingOrClosingAClientClosesIt)
{
    service_->SetServerAddress(ServerType::Push, Servers("127.0.0.1"));
    service_->SetServerAddress(ServerType::Push, Servers("127.0.0.2"));
    ASSERT_EQ(made_.size(), 2u);
    EXPECT_EQ(made_[0]->closes, 1);
    EXPECT_EQ(made_[1]->closes, 0);
    service_->Close();
    EXPECT_EQ(made_[1]->closes, 1);
    // Close leaves no client to start.
    service_->Connect();
    EXPECT_EQ(made_[1]->connects, 0);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
