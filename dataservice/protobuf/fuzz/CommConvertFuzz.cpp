// Fuzz target of the converters: arbitrary bytes read as an instrument's information, a list row and
// a tick push, and whatever parses is converted. Every text of a converted record must end inside its
// field.

#include "dataservice/protobuf/Converters.h"

#include <google/protobuf/stubs/logging.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

namespace pb = norvane::server::protobuf;
namespace ds = norvane::tessel::dataservice;
using namespace norvane::tessel::comm;

template <class Unit, std::size_t N>
void ExpectEnded(const Unit (&text)[N])
{
    if (text[N - 1] != 0) {
        std::abort();
    }
}

void ExpectEnded(const ds::CommodityKey& key)
{
    ExpectEnded(key.exchange);
    ExpectEnded(key.code);
}

void ExpectEnded(const ds::CommodityInstrumentPart& instrument)
{
    ExpectEnded(instrument.display_code);
    ExpectEnded(instrument.name);
    ExpectEnded(instrument.py_name);
    ExpectEnded(instrument.currency);
    ExpectEnded(instrument.status_code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Refused strings are logged by the runtime; the log would only slow the run.
    static const bool silenced = (google::protobuf::SetLogHandler(nullptr), true);
    (void)silenced;
    if (size > INT_MAX) {
        return 0;
    }
    const int length = static_cast<int>(size);

    pb::CommodityInfo info;
    if (info.ParseFromArray(data, length)) {
        const auto record = ConvertCommodityInfo(info);
        ExpectEnded(record->key);
        ExpectEnded(record->instrument);
    }
    pb::CommodityListItem item;
    if (item.ParseFromArray(data, length)) {
        const auto row = ConvertCommodityListItem(item);
        ExpectEnded(row->key);
        ExpectEnded(row->data.instrument);
        ExpectEnded(row->data.quote.trading_phase_code);
    }
    pb::PushTickData push;
    if (push.ParseFromArray(data, length)) {
        for (const pb::CommodityTickData& tick : push.ticks()) {
            const auto record = ConvertCommodityTickData(tick);
            ExpectEnded(record->key);
            ExpectEnded(record->tick.trading_phase_code);
        }
    }
    return 0;
}
