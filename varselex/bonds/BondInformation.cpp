#include "varselex/bonds/BondInformation.h"

namespace norvane::tessel::test {

namespace {

constexpr std::size_t kInitialBuckets = 8;

}  // namespace

BondInformation::BondInformation() : m_BondToStock(kInitialBuckets), m_StockToBonds(kInitialBuckets)
{
    m_BondToStock.max_load_factor(1.0);
    m_StockToBonds.max_load_factor(1.0);
}

BondInformation* BondInformation::GetInstance()
{
    static BondInformation instance;
    return &instance;
}

void BondInformation::GetBondsInfo()
{
    marketDORN::ReadBondList([this](marketDORN::BondsInfo&& info) {
        m_BondToStock.try_emplace(info.bondCode, info.secCode);
        m_StockToBonds[info.secCode].push_back(info.bondCode);
        m_Items.push_back(std::move(info));
        return true;
    });
}

std::wstring BondInformation::GetRelatedCode(const std::wstring& code) const
{
    if (const auto stock = m_BondToStock.find(code); stock != m_BondToStock.end()) {
        return stock->second;
    }
    if (const auto bonds = m_StockToBonds.find(code); bonds != m_StockToBonds.end() && !bonds->second.empty()) {
        return bonds->second.back();
    }
    return std::wstring();
}

void BondInformation::Clear()
{
    m_Items.clear();
    m_BondToStock.clear();
    m_StockToBonds.clear();
}

}  // namespace norvane::tessel::test
