#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace norvane::tessel::dataservice {

// The kind of a tradable instrument; the text form of a key writes it as S, F, O, FX or SP.
enum class CommodityType : std::int16_t { Stock = 0, Future = 1, Option = 2, Forex = 3, Spot = 4 };

// The market-server protocol's market categories; the thousands digit groups them.
enum class MarketCategory : std::int16_t {
    Unknown = 0,
    DomesticStock = 2001,
    HongkongStock = 2002,
    AmericanStock = 2003,
    DomesticStockBlock = 2004,
    HongkongStockBlock = 2005,
    DomesticHongkongStock = 2006,
    HongkongDelayStock = 2007,
    HongkongDelayStockBlock = 2008,
    DomesticFuture = 3001,
    ForeignFuture = 3002,
    DomesticStockOption = 4001,
    DomesticFutureOption = 4002,
    HolvOption = 4003,
    CurrencyForex = 5001,
    CryptocurrencyForex = 5002,
    DomesticSpot = 6001,
};

// Names one tradable instrument, such as 000001.SH.S; heads every market record. A key built from
// nothing is all zeros.
struct CommodityKey {
    CommodityType type = CommodityType::Stock;
    // NUL-terminated and NUL-padded.
    char exchange[16] = {};
    char code[32] = {};
    // A value the market backend's records carry after the code (the record kind); ordering, equality
    // and the text form ignore it.
    std::int16_t extra = 0;
};

// By code, then exchange (bytes of the NUL-terminated texts), then type.
bool operator<(const CommodityKey& left, const CommodityKey& right);
bool operator==(const CommodityKey& left, const CommodityKey& right);

// The key a text such as "000001.SH.S" or "A.B.SH.S" names: code and exchange of 1 to 15 characters
// and one of the type letters. Any other text, and a null one, gives the all-zero key.
CommodityKey ParseCommodityKey(const char* text);
// code + "." + exchange + "." + type letters; throws std::invalid_argument for a type outside 0 to 4.
std::string CommodityKeyToString(const CommodityKey& key);

std::ostream& operator<<(std::ostream& stream, const CommodityKey& key);
std::wostream& operator<<(std::wostream& stream, const CommodityKey& key);

}  // namespace norvane::tessel::dataservice
