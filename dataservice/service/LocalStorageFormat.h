#pragma once

#include "dataservice/service/Utf16.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace norvane::tessel::dataservice {

// A store of the data service: keys in ascending order of UTF-16 code units.
using StorageMap = std::map<std::wstring, std::wstring, Utf16Less>;

// The largest length field the reader accepts, in bytes.
constexpr std::int32_t kLocalStorageMaxFieldBytes = 0xA00000;
// The longest key or value the writer accepts, in UTF-16 code units.
constexpr std::size_t kLocalStorageMaxUnits = kLocalStorageMaxFieldBytes / 2;

// The bytes of the local-storage file: for each pair in map order, the key's byte length as a
// little-endian int32, its UTF-16LE code units, then the same for the value. No header; an empty map
// gives no bytes.
std::string EncodeLocalStorage(const StorageMap& pairs);

// Adds the pairs of a local-storage file to `pairs`, a later duplicate replacing an earlier value.
// Reading stops at an entry that is cut short or has a length field that is negative or above the
// limit; the pairs before it stay. An odd length field counts its whole code units only. Returns the
// number of bytes read as complete entries.
std::size_t DecodeLocalStorage(std::string_view bytes, StorageMap& pairs);

}  // namespace norvane::tessel::dataservice
