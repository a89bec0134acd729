// Writes the seed corpus of the reply fuzz target into the folder given: each of the eight replies
// and a tick push with every field set, for a stock and an option key, and a refused reply.

#include "SampleMessages.h"
#include "SeedFolder.h"

#include <string>
#include <utility>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
using namespace norvane::tessel::comm::test;

// The reply with every field set but its result, one full element in each of its lists, and a key of
// the type.
template <typename Reply>
std::string FullReply(pb::CommodityType type)
{
    Reply reply;
    FillEveryField(reply);
    reply.clear_response_info();
    AddFullElements(reply);
    if (const google::protobuf::FieldDescriptor* key = reply.GetDescriptor()->FindFieldByName("key")) {
        static_cast<pb::CommodityKey*>(reply.GetReflection()->MutableMessage(&reply, key))->set_type(type);
    }
    return reply.SerializeAsString();
}

}  // namespace

int main(int argc, char** argv)
{
    pb::EmptyResponse refused;
    refused.mutable_response_info()->set_code(pb::RC_ERROR);
    refused.mutable_response_info()->set_message("拒绝");
    std::vector<std::pair<std::string, std::string>> seeds = {{"refused", refused.SerializeAsString()}};
    for (const auto& [name, type] : {std::pair{"stock", pb::CT_STOCK}, std::pair{"option", pb::CT_OPTION}}) {
        const std::string suffix = std::string("-") + name;
        seeds.emplace_back("info" + suffix, FullReply<pb::GetCommodityInfoResponse>(type));
        seeds.emplace_back("list" + suffix, FullReply<pb::GetCommodityListResponse>(type));
        seeds.emplace_back("candles" + suffix, FullReply<pb::GetCandleDataResponse>(type));
        seeds.emplace_back("minutes" + suffix, FullReply<pb::GetMinuteDataResponse>(type));
        seeds.emplace_back("trades" + suffix, FullReply<pb::GetTradeDetailDataResponse>(type));
        seeds.emplace_back("search" + suffix, FullReply<pb::SearchCommodityResponse>(type));
        seeds.emplace_back("custom" + suffix, FullReply<pb::GetCustomCommodityListResponse>(type));
        seeds.emplace_back("flow" + suffix, FullReply<pb::GetStockCapitalFlowDataResponse>(type));
        pb::PushTickData push;
        *push.add_ticks() = FullTick(type, "600000");
        seeds.emplace_back("push" + suffix, push.SerializeAsString());
    }
    return WriteSeedFolder(argc, argv, seeds);
}
