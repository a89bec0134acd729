#pragma once
// The fuzz target's reading of its input: one callback call of vendor records built from the bytes.

#include <cstddef>
#include <cstdint>

namespace norvane::tessel::marketDORN::fuzz {

// Builds the records and the subscription's meta from the bytes and hands them to a data callback of
// the connected backend.
void FeedRecords(const std::uint8_t* data, std::size_t size);

}  // namespace norvane::tessel::marketDORN::fuzz
