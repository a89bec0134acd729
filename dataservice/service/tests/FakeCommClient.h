#pragma once

#include "DataServiceTestSupport.h"

#include "dataservice/service/comm/CommClient.h"
#include "dataservice/service/comm/ServerAddress.h"
#include "dataservice/service/detail/CommClientMaker.h"

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice::test {

// A client without a socket: it records what the data service sends through it, reports connections
// and answers requests when the test says. Like the real client it answers a request with 1 at once
// while it is not ready.
class FakeCommClient : public comm::CommClient {
public:
    struct Packet {
        int id;
        std::string body;
    };
    struct Call {
        int interfaceId;
        std::string body;
        ReplyHandler handler;
    };

    explicit FakeCommClient(std::vector<comm::ServerAddress> servers) : servers(std::move(servers)) {}

    void Connect(ConnectHandler handler) override;
    void Close() override { ++closes; }
    void Request(int interfaceId, const std::string& body, ReplyHandler handler) override;
    void Subscribe(int id, const std::string& payload) override { subscriptions.push_back({id, payload}); }
    void Subscribe(int id) override { Subscribe(id, std::string()); }
    void SetPushEventHandler(PushHandler handler) override { pushHandler = std::move(handler); }

    // Reports the connection as the real client would, on the caller's thread.
    void Report(bool connected);

    std::vector<comm::ServerAddress> servers;
    ConnectHandler handler;
    PushHandler pushHandler;
    bool ready = true;
    int connects = 0;
    int closes = 0;
    std::vector<Packet> subscriptions;
    std::vector<Call> requests;
};

// A data-service test whose SetServerAddress makes FakeCommClients, kept in made_ in order.
class FakeClientTest : public DataServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::vector<comm::ServerAddress> Servers(const std::string& host);
    // Makes and connects the fake client of the type.
    FakeCommClient& Connected(ServerType type);

    std::vector<std::shared_ptr<FakeCommClient>> made_;

private:
    detail::CommClientMaker previous_;
};

}  // namespace norvane::tessel::dataservice::test
