// Writes the seed corpus of the converter fuzz target into the folder given: an instrument's
// information, a list row and a push of one tick, each with every field set, for every instrument
// type, and the few short messages of the golden tests.

#include "SampleMessages.h"
#include "SeedFolder.h"
#include "WireBytes.h"

#include <string>
#include <utility>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
using namespace norvane::tessel::comm::test;

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"packed-trading-times", Bytes("3a 03 05 c8 01")},
        {"unpacked-trading-times", Bytes("38 05 38 c8 01")},
        {"spot-type", Bytes("a0 1f 01")},
        {"unknown-field", Bytes("c0 25 07")},
        {"list-item-key", Bytes("f2 44 03 1a 01 31")},
    };
    const std::vector<std::pair<std::string, pb::CommodityType>> types = {
        {"stock", pb::CT_STOCK}, {"future", pb::CT_FUTURE}, {"option", pb::CT_OPTION},
        {"forex", pb::CT_FOREX}, {"spot", pb::CT_SPOT}};
    for (const auto& [name, type] : types) {
        seeds.emplace_back("info-" + name, FullCommodityInfo(type, "600000").SerializeAsString());
        seeds.emplace_back("list-item-" + name, FullListItem(type, "600000").SerializeAsString());
        pb::PushTickData push;
        *push.add_ticks() = FullTick(type, "600000");
        seeds.emplace_back("push-" + name, push.SerializeAsString());
    }
    return WriteSeedFolder(argc, argv, seeds);
}
