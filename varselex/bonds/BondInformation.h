#pragma once

#include "marketbackend/BondsInfo.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace norvane::tessel::test {

// The program's bond reference cache, read from the bond list file: every bond in file order across
// loads, each bond's stock (the first load of a bond wins) and each stock's bonds. Read and filled on
// the page thread.
class BondInformation {
public:
    // Never null; made on first use.
    static BondInformation* GetInstance();

    // Adds the records of "/config/BondsInfo"; nothing is cleared first.
    void GetBondsInfo();
    void Clear();

    std::vector<marketDORN::BondsInfo> m_Items;
    std::unordered_map<std::wstring, std::wstring> m_BondToStock;
    std::unordered_map<std::wstring, std::vector<std::wstring>> m_StockToBonds;

private:
    BondInformation();
};

}  // namespace norvane::tessel::test
