/*
 * Sends the eight market requests of DataService through the comm client and hands each answer to
 * the caller's callback. One operation list generates both the mapping from a request record to
 * its messages and the public members, so an entry added there yields both. A member passes its
 * request to SendMarketRequest, which serialises it and later lets ReadReply turn the returned
 * body into the response record.
 */
#include "dataservice/service/DataService.h"

#include "dataservice/protobuf/MarketRequestConverters.h"
#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/DataServiceImpl.h"
#include "tesselcore/runtime/Utility.h"

#include <string>
#include <utility>

namespace norvane::tessel::dataservice {

namespace pb = norvane::server::protobuf;

namespace {

// Each market request: its name, which also names its records and messages, and its interface id.
#define MARKET_OPERATIONS(X)                                         \
    X(GetCommodityInfo, MI_GET_COMMODITY_INFO)                       \
    X(GetCommodityList, MI_GET_COMMODITY_LIST)                       \
    X(GetCandleData, MI_GET_CANDLE_DATA)                             \
    X(GetMinuteData, MI_GET_MINUTE_DATA)                             \
    X(GetTradeDetailData, MI_GET_TRADE_DETAIL_DATA)                  \
    X(SearchCommodity, MI_SEARCH_COMMODITY)                          \
    X(GetCustomCommodityList, MI_GET_CUSTOM_COMMODITY_LIST)          \
    X(GetStockCapitalFlowData, MI_GET_STOCK_CAPITAL_FLOW_DATA)

// The request and reply messages and the interface id of each market request record.
template <typename Request>
struct MarketOperation;

// Specialises the mapping for one list entry, so SendMarketRequest can find the messages, response
// and id from the request type alone. A request record outside the list fails to compile, since
// the primary template has no definition.
#define MARKET_OPERATION(Name, Id)                  \
    template <>                                     \
    struct MarketOperation<Name##Request> {         \
        using Message = pb::Name##Request;          \
        using Reply = pb::Name##Response;           \
        using Response = Name##Response;            \
        static constexpr int kInterfaceId = pb::Id; \
    };

MARKET_OPERATIONS(MARKET_OPERATION)

#undef MARKET_OPERATION

// Reads a reply body into the response record: 0 and the record, 4 and the record holding only the
// server's result, or 3 and nothing for a body that is not the reply message.
template <typename Operation>
comm::ResultCode ReadReply(const std::string& body, std::shared_ptr<typename Operation::Response>& response)
{
    typename Operation::Reply reply;
    if (!reply.ParseFromString(body)) {
        return comm::UnreadableReply;
    }
    response = std::make_shared<typename Operation::Response>();
    response->info.code = reply.response_info().code();
    response->info.message = Utility::ConvertString(reply.response_info().message());
    if (response->info.code != 0) {
        return comm::ServerError;
    }
    comm::ConvertResponse(reply, *response);
    return comm::Success;
}

// Reports every outcome through the callback, which may be empty, in which case the outcome is
// dropped. The request is converted and serialised before the client is called, so the pending
// call holds only the callback and no reference to the caller's record.
template <typename Request>
void SendMarketRequest(const std::shared_ptr<comm::CommClient>& client, const std::shared_ptr<Request>& request,
                       DataService::MarketCallback<typename MarketOperation<Request>::Response> callback)
{
    using Operation = MarketOperation<Request>;
    // Without a client the callback runs at once, on the calling thread and before this function
    // returns, with a null response.
    if (client == nullptr) {
        if (callback) {
            std::shared_ptr<typename Operation::Response> none;
            callback(comm::NotConnected, none);
        }
        return;
    }
    typename Operation::Message message;
    // A null request is sent as a default-constructed record.
    comm::ToProtobufRequest(request != nullptr ? *request : Request(), message);
    client->Request(Operation::kInterfaceId, message.SerializeAsString(),
                    [callback = std::move(callback)](comm::ResultCode code, int, const std::string& body) {
                        if (!callback) {
                            return;
                        }
                        std::shared_ptr<typename Operation::Response> response;
                        // The body is read only after a successful transfer; any other code goes
                        // on unchanged with a null response. A transfer that succeeds with server
                        // code 7 reaches the callback as ServerError, with 7 in the record's
                        // info.code.
                        if (code == comm::Success) {
                            code = ReadReply<Operation>(body, response);
                        }
                        callback(code, response);
                    });
}

}  // namespace

// The result of Client is passed on unchecked because SendMarketRequest handles null.
#define MARKET_REQUEST(Name, Id)                                                                              \
    void DataService::Name(std::shared_ptr<Name##Request>& request, MarketCallback<Name##Response> callback) \
    {                                                                                                        \
        SendMarketRequest(impl_->Client(ServerType::Request), request, std::move(callback));                 \
    }

MARKET_OPERATIONS(MARKET_REQUEST)

#undef MARKET_REQUEST
#undef MARKET_OPERATIONS

}  // namespace norvane::tessel::dataservice
