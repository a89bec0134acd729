// An arbitrary answer of the bond-list service, as the bond table reads it, and as the bond list file
// that the answer becomes, read bond by bond. Every relation of the table names its counterpart's
// kind and market in the forms the board compares.

#include "marketbackend/BondsInfo.h"
#include "tesselcore/runtime/Json.h"
#include "varselex/bonds/BondTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace norvane::tessel;
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const auto& [code, relation] : test::BondTable::Read(body)) {
        const bool kind = std::strcmp(relation.kind, "STOCK") == 0 || std::strcmp(relation.kind, "BOND") == 0;
        const bool market = std::strcmp(relation.market, "SH") == 0 || std::strcmp(relation.market, "SZ") == 0;
        if (!kind || !market || std::strlen(relation.code) >= sizeof relation.code) {
            std::fprintf(stderr, "a relation of %s with kind or market out of form\n", code.c_str());
            std::abort();
        }
    }
    const std::shared_ptr<Json> list = Json::ParseWithEncoding(body, L"");
    for (std::uint64_t index = 0; index < list->GetLength(L""); ++index) {
        if (const std::shared_ptr<Json> element = list->Get(static_cast<int>(index))) {
            marketDORN::ReadBondsInfo(element);
        }
    }
    return 0;
}
