#pragma once

#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/MarketRequests.h"

// The data service's market requests as request messages, and reply messages as its response
// records. Wide texts travel as UTF-8, keys as key messages, enumerated values as their numbers
// (widened on the way out, cut to the record's width on the way in); sets go out in their own order.
// The response converters fill every field but `info`, which the caller reads first.
namespace norvane::tessel::comm {

void ToProtobufRequest(const dataservice::GetCommodityInfoRequest& request, norvane::server::protobuf::GetCommodityInfoRequest& message);
// The fields begin with the key column, whatever the set holds.
void ToProtobufRequest(const dataservice::GetCommodityListRequest& request, norvane::server::protobuf::GetCommodityListRequest& message);
// The period goes out in seconds.
void ToProtobufRequest(const dataservice::GetCandleDataRequest& request, norvane::server::protobuf::GetCandleDataRequest& message);
void ToProtobufRequest(const dataservice::GetMinuteDataRequest& request, norvane::server::protobuf::GetMinuteDataRequest& message);
void ToProtobufRequest(const dataservice::GetTradeDetailDataRequest& request, norvane::server::protobuf::GetTradeDetailDataRequest& message);
void ToProtobufRequest(const dataservice::SearchCommodityRequest& request, norvane::server::protobuf::SearchCommodityRequest& message);
void ToProtobufRequest(const dataservice::GetCustomCommodityListRequest& request, norvane::server::protobuf::GetCustomCommodityListRequest& message);
void ToProtobufRequest(const dataservice::GetStockCapitalFlowDataRequest& request, norvane::server::protobuf::GetStockCapitalFlowDataRequest& message);

// Each instrument takes the reply's category.
void ConvertResponse(const norvane::server::protobuf::GetCommodityInfoResponse& reply, dataservice::GetCommodityInfoResponse& response);
void ConvertResponse(const norvane::server::protobuf::GetCommodityListResponse& reply, dataservice::GetCommodityListResponse& response);
// The period comes back in milliseconds. Candle, minute and trade items take the values of the
// reply key's instrument type: stock values for stocks, open interest and settlement values for
// futures, options and spot instruments, nothing more for the others.
void ConvertResponse(const norvane::server::protobuf::GetCandleDataResponse& reply, dataservice::GetCandleDataResponse& response);
void ConvertResponse(const norvane::server::protobuf::GetMinuteDataResponse& reply, dataservice::GetMinuteDataResponse& response);
void ConvertResponse(const norvane::server::protobuf::GetTradeDetailDataResponse& reply, dataservice::GetTradeDetailDataResponse& response);
void ConvertResponse(const norvane::server::protobuf::SearchCommodityResponse& reply, dataservice::SearchCommodityResponse& response);
void ConvertResponse(const norvane::server::protobuf::GetCustomCommodityListResponse& reply, dataservice::GetCustomCommodityListResponse& response);
void ConvertResponse(const norvane::server::protobuf::GetStockCapitalFlowDataResponse& reply, dataservice::GetStockCapitalFlowDataResponse& response);

}  // namespace norvane::tessel::comm
