// Seeds of bond-list: answers of the bond-list service, whole, odd and cut short.

#include "SeedWriter.h"

// Writes five named inputs for the fuzz target through writeSeeds. They cover numbers given as
// strings and as bare values, a null code, a 20-digit code that exceeds the relation's field,
// elements that are no objects, a lone object in place of an array, an empty array, and a list cut
// off inside its first element.
int main(int argc, char** argv)
{
    const std::string bond = "{\"bondCode\":\"110059\",\"bondName\":\"浦发转债\",\"typeCode\":\"1\",\"secCode\":\"600000\","
                             "\"secName\":\"浦发银行\",\"issuanceScale\":\"500\",\"winningRate\":\"0.1\",\"price\":\"101.5\","
                             "\"conversionPrice\":\"13.97\",\"premiumRate\":\"-3.2\",\"market\":\"上交所\",\"marketCode\":\"SH\"}";
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"two-bonds.json", "[" + bond + ",{\"bondCode\":\"127045\",\"secCode\":\"000001\",\"market\":\"深交所\","
                                         "\"conversionPrice\":12.3,\"limitDate\":\"6\"}]"},
        {"odd-values.json", "[{\"bondCode\":123,\"secCode\":null,\"conversionPrice\":\"abc\",\"price\":\"1e999\"},"
                            "{\"bondCode\":\"12345678901234567890\",\"secCode\":\"\"},7,\"x\",[]]"},
        {"object.json", bond},
        {"empty.json", "[]"},
        {"cut.json", "[" + bond.substr(0, 60)},
    });
}
