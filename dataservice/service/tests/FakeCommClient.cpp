/*
 * Replaces the network client by one driven from the test: Connect keeps the handler, Report calls
 * it, and Request stores calls or refuses them according to ready. The fixture installs a maker
 * that puts each new client into made_.
 */
#include "FakeCommClient.h"

namespace norvane::tessel::dataservice::test {

void FakeCommClient::Connect(ConnectHandler connectHandler)
{
    ++connects;
    // The first handler stays; later calls only raise the counter.
    if (!handler) {
        handler = std::move(connectHandler);
    }
}

void FakeCommClient::Request(int interfaceId, const std::string& body, ReplyHandler reply)
{
    if (!ready) {
        if (reply) {
            reply(comm::NotConnected, interfaceId, std::string());
        }
        return;
    }
    requests.push_back({interfaceId, body, std::move(reply)});
}

void FakeCommClient::Report(bool connected)
{
    ASSERT_TRUE(handler) << "the client was not connected";
    handler(comm::Success, connected);
}

void FakeClientTest::SetUp()
{
    DataServiceTest::SetUp();
    previous_ = detail::SetCommClientMaker([this](const std::vector<comm::ServerAddress>& servers) {
        made_.push_back(std::make_shared<FakeCommClient>(servers));
        return made_.back();
    });
}

void FakeClientTest::TearDown()
{
    // The maker captures this, so it is taken out while the fixture still exists.
    detail::SetCommClientMaker(previous_);
    DataServiceTest::TearDown();
}

std::vector<comm::ServerAddress> FakeClientTest::Servers(const std::string& host)
{
    return {comm::ServerAddress(L"main", host, "9000", "", "")};
}

FakeCommClient& FakeClientTest::Connected(ServerType type)
{
    service_->SetServerAddress(type, Servers("127.0.0.1"));
    service_->Connect();
    // The reference stays valid when made_ grows, because the vector holds shared pointers.
    FakeCommClient& client = *made_.back();
    client.Report(true);
    return client;
}

}  // namespace norvane::tessel::dataservice::test
