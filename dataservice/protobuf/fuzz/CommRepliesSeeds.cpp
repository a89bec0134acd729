// Writes the seed corpus of the reply fuzz target into the folder given: each of the eight replies
// and a tick push with every field set, for a stock and an option key, and a refused reply.

#include "SampleMessages.h"

#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
using namespace norvane::tessel::comm::test;

// The reply with every field set, one element in each of its lists, and a key of the type.
template <typename Reply>
std::string FullReply(pb::CommodityType type)
{
    Reply reply;
    FillEveryField(reply);
    reply.clear_response_info();
    const google::protobuf::Descriptor* descriptor = reply.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* field = descriptor->field(i);
        if (field->is_repeated() && field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
            FillEveryField(*reply.GetReflection()->AddMessage(&reply, field));
        }
        if (field->name() == "key") {
            auto& key = static_cast<pb::CommodityKey&>(*reply.GetReflection()->MutableMessage(&reply, field));
            key.set_type(type);
        }
    }
    return reply.SerializeAsString();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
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
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(std::string(argv[1]) + "/" + name + ".bin", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "cannot write " << name << " into " << argv[1] << '\n';
            return 1;
        }
    }
    std::cout << seeds.size() << " seeds in " << argv[1] << '\n';
    return 0;
}
