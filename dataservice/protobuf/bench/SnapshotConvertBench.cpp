// Measures how many list rows and ticks per second are read from their wire bytes and converted
// into the data service's records: a commodity-list reply and a tick push, each of --items elements
// with every field set, of the five instrument types in turn, parsed and converted --rounds times.

#include "SampleMessages.h"

#include "dataservice/protobuf/Converters.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
namespace ds = norvane::tessel::dataservice;
using namespace norvane::tessel::comm;

struct Options {
    int items = 5000;
    int rounds = 20;
};

bool ReadOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) {
            return false;
        }
        if (std::strcmp(argv[i], "--items") == 0) {
            options.items = value;
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            options.rounds = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

pb::CommodityType TypeOf(int index)
{
    return static_cast<pb::CommodityType>(index % 5);
}

std::string CodeOf(int index)
{
    char code[16];
    std::snprintf(code, sizeof code, "%06d", index);
    return code;
}

double LastPrice(const ds::CommoditySnapshot& row)
{
    return row.data.quote.last_price;
}

double LastPrice(const ds::CommodityTickDataSet& tick)
{
    return tick.tick.last_price;
}

// Parses the bytes as the reply and converts each of its elements, once per round; reports elements
// per second. The sum of the converted last prices keeps the work from being optimised away.
template <class Reply, class Elements, class Convert>
void Measure(const char* what, const std::string& bytes, const Options& options, Elements elementsOf, Convert convert)
{
    double checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < options.rounds; ++round) {
        Reply reply;
        if (!reply.ParseFromString(bytes)) {
            std::fprintf(stderr, "the %s do not parse\n", what);
            std::exit(1);
        }
        const auto& list = elementsOf(reply);
        std::vector<decltype(convert(*list.begin()))> records;
        records.reserve(static_cast<std::size_t>(list.size()));
        for (const auto& element : list) {
            records.push_back(convert(element));
            checksum += LastPrice(*records.back());
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double converted = static_cast<double>(options.items) * options.rounds;
    std::printf("%-10s %d elements (%zu bytes) x %d rounds: %.0f elements/s, %.1f MB/s (checksum %.2f)\n", what,
                options.items, bytes.size(), options.rounds, converted / elapsed.count(),
                static_cast<double>(bytes.size()) * options.rounds / elapsed.count() / 1e6, checksum);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--items N] [--rounds N]\n", argv[0]);
        return 2;
    }

    pb::GetCommodityListResponse list;
    pb::PushTickData push;
    for (int i = 0; i < options.items; ++i) {
        *list.add_items() = test::FullListItem(TypeOf(i), CodeOf(i));
        *push.add_ticks() = test::FullTick(TypeOf(i), CodeOf(i));
    }

    Measure<pb::GetCommodityListResponse>(
        "list rows", list.SerializeAsString(), options, [](const auto& reply) -> const auto& { return reply.items(); },
        ConvertCommodityListItem);
    Measure<pb::PushTickData>(
        "ticks", push.SerializeAsString(), options, [](const auto& reply) -> const auto& { return reply.ticks(); },
        ConvertCommodityTickData);
    return 0;
}
