#include "varselex/bonds/BondInformation.h"

#include <algorithm>

namespace norvane::tessel::test {

namespace {

constexpr std::size_t kInitialBuckets = 8;

bool IsNumber(const std::wstring& code)
{
    return !code.empty() && std::all_of(code.begin(), code.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Whether code a ranks below code b: a code that is no number below every number; of two numbers, the
// one whose digits without their leading zeros are fewer, or the same many and first in text order.
bool NumericallyLess(const std::wstring& a, const std::wstring& b)
{
    if (IsNumber(a) != IsNumber(b)) {
        return IsNumber(b);
    }
    if (!IsNumber(a)) {
        return false;
    }
    const std::size_t aStart = std::min(a.find_first_not_of(L'0'), a.size());
    const std::size_t bStart = std::min(b.find_first_not_of(L'0'), b.size());
    const std::size_t aLength = a.size() - aStart;
    const std::size_t bLength = b.size() - bStart;
    return aLength != bLength ? aLength < bLength : a.compare(aStart, aLength, b, bStart, bLength) < 0;
}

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
        return *std::max_element(bonds->second.begin(), bonds->second.end(), NumericallyLess);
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
