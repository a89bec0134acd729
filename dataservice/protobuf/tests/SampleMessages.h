#pragma once

#include "dataservice/protobuf/market.pb.h"

#include <google/protobuf/message.h>

// Market messages with every field set, for the tests, the fuzz seeds and the benchmark.
namespace norvane::tessel::comm::test {

// Sets every singular field of the message, through nested messages, to a value made of its field
// number n: an integer or enumeration n, a double n + 0.25, true, or the text "名" followed by n.
// Every repeated number field gets the twelve elements n, n + 1, ...; repeated messages stay empty.
void FillEveryField(google::protobuf::Message& message);

// Adds to each repeated message field of the message one element filled by FillEveryField.
void AddFullElements(google::protobuf::Message& message);

// A message filled by FillEveryField whose key is of the given type, exchange "SH" and the code.
norvane::server::protobuf::CommodityInfo FullCommodityInfo(norvane::server::protobuf::CommodityType type,
                                                            const std::string& code);
norvane::server::protobuf::CommodityListItem FullListItem(norvane::server::protobuf::CommodityType type,
                                                           const std::string& code);
norvane::server::protobuf::CommodityTickData FullTick(norvane::server::protobuf::CommodityType type,
                                                       const std::string& code);

}  // namespace norvane::tessel::comm::test
