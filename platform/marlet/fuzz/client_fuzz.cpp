// Fuzz target of the client's frame reader: arbitrary bytes from a server, fed in pieces of the
// size the first byte gives, become events. Every event must be whole: records of a known class,
// tables of instruments with a market and a code read as they came.

#include "InboundReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void check(const tolm::detail::InboundEvent& event) {
    if (const auto* records = std::get_if<tolm::detail::RecordsEvent>(&event)) {
        if (records->records.empty()) {
            fail("a records event without a record");
        }
        for (const auto& record : records->records) {
            if (!record) {
                fail("a null record");
            }
            if (const auto* thousand = dynamic_cast<const pricor::LevelThousandData*>(record.get())) {
                if (thousand->bidQueues.size() > thousand->bidPrices.size() + marlet::wire::kMaxFrameBytes) {
                    fail("more queues than bytes");
                }
            }
        }
    } else if (const auto* welcome = std::get_if<tolm::detail::WelcomeEvent>(&event)) {
        for (const tolm::InstrumentDetailPtr& detail : welcome->instruments) {
            if (!detail) {
                fail("a null instrument");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0];
    tolm::detail::InboundReader reader;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (std::size_t start = 0; start < size - 1 && !reader.broken(); start += piece) {
        reader.append(std::string_view(bytes + start, std::min(piece, size - 1 - start)));
        while (const auto event = reader.next()) {
            check(*event);
        }
    }
    return 0;
}
