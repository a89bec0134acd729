#pragma once

#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/CommodityInfoDataSet.h"
#include "dataservice/service/CommodityKey.h"
#include "dataservice/service/CommoditySnapshot.h"
#include "dataservice/service/CommodityTickDataSet.h"

#include <memory>

// The market server's messages as the data service's records, and the data service's keys as key
// messages. Each record field takes the message field of its name: texts are cut to the field's width
// (byte fields keep the UTF-8 bytes, even half a character), numbers stored in narrower fields keep
// their low bits, and of the variant areas only the one of the converted key's type is filled.
namespace norvane::tessel::comm {

// Writes type, exchange and code of the target and nothing else; always true.
bool ConvertCommodityKey(const norvane::server::protobuf::CommodityKey& source, dataservice::CommodityKey& target);

// A new record with category 0, for the caller to take from the reply. Wide names skip bad and cut
// UTF-8 sequences; a sort weight is kept for futures, options and spot instruments only.
std::shared_ptr<dataservice::CommodityInfoDataSet> ConvertCommodityInfo(const norvane::server::protobuf::CommodityInfo& info);

// A new row with every listed field assigned, so an absent time stamp is 0. Wide names turn bad
// UTF-8 sequences into U+FFFD; a forex row fills no variant.
std::shared_ptr<dataservice::CommoditySnapshot> ConvertCommodityListItem(
    const norvane::server::protobuf::CommodityListItem& item);

// One tick of a push, by the rules of the list rows.
std::shared_ptr<dataservice::CommodityTickDataSet> ConvertCommodityTickData(
    const norvane::server::protobuf::CommodityTickData& tick);

// The type widened to the message's; the exchange and code texts as they are, up to their
// terminating zero or the end of their field.
void ToProtobufKey(const dataservice::CommodityKey& source, norvane::server::protobuf::CommodityKey& target);

}  // namespace norvane::tessel::comm
