// The code table, code search, search history and commodity information.

#include "marketbackend/DornMarketBackend.h"

namespace norvane::tessel::marketDORN {

std::vector<CodeTableItem> DornMarketBackend::SearchCodeTable(std::string, int, std::string)
{
    return {};
}

void DornMarketBackend::AddSearchHistory(const std::wstring&, const std::wstring&, const std::wstring&, const bool&, bool)
{
}

std::vector<CodeTableItem> DornMarketBackend::GetSearchHistory()
{
    const std::lock_guard lock(m_CodeTableMutex);
    return m_SearchHistory;
}

void DornMarketBackend::GetCommodityInfo(std::shared_ptr<GetCommodityInfoRequest>, CommodityInfoCallback)
{
}

void DornMarketBackend::GetBondsInfo()
{
}

}  // namespace norvane::tessel::marketDORN
