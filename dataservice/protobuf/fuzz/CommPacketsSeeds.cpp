// Writes the seed corpus of the packet fuzz target into the folder given: streams of the control
// packets, replies plain and compressed, pushes, and each fault that gives a connection up, with and
// without an access id.

#include "SampleMessages.h"
#include "SeedFolder.h"

#include "dataservice/protobuf/sim/SimPackets.h"

#include <string>
#include <utility>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
using namespace norvane::tessel::comm;

}  // namespace

int main(int argc, char** argv)
{
    pb::PushTickData push;
    *push.add_ticks() = test::FullTick(pb::CT_STOCK, "600000");
    pb::GetCommodityListResponse list;
    *list.add_items() = test::FullListItem(pb::CT_STOCK, "600000");
    const std::string reply = list.SerializeAsString();
    const std::string login = sim::ThPacket(1, "\x01\x02\x03\x04\x05\x06\x07\x08") + sim::ThPacket(3, std::string(4, '\0'));
    const std::vector<std::pair<std::string, std::string>> streams = {
        {"login", login + sim::ThPacket(0, "")},
        {"replies", login + sim::TkPacket(0, 121002, 1, reply) + sim::TkPacket(0, 121001, 2, "")},
        {"compressed", sim::TkPacket(10, 121002, 2, sim::Deflate(reply), static_cast<std::uint32_t>(reply.size()))},
        {"compressed-flags", sim::TkPacket(11, 121002, 3, sim::Deflate(reply)) + sim::TkPacket(1, 121002, 3, "x")},
        {"bad-stream", sim::TkPacket(10, 121002, 1, "not zlib")},
        {"push", sim::ThPacket(321001, push.SerializeAsString()) + sim::ThPacket(2, "two")},
        {"refused", sim::ThPacket(1, "12345678") + sim::ThPacket(3, std::string("\x01\x00\x00\x00", 4))},
        {"short-control", sim::ThPacket(1, "1234567") + sim::ThPacket(3, std::string(2, '\0'))},
        {"bad-magic", "TX" + sim::ThPacket(0, "")},
        {"oversized", sim::ThPacket(321001, "").replace(6, 4, std::string("\x41\x4b\x4c\x00", 4)) + sim::ThPacket(0, "")},
    };
    // Each stream with and without an access id, after the byte that says which and the seed of the
    // segment sizes.
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const auto& [name, stream] : streams) {
        for (const char access : {'\0', '\1'}) {
            seeds.emplace_back(name + (access ? "-access" : ""), std::string{access, static_cast<char>(seeds.size())} + stream);
        }
    }
    return test::WriteSeedFolder(argc, argv, seeds);
}
