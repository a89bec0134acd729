#pragma once

#include "marketbackend/BondsInfo.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace norvane::tessel::test {

// The program's bond reference cache, read from the bond list file: every bond in file order across
// loads, each bond's stock (the first load of a bond wins) and each stock's bonds, and the one code
// that the quote boards and the head menu relate to a code. Read and filled on the page thread.
class BondInformation {
public:
    // Never null; made on first use.
    static BondInformation* GetInstance();

    // Adds the records of "/config/BondsInfo"; nothing is cleared first.
    void GetBondsInfo();
    void Clear();
    // A bond's stock; for a stock, its numerically largest bond, whatever the list's order (a code that
    // is no number only when it has no other); empty for a code the cache relates to nothing.
    std::wstring GetRelatedCode(const std::wstring& code) const;

    std::vector<marketDORN::BondsInfo> m_Items;
    std::unordered_map<std::wstring, std::wstring> m_BondToStock;
    std::unordered_map<std::wstring, std::vector<std::wstring>> m_StockToBonds;

private:
    BondInformation();
};

}  // namespace norvane::tessel::test
