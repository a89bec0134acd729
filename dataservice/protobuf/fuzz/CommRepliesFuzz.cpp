// Fuzz target of the data service's reply handling: the same arbitrary body answers each of its eight
// market requests and arrives as a tick push. A request client without a socket hands the body to the
// data service's own reply handlers; each callback must get a result its code allows, and every text
// of a pushed tick must end inside its field.

#include "dataservice/protobuf/Converters.h"
#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/detail/CommClientMaker.h"

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
namespace ds = norvane::tessel::dataservice;
using namespace norvane::tessel::comm;

void Expect(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Keeps the reply handler of each request and the push handler.
class HandingClient : public CommClient {
public:
    void Connect(ConnectHandler) override {}
    void Close() override {}
    void Request(int, const std::string&, ReplyHandler handler) override { replies.push_back(std::move(handler)); }
    void Subscribe(int, const std::string&) override {}
    void Subscribe(int) override {}
    void SetPushEventHandler(PushHandler handler) override { push = std::move(handler); }

    std::vector<ReplyHandler> replies;
    PushHandler push;
};

struct Setup {
    Setup()
    {
        google::protobuf::SetLogHandler(nullptr);
        ds::detail::SetCommClientMaker([this](const std::vector<ServerAddress>&) {
            clients.push_back(std::make_shared<HandingClient>());
            return clients.back();
        });
        const std::vector<ServerAddress> servers = {ServerAddress(L"fuzz", "127.0.0.1", "1", "", "")};
        service = ds::DataService::GetInstance();
        service->SetServerAddress(ds::ServerType::Request, servers);
        service->SetServerAddress(ds::ServerType::Push, servers);
    }

    std::shared_ptr<ds::DataService> service;
    std::vector<std::shared_ptr<HandingClient>> clients;
};

// A callback that checks the result against its code.
template <typename Response>
ds::DataService::MarketCallback<Response> Checked()
{
    return [](ResultCode code, std::shared_ptr<Response>& response) {
        switch (code) {
        case Success:
            Expect(response != nullptr && response->info.code == 0);
            break;
        case ServerError:
            Expect(response != nullptr && response->info.code != 0);
            break;
        case UnreadableReply:
            Expect(response == nullptr);
            break;
        default:
            std::abort();
        }
    };
}

template <typename Request, typename Response>
void Ask(ds::DataService& service, void (ds::DataService::*operation)(std::shared_ptr<Request>&, ds::DataService::MarketCallback<Response>))
{
    auto request = std::make_shared<Request>();
    (service.*operation)(request, Checked<Response>());
}

template <std::size_t N>
void ExpectEnded(const char (&text)[N])
{
    Expect(text[N - 1] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    ds::DataService& service = *setup.service;
    const std::string body(reinterpret_cast<const char*>(data), size);
    HandingClient& requests = *setup.clients[0];
    Ask(service, &ds::DataService::GetCommodityInfo);
    Ask(service, &ds::DataService::GetCommodityList);
    Ask(service, &ds::DataService::GetCandleData);
    Ask(service, &ds::DataService::GetMinuteData);
    Ask(service, &ds::DataService::GetTradeDetailData);
    Ask(service, &ds::DataService::SearchCommodity);
    Ask(service, &ds::DataService::GetCustomCommodityList);
    Ask(service, &ds::DataService::GetStockCapitalFlowData);
    Expect(requests.replies.size() == 8);
    for (const CommClient::ReplyHandler& reply : requests.replies) {
        reply(Success, 0, body);
    }
    requests.replies.clear();

    setup.clients[1]->push(Success, pb::MI_PUSH_TICK_DATA, body);
    pb::PushTickData push;
    if (push.ParseFromString(body)) {
        for (const pb::CommodityTickData& tick : push.ticks()) {
            ds::CommodityKey key;
            ConvertCommodityKey(tick.key(), key);
            const std::shared_ptr<ds::CommodityTickDataSet> last = service.GetLastTick(key);
            Expect(last != nullptr);
            ExpectEnded(last->key.exchange);
            ExpectEnded(last->key.code);
            ExpectEnded(last->tick.trading_phase_code);
        }
    }
    return 0;
}
