// The backend's bond relations, read from the bond list file.

#include "marketbackend/DornMarketBackend.h"

#include "tesselcore/runtime/LogRecord.h"

namespace norvane::tessel::marketDORN {

// Adds to the loaded list without clearing it; LoadBondsIfEnabled calls it only while m_BondsInfo
// is empty.
void DornMarketBackend::GetBondsInfo()
{
    const bool complete = ReadBondList([this](BondsInfo&& info) {
        if (m_IsStopping) {
            return false;
        }
        // Taken bond by bond, so a reader may get in between and see a list that is only partly
        // loaded.
        const std::unique_lock lock(m_BondsLock);
        // A repeated bond code keeps its first stock here, while the two lists below take every
        // row: GetBondRecordCount can exceed GetBondCodeCount.
        m_BondToStock.try_emplace(info.bondCode, info.secCode);
        m_StockToBonds[info.secCode].push_back(info.bondCode);
        // Moved last, because the lines above still read its codes.
        m_BondsInfo.push_back(std::move(info));
        return true;
    });
    if (complete) {
        TESSEL_LOG(Trace) << L"读取BondsInfo成功";
    } else if (!m_IsStopping) {
        TESSEL_LOG(Error) << L"读取BondsInfo失败：/config/BondsInfo 中没有债券列表，转债与正股的关联暂缺";
    }
}

std::size_t DornMarketBackend::GetBondRecordCount()
{
    const std::shared_lock lock(m_BondsLock);
    return m_BondsInfo.size();
}

std::size_t DornMarketBackend::GetBondCodeCount()
{
    const std::shared_lock lock(m_BondsLock);
    return m_BondToStock.size();
}

std::vector<std::wstring> DornMarketBackend::GetBondsOfStock(const std::wstring& stock)
{
    const std::shared_lock lock(m_BondsLock);
    const auto found = m_StockToBonds.find(stock);
    return found != m_StockToBonds.end() ? found->second : std::vector<std::wstring>();
}

}  // namespace norvane::tessel::marketDORN
