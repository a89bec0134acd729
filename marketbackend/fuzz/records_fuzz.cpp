// libFuzzer target: vendor records of every class, with hostile values and lengths, handed to the data
// callbacks of a backend connected to an embedded simulated exchange.

#include "RecordsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    norvane::tessel::marketDORN::fuzz::FeedRecords(data, size);
    return 0;
}
